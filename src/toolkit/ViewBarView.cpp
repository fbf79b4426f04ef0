/*
 * Lays out a themed row of buttons with separators, a stretching gap and a clock, and moves the
 * keyboard focus along it. initLayout() re-reads the theme and rebuilds the row at construction
 * and after each setButtons(), reusing the widgets that createLayout() makes once. Navigation
 * actions and wheel steps end in methods that work on indexes into _buttons; the focus itself is
 * asked from the buttons, not stored here. timerTicked() sets the clock's text and arms the timer
 * for the next change, and itemChange() starts or stops that cycle with the bar's visibility.
 */
#include "ViewBarView.h"

#include "Action.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "Separator.h"
#include "TextArea.h"
#include "ThemeHandler.h"
#include "ThemeValues.h"
#include "TimeTexts.h"

#include <QGraphicsGridLayout>
#include <QGraphicsLinearLayout>
#include <QGraphicsSceneWheelEvent>
#include <QParallelAnimationGroup>
#include <QTimer>
#include <QWheelEvent>

namespace {

// A tick comes this long after the clock's text changes.
const int kClockLateMs = 5;
const int kBarHeight = 80;

} // namespace

// The time source must be set before the body runs, because createLayout() leads to initLayout(),
// which already formats a time with it.
ViewBarView::ViewBarView(QGraphicsObject* parent)
    : BasicBar(parent)
    , _themeProperties(ThemeHandler::getInstance()->getPropertiesFile(VIEWBAR_PROPERTIES_FILENAME))
    , _now([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("viewbarview"));
    setAcceptHoverEvents(true);
    setOrientation(BasicBar_Top);
    // Along the top edge from the start, border line included.
    updatePosition(ScreenGeometryUtils::getScreenSize());
    createLayout();
}

void ViewBarView::createLayout()
{
    _rowLayout = new QGraphicsLinearLayout(Qt::Horizontal, this);
    _clockLayout = new QGraphicsGridLayout();
    _clockBox = new QGraphicsWidget(this);
    _spacer = new QGraphicsWidget(this);
    _clockText = new TextArea(_clockBox);
    _clockTimer = new QTimer(this);
    // Single shot, because each tick works out its own delay to the next change of text; a fixed
    // interval would not stay aligned with the clock.
    _clockTimer->setSingleShot(true);
    connect(_clockTimer, &QTimer::timeout, this, &ViewBarView::timerTicked);
    initLayout();
}

// The order of the list is both the order on the bar and the order in which the focus moves.
void ViewBarView::setButtons(QList<ButtonBase*> buttons)
{
    _buttons = buttons;
    initLayout();
}

void ViewBarView::reset()
{
    // The list is emptied before the buttons are deleted, so that code running during the deletion
    // finds no dangling pointers in _buttons.
    const QList<ButtonBase*> buttons = _buttons;
    _buttons.clear();
    qDeleteAll(buttons);
}

