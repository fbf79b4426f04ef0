/*
 * Puts the catalogue view and its context cards into one scene and stands between them and the
 * rest of the program. initView wires the signals, initContent picks the playlist collection, and
 * configurationUpdated gathers the notifiers that start asks for fresh playlists. Updates of the
 * collection rebuild or refill the view's lists. Incoming actions reach a visible card first and
 * then the view, while play, search, back and extras go out as new actions. Two flags steer this:
 * _started lets actions in, and _starting holds back hide requests while start runs.
 */
#include "MMGViewControl.h"

#include "AbstractPluginCfgObject.h"
#include "Action.h"
#include "ClipObject.h"
#include "CtxCardFactory.h"
#include "CtxMainCardControl.h"
#include "CtxMediaCard.h"
#include "Logging.h"
#include "MMGView.h"
#include "NtfPlayerStatus.h"
#include "NtfStreaming.h"
#include "PlaylistGroup.h"
#include "PlaylistObject.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "ThemeFiles.h"
#include "ThemeHandler.h"

#include <QGraphicsScene>
#include <QGraphicsView>

namespace {

const char* const kSource = "src/catalogue/MMGViewControl";

} // namespace

MMGViewControl::MMGViewControl(QObject* parent)
    : AbstractViewControl(parent)
    , _view(new MMGView(nullptr))
    , _scene(new QGraphicsScene())
    , _cards(new CtxMainCardControl())
    , _properties(ThemeHandler::getInstance()->getPropertiesFile(MMG_PROPERTIES_FILENAME))
{
    // Items are looked up without an index, which spares its upkeep when cards and lists move; the
    // scene holds few top-level items.
    _scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(ScreenGeometryUtils::getScreenSize())));
    _blur = _properties->getInt("enable-blur-effect", 0) != 0;
    setObjectName(QStringLiteral("orvik-video-catalog-view-control"));
}

MMGViewControl::~MMGViewControl()
{
    // The view leaves the scene first, so that only this deletes it; the
    // scene takes the card views with it.
    if (_view->scene())
        _scene->removeItem(_view);
    delete _view;
    delete _scene;
    delete _cards;
}

// Fills both sides of the menu card: the clip menu in front, the clip information behind. Without
// a card view it does nothing, so configurationUpdated may call it before initView has initialised
// the cards.
void MMGViewControl::setMenuCardButtons()
{
    QGraphicsWidget* slot = _cards->getCardView(CtxMainCardControl::CARD_MENU_INFO);
    if (!slot)
        return;
    _cards->setFrontCard(CtxCardFactory::createClipMenuCard(_cards, slot), false);
    _cards->setBackCard(CtxCardFactory::createClipInfoCard(_cards, slot), false);
}

