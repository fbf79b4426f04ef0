/*
 * Runs the clip search between the search view and the streaming notifier. configurationUpdated
 * supplies the notifier and initContent the playlist group, in either order; both drop the
 * connections of the earlier object before making new ones. A submitted text empties the view,
 * fetches a result playlist and starts loading its clips, and the view is refreshed once the group
 * reports that list as changed. Play and back clicks leave as new actions with this object as
 * sender, by which handleAction knows and ignores them when the controller passes them round.
 */
#include "SearchViewControl.h"

#include "AbstractPluginCfgObject.h"
#include "Action.h"
#include "ClipObject.h"
#include "Logging.h"
#include "NtfStreaming.h"
#include "PlaylistGroup.h"
#include "PlaylistObject.h"
#include "ScreenGeometryUtils.h"
#include "SearchView.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMutexLocker>

namespace {

const char* const kSource = "src/catalogue/SearchViewControl";

} // namespace

SearchViewControl::SearchViewControl(QObject* parent)
    : AbstractViewControl(parent)
    , _view(new SearchView(nullptr))
    , _scene(new QGraphicsScene())
{
    // The scene gets one top-level item here, so an index would cost upkeep on changes without
    // speeding up lookups.
    _scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(ScreenGeometryUtils::getScreenSize())));
    connect(_view, &SearchView::signal_backButtonClicked, this, &SearchViewControl::slot_backButtonClicked);
    connect(_view, &SearchView::signal_newSearch, this, &SearchViewControl::slot_newSearch);
    // signal_play and slot_play both exist for clips and for playlists, so each connection has to
    // name the overload it means.
    connect(_view, qOverload<PlaylistObject*>(&SearchView::signal_play), this,
            qOverload<PlaylistObject*>(&SearchViewControl::slot_play));
    connect(_view, qOverload<ClipObject*>(&SearchView::signal_play), this,
            qOverload<ClipObject*>(&SearchViewControl::slot_play));
    setObjectName(QStringLiteral("orvik-search-view-control"));
}

SearchViewControl::~SearchViewControl()
{
    // The view leaves the scene first, so that only this deletes it.
    if (_view->scene())
        _scene->removeItem(_view);
    delete _view;
    delete _scene;
}

void SearchViewControl::connectNotifier()
{
    if (!_notifier)
        return;
    // The unique type makes a repeated call harmless; without it a second call would deliver each
    // signal twice.
    connect(_notifier, &NtfStreaming::signal_searchResultsUpdated, this,
            &SearchViewControl::slot_searchResultsUpdated, Qt::UniqueConnection);
    connect(_notifier, &NtfStreaming::signal_previewImageLoaded, this, &SearchViewControl::slot_previewImageLoaded,
            Qt::UniqueConnection);
}

void SearchViewControl::disconnectNotifier()
{
    if (!_notifier)
        return;
    disconnect(_notifier, &NtfStreaming::signal_searchResultsUpdated, this,
               &SearchViewControl::slot_searchResultsUpdated);
    disconnect(_notifier, &NtfStreaming::signal_previewImageLoaded, this, &SearchViewControl::slot_previewImageLoaded);
}

void SearchViewControl::disconnectCollection()
{
    if (!_collection)
        return;
    disconnect(_collection, &MediaList::signal_listUpdated, this, &SearchViewControl::slot_streamingPlaylistUpdated);
    disconnect(_collection, &MediaListGroup::signal_containedListUpdated, this,
               &SearchViewControl::slot_containedListUpdated);
}

void SearchViewControl::initContent(QList<MediaListGroup*>* groups)
{
    if (!groups)
        return;
    for (MediaListGroup* group : std::as_const(*groups)) {
        if (!group || group->getType() != MediaObject::OBJECT_TYPE_PLAYLIST_GROUP)
            continue;
        auto* collection = qobject_cast<PlaylistGroup*>(group);
        if (!collection)
            continue;
        // Must come before the assignment, because it works on the old pointer. With several
        // playlist groups in the list the last one therefore stays connected; with none the
        // earlier collection is kept.
        disconnectCollection();
        _collection = collection;
        connect(_collection, &MediaList::signal_listUpdated, this, &SearchViewControl::slot_streamingPlaylistUpdated,
                Qt::UniqueConnection);
        connect(_collection, &MediaListGroup::signal_containedListUpdated, this,
                &SearchViewControl::slot_containedListUpdated, Qt::UniqueConnection);
    }
    // clearContent disconnects the notifier but keeps the pointer, so this is where its signals
    // come back after the content was cleared.
    if (_notifier) {
        disconnectNotifier();
        connectNotifier();
    }
}

