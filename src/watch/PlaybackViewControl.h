#pragma once

#include "AbstractViewControl.h"
#include "FullScreenView.h"
#include "NtfStreaming.h"
#include "NtfUpdate.h"
#include "PlaybackWidget.h"
#include "PlaylistGroup.h"

#include <QList>
#include <QPointer>
#include <QTimer>

class AbstractNotifier;
class BackGroundGraphicsWidget;
class ClipObject;
class CtxMainCardControl;
class CtxRelatedContentCardCtrl;
class FullScreenView;
class InformationDialogView;
class MediaList;
class MediaObject;
class MediaObjectBar;
class MouseHider;
class MouseWheelFilter;
class NtfStreaming;
class NtfUpdate;
class PlayerControlBar;
class PlaylistGroup;
class QGraphicsObject;
class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QMouseEvent;
class QTouchEvent;
class QWheelEvent;
class SwipeGesture;
class SwipeGestureRecognizer;
class ToastCtrl;
class View;
class ViewBarView;
class VolumeBarView;

// The playback view: the screen on which a clip of a streaming catalogue or
// a recording plays, with the overlays called up over the picture (view
// bar, clip bar, player control bar, volume bar, digit display, the card
// hub's cards, the related-clips card and the toasts). Its overlay
// mechanics follow the live view's; left and right swipes seek once the
// player control bar was shown last. In mask mode the overlay window is cut
// down to the visible overlays every 200 ms while the view is active.
// GUI thread only.
class PlaybackViewControl : public AbstractViewControl {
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
    void updateContent() override {}
    void clearContent() override;
    void setPlaybackWidget(PlaybackWidget* widget) override;
    void handlePlaybackStart(MediaObject* media, int volume) override;
    void resize(QSize size) override;
    void restoreSettings(QSettings*) override {}
    void retranslate() override;
    virtual void swipeTriggered(SwipeGesture* gesture);

    void setUpdateNotifier(NtfUpdate* notifier);
    NtfUpdate* getUpdateNotifier() const { return _updateNotifier; }

    QGraphicsScene* getScene() const { return _scene; }
    CtxMainCardControl* getCardControl() const { return _cardControl; }
    BackGroundGraphicsWidget* getBackdrop() const { return _backdrop; }
    MediaObjectBar* getClipBar() const { return _clipBar; }
    ViewBarView* getViewBar() const { return _viewBar; }
    VolumeBarView* getVolumeBar() const { return _volumeBar; }
    PlayerControlBar* getPlayerControlBar() const { return _playerControlBar; }
    InformationDialogView* getInformationDialog() const { return _infoDialog; }
    MouseWheelFilter* getWheelFilter() const { return _wheelFilter; }
    bool isActive() const { return _active; }
    bool isPlaying() const { return _playing; }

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
    void slot_notificationResponse(bool accepted);
    void slot_visibilityChanged();
    void slot_volumeSliderChanged(int volume);
    void slot_mute(bool muted);
    void slot_mutedStatusChanged(bool muted);
    void slot_playbackStarted(bool started);
    void slot_scanStatusUpdate(bool isFinished, bool isSuccessful, quint32 progress, quint32 channelCount,
                               quint32 frequency, QStringList channelList);
    void slot_updateStateChanged();
    void slot_mouseIdleTimeout();
    void slot_mouseInLimit(bool atTop);
    void slot_mousePressSceneEvent(QGraphicsSceneMouseEvent*) {}
    void slot_mouseReleaseSceneEvent(QGraphicsSceneMouseEvent* event);
    void slot_mouseMoveSceneEvent(QGraphicsSceneMouseEvent*) {}
    void slot_mousePressEvent(QMouseEvent*) {}
    void slot_mouseReleaseEvent(QMouseEvent* event);
    void slot_mouseMoveEvent(QMouseEvent*) {}
    void slot_wheelEvent(QWheelEvent* event, QObject* target);
    void slot_touchEvent(QTouchEvent* event, QObject* target);
    void slot_swipeEvent(SwipeGesture* gesture, QObject* target);

    void slot_modeButtonClicked(bool);
    void slot_launchAppButtonClicked(bool);
    void slot_esgButtonClicked(bool);
    void slot_searchButtonClicked(bool);
    void slot_recordingsButtonClicked(bool);
    void slot_settingsButtonClicked(bool);
    void slot_volumeButtonClicked(bool);
    void slot_windowButtonClicked(bool);
    void slot_exitButtonClicked(bool);
    void slot_channelsButtonClicked(bool) {}
    void slot_mmsButtonClicked(bool) {}

private:
    void setButtons();
    void buildMenuCards();
    bool showWindow(View* view, bool show);
    void hideViews();
    void showVolumeBar(QPoint position);
    void toggleClipBar();
    void toggleViewBar();
    // A bar, the volume bar or a card shows over the picture.
    bool anyOverlayVisible() const;
    void toggleViewsAndCard();
    void applyMask();
    void syncClipBar();
    void pointerReleased(Qt::MouseButton button, QPoint position);
    MediaList* currentList() const;
    MediaObject* currentClip() const;
    bool connectOnce(AbstractNotifier* notifier);
    void emitAction(int code, QVariant param = QVariant(), MediaObject* object = nullptr);

    bool _active = false;
    bool _maskMode = true;
    bool _playing = false;
    bool _playerBarLast = false;
    bool _tapAndHold = false;
    bool _skipNextSelection = false;
    bool _streamingAvailable = false;
    bool _showBarsWithCursor = false;
    int _initialHideMs = 5000;
    QString _externalAppUrl;

    QPointer<FullScreenView> _view;
    QPointer<PlaybackWidget> _playbackWidget;
    MediaObjectBar* _clipBar = nullptr;
    PlayerControlBar* _playerControlBar = nullptr;
    CtxMainCardControl* _cardControl = nullptr;
    VolumeBarView* _volumeBar = nullptr;
    ViewBarView* _viewBar = nullptr;
    BackGroundGraphicsWidget* _backdrop = nullptr;
    ToastCtrl* _toastCtrl;
    QPointer<NtfUpdate> _updateNotifier;
    QTimer _visibilityTimer;
    QGraphicsScene* _scene = nullptr;
    QList<QGraphicsObject*> _overlays;
    QPointer<PlaylistGroup> _playlistGroup;
    CtxRelatedContentCardCtrl* _relatedCtrl = nullptr;
    InformationDialogView* _infoDialog = nullptr;
    QList<QPointer<AbstractNotifier>> _connectedNotifiers;
    QPointer<NtfStreaming> _streamingNotifier;
    MouseWheelFilter* _wheelFilter;
    SwipeGestureRecognizer* _swipeRecognizer;
    MouseHider* _mouseHider;
};
