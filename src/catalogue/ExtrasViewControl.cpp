/*
 * Runs the extras window from choosing an object to leaving the view. setMediaObject picks the
 * programme or clip window and fills its pages, start puts that window into the scene, and stop
 * takes it out again. configurationUpdated connects the plug-ins' notifiers, whose signals later
 * fill the bar, the related page and the recommenders. Keys arrive through handleAction and clicks
 * through slots; playing and closing leave as new actions with this control as sender. The related
 * page and the bar serve both windows, so a change made for one window affects the other.
 */
#include "ExtrasViewControl.h"

#include "AbstractPluginCfgObject.h"
#include "Action.h"
#include "ClipObject.h"
#include "ExtrMediaInfoPage.h"
#include "ExtrRelatedVideosPage.h"
#include "ExtrasView.h"
#include "FullScreenView.h"
#include "Logging.h"
#include "MediaList.h"
#include "MediaObjectBar.h"
#include "NtfSocialMediaStatus.h"
#include "NtfStreaming.h"
#include "PlaylistObject.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "TabGraphicsWidget.h"
#include "ThemeFiles.h"
#include "ThemeHandler.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMutexLocker>
#include <QScrollArea>

namespace {

const char* const kSource = "src/catalogue/ExtrasViewControl";

} // namespace

ExtrasViewControl::ExtrasViewControl(QObject* parent)
    : AbstractViewControl(parent)
{
    _properties = ThemeHandler::getInstance()->getPropertiesFile(EXTRAS_VIEW_PROPERTIES_FILENAME);
    Properties* general = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("general.properties"));
    // Mask mode holds for each value but 1, also when the property is absent. In this mode
    // showWindow has the full-screen view redo its mask; otherwise initView turns on the bar's
    // animations.
    _maskMode = general->getInt("composite_rendering", 0) != 1;

    _visibilityTimer.setInterval(200);
    _visibilityTimer.setSingleShot(true);
    _scene = new QGraphicsScene();
    // Without an index the scene has none to keep up to date as items move, and searches simply go
    // through its items.
    _scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    _programWindow = new ExtrasView(_properties, nullptr);
    _clipWindow = new ExtrasView(_properties, nullptr);
    _programPage = new ExtrMediaInfoPage(_properties, nullptr);
    _clipPage = new ExtrMediaInfoPage(_properties, nullptr);
    _relatedPage = new ExtrRelatedVideosPage(_properties, nullptr);
    _bar = new MediaObjectBar(nullptr);
    _bar->initializeLayout();

    // The bar has to be laid out before its height is read. A bar 150 high gives a band of 160 in
    // both windows, leaving 10 free beside the bar.
    const int bottomMargin = int(_bar->size().height() + 10);
    _programWindow->addBottomMarginWidget(bottomMargin);
    _clipWindow->addBottomMarginWidget(bottomMargin);

    _programWindow->addTab(tr("extras.tab.programinfo"), _programPage);
    _programWindow->addTab(tr("extras.tab.relatedvideos"), _relatedPage);
    _clipWindow->addTab(tr("extras.tab.clipinfo"), _clipPage);
    _clipWindow->addTab(tr("extras.tab.relatedvideos"), _relatedPage);
    // Adding the related page to the clip window took it from the programme
    // window's; each window starts on its own first tab.
    _programWindow->setPage(_programPage);
    _clipWindow->setPage(_clipPage);

    // Read only after the bottom band is set, since the band takes its height from the tabs. One
    // value does for all three pages because both windows have the same band.
    const int pageHeight = _programWindow->getPageHeight();
    _programPage->setPreferredPageHeight(pageHeight);
    _clipPage->setPreferredPageHeight(pageHeight);
    _relatedPage->setPreferredPageHeight(pageHeight);
    _clipPage->showPreviewImageWidget(true);

    const QSize screen = ScreenGeometryUtils::getScreenSize();
    _programWindow->resize(screen);
    _clipWindow->resize(screen);
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(screen)));
    _bar->useTapAndHoldForSelect(false);
    // Shown only under the related-videos tab.
    _bar->hide();

    // Connected only now, so the page changes made while the tabs were filled do not reach
    // slot_pageChanged, which would already put the bar into the scene.
    for (ExtrasView* window : {_programWindow, _clipWindow}) {
        connect(window, &ExtrasView::signal_closeButtonClicked, this, &ExtrasViewControl::slot_closeButtonClicked);
        connect(window, &ExtrasView::signal_pageChanged, this, &ExtrasViewControl::slot_pageChanged);
    }
    connect(_bar, &MediaObjectBar::signal_selectedItemEnterAction, this, &ExtrasViewControl::slot_selectedItemClicked);
    connect(_bar, &MediaObjectBar::signal_itemSelected, this, &ExtrasViewControl::slot_itemSelected);
    connect(_relatedPage, &ExtrRelatedVideosPage::signal_selectPrevious, this, &ExtrasViewControl::slot_selectPrevious);
    connect(_relatedPage, &ExtrRelatedVideosPage::signal_selectNext, this, &ExtrasViewControl::slot_selectNext);
    connect(_relatedPage, &ExtrRelatedVideosPage::signal_previewImageClicked, this,
            &ExtrasViewControl::slot_selectedItemClicked);
    connect(&_visibilityTimer, &QTimer::timeout, this, &ExtrasViewControl::slot_visibilityChanged);
    setObjectName(QStringLiteral("orvik-extras-view-control"));
}