void SearchViewControl::configurationUpdated(QList<AbstractPluginCfgObject*>* configurations)
{
    if (!configurations)
        return;
    for (AbstractPluginCfgObject* configuration : std::as_const(*configurations)) {
        if (!configuration || configuration->getPluginType() != AbstractPluginCfgObject::PLUGIN_TYPE_STREAMING)
            continue;
        auto* notifier = qobject_cast<NtfStreaming*>(configuration->getNotifier(AbstractNotifier::NOTIFIER_STREAMING));
        if (!notifier)
            continue;
        disconnectNotifier();
        _notifier = notifier;
        connectNotifier();
    }
}

void SearchViewControl::handleAction(Action* action)
{
    // The controller offers an action to the current view before acting on it, so the play and
    // back actions sent from here return and must not be handled again.
    if (!action || action->getSender() == this)
        return;
    if (_view->isVisible())
        _view->handleAction(action);
    if (action->getAction() == Action::BACK)
        _view->handleAction(action);
}

void SearchViewControl::start(QGraphicsView* view, bool)
{
    // start is called again on a change of screen mode, when the view is already in the scene.
    if (!_view->scene())
        _scene->addItem(_view);
    if (view)
        view->setScene(_scene);
    _view->setInitialFocus();
}

void SearchViewControl::clearContent()
{
    // The collection is forgotten, but the notifier pointer stays, so a new search still works
    // before the next initContent.
    disconnectNotifier();
    disconnectCollection();
    _collection = nullptr;
}

void SearchViewControl::resize(QSize size)
{
    _scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    _view->resize(QSizeF(size));
}

void SearchViewControl::slot_newSearch(const QString& text)
{
    if (!_notifier)
        return;
    // The list holds the whole text as a single term; it is not split into words.
    _searchTerms.clear();
    _searchTerms.append(text);
    // The bridge deletes the previous result playlist before it answers,
    // even when it then has no new one: no widget may stay over it.
    _view->reset();
    PlaylistObject* playlist = _notifier->searchClips(_searchTerms, PlaylistObject::ROLE_LAST_SEARCH);
    if (!playlist)
        return;
    // The playlist enters the view before its clips are requested, so that updates during the
    // fetch find it there.
    _view->addPlaylist(playlist);
    playlist->fetchClips();
}

void SearchViewControl::slot_play(ClipObject* clip)
{
    if (!clip) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "slot_play() - null clip");
        return;
    }
    auto* action = new Action(this, Action::PLAY, QVariant());
    action->setMediaObject(clip);
    emit signal_handleAction(action);
}

void SearchViewControl::slot_play(PlaylistObject* playlist)
{
    if (!playlist) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "slot_play() - null playlist");
        return;
    }
    // An empty playlist sends no action, as there is no first clip to play.
    if (playlist->count() <= 0)
        return;
    auto* action = new Action(this, Action::PLAY, QVariant());
    action->setMediaObject(playlist->getObjectAt(0));
    emit signal_handleAction(action);
}

void SearchViewControl::slot_backButtonClicked()
{
    // The controller deletes the action once it has dispatched it, so no pointer to it is kept.
    emit signal_handleAction(new Action(this, Action::SHOW_PREVIOUS_VIEW, QVariant()));
}

void SearchViewControl::slot_containedListUpdated(MediaListGroup*, MediaList* list)
{
    auto* playlist = qobject_cast<PlaylistObject*>(list);
    // Other playlists of the group report here too; the role keeps them out, and a result still
    // without clips changes nothing.
    if (playlist && playlist->role == PlaylistObject::ROLE_LAST_SEARCH && playlist->count() > 0)
        _view->updatePlaylistWidgets();
}

void SearchViewControl::slot_previewImageLoaded(PlaylistObject* playlist, ClipObject* clip)
{
    QMutexLocker locker(&_mutex);
    _view->setPreviewImage(playlist, clip);
}
