#pragma once

#include "BasicBar.h"

#include <QIcon>
#include <QList>
#include <QSlider>
#include <QString>

class Action;
class ButtonBase;
class ProgressBarLogic;
class QGraphicsAnchorLayout;
class QGraphicsLinearLayout;
class QGraphicsPixmapItem;
class QGraphicsProxyWidget;
class Separator;
class TextArea;

// The transport bar at the bottom of the live view (time shift) and of the
// playback view: up to four themed buttons around a seek slider with three
// progress bars (before the buffer, played, ahead of the playhead) and the
// position and duration texts. It turns clicks, drags, wheel turns and the
// LEFT, RIGHT and ENTER actions into actions for its owner, and mirrors the
// status the player control reports every 500 ms.
class PlayerControlBar : public BasicBar {
    Q_OBJECT

public:
    // Seeks by press position on the track, not by page steps.
    class PlayerSlider : public QSlider {
    public:
        explicit PlayerSlider(Qt::Orientation orientation) : QSlider(orientation) {}
        void setMargin(int margin) { _margin = margin; }

    protected:
        void mousePressEvent(QMouseEvent* event) override;

    private:
        int _margin = 0;
    };

    explicit PlayerControlBar(QGraphicsObject* parent);
    ~PlayerControlBar() override;

    void createLayout();
    void initLayout();
    // In row order; the bar takes the last pause button as its pause button.
    void setButtons(QList<ButtonBase*> buttons);
    // The playback view's row: pause, backward, forward and back.
    void createAndSetDefaultButtons();
    // While paused, the play button stays disabled until the buffer holds
    // more than this many seconds (0: off).
    void setPauseDisableDuration(int seconds) { _pauseDisableDuration = seconds; }
    void setPausedState(bool paused);
    bool isPaused() const { return _paused; }
    // The buttons' texts in the interface language just set.
    void retranslate();
    void handleAction(Action* action);
    void show() override;
    void resizeLayout(QSize size) override;
    bool event(QEvent* event) override;
    // "m:ss", or "H:mm:ss" from one hour on; wraps at 24 hours.
    static QString secondsToTimeString(unsigned int seconds);
    void updateProgressbars(int value, double bufferFraction);
    int getTrackWidth() const { return _trackWidth; }

signals:
    void signal_handleAction(Action* action);

public slots:
    void slot_pauseButtonClicked();
    void slot_backwardButtonClicked();
    void slot_forwardButtonClicked();
    void slot_backButtonClicked();
    void slot_pauseStateChanged(bool paused);
    void slot_setInitialFocusedButton();
    void slot_playbackStarted(bool isPlaying);
    void slot_updatePlayerControl(uint playbackPos, uint playbackLen, uint bufferStart, uint bufferEnd);

private slots:
    void slot_sliderMoved(int value);
    void slot_sliderReleased();

protected:
    bool focusNextPrevChild(bool next) override;

private:
    void emitAction(int action, QVariant param = QVariant());
    void focusNext();
    void focusPrevious();
    void moveFocus(bool forward);
    void moveHandle(int value);
    void fitText(TextArea* text, const QString& value, double* width);

    QGraphicsLinearLayout* _mainLayout = nullptr;
    QList<Separator*> _separators;
    QList<ButtonBase*> _buttons;
    ButtonBase* _pauseButton = nullptr;
    QGraphicsWidget* _container = nullptr;
    QGraphicsAnchorLayout* _anchorLayout = nullptr;
    ProgressBarLogic* _startBar = nullptr;
    ProgressBarLogic* _progressBar = nullptr;
    ProgressBarLogic* _bufferBar = nullptr;
    QGraphicsProxyWidget* _startProxy = nullptr;
    QGraphicsProxyWidget* _progressProxy = nullptr;
    QGraphicsProxyWidget* _bufferProxy = nullptr;
    PlayerSlider* _slider = nullptr;
    QGraphicsProxyWidget* _sliderProxy = nullptr;
    QGraphicsWidget* _handle = nullptr;
    QGraphicsPixmapItem* _handlePixmap = nullptr;
    TextArea* _positionText = nullptr;
    TextArea* _durationText = nullptr;
    QIcon _pauseIcon;
    QIcon _playIcon;
    QString _durationString = QStringLiteral("0:00");
    bool _paused = false;
    int _pauseDisableDuration = 0;
    int _focusedIndex = -1;
    int _sliderValue = 0;
    unsigned int _lastPosition = 0;
    unsigned int _lastDuration = 0;
    int _startWidth = 0;
    int _playheadWidth = -1;
    int _lastProgressValue = -1;
    int _lastBufferValue = -1;
    double _progressShare = 0;
    double _bufferShare = 0;
    double _bufferFraction = 0;
    double _barY = 0;
    double _positionTextWidth = 0;
    double _durationTextWidth = 0;
    double _marginLeft = 0;
    int _bufferbarMargin = 30;
    int _innerWidth = 0;
    int _trackWidth = 5;
    int _handleSize = 30;
    int _barHeight = 10;
};
