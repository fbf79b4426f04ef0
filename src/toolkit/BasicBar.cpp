/*
 * Places the bar from the theme height and the screen size, and slides it with a Qt state machine
 * built on the first animated show() and again after an orientation change. show() and hide() only
 * start a timer; its timeout triggers a transition, and the state it enters supplies the y and
 * opacity that the shared animations run towards. Without animations both go straight to View.
 */
#include "BasicBar.h"

#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "ThemeHandler.h"
#include "ThemeValues.h"

#include <QEasingCurve>
#include <QGraphicsLineItem>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSignalTransition>
#include <QState>
#include <QStateMachine>
#include <QTimer>

#include <algorithm>

namespace {

const int kSlideMs = 400;
// How far beyond the screen edge a hidden bar waits.
const int kHiddenOffset = 100;

Properties* barTheme()
{
    return ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("basicbar.properties"));
}

} // namespace

BasicBar::BasicBar(QGraphicsObject* parent)
    : View(QStringLiteral("BasicBar"), parent)
    , _borderLine(new QGraphicsLineItem(this))
{
    _borderLine->hide();
    initLayoutDefaults();
    Properties* theme = barTheme();
    setBackgroundColor(
        ScreenGeometryUtils::createColorFromRGBHex(themeString(theme, "background-color", "00FF00"), QColor(0, 0, 0)));
    _borderPen.setColor(ScreenGeometryUtils::createColorFromRGBAHex(themeString(theme, "border-line-color", "00FF00")));
    _borderPen.setWidth(theme->getInt("border-line-width", 2));
    _borderLine->setPen(_borderPen);
    setFocusPolicy(Qt::NoFocus);
    // A subclass is not constructed yet, so its resizeLayout is not reached from here; it has to
    // call updatePosition itself.
    updatePosition(ScreenGeometryUtils::getScreenSize());
    View::hide();
}

BasicBar::~BasicBar()
{
    destroyStateMachine();
}

void BasicBar::setOrientation(BasicBar::BasicBar_Orientation orientation)
{
    _orientation = orientation;
    _machineStale = true;
}

