#pragma once

#include "AbstractViewControl.h"
#include "FullScreenView.h"
#include "NtfUpdate.h"
#include "PlaybackWidget.h"

#include <QList>
#include <QPointer>
#include <QTimer>

class AbstractNotifier;
class BackGroundGraphicsWidget;
class CtxMainCardControl;
class InformationDialogView;
class MediaObjectBar;
class MouseHider;
class MouseWheelFilter;
class PlayerControlBar;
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

// What the live view and the playback view share: the overlays over the
// picture (view bar, volume bar, player control bar, information dialog,
// the card hub and the toasts), the pointer, wheel, touch and swipe input
// from the video widget and the backdrop, the view-bar buttons that only
// ask the controller, and the update notices. Each view adds its own media
// bar (channels or clips), its cards and what its overlays do on input.
// GUI thread only.
class VideoViewControl : public AbstractViewControl {
    Q_OBJECT

public:
    ~VideoViewControl() override;

    void updateContent() override {}
    void restoreSettings(QSettings*) override {}
    void setPlaybackWidget(PlaybackWidget* widget) override;
    void retranslate() override;
    // In a window the views go on, scaled down; a notice says how to get
    // back to full screen.
    void screenModeChanged(bool windowed) override;

    void setUpdateNotifier(NtfUpdate* notifier);
    NtfUpdate* getUpdateNotifier() const { return _updateNotifier; }

    QGraphicsScene* getScene() const { return _scene; }
    CtxMainCardControl* getCardControl() const { return _cardControl; }
    BackGroundGraphicsWidget* getBackdrop() const { return _backdrop; }
    ViewBarView* getViewBar() const { return _viewBar; }
    VolumeBarView* getVolumeBar() const { return _volumeBar; }
    PlayerControlBar* getPlayerControlBar() const { return _playerControlBar; }
    InformationDialogView* getInformationDialog() const { return _infoDialog; }
    MouseWheelFilter* getWheelFilter() const { return _wheelFilter; }
    bool isActive() const { return _active; }
    bool isPlaying() const { return _playing; }

public slots:
    void slot_wheelEvent(QWheelEvent* event, QObject* target);
    void slot_touchEvent(QTouchEvent* event, QObject* target);
    virtual void slot_swipeEvent(SwipeGesture* gesture, QObject* target) = 0;
    virtual void slot_mouseIdleTimeout() = 0;
    virtual void slot_playbackStarted(bool started) = 0;
    void slot_mouseInLimit(bool atTop);
    void slot_mousePressEvent(QMouseEvent*) {}
    void slot_mouseReleaseEvent(QMouseEvent* event);
    void slot_mouseMoveEvent(QMouseEvent*) {}
    void slot_mousePressSceneEvent(QGraphicsSceneMouseEvent*) {}
    void slot_mouseReleaseSceneEvent(QGraphicsSceneMouseEvent* event);
    void slot_mouseMoveSceneEvent(QGraphicsSceneMouseEvent*) {}
    void slot_volumeSliderChanged(int volume);
    void slot_mute(bool muted);
    void slot_mutedStatusChanged(bool muted);
    void slot_scanStatusUpdate(bool isFinished, bool isSuccessful, quint32 progress, quint32 channelCount,
                               quint32 frequency, QStringList channelList);
    void slot_updateStateChanged();
    void slot_notificationResponse(bool accepted);

    // View-bar buttons that only ask the controller.
    void slot_launchAppButtonClicked(bool);
    void slot_esgButtonClicked(bool);
    void slot_recordingsButtonClicked(bool);
    void slot_settingsButtonClicked(bool);
    void slot_volumeButtonClicked(bool);
    void slot_windowButtonClicked(bool);
    void slot_exitButtonClicked(bool);

protected:
    // Reads the theme's rendering and pointer settings and makes the input
    // helpers; each view makes its overlays.
    explicit VideoViewControl(QObject* parent);

    // The overlays' input and visibility signals, once the overlays exist.
    void connectOverlays();
    // Takes the overlays out of the scene and deletes them.
    void destroyOverlays();
    bool connectOnce(AbstractNotifier* notifier);
    // The end of a channel search as a notification card.
    void connectScan(AbstractPluginCfgObject* configuration);
    // The result of a search that ended while the view was not on screen.
    const QString& getScanResult() const { return _scanResult; }
    void showScanResult(QString text);
    // The player's mute, start and status reports; the pause state where
    // the player can pause (a broadcast's time shift).
    void connectPlayerStatus(AbstractPluginCfgObject* configuration, bool pauseState);
    void emitAction(int code, QVariant param = QVariant(), MediaObject* object = nullptr,
                    MediaObject* list = nullptr);

    bool showWindow(View* view, bool show);
    void showVolumeBar(QPoint position);
    void toggleViewBar();
    // The bars; hideViews() also the cards.
    void hideBars();
    void hideViews();
    // Hides everything when any overlay shows.
    bool hideIfAnyOverlayVisible();
    // An action to the visible bars; the media and player control bars only
    // take the controller's, and the media bar not while the menu card has
    // the focus.
    void passToBars(Action* action, bool fromElsewhere);

    // The channel or clip bar at the bottom, and its toggle with the player
    // control bar.
    virtual MediaObjectBar* mediaBar() const = 0;
    virtual void toggleMediaBar() = 0;
    virtual void refreshMask() = 0;
    // After an overlay was shown or hidden.
    virtual void overlayToggled() { refreshMask(); }
    virtual void pointerReleased(Qt::MouseButton button, QPoint position) = 0;

    bool _active = false;
    bool _maskMode = true;
    bool _playing = false;
    bool _tapAndHold = false;
    bool _showBarsWithCursor = false;
    bool _playerBarLast = false;
    bool _streamingAvailable = false;
    QString _externalAppUrl;
    QString _scanResult;

    QGraphicsScene* _scene = nullptr;
    BackGroundGraphicsWidget* _backdrop = nullptr;
    CtxMainCardControl* _cardControl = nullptr;
    ViewBarView* _viewBar = nullptr;
    VolumeBarView* _volumeBar = nullptr;
    PlayerControlBar* _playerControlBar = nullptr;
    InformationDialogView* _infoDialog = nullptr;
    ToastCtrl* _toastCtrl;
    MouseWheelFilter* _wheelFilter;
    SwipeGestureRecognizer* _swipeRecognizer;
    MouseHider* _mouseHider;
    QTimer _visibilityTimer;
    QList<QGraphicsObject*> _overlays;

    QPointer<FullScreenView> _view;
    QPointer<PlaybackWidget> _playbackWidget;
    QPointer<NtfUpdate> _updateNotifier;
    QList<QPointer<AbstractNotifier>> _connectedNotifiers;
};
