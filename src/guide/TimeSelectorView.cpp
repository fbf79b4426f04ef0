/*
 * Lets the user pick a day and an hour from two horizontal strips and reports the outcome through
 * signal_timeSelected(). The widgets of createLayout() must exist by the time initLayout() styles,
 * places and fills them. The strips hold the pending choice in their selection; _selectedDateTime
 * changes only on OK or reset(), and Cancel puts the strips back to it. Keys come in through
 * handleAction(), which moves the focus, steps along a strip or clicks a button. _currentList
 * remembers the strip that the keys work on and is null when there is none.
 */
#include "TimeSelectorView.h"

#include <QGraphicsGridLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QListWidget>

#include "Action.h"
#include "ButtonBase.h"
#include "GuideTheme.h"
#include "KineticScroller.h"
#include "MediaObject.h"
#include "Separator.h"
#include "TextIconButton.h"
#include "TimeTexts.h"
#include "UITextArea.h"
#include "ViewBarButtonFactory.h"

#include <algorithm>
#include <cmath>

TimeSelectorView::TimeSelectorView()
    : View(QStringLiteral("TimeSelectorView"), nullptr)
    , _properties(guideTheme(TIME_SELECTOR_PROPERTIES_FILENAME))
{
    hide();
}

TimeSelectorView::~TimeSelectorView()
{
    // The layout does not own its items; the proxies delete their lists.
    setLayout(nullptr);
    // setLayout(nullptr) has deleted the old layout by now, so no layout refers to the items
    // removed here.
    delete _firstSpacer;
    delete _secondSpacer;
    delete _okButton;
    delete _cancelButton;
    delete _currentTimeButton;
    delete _dayProxy;
    delete _hourProxy;
}

// Makes one strip and its proxy: the proxy comes back through the parameter and owns the returned
// list. The items stand in a single row without scroll bars, and scrolling by pixel lets
// scrollToItem() centre an entry exactly.
QListWidget* TimeSelectorView::createList(QGraphicsProxyWidget** proxy)
{
    auto* list = new QListWidget();
    list->setObjectName(QStringLiteral("TimeSelectorView-ListWidget"));
    list->setFlow(QListView::LeftToRight);
    list->setViewMode(QListView::IconMode);
    list->setMovement(QListView::Static);
    list->setWrapping(false);
    list->setAttribute(Qt::WA_MacShowFocusRect, false);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setAutoScroll(false);
    // Changes made by code arrive here as well as the user's, which is why showSelectedTime() has
    // to protect _currentList.
    connect(list, &QListWidget::currentItemChanged, this, &TimeSelectorView::slot_updateCurrentListWidget);
    *proxy = new QGraphicsProxyWidget(this);
    (*proxy)->setWidget(list);
    return list;
}

// Creates the widgets and connects the buttons, but leaves placing, fonts and list entries to
// initLayout().
void TimeSelectorView::createLayout()
{
    _layout = new QGraphicsGridLayout();
    _firstSpacer = new QGraphicsWidget(this);
    _secondSpacer = new QGraphicsWidget(this);
    _okButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonNextTextOnly, this);
    _cancelButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonNextTextOnly, this);
    _currentTimeButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonNextTextOnly, this);
    _okButton->setText(tr("timeselector.ok"));
    _cancelButton->setText(tr("timeselector.cancel"));
    _currentTimeButton->setText(tr("timeselector.currenttime"));
    connect(_okButton, &ButtonBase::clicked, this, &TimeSelectorView::slot_okButtonClicked);
    connect(_cancelButton, &ButtonBase::clicked, this, &TimeSelectorView::slot_cancelButtonClicked);
    connect(_currentTimeButton, &ButtonBase::clicked, this, &TimeSelectorView::slot_currentTimeButtonClicked);

    _hourList = createList(&_hourProxy);
    _dayList = createList(&_dayProxy);
    _hourScroller = new KineticScroller(this);
    _hourScroller->setScrollable(_hourList);
    _dayScroller = new KineticScroller(this);
    _dayScroller->setScrollable(_dayList);

    _currentDateTimeLabel = new UITextArea(this);
    _header = new UITextArea(this);
    _header->setText(tr("timeselector.select"));
    _dayHeading = new UITextArea(this);
    _dayHeading->setText(tr("timeselector.day"));
    _hourHeading = new UITextArea(this);
    _hourHeading->setText(tr("timeselector.time"));
    _separator = new Separator(true, Qt::gray, Qt::SolidLine, 2, this);
    _currentList = nullptr;
}