ExtrasViewControl::~ExtrasViewControl()
{
    // Timer and signals are cut off first, so that nothing set off by the teardown calls a slot of
    // this half-destroyed control.
    _visibilityTimer.stop();
    for (ExtrasView* window : {_programWindow, _clipWindow}) {
        disconnect(window, nullptr, this, nullptr);
        if (window->scene())
            _scene->removeItem(window);
        // A tab widget deletes the page it shows; the pages are this control's.
        window->getTabs()->getPageScrollArea()->takeWidget();
    }
    // A scene deletes the items still in it, and removeItem hands them back to the caller. The
    // windows and the bar therefore leave the scene before it is deleted, or they would be deleted
    // twice.
    disconnect(_bar, nullptr, this, nullptr);
    if (_bar->scene())
        _scene->removeItem(_bar);
    delete _programWindow;
    delete _programPage;
    delete _clipWindow;
    delete _clipPage;
    delete _relatedPage;
    delete _scene;
    delete _bar;
}

void ExtrasViewControl::initView()
{
    if (!_maskMode)
        _bar->enableAnimations(true);
}

void ExtrasViewControl::configurationUpdated(QList<AbstractPluginCfgObject*>* configurations)
{
    if (!configurations)
        return;
    // Worked out anew from each list, so it drops to false when no social-media notifier is in the
    // new one.
    _socialMediaAvailable = false;
    bool streaming = false;
    // A QPointer turns null when its notifier is destroyed, and null ones compare equal, so this
    // clears out the dead entries.
    _socialNotifiers.removeAll(QPointer<AbstractNotifier>());
    for (AbstractPluginCfgObject* configuration : std::as_const(*configurations)) {
        if (!configuration)
            continue;
        switch (configuration->getPluginType()) {
        case AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST:
            _broadcastAvailable = true;
            break;
        case AbstractPluginCfgObject::PLUGIN_TYPE_STREAMING: {
            auto* notifier =
                qobject_cast<NtfStreaming*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_STREAMING));
            if (!notifier)
                break;
            // The same notifier can come back with the next update. Dropping the old connection
            // first keeps slot_relatedContentUpdated at one call per signal. With several
            // streaming plug-ins in the list, the last one is kept.
            if (_streamingNotifier)
                disconnect(_streamingNotifier, &NtfStreaming::signal_relatedContentUpdated, this,
                           &ExtrasViewControl::slot_relatedContentUpdated);
            _streamingNotifier = notifier;
            connect(notifier, &NtfStreaming::signal_relatedContentUpdated, this,
                    &ExtrasViewControl::slot_relatedContentUpdated);
            streaming = true;
            break;
        }
        case AbstractPluginCfgObject::PLUGIN_TYPE_SOCIAL_MEDIA: {
            AbstractNotifier* found = configuration->getNotifier(AbstractNotifier::NOTIFIER_SOCIAL_MEDIA_STATUS);
            auto* notifier = qobject_cast<NtfSocialMediaStatus*>(found);
            if (!notifier || notifier->getType() != AbstractNotifier::NOTIFIER_SOCIAL_MEDIA_STATUS)
                break;
            // A notifier connected by an earlier update stays connected, so
            // social media stays available.
            _socialMediaAvailable = true;
            // Connecting the same notifier again would deliver each of its signals twice, so known
            // ones are left alone.
            if (_socialNotifiers.contains(QPointer<AbstractNotifier>(notifier)))
                break;
            connect(this, &ExtrasViewControl::signal_getSocialMediaRecommendationsForProgram, notifier,
                    &NtfSocialMediaStatus::slot_getSocialMediaRecommendationsForProgram);
            connect(notifier, &NtfSocialMediaStatus::signal_loginFirstStepCompleted, this,
                    &ExtrasViewControl::slot_loginFirstStepCompleted);
            connect(notifier,
                    qOverload<MediaList*, MediaObject*, QList<SocialMediaRecommendation>>(
                        &NtfSocialMediaStatus::signal_notifySocialMediaRecommendations),
                    this, &ExtrasViewControl::slot_notifySocialMediaRecommendations);
            connect(notifier, &NtfSocialMediaStatus::signal_recommendationMessageReceived, this,
                    &ExtrasViewControl::slot_recommendationMessageReceived);
            connect(notifier, &NtfSocialMediaStatus::signal_socialMediaPluginLoaded, this,
                    &ExtrasViewControl::slot_socialMediaPluginLoaded);
            connect(notifier, &NtfSocialMediaStatus::signal_userLoggedIn, this, &ExtrasViewControl::slot_userLoggedIn);
            connect(notifier, &NtfSocialMediaStatus::signal_userLoggedOut, this,
                    &ExtrasViewControl::slot_userLoggedOut);
            _socialNotifiers.append(QPointer<AbstractNotifier>(notifier));
            break;
        }
        default:
            break;
        }
    }
    // The pages are told after the loop, when the flags cover the whole list, so the order of the
    // plug-ins does not matter.
    _programPage->streamingServicesAvailable(streaming);
    _clipPage->streamingServicesAvailable(streaming);
    if (streaming) {
        _relatedPage->streamingServicesAvailable(true);
        // A streaming plug-in that came after one went gets its tab back.
        for (ExtrasView* window : {_programWindow, _clipWindow}) {
            if (!window->getTabs()->getPages().contains(_relatedPage))
                window->addTab(tr("extras.tab.relatedvideos"), _relatedPage);
        }
    } else {
        // Without streaming there is no related tab in either window. The page itself lives on in
        // this control and can be added again later.
        _programWindow->removeTab(_relatedPage);
        _clipWindow->removeTab(_relatedPage);
    }
    for (ExtrMediaInfoPage* page : {_programPage, _clipPage}) {
        page->broadcastServicesAvailable(_broadcastAvailable);
        page->socialMediaAvailable(_socialMediaAvailable);
    }
    _relatedPage->broadcastServicesAvailable(_broadcastAvailable);
    _relatedPage->socialMediaAvailable(_socialMediaAvailable);
}

