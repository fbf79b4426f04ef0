#pragma once

#include <QList>
#include <QStringList>

#include "AbstractNotifier.h"
#include "PlaylistObject.h"

class ClipObject;
class MediaList;
class MediaObject;

// The views' way to the streaming plug-in's playlists and searches.
class NtfStreaming : public AbstractNotifier {
    Q_OBJECT

public:
    QString getName() override { return QStringLiteral("NtfStreaming"); }
    NotifierType getType() override { return NOTIFIER_STREAMING; }

    virtual void updatePlaylists() = 0;
    virtual PlaylistObject* searchClips(QStringList const& keywords, PlaylistObject::PlaylistRole role) = 0;
    virtual PlaylistObject* searchClips(MediaList* list, MediaObject* object, PlaylistObject::PlaylistRole role) = 0;
    virtual QList<PlaylistObject*> getPlaylistsWithRole(PlaylistObject::PlaylistRole role) const = 0;
    virtual void updateCePlaylists() = 0;

signals:
    void signal_relatedContentUpdated();
    void signal_searchResultsUpdated();
    // Declared for the search view; not raised by the handler.
    void signal_previewImageLoaded(PlaylistObject* playlist, ClipObject* clip);
};
