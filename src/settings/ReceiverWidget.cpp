/*
 * Builds the receiver page and turns its buttons into requests to the notifier, whose signals
 * bring back the results. The constructor connects those signals before it asks for the first
 * list, so an answer that arrives during the call is not lost. Found names fill the list; a click
 * on a row enables the select button, which sends the row's text back as the receiver's name.
 * _currentName links the two directions: it is read from the notifier and decides which row is
 * highlighted when a list arrives.
 */
#include "ReceiverWidget.h"

#include "ExtrWidgetFactory.h"
#include "KineticScroller.h"
#include "NtfReceiver.h"
#include "SettingsListRows.h"
#include "SettingsTheme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>

const QString ReceiverWidget::REGISTRY_ID_WIFI_IP = QStringLiteral("VELKWIFI_IP");
const QString ReceiverWidget::REGISTRY_ID_WIFI_PORT = QStringLiteral("VELKWIFI_PORT");

namespace {

// Looked for inside receiver names to recognise a Wi-Fi receiver, and sent as the name when its
// address is set.
const char* const kWifiReceiverMark = "VELKWIFI";

} // namespace

ReceiverWidget::ReceiverWidget(NtfReceiver* notifier, bool keepSelection, QWidget* parent)
    : SettingsWidget(parent)
    , _notifier(notifier)
    , _keepSelection(keepSelection)
    , _theme(settingsTheme())
{
    setObjectName(QStringLiteral("ReceiverWidget"));
    // Without a notifier no widget is built: the pointers stay null and the getters return null.
    if (!_notifier)
        return;
    // Read before buildWidgets(), which puts the name into its label.
    _currentName = _notifier->getReceiverName();
    // Both signals carry a list of names and share one slot, so whichever comes last replaces the
    // rows.
    connect(_notifier, &NtfReceiver::signal_wifiReceiverSelect, this, &ReceiverWidget::slot_receiversFound);
    connect(_notifier, &NtfReceiver::signal_receiversFound, this, &ReceiverWidget::slot_receiversFound);
    connect(_notifier, &NtfReceiver::signal_addressSet, this, &ReceiverWidget::slot_addressSet);
    connect(_notifier, &NtfReceiver::signal_receiverSelected, this, &ReceiverWidget::slot_receiverSelected);
    connect(_notifier, &NtfReceiver::signal_receiverDefaultsSet, this, &ReceiverWidget::slot_receiverDefaultsSet);
    buildWidgets();
    setLayout(_grid);
    _list->clear();
    _notifier->getReceiversList();
}

ReceiverWidget::~ReceiverWidget()
{
    // Created without a parent, so Qt does not delete it with the page. It goes here while _list
    // still exists, as child widgets are destroyed later, in the QWidget destructor; on an empty
    // page the pointer is null and delete does nothing.
    delete _scroller;
}

void ReceiverWidget::buildWidgets()
{
    const QFont infoFont = settingsFont(_theme, "info-font", "Arial,15,1,0");
    const QColor infoColour = settingsColor(_theme, "info-font-color", "FFFFFF");
    // Kept as a member because rows are created later, each time a list arrives.
    _entryFont = settingsFont(_theme, "list-item-font", "Arial,15,0,0");

    _refreshButton = ExtrWidgetFactory::createPushButton(tr("settings.receiver.refresh"), _theme);
    _selectButton = ExtrWidgetFactory::createPushButton(tr("settings.receiver.select"), _theme);
    _resetButton = ExtrWidgetFactory::createPushButton(tr("settings.receiver.reset"), _theme);
    for (QPushButton* button : {_refreshButton, _selectButton, _resetButton})
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // Stays disabled until the viewer clicks a row.
    _selectButton->setEnabled(false);

    _statusLabel = settingsWrappedLabel(tr("settings.receivers"), infoFont, infoColour);
    _listTitle = settingsWrappedLabel(tr("settings.receivers.discovered"), infoFont, infoColour);
    _currentTitle = ExtrWidgetFactory::createTextLabel(tr("settings.receiver.selected"), infoFont, infoColour);
    _currentReceiverLabel = ExtrWidgetFactory::createTextLabel(
        QString(), settingsFont(_theme, "selected-font", "Arial,18,1,0"),
        settingsColor(_theme, "selected-font-color", "FFFFFF"));
    // Receiver names come from the device: shown as they are, never read as markup.
    _statusLabel->setTextFormat(Qt::PlainText);
    _currentReceiverLabel->setTextFormat(Qt::PlainText);

    _list = new QListWidget(this);
    settingsrows::setUpList(_list);
    _scroller = new KineticScroller(nullptr);
    _scroller->setScrollable(_list);

    // Adding the labels, edits and button to this widget's layout makes them its children, so
    // hiding or showing the row handles them together.
    _addressRow = new QWidget(this);
    auto* addressLayout = new QHBoxLayout(_addressRow);
    addressLayout->setDirection(QBoxLayout::LeftToRight);
    _ipLabel = ExtrWidgetFactory::createTextLabel(tr("Ip:"), infoFont, infoColour);
    _portLabel = ExtrWidgetFactory::createTextLabel(tr("Port:"), infoFont, infoColour);
    QSettings settings;
    // The defaults appear only while nothing is saved under the two keys; slot_setIpClicked()
    // writes the same keys.
    _ipEdit = new QLineEdit(settings.value(REGISTRY_ID_WIFI_IP, QStringLiteral("127.0.0.1")).toString());
    _portEdit = new QLineEdit(settings.value(REGISTRY_ID_WIFI_PORT, QStringLiteral("1234")).toString());
    _applyButton = ExtrWidgetFactory::createPushButton(tr("Apply"), _theme);
    addressLayout->addWidget(_ipLabel);
    addressLayout->addWidget(_ipEdit);
    addressLayout->addWidget(_portLabel);
    addressLayout->addWidget(_portEdit);
    addressLayout->addWidget(_applyButton);
    addressLayout->addStretch();
    _addressRow->hide();

    _grid = new QGridLayout();
    _grid->addWidget(_statusLabel, 0, 0, 1, 3);
    _grid->addWidget(_listTitle, 1, 0, Qt::AlignLeft);
    // The list covers rows 2 and 3 and columns 0 and 1, which leaves column 2 for the refresh and
    // select buttons beside it.
    _grid->addWidget(_list, 2, 0, 2, 2);
    _grid->addWidget(_refreshButton, 2, 2, Qt::AlignLeft | Qt::AlignTop);
    _grid->addWidget(_selectButton, 3, 2, Qt::AlignLeft | Qt::AlignTop);
    _grid->addWidget(_currentTitle, 4, 0, Qt::AlignLeft | Qt::AlignHCenter);
    _grid->addWidget(_currentReceiverLabel, 4, 1, Qt::AlignLeft);
    _grid->addWidget(_addressRow, 5, 1, 2, 2, Qt::AlignLeft);
    _grid->addWidget(_resetButton, 6, 2, Qt::AlignLeft | Qt::AlignTop);
    _currentReceiverLabel->setText(_currentName);

    connect(_list, &QListWidget::itemClicked, this, &ReceiverWidget::slot_receiverItemClicked);
    connect(_refreshButton, &QPushButton::clicked, this, &ReceiverWidget::slot_refreshButtonClicked);
    connect(_selectButton, &QPushButton::clicked, this, &ReceiverWidget::slot_selectButtonClicked);
    connect(_resetButton, &QPushButton::clicked, this, &ReceiverWidget::slot_resetButtonClicked);
    connect(_applyButton, &QPushButton::clicked, this, [this]() { slot_setIpClicked(); });
}