// A null object is logged and changes nothing. Otherwise the pages are emptied first, so that none
// still shows the previous object, even if the new one turns out to have no list.
void ExtrasViewControl::setMediaObject(MediaObject* object)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setMediaObject() - invalid media object");
        return;
    }
    MediaList* list = qobject_cast<MediaList*>(object->getParent());
    // Shared with slot_relatedContentUpdated and slot_itemSelected. The mutex is not recursive, so
    // a call made while it is held must not lead straight back into one of these three.
    QMutexLocker lock(&_mutex);
    _programPage->reset();
    _clipPage->reset();
    _relatedPage->reset();

    // The clip page is the default, and only the three programme types replace it: a scheduling
    // entry opens the programme window, a playlist the clip window. An unknown type is logged and
    // treated as a clip.
    ExtrMediaInfoPage* page = _clipPage;
    switch (object->getType()) {
    case MediaObject::OBJECT_TYPE_VIDEO_PROGRAM:
    case MediaObject::OBJECT_TYPE_AUDIO_PROGRAM:
    case MediaObject::OBJECT_TYPE_SCHEDULING:
        _currentWindow = _programWindow;
        page = _programPage;
        break;
    case MediaObject::OBJECT_TYPE_CLIP:
    case MediaObject::OBJECT_TYPE_PLAYLIST:
        _currentWindow = _clipWindow;
        break;
    default:
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setMediaObject() - got unknown object: %d",
                       object->getType());
        _currentWindow = _clipWindow;
        break;
    }
    // The window is already chosen at this point, so an object whose parent is no media list still
    // opens it, with empty pages.
    if (!list)
        return;
    // The page gets its object before the request goes out, because
    // slot_notifySocialMediaRecommendations matches an answer against the object on the page.
    page->setMediaContent(list, object);
    if (_socialMediaAvailable)
        emit signal_getSocialMediaRecommendationsForProgram(list, object);
    if (_streamingNotifier) {
        PlaylistObject* related = _streamingNotifier->searchClips(list, object, PlaylistObject::ROLE_RELATED_VIDEOS);
        // The related page opens on the first clip found. An empty playlist is still handed over,
        // with a null object, while a null playlist leaves the page as reset.
        if (related)
            _relatedPage->setMediaContent(related, related->count() > 0 ? related->getObjectAt(0) : nullptr);
    }
}

