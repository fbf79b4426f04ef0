/*
 * Lays out a row of up to four buttons around a seek track and translates between playback times,
 * track values and actions. Values on the track run from 0 to 100000, whatever the clip's length.
 * Time reports enter through slot_updatePlayerControl(), which moves the handle and splits the
 * track into start, progress and buffer bars; clicks, wheel turns and seeks leave through
 * emitAction(). initLayout() computes the geometry the other methods rely on and runs again when
 * the buttons or the size change. While the user holds the slider, _sliderValue belongs to the
 * drag and time reports leave it alone.
 */
#include "PlayerControlBar.h"

#include "Action.h"
#include "ButtonBase.h"
#include "ProgressBarLogic.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "Separator.h"
#include "SvgTool.h"
#include "TextArea.h"
#include "TextIconButton.h"
#include "ThemeHandler.h"
#include "VariableHandler.h"
#include "ViewBarButtonFactory.h"

#include <QGraphicsAnchorLayout>
#include <QGraphicsLinearLayout>
#include <QGraphicsPixmapItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsTextItem>
#include <QMouseEvent>
#include <QTime>
#include <QWheelEvent>

#include <algorithm>

namespace {

QString stringOf(Properties* file, const char* key, const char* defaultValue)
{
    return QString::fromLatin1(file->getString(key, defaultValue).c_str());
}

QString iconSheet()
{
    // The two parts are joined without a separator, so the variable's value has to end in one.
    return VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true).toString() +
           QStringLiteral("icons/icons.svg");
}

ProgressBarLogic* makeBar(const char* name)
{
    auto* bar = new ProgressBarLogic(nullptr);
    bar->setObjectName(QString::fromLatin1(name));
    // The bar sizes its proxies itself.
    bar->setMinimumSize(0, 0);
    bar->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    bar->setRange(0, 100000);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

} // namespace

void PlayerControlBar::PlayerSlider::mousePressEvent(QMouseEvent* event)
{
    // The base class runs first because it decides whether the press caught the handle. If it did,
    // isSliderDown() is true and an ordinary drag follows.
    QSlider::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || isSliderDown())
        return;
    // The press missed the handle: seek once to the point on the track.
    const double track = std::max(1, width() - 2 * _margin);
    // The margin on both sides lies outside the track and clamps to its ends. With a width of 660
    // and a margin of 30 the track is 600 wide, so a press at x = 180 gives 150 / 600 * 100000 =
    // 25000.
    const int value = std::clamp(static_cast<int>((event->position().x() - _margin) / track * 100000), 0, 100000);
    setValue(value);
    // The order matters: slot_sliderMoved() stores the value that slot_sliderReleased() then
    // sends. As the slider is not down, the first signal causes no SEEK_DRAG and the press ends in
    // a single SEEK_TO.
    emit sliderMoved(value);
    emit sliderReleased();
}

PlayerControlBar::PlayerControlBar(QGraphicsObject* parent) : BasicBar(parent)
{
    createLayout();
    initLayout();
}

PlayerControlBar::~PlayerControlBar() = default;

