#pragma once

#include "View.h"

#include <QPoint>

class Action;
class Properties;
class QGraphicsAnchorLayout;
class QGraphicsLinearLayout;
class QGraphicsProxyWidget;
class QGraphicsSvgItem;
class QGraphicsTextItem;
class QSlider;
class QTimer;
class Separator;
class VolumeIconButton;

// The volume pop-up of the live and playback views: the volume in percent at
// the top, a slider with a drawn handle and a mute button below. Slider moves
// reach the player at most once per 500 ms tick (signal_volumeChanged), the
// button asks for mute (signal_mute) and the wheel turns into volume actions.
// Its owner shows and hides it; it never hides itself.
class VolumeBarView : public View {
    Q_OBJECT

public:
    explicit VolumeBarView(QGraphicsObject* parent);
    ~VolumeBarView() override;

    void initLayout();
    void enableAnimations(bool on) { _animations = on; }
    // (0, 0) centres the bar on the screen.
    void setTapAndHoldPos(QPoint point);
    // The slider and handle show the value; the text and icon follow the
    // announced value. moveSlider also moves the slider.
    void setVolume(int value, bool moveSlider);
    // Shows the value without announcing it.
    void initVolume(int value);
    void volumeUp();
    void volumeDown();
    // The player's mute state; announces nothing.
    void setMuteVolume(bool muted);
    bool isMuted() const { return _muted; }
    int getCurrentVolume() const { return _currentVolume; }
    QString getPercentageText() const;

    // Icon 0 is "mute", 1 to 4 the four volume levels.
    static int iconIndexFor(int appliedVolume, bool muted);

    void show() override;
    void hide() override;
    void localizeWindow() override {}
    void unloadImages() override {}
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    bool event(QEvent* event) override;

signals:
    void signal_volumeChanged(int volume);
    void signal_mute(bool status);
    void signal_handleAction(Action* action);

private slots:
    void updateVolume();
    void volumeSliderValueChanged(int value);
    void muteVolumeButtonClicked(bool checked);

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    void createLayout();
    void setPopUpPos();
    void refreshText();
    void placeHandle();
    void refreshIcon();
    void buildStateMachine();

    QPoint _tapAndHoldPos;
    int _popUpX = 0;
    int _popUpY = 0;
    int _currentVolume = 0;
    int _appliedVolume = -1;
    bool _muted = false;
    bool _animations = false;
    bool _laidOut = false;
    QTimer* _updateTimer;
    Properties* _themeFile;
    QGraphicsLinearLayout* _mainLayout = nullptr;
    QGraphicsAnchorLayout* _topArea = nullptr;
    QGraphicsAnchorLayout* _middleArea = nullptr;
    QGraphicsAnchorLayout* _bottomArea = nullptr;
    QGraphicsWidget* _textHolder = nullptr;
    QGraphicsWidget* _topGradientHolder = nullptr;
    QGraphicsTextItem* _percentageText = nullptr;
    QSlider* _slider = nullptr;
    QGraphicsProxyWidget* _sliderProxy = nullptr;
    QGraphicsWidget* _handleHolder = nullptr;
    QGraphicsSvgItem* _handle = nullptr;
    Separator* _separator = nullptr;
    VolumeIconButton* _muteButton = nullptr;
    QList<QString> _iconIds;
};