void ExtrasViewControl::start(QGraphicsView* view, bool)
{
    // Null for a plain QGraphicsView: the scene is still shown in it, but handleMask then does
    // nothing.
    _fullScreenView = qobject_cast<FullScreenView*>(view);
    // Reached when no object was set before the start. Broadcast takes precedence over streaming;
    // with neither, the control stays unstarted and handleAction ignores what it is sent.
    if (!_currentWindow) {
        if (_broadcastAvailable)
            _currentWindow = _programWindow;
        else if (_streamingNotifier)
            _currentWindow = _clipWindow;
        else {
            errPrintfStyle(msSinceStart(), kSource, __LINE__, "start() - nothing to display");
            return;
        }
    }
    if (!_currentWindow->scene())
        _scene->addItem(_currentWindow);
    _currentWindow->show();
    if (view) {
        view->setScene(_scene);
        view->viewport()->update();
    }
    // The related page is one widget in both windows' tabs: showing it here
    // takes it back from the other window.
    if (_currentWindow->getCurrentPage() == _relatedPage)
        _currentWindow->setPage(_relatedPage);
    // Set last, as it opens the way for handleAction and slot_itemSelected.
    _started = true;
}

void ExtrasViewControl::stop()
{
    if (_currentWindow && _currentWindow->scene())
        _scene->removeItem(_currentWindow);
    // Cleared before the bar is emptied, so a selection the bar reports while losing its list is
    // ignored by slot_itemSelected.
    _started = false;
    _bar->clearList();
    // Both windows go back to their first tab for the next start. _currentWindow is kept, so
    // starting again without a new object shows the same window.
    _programWindow->setPage(_programPage);
    _clipWindow->setPage(_clipPage);
}

void ExtrasViewControl::clearContent()
{
    _programPage->reset();
    _clipPage->reset();
    _relatedPage->reset();
}

