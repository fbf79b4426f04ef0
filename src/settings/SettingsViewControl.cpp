/*
 * Owns the settings view and its scene, and links them to the notifiers and to the program's
 * actions. configurationUpdated() collects the notifiers, start() builds the tabs once the needed
 * ones are there, and the view's signals come back as a save or as new actions sent out.
 * initView() has to run before the view is in the scene and before showNotice() can show anything.
 * Changing the language replaces the view but keeps scene, notice card and notifiers.
 */
#include "SettingsViewControl.h"

#include "AbstractPluginCfgObject.h"
#include "Action.h"
#include "BuildInfo.h"
#include "CtxNotificationCardControl.h"
#include "FullScreenView.h"
#include "NtfReceiver.h"
#include "NtfScan.h"
#include "NtfSettings.h"
#include "NtfUpdate.h"
#include "ScreenGeometryUtils.h"
#include "SettingsView.h"
#include "UIOptionGroupHandler.h"
#include "UIOptionList.h"

#include <QGraphicsScene>
#include <QGraphicsView>

#include <algorithm>

SettingsViewControl::SettingsViewControl(QObject* parent)
    : AbstractViewControl(parent)
    , _view(nullptr)
    , _scene(new QGraphicsScene())
{
    // Without an index the scene keeps no search tree up to date, which suits a scene of few large
    // items.
    _scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(ScreenGeometryUtils::getScreenSize())));
    makeView();
    setObjectName(QStringLiteral("orvik-settings-view-control"));
}

// Runs again for each language change, so every connection a view needs belongs here, or the next
// view would lack it.
void SettingsViewControl::makeView()
{
    _view = new SettingsView(nullptr);
    connect(_view, &SettingsView::signal_backButtonClicked, this, &SettingsViewControl::slot_backButtonClicked);
    connect(_view, &SettingsView::signal_scanButtonClicked, this, &SettingsViewControl::slot_discover);
    connect(_view, &SettingsView::signal_saveSettings, this, &SettingsViewControl::slot_saveSettings);
    if (_scanNotifier)
        _view->setScanNotifier(_scanNotifier);
}

void SettingsViewControl::retranslate()
{
    // Noted before the old view goes, since the new one enters the scene only if the old one was
    // there.
    const bool inScene = _view->scene() != nullptr;
    if (inScene)
        _scene->removeItem(_view);
    delete _view;
    makeView();
    if (inScene)
        initView();
    // createSettings() returns at once while _created is set, so it is cleared first. If no tabs
    // existed yet, they are left for start() to build.
    const bool wasCreated = _created;
    _created = false;
    // Set before the tabs are built, because the about page takes its text from this field.
    if (_settingsNotifier)
        _settingsNotifier->version = BuildInfo::releaseLine();
    if (wasCreated)
        createSettings();
}

SettingsViewControl::~SettingsViewControl()
{
    // The view and the notice card leave the scene first, so that only
    // their owners delete them.
    if (_view->scene())
        _scene->removeItem(_view);
    if (_noticeCard && _noticeCard->getCardWidget() && _noticeCard->getCardWidget()->scene())
        _scene->removeItem(_noticeCard->getCardWidget());
    delete _noticeCard;
    delete _view;
    delete _scene;
}

void SettingsViewControl::initView()
{
    _view->resize(QSizeF(ScreenGeometryUtils::getScreenSize()));
    if (!_view->scene())
        _scene->addItem(_view);
    // The card is made once and outlives the view, so a repeated call leaves it alone.
    if (!_noticeCard) {
        _noticeCard = new CtxNotificationCardControl();
        _noticeCard->initialize();
        _scene->addItem(_noticeCard->getCardWidget());
        _noticeCard->setDefaultSizeAndPosition();
    }
}

bool SettingsViewControl::showNotice(const QString& header, const QString& subheader, const QString& text,
                                     int autohideMs, bool alert)
{
    // False tells the caller that the notice was not shown, as initView() has not run yet.
    if (!_noticeCard)
        return false;
    _noticeCard->notify(header, subheader, text, autohideMs, false, false, alert, QString(), QString());
    return true;
}

