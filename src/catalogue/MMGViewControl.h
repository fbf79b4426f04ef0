/*
 * Ties the video catalogue's view to the control interface that the other views share. Calls
 * arrive from two sides: the overrides bring life cycle, configuration and playback events from
 * outside, while the private slots take the requests of views and cards and the changes of
 * playlists. Both work on the same members, so a change to one side has to respect what the other
 * expects of the collection, its notifiers and the flags.
 */
#pragma once

#include "AbstractViewControl.h"

#include <QList>
#include <QRectF>

class CtxAbstractServiceCard;
class CtxMainCardControl;
class MMGView;
class MediaList;
class NtfPlayerStatus;
class NtfStreaming;
class PlaylistGroup;
class PlaylistObject;
class ClipObject;
class Properties;
class QGraphicsScene;
class QGraphicsWidget;

// The control of the video catalogue: owns the catalogue view, its scene and
// a card hub for the clip cards; fills the view from the streaming playlist
// collection, marks the playing clip, places the clip card beside its list
// and turns the user's requests into actions. GUI thread only.
class MMGViewControl : public AbstractViewControl {
    Q_OBJECT

public:
    explicit MMGViewControl(QObject* parent = nullptr);
    ~MMGViewControl() override;

    void initView() override;
    void initContent(QList<MediaListGroup*>* groups) override;
    void configurationUpdated(QList<AbstractPluginCfgObject*>* configurations) override;
    void handleAction(Action* action) override;
    void start(QGraphicsView* view, bool playing) override;
    void stop() override;
    // Empty on purpose of the interface: a call through the base class changes nothing here.
    void updateContent() override {}
    void clearContent() override;
    // The widget is ignored, so this class neither keeps nor deletes it.
    void setPlaybackWidget(PlaybackWidget*) override {}
    void handlePlaybackStart(MediaObject* media, int volume) override;
    void resize(QSize size) override;
    void restoreSettings(QSettings* settings) override;
    void setThemeConf(ThemeConf* configuration) override;

    void handlePlaybackStop();
    void setMenuCardButtons();

    MMGView* getView() const { return _view; }
    QGraphicsScene* getScene() const { return _scene; }
    CtxMainCardControl* getCardControl() const { return _cards; }

private slots:
    // Being overloaded, this slot needs qOverload or a full signature when it is connected.
    void slot_play(ClipObject* clip);
    void slot_play(PlaylistObject* playlist);
    void slot_backButtonClicked();
    void slot_showSearchClicked();
    void slot_showExtrasView(MediaList* list, MediaObject* object);
    void slot_actionReceived(Action* action);
    void slot_saveSettings(const QString& key, const QVariant& value);
    void slot_showCard(MediaList* list, MediaObject* object, QRectF rectangle);
    void slot_hideCard();
    void slot_streamingPlaylistUpdated(MediaList* list);
    void slot_containedListUpdated(MediaListGroup* group, MediaList* list);
    void slot_playbackStarted(bool started);

private:
    void disconnectCollection();
    void sendAction(int code, MediaObject* object);

    // Without a default value, unlike _graphicsView, so the constructor has to set it.
    MMGView* _view;
    QGraphicsScene* _scene;
    QGraphicsView* _graphicsView = nullptr;
    PlaylistGroup* _collection = nullptr;
    QList<NtfStreaming*> _streamingNotifiers;
    NtfPlayerStatus* _playerStatus = nullptr;
    CtxMainCardControl* _cards;
    Properties* _properties;
    bool _started = false;
    bool _blur = false;
    bool _starting = false;
};