void ExtrasViewControl::resize(QSize size)
{
    _programWindow->resize(size);
    _clipWindow->resize(size);
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    // The page height can be read only after the windows have their new size.
    _relatedPage->setPreferredPageHeight(_programWindow->getPageHeight());
    _relatedPage->update();
    _bar->updatePosition(size);
    _bar->setOrientation(BasicBar::BasicBar_Bottom);
}

// The result is true in each case, even for a null item. An item that has a parent is not added by
// itself, since it belongs to the scene of its parent.
bool ExtrasViewControl::showWindow(View* item, bool show)
{
    if (!item)
        return true;
    if (show)
        item->show();
    else
        item->hide();
    if (!_scene->items().contains(item) && !item->parentObject())
        _scene->addItem(item);
    if (_maskMode) {
        // The mask is redone at once and again 200 ms later. Each call restarts the timer, so
        // three calls within 200 ms give three immediate updates but a single late one.
        handleMask();
        _visibilityTimer.start();
    }
    return true;
}

void ExtrasViewControl::handleMask()
{
    if (_maskMode && _fullScreenView)
        _fullScreenView->slot_handleMask(false);
}

void ExtrasViewControl::slot_visibilityChanged()
{
    handleMask();
}

void ExtrasViewControl::raiseBar()
{
    // One level above the window keeps the bar from being covered: a window at 0 puts the bar at
    // 1. With no window chosen yet, the bar stays at its level.
    if (_currentWindow)
        _bar->setZValue(_currentWindow->zValue() + 1);
}

// Serves both windows. Any page but the related one, null included, hides the bar.
void ExtrasViewControl::slot_pageChanged(QWidget* page)
{
    if (page && page == _relatedPage) {
        showWindow(_bar, true);
        raiseBar();
    } else {
        showWindow(_bar, false);
    }
}

void ExtrasViewControl::slot_relatedContentUpdated()
{
    QMutexLocker lock(&_mutex);
    if (!_streamingNotifier)
        return;
    const QList<PlaylistObject*> playlists =
        _streamingNotifier->getPlaylistsWithRole(PlaylistObject::ROLE_RELATED_VIDEOS);
    if (playlists.isEmpty() || !playlists.first())
        return;
    PlaylistObject* playlist = playlists.first();
    // The bar takes the playlist even when it is empty, so clips from an earlier one do not
    // linger. With no playlist at all, the return above leaves the bar as it was.
    _bar->addMediaList(playlist);
    if (playlist->count() <= 0)
        return;
    MediaObject* first = playlist->getObjectAt(0);
    // Only an empty page is filled, so an update from the streaming side does not replace the clip
    // the user is looking at.
    if (!_relatedPage->hasMediaContent())
        _relatedPage->setMediaContent(playlist, first);
    if (!_currentWindow)
        return;
    if (_currentWindow->getCurrentPage() == _relatedPage) {
        raiseBar();
        if (_socialMediaAvailable) {
            _relatedPage->resetRecommenders();
            emit signal_getSocialMediaRecommendationsForProgram(playlist, first);
        }
    } else {
        showWindow(_bar, false);
    }
}

void ExtrasViewControl::slot_itemSelected(MediaList* list, MediaObject* object)
{
    if (!_started)
        return;
    QMutexLocker lock(&_mutex);
    _relatedPage->setMediaContent(list, object);
    raiseBar();
    if (_socialMediaAvailable) {
        // The old recommenders go before the request, not after it: an answer delivered during the
        // emit would otherwise be wiped out again.
        _relatedPage->resetRecommenders();
        emit signal_getSocialMediaRecommendationsForProgram(list, object);
    }
}

void ExtrasViewControl::slot_selectedItemClicked(MediaList*, MediaObject* object)
{
    if (!object)
        return;
    // With this control as sender, handleAction ignores the action should it be passed round to
    // here.
    auto* action = new Action(this, Action::PLAY, QVariant());
    action->setMediaObject(object);
    emit signal_handleAction(action);
}