QString TimeSelectorView::systemFormat(const char* key, bool date) const
{
    // Resolved when used (TimeTexts::format), so that a change of language
    // shows; a bare "SYSTEM" for a date is the language's long date.
    const QString format = themeString(_properties, key, "SYSTEM");
    // Only dates are mapped: without a theme entry the day format becomes "LONGDAY", while the
    // hour format stays "SYSTEM".
    if (date && format == QLatin1String("SYSTEM"))
        return QStringLiteral("LONGDAY");
    return format;
}

void TimeSelectorView::initLayout()
{
    const Properties* p = _properties;
    initLayoutDefaults();
    setBackgroundColor(guideColor(p, "background-color", "00FF00"));
    setOutlineColor(guideColor(p, "outline-color", "00FF00"));
    setPaintOutline(guideInt(p, "paint-outline", 0) != 0);
    _selectedDateTime = MediaObject::currentDateTime();

    const double width = guideWidth(p, "timeselector-width", 550);
    const double height = guideHeight(p, "timeselector-height", 315);
    setTimeInterval(guideInt(p, "timeselector-default-time-interval", 3));
    // setTimeInterval() ignores values of 0 and less, so the old interval may still stand here. It
    // must be positive, or the loop in populateTimeList() would not end.
    if (_timeInterval <= 0)
        _timeInterval = 3;
    _listItemHeight = int(guideHeight(p, "list-item-height", 58));
    _margin = guideInt(p, "timeselector-margin-size", 13);
    // The strips show whole items only: an odd number of them (the chosen
    // one in the middle) shares the strip's width.
    const int strip = int(width) - 2 * _margin;
    int items = std::max(1, strip / std::max(1, int(guideWidth(p, "list-item-width", 110))));
    // With the unscaled defaults the strip is 550 - 2 * 13 = 524 wide; 524 / 110 gives 4 items,
    // made odd as 3, each 524 / 3 = 174 wide. The max() calls above keep the divisor and the
    // number of items at 1 or more.
    if (items % 2 == 0 && items > 1)
        --items;
    _listItemWidth = strip / items;
    _layout->setContentsMargins(_margin, _margin, _margin, _margin);
    // Today counts as one of the forward days: 7 forward and 6 backward give 6 + 1 + 6 = 13
    // entries.
    _daysForward = guideInt(p, "days-forward", 7);
    _daysBackward = guideInt(p, "days-backward", 6);
    _dayFormat = systemFormat("selector-day-format", true);
    _currentDayFormat = systemFormat("current-day-format", true);
    _hourFormat = systemFormat("selector-hour-format", false);

    setPreferredSize(width, height);
    resize(width, height);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    _buttonFont = guideFont(p, "button-text-font", "Arial,8,0,0");
    _dayFont = guideFont(p, "selected-date-time-text-font", "Arial,8,0,0");
    _currentTimeFont = guideFont(p, "current-time-text-font", "Arial,8,0,0");
    _currentTimeColor = guideRgbaColor(p, "current-time-text-font-color", "00FF00FF");
    for (ButtonBase* button : {_okButton, _cancelButton, _currentTimeButton})
        button->setFont(_buttonFont);
    _currentDateTimeLabel->setFont(_currentTimeFont, _currentTimeColor);
    _currentDateTimeLabel->setText(TimeTexts::format(MediaObject::currentDateTime(), _currentDayFormat));
    _header->setFont(guideFont(p, "header-text-font", "Arial,8,0,0"), guideRgbaColor(p, "header-text-font-color", "00FF00FF"));
    _header->setText(tr("timeselector.select"));
    const QFont headingFont = guideFont(p, "day-time-header-text-font", "Arial,8,0,0");
    const QColor headingColour = guideRgbaColor(p, "day-time-header-text-font-color", "00FF00FF");
    _dayHeading->setFont(headingFont, headingColour);
    _dayHeading->setText(tr("timeselector.day"));
    _hourHeading->setFont(headingFont, headingColour);
    _hourHeading->setText(tr("timeselector.time"));
    _okButton->setText(tr("timeselector.ok"));
    _cancelButton->setText(tr("timeselector.cancel"));
    _currentTimeButton->setText(tr("timeselector.currenttime"));

    _firstSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _secondSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    _separator->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const int listHeight = guideInt(p, "list-height", 60);
    _dayList->setMaximumHeight(listHeight);
    _hourList->setMaximumHeight(listHeight);
    _dayProxy->setMaximumHeight(listHeight);
    _hourProxy->setMaximumHeight(listHeight);
    for (QListWidget* list : {_dayList, _hourList}) {
        // The style sets the frame width, so the list is polished before its width is computed
        // from it.
        list->ensurePolished();
        list->setFixedWidth(items * _listItemWidth + 2 * list->frameWidth());
    }
    _currentDateTimeLabel->setAlignment(Qt::AlignLeft);

    // The heading and the day and time chosen each have a row of the whole
    // width, so that neither cuts the other in any language.
    _layout->addItem(_header, 0, 0, 1, 4, Qt::AlignLeft | Qt::AlignTop);
    _layout->addItem(_currentDateTimeLabel, 1, 0, 1, 4, Qt::AlignLeft | Qt::AlignTop);
    _layout->addItem(_dayHeading, 2, 0, 1, 4, Qt::AlignLeft | Qt::AlignBottom);
    _layout->addItem(_dayProxy, 3, 0, 1, 4, Qt::AlignHCenter | Qt::AlignTop);
    _layout->addItem(_separator, 4, 0, 1, 4, Qt::AlignCenter);
    _layout->addItem(_hourHeading, 5, 0, 1, 4, Qt::AlignLeft | Qt::AlignBottom);
    _layout->addItem(_hourProxy, 6, 0, 1, 4, Qt::AlignHCenter | Qt::AlignTop);
    _layout->addItem(_currentTimeButton, 7, 0, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    // The expanding spacer takes the free width of the row, which keeps OK and Cancel at the right
    // edge.
    _layout->addItem(_secondSpacer, 7, 1, 1, 1, Qt::AlignCenter);
    _layout->addItem(_okButton, 7, 2, 1, 1, Qt::AlignRight | Qt::AlignVCenter);
    _layout->addItem(_cancelButton, 7, 3, 1, 1, Qt::AlignRight | Qt::AlignVCenter);
    _firstSpacer->hide();
    for (ButtonBase* button : {_okButton, _cancelButton, _currentTimeButton})
        button->setVisible(true);
    setLayout(_layout);
    _layout->activate();
    // As tall as its rows ask for in the language shown.
    const qreal needed = _layout->effectiveSizeHint(Qt::PreferredSize).height();
    // The texts and fonts set above decide this height. A need of 340 against a theme height of
    // 315 resizes the view to 340; a difference of up to one pixel is left alone.
    if (needed > 0 && std::abs(needed - height) > 1) {
        setPreferredSize(width, needed);
        resize(width, needed);
        _layout->activate();
    }

    // Must follow the settings above, since the entries are built with the item size, fonts,
    // formats and interval read there.
    reset();
    update();
}

// Rebuilds the day strip around today and selects today. Row n of _dayList stands for _days.at(n);
// slot_okButtonClicked() and showSelectedTime() rely on this, so both must be filled in the same
// order.
void TimeSelectorView::populateDayList()
{
    _dayScroller->stop();
    const QDate today = MediaObject::currentDateTime().date();
    _days.clear();
    _dayList->clear();
    for (int d = _daysBackward; d >= 1; --d)
        _days.append(today.addDays(-d));
    _days.append(today);
    for (int d = 1; d <= _daysForward - 1; ++d)
        _days.append(today.addDays(d));
    for (const QDate& day : std::as_const(_days)) {
        auto* item = new QListWidgetItem(TimeTexts::format(day, _dayFormat), _dayList);
        item->setSizeHint(QSize(_listItemWidth, _listItemHeight));
        item->setFont(_dayFont);
    }
    // As many days come before today as _daysBackward says, so that number is also today's row: 6
    // earlier days fill rows 0 to 5. A negative setting adds none, and today is row 0.
    if (QListWidgetItem* todayItem = _dayList->item(std::max(0, _daysBackward))) {
        _dayList->scrollToItem(todayItem, QAbstractItemView::PositionAtCenter);
        _dayList->setCurrentItem(todayItem);
        todayItem->setSelected(true);
    }
}

// Rebuilds the hour strip from midnight in steps of _timeInterval and selects the last step not
// after the present hour. With an interval of 3 there are eight rows, 0 to 21; at 14:37 the choice
// is row 4, 12:00. Rows match _hours as they do for the days.
void TimeSelectorView::populateTimeList()
{
    _hourScroller->stop();
    const QTime now = MediaObject::currentDateTime().time();
    _hours.clear();
    _hourList->clear();
    int chosen = 0;
    for (int h = 0; h < 24; h += _timeInterval) {
        if (h <= now.hour())
            chosen = int(_hours.size());
        _hours.append(QTime(h, 0));
    }
    for (const QTime& hour : std::as_const(_hours)) {
        auto* item = new QListWidgetItem(TimeTexts::format(hour, _hourFormat), _hourList);
        item->setSizeHint(QSize(_listItemWidth, _listItemHeight));
        item->setFont(_currentTimeFont);
    }
    if (QListWidgetItem* item = _hourList->item(chosen)) {
        _hourList->scrollToItem(item, QAbstractItemView::PositionAtCenter);
        _hourList->setCurrentItem(item);
        item->setSelected(true);
    }
}

// Returns strips, label and _selectedDateTime to the present, dropping a choice not yet confirmed.
// _selectedDateTime keeps the exact minute here, while the hour strip shows only the step before
// it.
void TimeSelectorView::reset()
{
    populateTimeList();
    populateDayList();
    _selectedDateTime = MediaObject::currentDateTime();
    _currentDateTimeLabel->setText(TimeTexts::format(_selectedDateTime, _currentDayFormat));
    update();
}

// Does not rebuild the hour strip; a new interval shows when populateTimeList() next runs.
void TimeSelectorView::setTimeInterval(int hours)
{
    if (hours > 0)
        _timeInterval = hours;
}

// Takes over the selected entry of each strip; a strip without a selection leaves its part of
// _selectedDateTime as it was. The hour entry replaces the whole time, so confirming untouched
// strips at 14:37 with an interval of 3 gives 12:00. The signal goes out last, when the new value
// is in place.
void TimeSelectorView::slot_okButtonClicked()
{
    _currentList = nullptr;
    const QList<QListWidgetItem*> days = _dayList->selectedItems();
    if (!days.isEmpty()) {
        const int row = _dayList->row(days.first());
        if (row >= 0 && row < _days.size())
            _selectedDateTime.setDate(_days.at(row));
    }
    const QList<QListWidgetItem*> hours = _hourList->selectedItems();
    if (!hours.isEmpty()) {
        const int row = _hourList->row(hours.first());
        if (row >= 0 && row < _hours.size())
            _selectedDateTime.setTime(_hours.at(row));
    }
    emit signal_timeSelected(true);
}

void TimeSelectorView::slot_cancelButtonClicked()
{
    _currentList = nullptr;
    // What was not confirmed is not offered again.
    showSelectedTime();
    emit signal_timeSelected(false);
}

// Sets both the selection, which OK reads, and the current item, then centres the entry. A row
// outside the list gives no item, and the old selection stays.
void TimeSelectorView::selectEntry(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    if (!item)
        return;
    list->clearSelection();
    item->setSelected(true);
    list->setCurrentItem(item);
    list->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

// Moves the strips to _selectedDateTime without changing it. A day outside the strip leaves the
// day selection alone; the hour goes to the last step not after it, so 14 shows as 12 with an
// interval of 3.
void TimeSelectorView::showSelectedTime()
{
    if (!_dayList || !_hourList)
        return;
    // selectEntry() changes the current item, and slot_updateCurrentListWidget() would then point
    // _currentList at the strip touched last. It is saved here and put back at the end.
    QListWidget* current = _currentList;
    const int day = int(_days.indexOf(_selectedDateTime.date()));
    if (day >= 0)
        selectEntry(_dayList, day);
    int hour = -1;
    for (int row = 0; row < _hours.size(); ++row) {
        if (_hours.at(row).hour() <= _selectedDateTime.time().hour())
            hour = row;
    }
    if (hour >= 0)
        selectEntry(_hourList, hour);
    _currentList = current;
}

// Only resets the strips to now; nothing is reported until OK or Cancel.
void TimeSelectorView::slot_currentTimeButtonClicked()
{
    reset();
}

// Follows the strip whose current item changed, but only once a strip is in use: a null
// _currentList stays null while the lists are filled. It needs sender(), so it works only when
// called by a signal.
void TimeSelectorView::slot_updateCurrentListWidget(QListWidgetItem*, QListWidgetItem*)
{
    if (_currentList)
        _currentList = qobject_cast<QListWidget*>(sender());
}

// Goes through the button, so a key takes the same path as a mouse click; the two methods below do
// likewise.
void TimeSelectorView::click_okButton()
{
    _okButton->click();
}

void TimeSelectorView::click_cancelButton()
{
    _cancelButton->click();
}

void TimeSelectorView::click_currentTimeButton()
{
    _currentTimeButton->click();
}

void TimeSelectorView::previousList()
{
    _currentList = _dayList;
    focusChild(_dayProxy);
}

void TimeSelectorView::nextList()
{
    _currentList = _hourList;
    focusChild(_hourProxy);
}

// The scene's focus item if it lies inside this view, else null. For a strip this is the proxy,
// not the list, so callers compare with _dayProxy and _hourProxy. The view itself does not count
// as its own child.
QGraphicsItem* TimeSelectorView::focusedChild() const
{
    QGraphicsItem* item = scene() ? scene()->focusItem() : nullptr;
    return item && isAncestorOf(item) ? item : nullptr;
}

// A strip needs the focus twice: on its proxy in the scene and on the list widget inside it. For a
// button the cast gives null and the first call is enough.
void TimeSelectorView::focusChild(QGraphicsWidget* widget)
{
    widget->setFocus(Qt::TabFocusReason);
    if (auto* proxy = qobject_cast<QGraphicsProxyWidget*>(widget); proxy && proxy->widget())
        proxy->widget()->setFocus(Qt::TabFocusReason);
}

void TimeSelectorView::stepFocus(bool next)
{
    focusNextPrevChild(next);
}

// Moves the selection of a strip by delta. A focused strip takes precedence over the remembered
// one. With nothing selected it starts at row 0 whatever delta is, and it does not wrap: in a
// strip of 13 days, a step from row 12 to 13 finds no item and changes nothing.
void TimeSelectorView::focusListItem(int delta)
{
    QGraphicsItem* focused = focusedChild();
    if (focused == _dayProxy)
        _currentList = _dayList;
    else if (focused == _hourProxy)
        _currentList = _hourList;
    if (!_currentList)
        return;
    const QList<QListWidgetItem*> selected = _currentList->selectedItems();
    const int target = selected.isEmpty() ? 0 : _currentList->row(selected.first()) + delta;
    if (!_currentList->item(target))
        return;
    selectEntry(_currentList, target);
    _currentList->setFocus(Qt::ShortcutFocusReason);
}

// Sets the action to NO_ACTION once handled, so later receivers see it as used up. Unknown actions
// keep their value, and so do ENTER and the two focus actions while the view is hidden.
void TimeSelectorView::handleAction(Action* action)
{
    if (!action)
        return;
    QGraphicsItem* focused = focusedChild();
    const bool listFocused = focused == _dayProxy || focused == _hourProxy;
    switch (action->getAction()) {
    case Action::ACTION_1:
        click_currentTimeButton();
        break;
    case Action::BACK:
        click_cancelButton();
        break;
    case Action::UP:
    case Action::DOWN:
        // Without a focus the day strip gets it first, so that stepFocus() has a place to start
        // from.
        if (!focused)
            focusChild(_dayProxy);
        stepFocus(action->getAction() == Action::DOWN);
        break;
    case Action::LEFT:
        if (!focused) {
            // Cancel is last in the tab order, so going left from no focus starts at the end and
            // steps back.
            focusChild(_cancelButton);
            stepFocus(false);
        } else if (listFocused) {
            focusListItem(-1);
        } else {
            stepFocus(false);
        }
        break;
    case Action::RIGHT:
        if (!focused) {
            focusChild(_dayProxy);
            // The strip is named before the move, so the first press already selects the next day.
            _currentList = _dayList;
            focusListItem(1);
        } else if (listFocused) {
            focusListItem(1);
        } else {
            stepFocus(true);
        }
        break;
    case Action::ENTER:
        if (!isVisible())
            return;
        // On a strip (or with nothing focused) Return confirms the day and
        // hour shown, as OK does; it never reaches the guide behind.
        if (auto* button = dynamic_cast<ButtonBase*>(focused))
            button->click();
        else
            click_okButton();
        break;
    case Action::FOCUS_NEXT:
        if (!isVisible())
            return;
        if (!focused)
            focusChild(_dayProxy);
        stepFocus(true);
        break;
    case Action::FOCUS_PREVIOUS:
        if (!isVisible())
            return;
        if (!focused)
            focusChild(_cancelButton);
        stepFocus(false);
        break;
    default:
        return;
    }
    action->setAction(Action::NO_ACTION);
}

void TimeSelectorView::showEvent(QShowEvent* event)
{
    View::showEvent(event);
    // The chain runs day, hour, current time, OK, Cancel; stepFocus() follows it, so a change here
    // also changes what the keys reach.
    setTabOrder(_dayProxy, _hourProxy);
    setTabOrder(_hourProxy, _currentTimeButton);
    setTabOrder(_currentTimeButton, _okButton);
    setTabOrder(_okButton, _cancelButton);
    showSelectedTime();
    // Now, not when the lists were last made.
    if (_currentDateTimeLabel)
        _currentDateTimeLabel->setText(TimeTexts::format(MediaObject::currentDateTime(), _currentDayFormat));
    // Starts on the day strip, so that LEFT and RIGHT change the day at once.
    focusChild(_dayProxy);
}

void TimeSelectorView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    paintLayoutDefaults(painter);
}

// The strips hold finished text, so they are filled again through reset() to show the new
// language; this also returns the choice to the present.
void TimeSelectorView::retranslate()
{
    _header->setText(tr("timeselector.select"));
    _dayHeading->setText(tr("timeselector.day"));
    _hourHeading->setText(tr("timeselector.time"));
    _okButton->setText(tr("timeselector.ok"));
    _cancelButton->setText(tr("timeselector.cancel"));
    _currentTimeButton->setText(tr("timeselector.currenttime"));
    reset();
}