// The cards are initialised first, because setMenuCardButtons and the loop below ask for their
// views.
void MMGViewControl::initView()
{
    _cards->initialize(true);
    _cards->setBackgroundColor(ScreenGeometryUtils::createColorFromRGBHex(
        QString::fromStdString(_properties->getString("infocard-background-color", "666666FF")), QColor(Qt::black)));
    setMenuCardButtons();

    if (!_view->scene())
        _scene->addItem(_view);
    for (int slot : {CtxMainCardControl::CARD_MENU_INFO, CtxMainCardControl::CARD_RECOMMENDATION,
                     CtxMainCardControl::CARD_NOTIFICATION}) {
        if (QGraphicsWidget* card = _cards->getCardView(slot))
            _scene->addItem(card);
    }

    // signal_play and slot_play are both overloaded, so the argument type must be named. The
    // unique connections keep a repeated initView from delivering a signal twice.
    connect(_view, qOverload<ClipObject*>(&MMGView::signal_play), this,
            qOverload<ClipObject*>(&MMGViewControl::slot_play), Qt::UniqueConnection);
    connect(_view, qOverload<PlaylistObject*>(&MMGView::signal_play), this,
            qOverload<PlaylistObject*>(&MMGViewControl::slot_play), Qt::UniqueConnection);
    connect(_view, &MMGView::signal_backButtonClicked, this, &MMGViewControl::slot_backButtonClicked,
            Qt::UniqueConnection);
    // Queued, so the search action goes out after the click has been dealt with.
    // MMGView::invokeActionOnSelectedItem can then finish putting the focus back on the button
    // before another view may take over.
    connect(_view, &MMGView::signal_searchButtonClicked, this, &MMGViewControl::slot_showSearchClicked,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(_view, &MMGView::signal_saveSettings, this, &MMGViewControl::slot_saveSettings, Qt::UniqueConnection);
    connect(_view, &MMGView::signal_showCard, this, &MMGViewControl::slot_showCard, Qt::UniqueConnection);
    connect(_view, &MMGView::signal_hideCard, this, &MMGViewControl::slot_hideCard, Qt::UniqueConnection);
    connect(_cards, &CtxMainCardControl::signal_extrasButtonPressed, this, &MMGViewControl::slot_showExtrasView,
            Qt::UniqueConnection);
    connect(_cards, &CtxMainCardControl::signal_handleAction, this, &MMGViewControl::slot_actionReceived,
            Qt::UniqueConnection);
}

// Has to run before _collection is replaced or cleared; afterwards the old collection could no
// longer be reached and would go on updating this view.
void MMGViewControl::disconnectCollection()
{
    if (!_collection)
        return;
    disconnect(_collection, &MediaList::signal_listUpdated, this, &MMGViewControl::slot_streamingPlaylistUpdated);
    disconnect(_collection, &MediaListGroup::signal_containedListUpdated, this,
               &MMGViewControl::slot_containedListUpdated);
}

// If several playlist groups are in the list, the last one becomes the collection. If there is
// none, the earlier collection stays, and connecting it again has no effect because the
// connections are unique. A null list changes nothing.
void MMGViewControl::initContent(QList<MediaListGroup*>* groups)
{
    if (!groups)
        return;
    for (MediaListGroup* group : std::as_const(*groups)) {
        if (!group || group->getType() != MediaObject::OBJECT_TYPE_PLAYLIST_GROUP)
            continue;
        if (auto* collection = qobject_cast<PlaylistGroup*>(group)) {
            disconnectCollection();
            _collection = collection;
        }
    }
    // The cards get the groups even when no collection was found, and before one of them is named
    // as current.
    _cards->initContent(groups);
    if (!_collection)
        return;
    connect(_collection, &MediaList::signal_listUpdated, this, &MMGViewControl::slot_streamingPlaylistUpdated,
            Qt::UniqueConnection);
    connect(_collection, &MediaListGroup::signal_containedListUpdated, this,
            &MMGViewControl::slot_containedListUpdated, Qt::UniqueConnection);
    _cards->setCurrentMediaListGroup(_collection);
}

void MMGViewControl::configurationUpdated(QList<AbstractPluginCfgObject*>* configurations)
{
    if (!configurations)
        return;
    for (AbstractPluginCfgObject* configuration : std::as_const(*configurations)) {
        if (!configuration || configuration->getPluginType() != AbstractPluginCfgObject::PLUGIN_TYPE_STREAMING)
            continue;
        if (auto* streaming =
                qobject_cast<NtfStreaming*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_STREAMING)))
            _streamingNotifiers.append(streaming);
        if (auto* status =
                qobject_cast<NtfPlayerStatus*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_PLAYER_STATUS))) {
            // One player status notifier is followed at a time, the last one found. Letting go of
            // the previous one keeps playback starts of two plugins from both moving the playing
            // mark.
            if (_playerStatus)
                disconnect(_playerStatus, &NtfPlayerStatus::signal_playbackStarted, this,
                           &MMGViewControl::slot_playbackStarted);
            _playerStatus = status;
            connect(_playerStatus, &NtfPlayerStatus::signal_playbackStarted, this, &MMGViewControl::slot_playbackStarted,
                    Qt::UniqueConnection);
        }
    }
    _cards->configurationUpdated(configurations);
    setMenuCardButtons();
}