void ReceiverWidget::slot_receiversFound(QStringList receivers)
{
    if (!_list)
        return;
    // The rows are replaced, not merged, so a repeated answer leaves no duplicates.
    _list->clear();
    for (const QString& receiver : receivers) {
        // Passing the list to the constructor appends the item and gives the list ownership;
        // clear() deletes it.
        auto* item = new QListWidgetItem(receiver, _list);
        item->setData(Qt::FontRole, _entryFont);
        // Highlights the receiver in use. This is no click, so the select button is not enabled by
        // it.
        if (receiver == _currentName)
            _list->setCurrentItem(item);
        // A case-sensitive search anywhere in the name: "VELKWIFI 2" matches, "velkwifi" does not.
        // Once shown, the row stays, as nothing in this class hides it again.
        if (receiver.contains(QLatin1String(kWifiReceiverMark)))
            _addressRow->show();
    }
}

void ReceiverWidget::slot_receiverItemClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    _list->setCurrentItem(item);
    _selectButton->setEnabled(true);
}

void ReceiverWidget::slot_refreshButtonClicked(bool)
{
    if (!_notifier)
        return;
    // Emptied before the request, so old rows cannot be picked while the answer is awaited.
    _list->clear();
    _notifier->getReceiversList();
}

void ReceiverWidget::slot_selectButtonClicked(bool)
{
    QListWidgetItem* item = _list ? _list->currentItem() : nullptr;
    if (!item || !_notifier)
        return;
    // Set before the request: if the answer came during selectReceiver(), this text would
    // otherwise overwrite the result.
    _statusLabel->setText(tr("settings.receiver.selecting").arg(item->text()));
    _notifier->selectReceiver(item->text());
}

void ReceiverWidget::slot_receiverSelected(bool success)
{
    if (!success) {
        _statusLabel->setText(tr("settings.receiver.select.failure"));
        return;
    }
    _statusLabel->setText(tr("settings.receiver.select.success.please.restart.orvik"));
    // The selection is done; the button waits for the next click on a row.
    _selectButton->setEnabled(false);
    showCurrentName();
}

void ReceiverWidget::slot_resetButtonClicked(bool)
{
    if (_notifier)
        _notifier->resetReceivers();
}

void ReceiverWidget::slot_receiverDefaultsSet(bool success)
{
    _statusLabel->setText(success ? tr("settings.receiver.reset.success.please.restart.orvik")
                                  : tr("settings.receiver.reset.failure"));
    // Cleared before the new list is requested, so that its rows are not matched against the
    // receiver used before the reset.
    _currentName.clear();
    _currentReceiverLabel->clear();
    _list->clear();
    _notifier->getReceiversList();
}

void ReceiverWidget::slot_setIpClicked()
{
    const QString address = _ipEdit->text();
    const QString port = _portEdit->text();
    QSettings settings;
    settings.sync();
    // Saved before the request is sent, so the fields show this address the next time the page is
    // built, whatever the notifier answers. The port is saved as text and sent as a number.
    settings.setValue(REGISTRY_ID_WIFI_IP, address);
    settings.setValue(REGISTRY_ID_WIFI_PORT, port);
    settings.sync();
    _notifier->setAddress(QLatin1String(kWifiReceiverMark), address, port.toInt(nullptr, 10));
}

void ReceiverWidget::slot_addressSet(bool success)
{
    if (!success) {
        _statusLabel->setText(tr("settings.receiver.select.failure"));
        return;
    }
    // Unlike slot_receiverSelected(), this success text asks for no restart.
    _statusLabel->setText(tr("settings.receiver.select.success"));
    _selectButton->setEnabled(false);
    showCurrentName();
}

void ReceiverWidget::showCurrentName()
{
    // Taken from the notifier rather than from the clicked row, so the label shows the name the
    // notifier holds.
    _currentName = _notifier->getReceiverName();
    _currentReceiverLabel->setText(_currentName);
}