void PlayerControlBar::createLayout()
{
    _mainLayout = new QGraphicsLinearLayout(Qt::Horizontal);
    _mainLayout->setSpacing(0);
    setLayout(_mainLayout);
    // The separators are made once; initLayout() hides them and places as many as the current
    // buttons need.
    for (int i = 0; i < 4; ++i)
        _separators.append(new Separator(false, this));
    _container = new QGraphicsWidget(this);
    _container->setContentsMargins(0, 0, 0, 0);
    _anchorLayout = new QGraphicsAnchorLayout();
    _container->setLayout(_anchorLayout);

    _startBar = makeBar("PlayerControlBar-StartBar");
    _progressBar = makeBar("PlayerControlBar-ProgressBar");
    _bufferBar = makeBar("PlayerControlBar-BufferBar");
    // Siblings in a graphics scene stack in the order of creation, so the slider comes to lie
    // above the three bars, and the handle and the texts above the slider.
    _startProxy = new QGraphicsProxyWidget(_container);
    _startProxy->setWidget(_startBar);
    _startProxy->setVisible(false);
    _progressProxy = new QGraphicsProxyWidget(_container);
    _progressProxy->setWidget(_progressBar);
    _progressProxy->setVisible(false);
    _bufferProxy = new QGraphicsProxyWidget(_container);
    _bufferProxy->setWidget(_bufferBar);

    _slider = new PlayerSlider(Qt::Horizontal);
    _slider->setObjectName(QStringLiteral("PlayerControlBar-PlayerSliderWidget"));
    _slider->setRange(0, 100000);
    _sliderProxy = new QGraphicsProxyWidget(_container);
    _sliderProxy->setWidget(_slider);

    _handle = new QGraphicsWidget(_container);
    _handlePixmap = new QGraphicsPixmapItem(_handle);
    _positionText = new TextArea(_container);
    _positionText->setObjectName(QStringLiteral("PlayerControlBar-PositionText"));
    _durationText = new TextArea(_container);
    _durationText->setObjectName(QStringLiteral("PlayerControlBar-DurationText"));

    connect(_slider, &QSlider::sliderMoved, this, &PlayerControlBar::slot_sliderMoved);
    connect(_slider, &QSlider::sliderReleased, this, &PlayerControlBar::slot_sliderReleased);
}