// Consumes an action by setting it to NO_ACTION; one that is left unchanged remains for others.
// Actions this object sent itself are skipped, so that its own play or search request does not
// come back in as input.
void MMGViewControl::handleAction(Action* action)
{
    if (!action || action->getSender() == this || !_started)
        return;
    // Taken before the card sees the action. If the card does not use BACK, the code below still
    // knows that a card was open and hides it instead of closing the whole view.
    const bool cardVisible = _cards->isAnyCardVisible();
    if (cardVisible) {
        _cards->handleAction(action);
        if (action->getAction() == Action::NO_ACTION)
            return;
    }
    switch (action->getAction()) {
    case Action::ACTION_1:
        _view->toggleView();
        break;
    case Action::ACTION_2:
        _view->openSearchView();
        break;
    case Action::ACTION_3:
    case Action::BACK:
        if (cardVisible)
            _cards->hideCards();
        else
            _view->closeView();
        break;
    case Action::ACTION_4:
        // Returns without consuming, so a direct play request is neither carried out behind an
        // open card nor marked as done.
        if (cardVisible)
            return;
        _view->itemSelected();
        break;
    case Action::UP:
    case Action::FOCUS_PREVIOUS:
        _view->focusPrevious();
        break;
    case Action::DOWN:
    case Action::FOCUS_NEXT:
        _view->focusNext();
        break;
    case Action::LEFT:
        _view->moveLeft();
        break;
    case Action::RIGHT:
        _view->moveRight();
        break;
    case Action::NEXT_CHANNEL:
        _view->pageUp();
        break;
    case Action::PREV_CHANNEL:
        _view->pageDown();
        break;
    // These two do nothing here but are still consumed below, unlike the default case, which
    // returns with the action untouched.
    case Action::SHOW_ESG:
    case Action::SHOW_SETTINGS:
        break;
    case Action::ENTER:
        _view->invokeActionOnSelectedItem();
        break;
    default:
        return;
    }
    action->setAction(Action::NO_ACTION);
}

// Playlists are refreshed before the view is shown. _started is set last, so handleAction and
// handlePlaybackStart ignore what comes in before the focus is in place. Without a graphics view
// the scene is simply not attached.
void MMGViewControl::start(QGraphicsView* view, bool)
{
    // Restoring the focus can select a list, which makes the view ask for its card to be hidden.
    // slot_hideCard ignores such requests until this flag is cleared.
    _starting = true;
    for (NtfStreaming* notifier : std::as_const(_streamingNotifiers))
        notifier->updatePlaylists();
    _graphicsView = view;
    _view->show();
    if (view) {
        view->update();
        view->setScene(_scene);
    }
    _view->restoreFocus();
    _started = true;
    _starting = false;
}

void MMGViewControl::stop()
{
    _started = false;
    _view->saveSettings();
}

// Afterwards slot_streamingPlaylistUpdated and slot_playbackStarted return early until initContent
// finds a collection again.
void MMGViewControl::clearContent()
{
    disconnectCollection();
    _collection = nullptr;
}

void MMGViewControl::handlePlaybackStart(MediaObject*, int)
{
    if (_started)
        _view->restoreFocus();
}

// The size passed in is ignored; scene and view both take the full screen size, which keeps them
// equal.
void MMGViewControl::resize(QSize)
{
    const QSize screen = ScreenGeometryUtils::getScreenSize();
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(screen)));
    _view->resize(QSizeF(screen));
}

void MMGViewControl::restoreSettings(QSettings* settings)
{
    _view->restoreSettings(settings);
}

void MMGViewControl::setThemeConf(ThemeConf* configuration)
{
    if (configuration)
        _view->setThemeConf(configuration);
}

// Does not ask for _started, so the playing mark also goes when playback ends while the catalogue
// is stopped.
void MMGViewControl::handlePlaybackStop()
{
    _view->handlePlaybackStop();
}

// Names this object as sender, which is what handleAction checks to ignore the action if it comes
// round again.
void MMGViewControl::sendAction(int code, MediaObject* object)
{
    auto* action = new Action(this, Action::Actions(code), QVariant());
    action->setMediaObject(object);
    emit signal_handleAction(action);
}

// With a card open, the first tap on a clip just closes the card and a second one plays. The
// playlist overload below differs: it hides the card and plays at once.
void MMGViewControl::slot_play(ClipObject* clip)
{
    if (!clip) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "slot_play() - null clip");
        return;
    }
    if (_cards->isAnyCardVisible()) {
        _cards->hideCards();
        return;
    }
    sendAction(Action::PLAY, clip);
}