void BasicBar::updatePosition(QSize screenSize)
{
    const double height = ScreenGeometryUtils::getHeightFor(barTheme()->getInt("height", 80));
    const double width = screenSize.width();
    // The line is in the bar's own coordinates: a top bar has its inner edge at y = height, a
    // bottom bar at 0.
    if (_orientation == BasicBar_Top) {
        setGeometry(0, 0, width, height);
        _borderLine->setLine(0, height, width, height);
    } else {
        setGeometry(0, screenSize.height() - height, width, height);
        _borderLine->setLine(0, 0, width, 0);
    }
    setPreferredSize(int(width), int(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateGeometry();
    resizeLayout(screenSize);
}

void BasicBar::showBorderLine(bool on)
{
    _borderLine->setVisible(on);
}

// n items need n - 1 spacings, so the count is (width + spacing) / (itemWidth + spacing) rounded
// down, done by taking 0.5 off before qRound. Width 1920, items of 200 and spacing 20 give 8.8, so
// 8 items; the 320 left over, split into 9, makes gaps of 35, and the last 75 become margins of 37
// and 38.
void BasicBar::initSizes(double itemWidth, double spacing, double)
{
    const double width = geometry().width();
    setContentsMargins(5, 11, 5, 11);
    int count = 0;
    if (itemWidth + spacing > 0)
        count = qRound((width + spacing) / (itemWidth + spacing) - 0.5);
    count = std::max(count, 0);
    _itemCount = count;
    // This is -1 when no item fits.
    _gapCount = count - 1;
    const double rest = width - count * itemWidth;
    // An exact fit would round a gap of 0 down to -1.
    _gapWidth = std::max(qRound(rest / (count + 1) - 0.5), 0);
    const double side = (rest - (count - 1) * _gapWidth) / 2;
    _leftMargin = std::max(qRound(side - 0.5), 0);
    _rightMargin = std::max(qRound(side + 0.5), 0);
}

void BasicBar::destroyStateMachine()
{
    // The machine owns its states and transitions; the bar owns the rest.
    delete _stateMachine;
    _stateMachine = nullptr;
    _shownState = nullptr;
    delete _animationGroup;
    _animationGroup = nullptr;
    delete _showTimer;
    _showTimer = nullptr;
    // The connection that would have cleared this flag went with the machine.
    _showWaiting = false;
    delete _hideTimer;
    _hideTimer = nullptr;
}

void BasicBar::buildStateMachine()
{
    destroyStateMachine();
    setCacheMode(ScreenGeometryUtils::getItemsCacheMode());

    _stateMachine = new QStateMachine(this);
    auto* root = new QState(_stateMachine);
    auto* hidden = new QState(root);
    _shownState = new QState(root);
    root->setInitialState(hidden);
    _stateMachine->setInitialState(root);

    // The states keep these positions as fixed numbers from the geometry of this moment: with a
    // bar of 80 on a screen 1080 high, a bottom bar moves between 1180 and 1000, a top bar between
    // -100 and 0.
    const double screenHeight = ScreenGeometryUtils::getScreenSize().height();
    if (_orientation == BasicBar_Top) {
        _shownState->assignProperty(this, "y", 0.0);
        hidden->assignProperty(this, "y", double(-kHiddenOffset));
    } else {
        _shownState->assignProperty(this, "y", screenHeight - geometry().height());
        hidden->assignProperty(this, "y", screenHeight + kHiddenOffset);
    }
    _shownState->assignProperty(this, "opacity", 1.0);
    hidden->assignProperty(this, "opacity", 0.0);
    // Starting the machine enters the hidden state without animation, so this signal also comes
    // once while the first show() is still pending; isShowPending tells that case apart.
    connect(hidden, &QState::propertiesAssigned, this, &View::hideStatePolished);
    connect(_shownState, &QState::entered, this, &View::shownStateEntered);

    _showTimer = new QTimer();
    _showTimer->setSingleShot(true);
    _showTimer->setInterval(0);
    _hideTimer = new QTimer();
    _hideTimer->setSingleShot(true);
    _hideTimer->setInterval(0);

    // One group serves both directions, as its animations have no end values of their own: a
    // transition takes them from the properties its target state assigns.
    _animationGroup = new QParallelAnimationGroup();
    for (const char* property : {"y", "opacity"}) {
        auto* animation = new QPropertyAnimation(this, property, _animationGroup);
        animation->setDuration(kSlideMs);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
    }
    // From the root, so either move can interrupt the other one.
    root->addTransition(_showTimer, &QTimer::timeout, _shownState)->addAnimation(_animationGroup);
    root->addTransition(_hideTimer, &QTimer::timeout, hidden)->addAnimation(_animationGroup);

    _stateMachine->start();
    _machineStale = false;
}

// A machine that has just been started begins running on the next pass of the
// event loop; a timer firing before that would find no transition listening.
void BasicBar::startWhenRunning(QTimer* timer)
{
    if (_stateMachine->isRunning()) {
        timer->start();
        return;
    }
    if (timer == _showTimer)
        _showWaiting = true;
    // The timer is the context object, so deleting it ends the connection and the lambda cannot
    // run on a dead timer.
    connect(
        _stateMachine, &QStateMachine::started, timer,
        [this, timer] {
            if (timer == _showTimer)
                _showWaiting = false;
            timer->start();
        },
        Qt::SingleShotConnection);
}

bool BasicBar::isShowPending() const
{
    return _showTimer && (_showWaiting || _showTimer->isActive());
}

void BasicBar::show()
{
    setActive(true);
    if (_animations) {
        if (_machineStale)
            buildStateMachine();
        startWhenRunning(_showTimer);
    } else {
        View::show();
    }
    update();
}

void BasicBar::hide()
{
    setActive(false);
    if (_animations) {
        // The timer is null until the first animated show(). A hide already waiting is left to
        // run, not started over.
        if (_hideTimer && !_hideTimer->isActive())
            startWhenRunning(_hideTimer);
    } else {
        View::hide();
    }
    update();
}

void BasicBar::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    paintLayoutDefaults(painter);
}

void BasicBar::resizeEvent(QGraphicsSceneResizeEvent*)
{
    updateGeometry();
}