void ExtrasViewControl::slot_closeButtonClicked()
{
    showWindow(_bar, false);
    emit signal_handleAction(new Action(this, Action::SHOW_PREVIOUS_VIEW, QVariant()));
}

void ExtrasViewControl::slot_selectNext()
{
    // Only the bar moves here. The page follows when the bar reports its new item through
    // slot_itemSelected.
    _bar->focusForward(1);
}

void ExtrasViewControl::slot_selectPrevious()
{
    _bar->focusBackward(1);
}

// Takes no lock, so a notifier may answer directly while setMediaObject or slot_itemSelected still
// holds the mutex. Answers are matched by object pointer: one that comes after the user has moved
// on fits no page and is dropped, and one object shown on two pages updates both.
void ExtrasViewControl::slot_notifySocialMediaRecommendations(MediaList*, MediaObject* object,
                                                             QList<SocialMediaRecommendation> recommendations)
{
    if (!object)
        return;
    if (_programPage->getMediaObject() == object)
        _programPage->setRecommenders(recommendations);
    if (_clipPage->getMediaObject() == object)
        _clipPage->setRecommenders(recommendations);
    if (_relatedPage->getMediaObject() == object)
        _relatedPage->setRecommenders(recommendations);
}

void ExtrasViewControl::handleAction(Action* action)
{
    if (!action || action->getSender() == this || !_started)
        return;
    if (_bar->isVisible() && _bar->hasFocus())
        _bar->handleAction(action);
    // Read after the bar had its turn, so an action the bar has set to NO_ACTION matches no case
    // below.
    const Action::Actions code = action->getAction();
    // Left unchanged, so that closing the application still reaches whoever handles it.
    if (code == Action::CLOSE_ORVIK)
        return;
    if (_currentWindow) {
        switch (code) {
        case Action::BACK:
            // Comes back through the close button as slot_closeButtonClicked, which hides the bar
            // and asks for the previous view.
            _currentWindow->closeView();
            break;
        case Action::LEFT:
            _currentWindow->prevPage();
            break;
        case Action::RIGHT:
            _currentWindow->nextPage();
            break;
        case Action::ENTER:
            _currentWindow->handleAction(action);
            break;
        case Action::FOCUS_NEXT:
        case Action::FOCUS_PREVIOUS:
            // Focus has just two stops, the page and the bar, so both directions do the same swap.
            // While the bar is hidden the focus stays where it is.
            if (_bar->isVisible()) {
                if (_bar->hasFocus())
                    _currentWindow->focusCurrent();
                else
                    _bar->setFocus(Qt::TabFocusReason);
            }
            break;
        default:
            break;
        }
    }
    // Consumes what got this far, also codes without a case above, so that no other view reacts to
    // a key pressed here.
    action->setAction(Action::NO_ACTION);
}

void ExtrasViewControl::retranslate()
{
    // The tabs are named when added: each window's are added again.
    const std::pair<ExtrasView*, std::pair<QWidget*, const char*>> windows[] = {
        {_programWindow, {_programPage, QT_TR_NOOP("extras.tab.programinfo")}},
        {_clipWindow, {_clipPage, QT_TR_NOOP("extras.tab.clipinfo")}}};
    for (const auto& [window, first] : windows) {
        // Remembered before the tabs go, because without streaming the window has no related tab
        // and must not gain one here. Both tabs are removed and the information tab is added
        // first, which keeps their order.
        const bool related = window->getTabs()->getPages().contains(_relatedPage);
        if (related)
            window->removeTab(_relatedPage);
        window->removeTab(first.first);
        // The table holds only the marked keys; the lookup happens here, in the language now in
        // force.
        window->addTab(tr(first.second), first.first);
        if (related)
            window->addTab(tr("extras.tab.relatedvideos"), _relatedPage);
        // Each window ends on its information tab, even if the related one was open before.
        window->setPage(first.first);
        window->retranslate();
    }
}