void ViewBarView::initLayout()
{
    showBorderLine(true);
    Properties* theme = _themeProperties;
    const double buttonWidth = ScreenGeometryUtils::getWidthFor(theme->getInt("top-button-width", 110));
    const double buttonHeight = ScreenGeometryUtils::getHeightFor(theme->getInt("top-button-height", 58));
    const double separatorMinWidth = ScreenGeometryUtils::getWidthFor(theme->getInt("top-button-separator-min-width", 1));
    const int separatorLineWidth = int(ScreenGeometryUtils::getWidthFor(theme->getInt("top-button-separator-line-width", 1)));
    const QColor separatorColour = ScreenGeometryUtils::createColorFromRGBHex(
        themeString(theme, "top-button-separator-line-color", "FF0000"), QColor(0, 0, 0));
    const double spacerMinWidth = ScreenGeometryUtils::getWidthFor(theme->getInt("top-hspacer-min-width", 0));
    const QFont clockFont = ScreenGeometryUtils::getFont(themeString(theme, "title-text-font", "Arial, 10, 0, 0;"), true);
    const QColor clockColour = ScreenGeometryUtils::createColorFromRGBHex(
        themeString(theme, "title-text-font-color", "00FF00"), QColor(0, 0, 0));
    // Kept as a member because every later tick formats with it and derives its period from it.
    _clockFormat = themeString(theme, "title-time-text-format", "hh:mm");
    const QString time = TimeTexts::format(_now(), _clockFormat);

    resize(ScreenGeometryUtils::getScreenSize().width(), kBarHeight);
    initSizes(buttonWidth, separatorMinWidth, buttonHeight);
    // The row is built anew: old entries leave it, old separators go.
    while (_rowLayout->count() > 0)
        _rowLayout->removeAt(0);
    // A separator that already went with its button has left a null QPointer here, and deleting
    // null does nothing.
    for (const QPointer<Separator>& separator : _separators)
        delete separator.data();
    _separators.clear();
    _rowLayout->setContentsMargins(_leftMargin, 0, _rightMargin, 0);
    _rowLayout->setSpacing(0);
    _rowLayout->setPreferredSize(size());
    _rowLayout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    _clockBox->setPreferredSize(buttonWidth, buttonHeight);
    _clockBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _clockText->setFont(clockFont, clockColour);
    _clockLayout->setSpacing(0);
    // The text is added on the first run only; later runs find it in the grid and would otherwise
    // add it a second time.
    if (_clockLayout->count() == 0)
        _clockLayout->addItem(_clockText, 0, 0, Qt::AlignTop);
    _clockBox->setLayout(_clockLayout);
    // Measures the text and centres it in the box, so the font and the box's preferred size must
    // be set before this.
    placeClock(time);

    // Works on a copy: taking the mode button out of it leaves _buttons whole, so that button
    // keeps index 0 for the focus methods. A mode button at any other place in the list is laid
    // out like the rest.
    QList<ButtonBase*> rest = _buttons;
    if (!rest.isEmpty()
        && (rest.first()->buttonType == ButtonBase::ButtonTvToVideo
            || rest.first()->buttonType == ButtonBase::ButtonVideoToTv)) {
        ButtonBase* modeButton = rest.takeFirst();
        _rowLayout->addItem(modeButton);
        _rowLayout->setAlignment(modeButton, Qt::AlignLeft);
        modeButton->show();
    }

    // As the expanding item between them, the spacer takes up the free width and pushes the
    // remaining buttons and the clock to the right.
    _spacer->setMinimumWidth(spacerMinWidth);
    _spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _rowLayout->addItem(_spacer);

    for (ButtonBase* button : rest) {
        _rowLayout->addItem(button);
        auto* separator = new Separator(false, QColor(200, 200, 200), Qt::SolidLine, 1, button);
        separator->setLineWidth(separatorLineWidth);
        separator->setLineColor(separatorColour);
        // Placed in the bar's row, it is the bar's child: it goes with its button.
        connect(button, &QObject::destroyed, separator, &QObject::deleteLater);
        separator->setPreferredSize(_gapWidth, buttonHeight);
        separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        _rowLayout->addItem(separator);
        _separators.append(separator);
        button->show();
        separator->show();
    }

    _rowLayout->addItem(_clockBox);
    setLayout(_rowLayout);
    _rowLayout->activate();
    // Set only once the row is complete; until then timerTicked() stops the timer and leaves the
    // text alone.
    _clockRunning = true;
    timerTicked();
}

// The clock ticks only while the bar is shown, once each time its text
// changes: each second when the theme's format shows seconds, else each minute.
void ViewBarView::timerTicked()
{
    // While hidden no new tick is armed; itemChange() calls this again when the bar becomes
    // visible, which also brings the stale text up to date.
    if (!_clockRunning || !isVisible()) {
        _clockTimer->stop();
        return;
    }
    const QDateTime now = _now();
    placeClock(TimeTexts::format(now, _clockFormat));
    const int period = _clockFormat.contains(QLatin1Char('s')) ? 1000 : 60000;
    // Example: at 12:00:30.000 with "hh:mm" the period is 60000 and 30000 ms of it have passed, so
    // the next tick comes after 60000 - 30000 + 5 = 30005 ms, just past 12:01.
    _clockTimer->start(period - now.time().msecsSinceStartOfDay() % period + kClockLateMs);
}

// A time of another width ("9:59 AM", "10:00 AM") is placed again: the box
// keeps its text's size, or its layout would squeeze it onto two lines.
void ViewBarView::placeClock(const QString& time)
{
    _clockText->setText(time);
    _clockText->adjustSizeToOneLine();
    const QSizeF text = _clockText->size();
    _clockText->setPreferredSize(text);
    // Only the left and top margins are set, each to half of the free space: a text 40 wide in a
    // box 110 wide starts at (110 - 40) / 2 = 35.
    _clockLayout->setContentsMargins((_clockBox->preferredWidth() - text.width()) / 2,
                                     (_clockBox->preferredHeight() - text.height()) / 2, 0, 0);
    _clockLayout->activate();
}

void ViewBarView::clearButtonFocuses()
{
    for (ButtonBase* button : _buttons)
        button->clearButtonFocus();
}

int ViewBarView::getFocusedButton()
{
    for (int i = 0; i < _buttons.size(); ++i) {
        if (_buttons.at(i)->hasButtonFocus())
            return i;
    }
    return -1;
}

