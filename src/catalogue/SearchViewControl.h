#pragma once

#include "AbstractViewControl.h"

#include <QMutex>
#include <QStringList>

class ClipObject;
class MediaList;
class NtfStreaming;
class PlaylistGroup;
class PlaylistObject;
class QGraphicsScene;
class SearchView;

// The control of the clip search: owns the search view in a scene of its
// own, hands a new search to the streaming notifier and puts the result
// playlist into the view, refreshes the view whenever the playlist
// collection says the result changed, and turns play and back into actions
// for the application controller. GUI thread only.
class SearchViewControl : public AbstractViewControl {
    Q_OBJECT

public:
    explicit SearchViewControl(QObject* parent = nullptr);
    ~SearchViewControl() override;

    void initView() override {}
    void initContent(QList<MediaListGroup*>* groups) override;
    void configurationUpdated(QList<AbstractPluginCfgObject*>* configurations) override;
    void handleAction(Action* action) override;
    void start(QGraphicsView* view, bool playing) override;
    void stop() override {}
    void updateContent() override {}
    void clearContent() override;
    void setPlaybackWidget(PlaybackWidget*) override {}
    void handlePlaybackStart(MediaObject*, int) override {}
    void resize(QSize size) override;
    void restoreSettings(QSettings*) override {}

    SearchView* getView() const { return _view; }
    QGraphicsScene* getScene() const { return _scene; }

private slots:
    void slot_newSearch(const QString& text);
    void slot_play(ClipObject* clip);
    void slot_play(PlaylistObject* playlist);
    void slot_backButtonClicked();
    void slot_containedListUpdated(MediaListGroup* group, MediaList* list);
    void slot_previewImageLoaded(PlaylistObject* playlist, ClipObject* clip);
    void slot_searchResultsUpdated() {}
    void slot_streamingPlaylistUpdated(MediaList*) {}

private:
    void connectNotifier();
    void disconnectNotifier();
    void disconnectCollection();

    SearchView* _view;
    QGraphicsScene* _scene;
    QMutex _mutex;
    QStringList _searchTerms;
    NtfStreaming* _notifier = nullptr;
    PlaylistGroup* _collection = nullptr;
};
