#pragma once

#include "NtfStreaming.h"
#include "PlaylistGroup.h"
#include "VideoViewControl.h"

#include <QPointer>

class ClipObject;
class CtxRelatedContentCardCtrl;
class MediaList;
class MediaObject;
class MediaObjectBar;
class NtfStreaming;
class PlaylistGroup;
class SwipeGesture;

// The playback view: the screen on which a clip of a streaming catalogue or
// a recording plays, with the overlays called up over the picture (view
// bar, clip bar, player control bar, volume bar, digit display, the card
// hub's cards, the related-clips card and the toasts). Its overlay
// mechanics follow the live view's; left and right swipes seek once the
// player control bar was shown last. In mask mode the overlay window is cut
// down to the visible overlays every 200 ms while the view is active.
// GUI thread only.
class PlaybackViewControl : public VideoViewControl {
    Q_OBJECT

public:
    explicit PlaybackViewControl(QObject* parent = nullptr);
    ~PlaybackViewControl() override;

    void initView() override;
    void initContent(QList<MediaListGroup*>* groups) override;
    void configurationUpdated(QList<AbstractPluginCfgObject*>* configurations) override;
    void handleAction(Action* action) override;
    void start(QGraphicsView* view, bool playing) override;
    void stop() override;
    void clearContent() override;
    void handlePlaybackStart(MediaObject* media, int volume) override;
    void resize(QSize size) override;
    virtual void swipeTriggered(SwipeGesture* gesture);

    MediaObjectBar* getClipBar() const { return _clipBar; }

signals:
    void signal_playbackStarted(bool playing);

public slots:
    void slot_handle_action(Action* action);
    void slot_actionReceived(Action* action);
    void slot_itemSelected(MediaList* list, MediaObject* object);
    void slot_selectedItemClicked(MediaList* list, MediaObject* object);
    void slot_cardSelectionChanged(MediaList* list, MediaObject* object);
    void slot_extrasButtonPressed(MediaList* list, MediaObject* object);
    void slot_relatedClipClicked(ClipObject* clip);
    void slot_visibilityChanged();
    void slot_playbackStarted(bool started) override;
    void slot_mouseIdleTimeout() override;
    void slot_swipeEvent(SwipeGesture* gesture, QObject* target) override;

    void slot_modeButtonClicked(bool);
    void slot_searchButtonClicked(bool);
    void slot_channelsButtonClicked(bool) {}
    void slot_mmsButtonClicked(bool) {}

private:
    void setButtons();
    void buildMenuCards();
    MediaObjectBar* mediaBar() const override { return _clipBar; }
    void toggleMediaBar() override { toggleClipBar(); }
    void refreshMask() override;
    void pointerReleased(Qt::MouseButton button, QPoint position) override;
    void toggleClipBar();
    // A bar, the volume bar or a card shows over the picture.
    bool anyOverlayVisible() const;
    void toggleViewsAndCard();
    void syncClipBar();
    MediaList* currentList() const;
    MediaObject* currentClip() const;

    bool _skipNextSelection = false;
    int _initialHideMs = 5000;

    MediaObjectBar* _clipBar = nullptr;
    QPointer<PlaylistGroup> _playlistGroup;
    CtxRelatedContentCardCtrl* _relatedCtrl = nullptr;
    QPointer<NtfStreaming> _streamingNotifier;
};