// May be called repeatedly. For receiver and scan the latest notifier wins; for settings and
// update the first one found stays.
void SettingsViewControl::configurationUpdated(QList<AbstractPluginCfgObject*>* configurations)
{
    if (!configurations)
        return;
    for (AbstractPluginCfgObject* configuration : std::as_const(*configurations)) {
        if (!configuration || !configuration->getNotifiers())
            continue;
        const int type = configuration->getPluginType();
        for (AbstractNotifier* notifier : std::as_const(*configuration->getNotifiers())) {
            if (!notifier)
                continue;
            if (type == AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST) {
                if (notifier->getType() == AbstractNotifier::NOTIFIER_RECEIVER) {
                    if (auto* receiver = qobject_cast<NtfReceiver*>(notifier))
                        _receiverNotifier = receiver;
                } else if (notifier->getType() == AbstractNotifier::NOTIFIER_SCAN) {
                    if (auto* scan = qobject_cast<NtfScan*>(notifier)) {
                        _scanNotifier = scan;
                        // Reaches pages built from now on; a scan widget that already exists keeps
                        // the notifier it was given.
                        _view->setScanNotifier(scan);
                    }
                }
            } else if (type == AbstractPluginCfgObject::PLUGIN_TYPE_APPLICATION) {
                if (notifier->getType() == AbstractNotifier::NOTIFIER_SETTINGS && !_settingsNotifier)
                    _settingsNotifier = qobject_cast<NtfSettings*>(notifier);
                else if (notifier->getType() == AbstractNotifier::NOTIFIER_UPDATE && !_updateNotifier)
                    _updateNotifier = qobject_cast<NtfUpdate*>(notifier);
            }
        }
    }
}

void SettingsViewControl::createSettings()
{
    if (_created)
        return;
    if (_settingsNotifier) {
        if (UIOptionGroupHandler* handler = _settingsNotifier->getOptionGroupHandler()) {
            QHash<int, UIOptionList*>* lists = handler->getCategoryOptions();
            QList<int> categories = lists->keys();
            // Hash keys come in no fixed order. Sorting makes the tab order stable: keys 3, 1, 2
            // give tabs 1, 2, 3, followed by about, update and receiver.
            std::sort(categories.begin(), categories.end());
            for (int category : std::as_const(categories)) {
                if (UIOptionList* list = lists->value(category))
                    _view->createOptionPage(category, list);
            }
        }
        _view->setAboutPage(_settingsNotifier->version);
    }
    if (_updateNotifier)
        _view->setUpdateNotifier(_updateNotifier);
    if (_receiverNotifier)
        _view->setReceiverNotifier(_receiverNotifier);
    // Set whichever notifiers were found, so a direct call made too early also counts as the one
    // build. start() therefore waits for settings and update.
    _created = true;
}

void SettingsViewControl::start(QGraphicsView* view, bool playing)
{
    if (!_created && _settingsNotifier && _updateNotifier)
        createSettings();
    // One focus at a time: none left over from the last visit.
    _view->resetFocus();
    if (!view)
        return;
    view->setScene(_scene);
    // Only a FullScreenView has its mask managed here: applied during playback, cleared otherwise.
    auto* overlay = qobject_cast<FullScreenView*>(view);
    if (overlay && playing)
        overlay->slot_handleMask(true);
    else if (overlay)
        overlay->clearMask();
    view->update();
}

void SettingsViewControl::resize(QSize size)
{
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    _view->resize(QSizeF(size));
    if (_noticeCard)
        _noticeCard->setDefaultSizeAndPosition();
}

void SettingsViewControl::handleAction(Action* action)
{
    if (!action)
        return;
    _view->handleAction(action);
    // Actions sent from here, such as START_SCAN, name this control as sender. If one comes back
    // it has to stay intact, and the default case below would turn it into NO_ACTION.
    if (action->getSender() == this)
        return;
    // The listed actions stay as they are for the caller to act on, among them volume and channel
    // keys. Those not listed, such as a LEFT that switched tabs, end here.
    switch (action->getAction()) {
    case Action::NO_ACTION:
    case Action::ACTION_1:
    case Action::ACTION_2:
    case Action::SET_VOLUME:
    case Action::VOLUME_UP:
    case Action::VOLUME_DOWN:
    case Action::NEXT_CHANNEL:
    case Action::PREV_CHANNEL:
    case Action::MUTE:
    case Action::SHOW_PREVIOUS_VIEW:
    case Action::CLOSE_ORVIK:
    case Action::ENTER:
        break;
    case Action::BACK:
        _view->closeView();
        break;
    default:
        action->setAction(Action::NO_ACTION);
        break;
    }
}

void SettingsViewControl::slot_backButtonClicked()
{
    // After back this drops the edits; after apply it reloads the values just written, so one slot
    // serves both.
    _view->restore();
    emit signal_handleAction(new Action(this, Action::SHOW_PREVIOUS_VIEW, QVariant()));
}

void SettingsViewControl::slot_discover()
{
    emit signal_handleAction(new Action(this, Action::START_SCAN, QVariant()));
}

void SettingsViewControl::slot_saveSettings()
{
    // The view has already written its controls into the options when this runs.
    if (_settingsNotifier)
        _settingsNotifier->saveSettings();
}
