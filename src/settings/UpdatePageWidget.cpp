/*
 * Shows the update process as one button and one text line, both driven by the notifier's current
 * state. A click is translated into a notifier request according to that state, and the page
 * itself changes nothing then: new texts come when the notifier signals a state change. Download
 * progress takes a separate path that rewrites only the text line. The two text maps are filled
 * once at construction and are only read afterwards.
 */
#include "UpdatePageWidget.h"

#include "ExtrWidgetFactory.h"
#include "SettingsTheme.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

UpdatePageWidget::UpdatePageWidget(NtfUpdate* notifier, QWidget* parent)
    : SettingsWidget(parent)
    , _notifier(notifier)
    , _theme(settingsTheme())
    , _innerLayout(new QGridLayout())
    , _outerLayout(new QGridLayout())
{
    setObjectName(QStringLiteral("UpdatePageWidget"));
    // The maps must be filled before slot_stateChanged runs at the end of this constructor, or the
    // first texts would be the fallbacks.
    initTextMaps();
    _infoLabel = ExtrWidgetFactory::createTextLabel(tr("update.info.title"),
                                                    settingsFont(_theme, "text-font", "Arial, 15, 0, 0;"),
                                                    settingsColor(_theme, "text-font-color", "CCCCCC"));
    _infoLabel->setParent(this);
    _updateButton = ExtrWidgetFactory::createToolButton(QString(), QString());
    _updateButton->setParent(this);
    ExtrWidgetFactory::setTextOnlyLookAndFeel(_updateButton, QSize());
    // A fixed policy holds the button at its size hint, which changes with its text; hence the
    // updateGeometry calls after state changes.
    _updateButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(_updateButton, &QToolButton::clicked, this, &UpdatePageWidget::slot_updateButtonClicked);

    _innerLayout->addWidget(_updateButton, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    _outerLayout->addLayout(_innerLayout, 0, 0);
    _outerLayout->addWidget(_infoLabel, 0, 1);
    _outerLayout->setHorizontalSpacing(30);
    setLayout(_outerLayout);

    // Without a notifier the page still builds and shows the idle texts. With one, the slots keep
    // using this plain pointer, so the notifier must outlive the page.
    if (_notifier) {
        connect(_notifier, &NtfUpdate::signal_downloadProgress, this, &UpdatePageWidget::slot_downloadProgress);
        connect(_notifier, &NtfUpdate::signal_stateChanged, this, &UpdatePageWidget::slot_stateChanged);
    }
    // Signals report only later changes, so the state the notifier is already in has to be read
    // once here. The label and the button must exist by now.
    slot_stateChanged();
    _outerLayout->invalidate();
    _outerLayout->activate();
    updateGeometry();
}

void UpdatePageWidget::initTextMaps()
{
    // Indexed by state.
    static const char* const buttons[] = {
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.action.check"),
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.action.check"),
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.action.download"),
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.action.check"),
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.action.check"),
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.action.download"),
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.action.cancel"),
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.info.cancelling"),
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.action.check"),
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.action.install"),
    };
    static const char* const lines[] = {
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.info.title"),
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.info.checking"),
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.info.available"),
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.info.notavailable"),
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.info.failure"),
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.info.downloadcancelled"),
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.info.downloading"),
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.info.cancelling"),
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.info.downloadfailure"),
        QT_TRANSLATE_NOOP("UpdatePageWidget", "update.info.updateok"),
    };
    // The state value is used directly as the array index, so both tables need one row for each
    // state, in enum order. A new state needs a row at the same place in both, or later states get
    // wrong texts and the last one reads past the end.
    for (int state = NtfUpdate::UPDATE_IDLE; state <= NtfUpdate::UPDATE_READY; ++state)
        _buttonTexts.insert(state, tr(buttons[state]));
    for (int state = NtfUpdate::UPDATE_IDLE; state <= NtfUpdate::UPDATE_READY; ++state)
        _infoTexts.insert(state, tr(lines[state]));
}

// Takes no state argument but asks the notifier, so the page shows the state at the time of the
// call even if several changes came close together.
void UpdatePageWidget::slot_stateChanged()
{
    const int state = _notifier ? int(_notifier->currentState()) : int(NtfUpdate::UPDATE_IDLE);
    _updateButton->setText(_buttonTexts.value(state, QStringLiteral("...")));
    if (_notifier && !_notifier->hasUpdateServer() &&
        (state == NtfUpdate::UPDATE_IDLE || state == NtfUpdate::UPDATE_CHECK_FAILED)) {
        // Nothing to ask: the page says so instead of a state; a package
        // already downloaded can still be installed.
        _updateButton->setEnabled(false);
        _infoLabel->setText(tr("update.info.noserver"));
    } else {
        // While checking or cancelling there is nothing to request, and the click slot has no case
        // for these two states either.
        _updateButton->setEnabled(state != NtfUpdate::UPDATE_CHECKING && state != NtfUpdate::UPDATE_CANCELLING);
        _infoLabel->setText(_infoTexts.value(state, QStringLiteral("Unknown state...")));
    }
    updateGeometry();
}

// The cases must agree with the button texts in initTextMaps: a state whose button offers a
// download has to start one here. For example, after a cancelled download the button reads
// update.action.download and the click calls downloadAvailableUpdate.
void UpdatePageWidget::slot_updateButtonClicked(bool)
{
    if (!_notifier)
        return;
    switch (_notifier->currentState()) {
    case NtfUpdate::UPDATE_IDLE:
    case NtfUpdate::UPDATE_NOT_AVAILABLE:
    case NtfUpdate::UPDATE_CHECK_FAILED:
    case NtfUpdate::UPDATE_DOWNLOAD_FAILED:
        _notifier->checkForUpdate();
        break;
    case NtfUpdate::UPDATE_AVAILABLE:
    case NtfUpdate::UPDATE_DOWNLOAD_CANCELLED:
        _notifier->downloadAvailableUpdate();
        break;
    case NtfUpdate::UPDATE_DOWNLOADING:
        _notifier->cancelDownload();
        break;
    case NtfUpdate::UPDATE_READY:
        // The controller decides whether the package may run.
        _notifier->launchInstaller();
        break;
    default:
        break;
    }
    updateGeometry();
}

// Replaces the information line until the next progress signal or state change. With 5242880 of
// 20971520 bytes the suffix is " (25% / 20.0MB)", where the second number is the total size, not
// the amount received.
void UpdatePageWidget::slot_downloadProgress(double downloaded, double total)
{
    QString text = tr("update.info.downloading");
    // A total of zero or less means no percentage can be worked out; the plain text is shown and
    // the division is skipped.
    if (total > 0) {
        text += QStringLiteral(" (") + QString::number(downloaded / total * 100, 'f', 0) + QStringLiteral("% / ") +
                QString::number(total / 1024 / 1024, 'f', 1) + QStringLiteral("MB)");
    }
    _infoLabel->setText(text);
}
