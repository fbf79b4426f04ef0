/*
 * Passes playlist and search requests to the streaming handler and announces its updates as
 * signals. Without a handler, searches return null and the playlist query returns an empty list.
 */
#include "NtfStreamingImpl.h"

#include "Logging.h"
#include "MediaObject.h"
#include "StreamingPluginHandler.h"

namespace {
const char* const kSource = "src/bridge/notifiers/NtfStreamingImpl";
}

NtfStreamingImpl::NtfStreamingImpl(StreamingPluginHandler* handler) : _handler(handler) {}

void NtfStreamingImpl::updatePlaylists()
{
    if (_handler)
        _handler->updatePlaylists();
}

void NtfStreamingImpl::updateCePlaylists()
{
    if (_handler)
        _handler->updateCePlaylists();
}

PlaylistObject* NtfStreamingImpl::searchClips(QStringList const& keywords, PlaylistObject::PlaylistRole role)
{
    return _handler ? _handler->searchClips(keywords, role) : nullptr;
}

// The list is not used; only the object's title decides the search.
PlaylistObject* NtfStreamingImpl::searchClips(MediaList*, MediaObject* object, PlaylistObject::PlaylistRole role)
{
    if (!object) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "NtfStreamingImpl::searchClips() - invalid service");
        return nullptr;
    }
    QString keyword = object->getTitle();
    if (keyword.isEmpty())
        keyword = QStringLiteral("Orvik");
    // The whole title is one keyword: "Evening News" gives a list of one entry, not two. The
    // overload called here also handles a missing handler.
    return searchClips(QStringList{keyword}, role);
}

QList<PlaylistObject*> NtfStreamingImpl::getPlaylistsWithRole(PlaylistObject::PlaylistRole role) const
{
    return _handler ? _handler->getPlaylistsWithRole(role) : QList<PlaylistObject*>();
}

// The playlist and clips are dropped; listeners learn only that something changed.
void NtfStreamingImpl::handleRelatedContentUpdated(Playlist*, std::vector<Clip*>*)
{
    emit signal_relatedContentUpdated();
}

void NtfStreamingImpl::handleSearchResultsUpdated(Playlist*, std::vector<Clip*>*)
{
    emit signal_searchResultsUpdated();
}