void MMGViewControl::slot_play(PlaylistObject* playlist)
{
    if (!playlist) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "slot_play() - null playlist");
        return;
    }
    // An empty playlist is dropped before the card is touched; otherwise its first object stands
    // for the whole list.
    if (playlist->count() <= 0)
        return;
    _cards->hideCards();
    sendAction(Action::PLAY, playlist->getObjectAt(0));
}

void MMGViewControl::slot_backButtonClicked()
{
    sendAction(Action::SHOW_PREVIOUS_VIEW, nullptr);
}

void MMGViewControl::slot_showSearchClicked()
{
    sendAction(Action::SHOW_SEARCH, nullptr);
}

void MMGViewControl::slot_showExtrasView(MediaList*, MediaObject* object)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "slot_play() - null clip");
        return;
    }
    sendAction(Action::SHOW_EXTRAS, object);
}

void MMGViewControl::slot_actionReceived(Action* action)
{
    emit signal_handleAction(action);
}

void MMGViewControl::slot_saveSettings(const QString& key, const QVariant& value)
{
    emit signal_saveSettings(key, value);
}

// Centres the card vertically and places it beside the list. With a view 1080 high and a card 400
// high, y is (1080 - 400) * 0.5 = 340. If the card view is missing, its size counts as 0.
void MMGViewControl::slot_showCard(MediaList* list, MediaObject* object, QRectF rectangle)
{
    _cards->setCurrentMediaObject(list, object);
    QGraphicsWidget* card = _cards->getCardView(CtxMainCardControl::CARD_MENU_INFO);
    const double cardHeight = card ? card->size().height() : 0;
    const double cardWidth = card ? card->size().width() : 0;
    const int y = int((_view->size().height() - cardHeight) * 0.5);
    const int gap = _view->getMarginWidth() + 3;
    // Keeps two gaps free, one between list and card and one at the edge. With width 1920 and
    // margin 40, gap is 43 and limit 1834. A list at 300, 400 wide, with a card of 500 needs 1200,
    // so the card goes right of it at 743.
    const int limit = int(_view->size().width() - (2 * _view->getMarginWidth() + 6));
    const int width = int(cardWidth);
    double x;
    if (limit > rectangle.x() + rectangle.width() + width)
        x = rectangle.x() + rectangle.width() + gap;
    else
        x = rectangle.x() + gap - rectangle.width();
    x = int(x);
    if (_blur)
        _view->enableBlurEffect();
    // Hides an open card before moving it. The cards are called directly because slot_hideCard
    // would also switch off the blur that was just enabled.
    _cards->hideCards();
    _cards->setCardPosition(x, y);
    _cards->setCurrentMediaObject(list, object);
    _cards->showCard(CtxMainCardControl::CARD_MENU_INFO, -1);
}

void MMGViewControl::slot_hideCard()
{
    if (_starting)
        return;
    _cards->hideCards();
    if (_blur)
        _view->disableBlurEffect();
}

// The collection itself changed, so the lists are deleted and built anew, the focus starts at the
// first list, and then each playlist in the collection is offered for refilling. Pointers to the
// old PlaylistWidgets are invalid after this.
void MMGViewControl::slot_streamingPlaylistUpdated(MediaList*)
{
    if (!_collection)
        return;
    _view->setPlaylistGroup(_collection);
    _view->setInitialFocus();
    for (int i = 0; i < _collection->getSize(); ++i) {
        if (auto* playlist = qobject_cast<PlaylistObject*>(_collection->getObjectAt(i)))
            _view->playlistUpdated(playlist);
    }
}

// Here one playlist changed its content, so refilling its list is enough; the other lists, the
// focus and the scroll position are not reset by this class.
void MMGViewControl::slot_containedListUpdated(MediaListGroup*, MediaList* list)
{
    if (auto* playlist = qobject_cast<PlaylistObject*>(list))
        _view->playlistUpdated(playlist);
}

// The clip is found through the collection: its current object is the playlist and that playlist's
// current object is the clip. If the latter is no clip, the view logs it and keeps the old mark.
void MMGViewControl::slot_playbackStarted(bool started)
{
    if (!_collection) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "slot_playbackStarted() - no content");
        return;
    }
    if (!started)
        return;
    if (auto* playlist = qobject_cast<PlaylistObject*>(_collection->getCurrentObject()))
        _view->setPlayingObject(playlist, dynamic_cast<ClipObject*>(playlist->getCurrentObject()));
}