// Runs from the constructor, still without buttons, and again from setButtons() and
// resizeLayout(). It must therefore stand repetition: it rereads the theme, empties the main
// layout and places the existing items anew instead of creating any.
void PlayerControlBar::initLayout()
{
    showBorderLine(true);
    Properties* theme = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("playercontrolbar.properties"));
    const int buttonHeight = theme->getInt("button-height", 58);
    const int buttonWidth = theme->getInt("button-width", 110);
    const int separatorMinWidth = theme->getInt("separator-min-width", 1);
    const int separatorLineWidth = theme->getInt("separator-line-width", 1);
    const QColor separatorColor =
        ScreenGeometryUtils::createColorFromRGBHex(stringOf(theme, "separator-line-color", "FF0000"), Qt::black);
    const QFont positionFont = ScreenGeometryUtils::getFont(stringOf(theme, "controls-position-font", "Arial, 10, 0, 0;"));
    const QColor positionColor =
        ScreenGeometryUtils::createColorFromRGBHex(stringOf(theme, "controls-position-font-color", "00FF00"), Qt::black);
    const QFont durationFont = ScreenGeometryUtils::getFont(stringOf(theme, "controls-duration-font", "Arial, 10, 0, 0;"));
    const QColor durationColor =
        ScreenGeometryUtils::createColorFromRGBHex(stringOf(theme, "controls-duration-font-color", "0000FF"), Qt::black);
    _marginLeft = theme->getInt("controls-margin-left", 0);
    const int marginRight = theme->getInt("controls-margin-right", 0);
    const int marginTop = theme->getInt("controls-margin-top", 0);
    const int marginBottom = theme->getInt("controls-margin-bottom", 0);
    _bufferbarMargin = theme->getInt("controls-bufferbar-margin", 30);
    _handleSize = theme->getInt("controls-slider-handle-size", 30);
    _barHeight = theme->getInt("controls-progressbar-height", 10);
    SvgTool* svg = SvgTool::getInstance();
    _pauseIcon = svg->getIcon(iconSheet(), QStringLiteral("icon_player_pause"), QSize(32, 32));
    _playIcon = svg->getIcon(iconSheet(), QStringLiteral("icon_player_play"), QSize(32, 32));
    const QPixmap handlePixmap =
        svg->getIconPixmap(iconSheet(), QStringLiteral("slider_handle_old"), QSize(_handleSize, _handleSize));

    initSizes(buttonWidth, separatorMinWidth, buttonHeight);
    const int n = getItemCount();
    const double gap = getGapWidth();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _mainLayout->setContentsMargins(getLeftMargin(), 0, getRightMargin(), 0);
    _mainLayout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The track area takes the slots that four buttons leave over, with the gaps between those
    // slots. With n = 10, a button width of 100 and a gap of 12 this is 6 * 100 + 5 * 12 = 660.
    const double controlsWidth = (n - 4) * buttonWidth + (n - 5) * gap;

    for (Separator* separator : _separators) {
        separator->setLineColor(separatorColor);
        separator->setLineStyle(Qt::SolidLine);
        separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        separator->setLineWidth(separatorLineWidth);
        separator->setPreferredSize(gap, buttonHeight);
    }

    _innerWidth = static_cast<int>(controlsWidth - _marginLeft - marginRight);
    // The bars stop short of the slider's ends by the margin: 660 - 2 * 30 = 600. The slider gets
    // the same margin so that a press on the track maps to the stretch the bars cover.
    _trackWidth = _innerWidth - 2 * _bufferbarMargin;
    _slider->setMargin(_bufferbarMargin);

    _container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _anchorLayout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _anchorLayout->setPreferredSize(_innerWidth, buttonHeight);
    _container->setPreferredSize(_innerWidth + _marginLeft + marginRight, buttonHeight);

    _startProxy->setMinimumSize(0, _barHeight);
    _startProxy->setMaximumSize(0, _barHeight);
    _progressProxy->setMinimumSize(0, _barHeight);
    _progressProxy->setMaximumSize(0, _barHeight);
    _bufferProxy->setMaximumSize(std::max(0, _trackWidth), _barHeight);
    _bufferProxy->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    _sliderProxy->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _sliderProxy->setPreferredSize(_innerWidth, _handleSize);
    _handle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _handle->setPreferredSize(_handleSize, _handleSize);
    _handle->resize(_handleSize, _handleSize);
    _handlePixmap->setPixmap(handlePixmap);
    _handlePixmap->setCacheMode(ScreenGeometryUtils::getItemsCacheMode());

    _positionText->setFont(positionFont, positionColor);
    fitText(_positionText, QStringLiteral("0:00"), &_positionTextWidth);
    _durationText->setFont(durationFont, durationColor);
    fitText(_durationText, _durationString, &_durationTextWidth);

    _anchorLayout->setContentsMargins(_marginLeft, marginTop, marginRight, marginBottom);
    // Adding an anchor between two edges that already have one replaces it, so repeated runs do
    // not pile up anchors.
    _anchorLayout->addAnchor(_sliderProxy, Qt::AnchorTop, _anchorLayout, Qt::AnchorTop);
    _anchorLayout->addAnchor(_sliderProxy, Qt::AnchorLeft, _anchorLayout, Qt::AnchorLeft);
    _anchorLayout->addAnchor(_sliderProxy, Qt::AnchorRight, _anchorLayout, Qt::AnchorRight);
    _anchorLayout->addCornerAnchors(_positionText, Qt::BottomLeftCorner, _anchorLayout, Qt::BottomLeftCorner);
    _anchorLayout->addCornerAnchors(_durationText, Qt::BottomRightCorner, _anchorLayout, Qt::BottomRightCorner);

    // Centres the flat bars on the taller slider: a handle size of 30 and a bar height of 10 give
    // an offset of 10 below the top margin. The bars are not in the anchor layout and have to be
    // positioned by hand, here and whenever their widths change.
    _barY = (_handleSize - _barHeight) / 2 + marginTop;
    for (QGraphicsProxyWidget* bar : {_startProxy, _progressProxy, _bufferProxy})
        bar->setPos(_bufferbarMargin + _marginLeft, _barY);

    // removeAt() takes an item out of the layout without deleting it, so the same buttons,
    // separators and container can be added again below.
    while (_mainLayout->count() > 0)
        _mainLayout->removeAt(0);
    for (Separator* separator : _separators)
        separator->setVisible(false);
    for (ButtonBase* button : _buttons)
        button->setVisible(false);
    const auto place = [this](QGraphicsLayoutItem* item) {
        _mainLayout->addItem(item);
        if (auto* widget = dynamic_cast<QGraphicsWidget*>(item))
            widget->setVisible(true);
    };
    // The order from left to right is button 0, button 1, track, button 2, button 3, with
    // separators in between. Buttons past the fourth are not placed and stay hidden from the loop
    // above.
    const int buttons = static_cast<int>(_buttons.size());
    if (buttons >= 1) {
        place(_buttons[0]);
        place(_separators[0]);
    }
    if (buttons >= 2) {
        place(_buttons[1]);
        place(_separators[1]);
    }
    place(_container);
    if (buttons >= 3) {
        place(_separators[2]);
        place(_buttons[2]);
        place(_separators[3]);
    }
    if (buttons >= 4)
        place(_buttons[3]);

    // Both layouts have to be active and the slider proxy sized before moveHandle() runs, since
    // that reads the proxy's geometry.
    _anchorLayout->activate();
    _mainLayout->activate();
    _sliderProxy->resize(_innerWidth, _handleSize);
    _bufferProxy->resize(std::max(0, _trackWidth), _barHeight);
    // The track may have a new width, so the cached playhead is made invalid. Without this,
    // updateProgressbars() could find the same pixel as before and keep the old bar sizes.
    _playheadWidth = -1;
    // A value of 100 is a thousandth of the track, which puts the handle next to the left end
    // until the next time report sets the real position.
    moveHandle(100);
    updateProgressbars(100, _bufferFraction);
    _slider->setValue(100);
}