// The index must be valid, as it is not checked here; callers rule out an empty list first.
// Clearing every focus beforehand leaves at most the new button focused.
void ViewBarView::focusButton(int index)
{
    clearButtonFocuses();
    _buttons.at(index)->setFocus(Qt::TabFocusReason);
}

void ViewBarView::focusNext()
{
    if (_buttons.isEmpty())
        return;
    const int focused = getFocusedButton();
    // Wraps at the end: with five buttons and the focus on index 4, (4 + 1) % 5 gives 0. Without a
    // focus it starts at the first button.
    focusButton(focused < 0 ? 0 : (focused + 1) % int(_buttons.size()));
}

void ViewBarView::focusPrevious()
{
    if (_buttons.isEmpty())
        return;
    const int focused = getFocusedButton();
    // Without a focus this too starts at the first button, not the last; from index 0 it wraps to
    // the last.
    if (focused < 0)
        focusButton(0);
    else
        focusButton(focused == 0 ? int(_buttons.size()) - 1 : focused - 1);
}

void ViewBarView::execFocusedButton()
{
    const int focused = getFocusedButton();
    if (focused < 0)
        return;
    // After the click the pointer may be dangling, so it is only compared with the list's entries
    // until it is found there.
    ButtonBase* button = _buttons.at(focused);
    button->click();
    // The click may have rebuilt the bar.
    if (_buttons.contains(button))
        button->setFocus(Qt::TabFocusReason);
}

void ViewBarView::setInitialFocusedButton(ButtonBase::ButtonType type)
{
    // While the bar is still to slide in, the type is only remembered and applied when the
    // animation finishes. The unique connection keeps repeated calls from adding further ones, and
    // the last type given wins.
    if (isAnimationsEnabled() && isShowPending() && getAnimationGroup()) {
        _pendingFocusType = type;
        connect(getAnimationGroup(), &QAbstractAnimation::finished, this, &ViewBarView::slot_setInitialFocusedButton,
                Qt::UniqueConnection);
        return;
    }
    applyInitialFocus(type);
}

void ViewBarView::slot_setInitialFocusedButton()
{
    // Zero means that no focus is waiting.
    if (_pendingFocusType != 0) {
        applyInitialFocus(_pendingFocusType);
        _pendingFocusType = ButtonBase::ButtonType(0);
    }
    // Without this, each later run of the same animation group would call the slot again.
    if (getAnimationGroup())
        disconnect(getAnimationGroup(), &QAbstractAnimation::finished, this, &ViewBarView::slot_setInitialFocusedButton);
}

void ViewBarView::applyInitialFocus(ButtonBase::ButtonType type)
{
    for (int i = 0; i < _buttons.size(); ++i) {
        if (_buttons.at(i)->buttonType == type) {
            focusButton(i);
            return;
        }
    }
    clearButtonFocuses();
}

void ViewBarView::handleAction(Action* action)
{
    if (!action)
        return;
    // An action that this bar sent itself is still consumed below, but moves no focus and presses
    // nothing.
    const bool own = action->getSender() == this;
    switch (action->getAction()) {
    case Action::ENTER:
        if (!own)
            execFocusedButton();
        break;
    case Action::RIGHT:
        if (!own)
            focusNext();
        break;
    case Action::LEFT:
        if (!own)
            focusPrevious();
        break;
    case Action::FOCUS_NEXT:
        // A hidden bar returns before the action is consumed, so it stays available to others.
        // ENTER, LEFT and RIGHT have no such check: the owner decides when to pass them.
        if (!isVisible())
            return;
        if (!own)
            focusNext();
        break;
    case Action::FOCUS_PREVIOUS:
        if (!isVisible())
            return;
        if (!own)
            focusPrevious();
        break;
    default:
        return;
    }
    action->setAction(Action::NO_ACTION);
}

// The wheel steps the focus along the bar: up is next.
void ViewBarView::stepFocusByWheel(int delta)
{
    if (delta > 0)
        focusNext();
    else
        focusPrevious();
}

// The show event comes before the item counts as visible: the clock follows
// the change itself.
QVariant ViewBarView::itemChange(GraphicsItemChange change, const QVariant& value)
{
    const QVariant result = BasicBar::itemChange(change, value);
    if (change == ItemVisibleHasChanged)
        timerTicked();
    return result;
}

bool ViewBarView::event(QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return BasicBar::event(event);
    stepFocusByWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
    // Accepted here, the wheel event is not passed on to what lies behind the bar.
    event->accept();
    return true;
}

// Inside the scene the wheel arrives as a scene event.
void ViewBarView::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    stepFocusByWheel(event->delta());
    event->accept();
}