void PlayerControlBar::fitText(TextArea* text, const QString& value, double* width)
{
    text->setText(value);
    text->adjustSizeToOneLine();
    // The preferred size is touched when the width differs from the last one, which spares the
    // layout a new pass for texts of equal width. Each text needs its own width variable for this.
    if (text->size().width() != *width) {
        *width = text->size().width();
        text->setPreferredSize(text->size());
    }
}

void PlayerControlBar::setButtons(QList<ButtonBase*> buttons)
{
    _buttons = buttons;
    // A row without a pause button is allowed: the pointer then stays null, and the methods that
    // use it check for that. It must be reset here, or it would still point into the previous row.
    _pauseButton = nullptr;
    for (ButtonBase* button : _buttons) {
        if (button->buttonType == ButtonBase::ButtonPlayerPause)
            _pauseButton = button;
    }
    initLayout();
}

void PlayerControlBar::createAndSetDefaultButtons()
{
    QList<ButtonBase*> buttons;
    // The order of the entries decides the place on screen, because initLayout() goes by index:
    // pause and backward end up left of the track, forward and back right of it.
    const struct {
        ButtonBase::ButtonType type;
        void (PlayerControlBar::*slot)();
    } row[] = {{ButtonBase::ButtonPlayerPause, &PlayerControlBar::slot_pauseButtonClicked},
               {ButtonBase::ButtonPlayerBackward, &PlayerControlBar::slot_backwardButtonClicked},
               {ButtonBase::ButtonPlayerForward, &PlayerControlBar::slot_forwardButtonClicked},
               {ButtonBase::ButtonBack, &PlayerControlBar::slot_backButtonClicked}};
    for (const auto& each : row) {
        ButtonBase* button = ViewBarButtonFactory::getButton(each.type, this);
        connect(button, &ButtonBase::clicked, this, each.slot);
        buttons.append(button);
    }
    setButtons(buttons);
}

void PlayerControlBar::setPausedState(bool paused)
{
    // The state is stored even without a pause button, so that setting it does not depend on the
    // row.
    _paused = paused;
    if (!_pauseButton)
        return;
    // The button shows what a click will do, not what is happening now. This branch leaves the
    // enabled state alone because slot_updatePlayerControl() may have switched the button off for
    // lack of buffer.
    if (paused) {
        _pauseButton->setIcon(_playIcon);
        _pauseButton->setText(tr("Play"));
    } else {
        _pauseButton->setEnabled(true);
        _pauseButton->setIcon(_pauseIcon);
        _pauseButton->setText(tr("Pause"));
    }
}

void PlayerControlBar::retranslate()
{
    ViewBarButtonFactory::retranslate(this);
    // Runs after the factory so that the pause button's label fits the current state, Play or
    // Pause.
    setPausedState(_paused);
}

void PlayerControlBar::emitAction(int action, QVariant param)
{
    // The bar enters itself as the sender, by which handleAction() recognises an action of its own
    // that comes back to it.
    emit signal_handleAction(new Action(this, static_cast<Action::Actions>(action), param));
}

void PlayerControlBar::slot_pauseButtonClicked()
{
    // The state flips before the action is chosen: a click during playback sets _paused to true
    // and sends PAUSE. The button changes at once, and slot_pauseStateChanged() can overwrite the
    // state later.
    setPausedState(!_paused);
    emitAction(_paused ? Action::PAUSE : Action::RESUME);
}

void PlayerControlBar::slot_backwardButtonClicked()
{
    emitAction(Action::REWIND);
}

void PlayerControlBar::slot_forwardButtonClicked()
{
    emitAction(Action::FAST_FORWARD);
}

void PlayerControlBar::slot_backButtonClicked()
{
    emitAction(Action::SHOW_PREVIOUS_VIEW);
}

void PlayerControlBar::slot_pauseStateChanged(bool paused)
{
    setPausedState(paused);
}

void PlayerControlBar::slot_playbackStarted(bool isPlaying)
{
    // Needed for a start in the paused state, since setPausedState(true) does not enable the
    // button.
    if (_pauseButton)
        _pauseButton->setEnabled(true);
    setPausedState(!isPlaying);
}

void PlayerControlBar::slot_setInitialFocusedButton()
{
    // An index of -1 stands for no button, so that focusNext() begins its search at the first one.
    _focusedIndex = -1;
    focusNext();
}

void PlayerControlBar::focusNext()
{
    moveFocus(true);
}

void PlayerControlBar::focusPrevious()
{
    moveFocus(false);
}

void PlayerControlBar::moveFocus(bool forward)
{
    const int count = int(_buttons.size());
    if (count == 0)
        return;
    if (_focusedIndex >= 0 && _focusedIndex < count)
        _buttons[_focusedIndex]->clearButtonFocus();
    // A button that cannot take the focus (the play button while the time
    // shift has too little buffer) is passed over: a key that landed there
    // showed nothing, and the buttons behind it seemed out of reach.
    int index = _focusedIndex;
    // The index wraps at both ends: with four buttons, forward from 3 leads to 0 and backward from
    // 0 to 3. The limit of count tries ends the search when no button can take the focus;
    // _focusedIndex then keeps its value.
    for (int tried = 0; tried < count; ++tried) {
        if (forward)
            index = index < 0 || index >= count - 1 ? 0 : index + 1;
        else
            index = index > 0 ? index - 1 : count - 1;
        ButtonBase* button = _buttons[index];
        if (button->isEnabled() && button->isVisibleTo(this)) {
            _focusedIndex = index;
            button->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void PlayerControlBar::handleAction(Action* action)
{
    if (!action)
        return;
    // Actions sent by the bar itself must not move the focus or click a button, but they are
    // consumed like the others.
    const bool own = action->getSender() == this;
    switch (action->getAction()) {
    case Action::LEFT:
        if (!own)
            focusPrevious();
        // Overwriting the action in place marks it as used for whoever reads the same object next.
        // ENTER is consumed as well when no button has the focus.
        action->setAction(Action::NO_ACTION);
        break;
    case Action::RIGHT:
        if (!own)
            focusNext();
        action->setAction(Action::NO_ACTION);
        break;
    case Action::ENTER:
        if (!own && _focusedIndex >= 0 && _focusedIndex < _buttons.size())
            _buttons[_focusedIndex]->click();
        action->setAction(Action::NO_ACTION);
        break;
    default:
        break;
    }
}

void PlayerControlBar::show()
{
    if (_focusedIndex >= 0 && _focusedIndex < _buttons.size())
        _buttons[_focusedIndex]->clearButtonFocus();
    // The bar comes up with no button marked, and the next focus key starts from an end of the
    // row.
    _focusedIndex = -1;
    BasicBar::show();
}

void PlayerControlBar::resizeLayout(QSize)
{
    initLayout();
}

bool PlayerControlBar::focusNextPrevChild(bool)
{
    // Refuses Qt's own focus chain, so that Tab does not move the focus past _focusedIndex;
    // moveFocus() keeps the two in step.
    return false;
}

bool PlayerControlBar::event(QEvent* e)
{
    int delta = 0;
    // A wheel turn can arrive as a widget event or as a scene event, and the two classes are
    // unrelated, so the type has to be checked before the cast. The distance does not count: one
    // event acts like one click on forward or backward.
    if (e->type() == QEvent::Wheel)
        delta = static_cast<QWheelEvent*>(e)->angleDelta().y();
    else if (e->type() == QEvent::GraphicsSceneWheel)
        delta = static_cast<QGraphicsSceneWheelEvent*>(e)->delta();
    else
        return BasicBar::event(e);
    if (delta > 0)
        slot_forwardButtonClicked();
    else
        slot_backwardButtonClicked();
    return true;
}

QString PlayerControlBar::secondsToTimeString(unsigned int seconds)
{
    // The remainder keeps the value within one day, as QTime can hold no more: 86400 shows as
    // 0:00. 65 becomes 1:05 and 3725 becomes 1:02:05.
    const QTime time = QTime(0, 0, 0).addSecs(static_cast<int>(seconds % 86400));
    return time.toString(time.hour() != 0 ? QStringLiteral("H:mm:ss") : QStringLiteral("m:ss"));
}

void PlayerControlBar::moveHandle(int value)
{
    const QRectF slider = _sliderProxy->geometry();
    // The handle's own width is taken off the travel so that it ends flush with the slider. With a
    // slider of 660 and a handle of 30, the value 50000 gives an offset of 315.
    _handle->setPos(slider.x() + (slider.width() - _handle->size().width()) * value / 100000.0, slider.y());
}

void PlayerControlBar::slot_updatePlayerControl(uint pos, uint len, uint bufferStart, uint bufferEnd)
{
    // Limiting the times to the length keeps the shares computed below from running past the
    // track's end. With a length of 0 they all become 0.
    pos = std::min(pos, len);
    bufferStart = std::min(bufferStart, len);
    bufferEnd = std::min(bufferEnd, len);

    if (_pauseButton) {
        bool enabled = true;
        // While paused, resuming is held back until the buffer's end has passed the limit: with a
        // limit of 10 the button is off at 10 and on at 11. A limit of 0 or less turns the check
        // off.
        if (_paused && _pauseDisableDuration > 0)
            enabled = bufferEnd > static_cast<uint>(_pauseDisableDuration);
        _pauseButton->setEnabled(enabled);
    }
    if (pos != _lastPosition) {
        _lastPosition = pos;
        fitText(_positionText, secondsToTimeString(pos), &_positionTextWidth);
    }
    if (len != _lastDuration) {
        _lastDuration = len;
        _durationString = secondsToTimeString(len);
        fitText(_durationText, _durationString, &_durationTextWidth);
    }

    // The start bar covers the part before the buffer begins. On a track of 600 with a length of
    // 3600, a buffer start of 600 gives 100 pixels.
    const int startWidth = len == 0 ? 0 : static_cast<int>(static_cast<double>(_trackWidth) * bufferStart / len);
    if (startWidth != _startWidth) {
        _startWidth = startWidth;
        _startProxy->setVisible(_startWidth > 0);
        _startProxy->setMinimumWidth(_startWidth);
        _startProxy->setMaximumWidth(_startWidth);
        _startProxy->resize(_startWidth, _barHeight);
        _startProxy->setPos(_bufferbarMargin + _marginLeft, _barY);
        // The progress bar begins where the start bar ends, so its geometry has to be redone even
        // if the playhead stays on the same pixel.
        _playheadWidth = -1;
    }
    double fraction = 0;
    // The buffered share of the stretch from the buffer's start to the clip's end: start 600, end
    // 2700 and length 3600 give 2100 / 3000 = 0.7. The check avoids a division by zero when that
    // stretch is empty.
    if (len != 0 && len != bufferStart)
        fraction = std::clamp(static_cast<double>(bufferEnd - bufferStart) / (len - bufferStart), 0.0, 1.0);
    _bufferFraction = fraction;

    // During a drag the handle stays with the user. The bars are drawn for the dragged value,
    // while the buffer share and the time texts still follow the report.
    if (_slider->isSliderDown()) {
        updateProgressbars(_sliderValue, fraction);
        return;
    }
    const int value = len == 0 ? 0 : static_cast<int>(static_cast<double>(pos) / len * 100000);
    _sliderValue = value;
    // Setting the value of a slider that is not held down does not emit sliderMoved, so showing
    // the position triggers no seek.
    _slider->setValue(value);
    moveHandle(value);
    updateProgressbars(value, fraction);
}

void PlayerControlBar::updateProgressbars(int value, double f)
{
    value = std::clamp(value, 0, 100000);
    f = std::clamp(f, 0.0, 1.0);
    const int playhead = static_cast<int>(static_cast<double>(_trackWidth) * value / 100000);
    // Sizes are redone when the playhead reaches another pixel. Taking the track of 600, a start
    // width of 100 and the value 50000, the playhead is at 300: progress is 200 wide, buffer 300,
    // and their shares of the remaining 500 are 0.4 and 0.6.
    if (playhead != _playheadWidth) {
        _playheadWidth = playhead;
        const int progressWidth = playhead - _startWidth;
        _progressProxy->setVisible(progressWidth > 0);
        _progressProxy->setMinimumWidth(std::max(0, progressWidth));
        _progressProxy->setMaximumWidth(std::max(0, progressWidth));
        _progressProxy->resize(std::max(0, progressWidth), _barHeight);
        _progressProxy->setPos(_bufferbarMargin + _marginLeft + _startWidth, _barY);
        const int bufferWidth = _trackWidth - playhead;
        _bufferProxy->setVisible(bufferWidth > 0);
        _bufferProxy->setMinimumWidth(std::max(0, bufferWidth));
        _bufferProxy->setMaximumWidth(std::max(0, bufferWidth));
        _bufferProxy->resize(std::max(0, bufferWidth), _barHeight);
        _bufferProxy->setPos(_bufferbarMargin + _marginLeft + playhead, _barY);
        const int rest = _trackWidth - _startWidth;
        if (rest > 0) {
            _progressShare = static_cast<double>(playhead - _startWidth) / rest;
            _bufferShare = static_cast<double>(_trackWidth - playhead) / rest;
        } else {
            _progressShare = 0;
            _bufferShare = 0;
        }
    }
    double progress = 0;
    double buffer = 0;
    if (f <= 0) {
        progress = 0;
        buffer = 0;
    } else if (f >= _progressShare) {
        progress = 100000;
        buffer = _bufferShare == 0 ? 0 : (f - _progressShare) / _bufferShare * 100000;
    } else {
        // Reached when f is above 0 and below _progressShare, so the divisor cannot be 0. With a
        // share of 0.4, f = 0.2 fills half of the progress bar and leaves the buffer bar empty.
        progress = f / _progressShare * 100000;
        buffer = 0;
    }
    const int progressValue = std::clamp(static_cast<int>(progress), 0, 100000);
    const int bufferValue = std::clamp(static_cast<int>(buffer), 0, 100000);
    if (progressValue != _lastProgressValue) {
        _lastProgressValue = progressValue;
        _progressBar->setValue(progressValue);
    }
    if (bufferValue != _lastBufferValue) {
        _lastBufferValue = bufferValue;
        _bufferBar->setValue(bufferValue);
    }
}

void PlayerControlBar::slot_sliderMoved(int value)
{
    moveHandle(value);
    updateProgressbars(value, _bufferFraction);
    _sliderValue = value;
    // A press beside the handle also comes through here, but with the slider up; it is reported by
    // the SEEK_TO that follows. SEEK_DRAG is kept for a real drag.
    if (_slider->isSliderDown())
        emitAction(Action::SEEK_DRAG, value);
}

void PlayerControlBar::slot_sliderReleased()
{
    // The parameter is a track value from 0 to 100000, not a time. Pressing and releasing the
    // handle without moving it sends the value stored last.
    emitAction(Action::SEEK_TO, _sliderValue);
}
