/*
 * Shows the guide as a table, one column per service, and turns clicks, keys and find results into
 * focus, scrolling and signals. Model changes set _updatePending; the refresh tick then runs a
 * builder pass, whose end sizes the table, writes the cells in view and starts the dribbler, which
 * walks all rows a screen at a time. Cell data goes through setDataForTableWidgetItem, which asks
 * the builder for the cell at the item's own row and column. The focus, match and last-shown
 * pointers refer to items the table owns, so they must not outlive them.
 */
#include "ESGView.h"

#include <QGraphicsAnchorLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneResizeEvent>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QTableWidget>
#include <QTimer>

#include "AdvancedKineticScroller.h"
#include "ButtonBase.h"
#include "ClockWidget.h"
#include "ESGProgramItemDelegate.h"
#include "ESGServiceHeaderSection.h"
#include "ESGTableProcessThread.h"
#include "FFProgram.h"
#include "FFService.h"
#include "FFServices.h"
#include "GraphicsWidgetBar.h"
#include "GuideTheme.h"
#include "ProgrammeTableLook.h"
#include "ProgramItemRole.h"
#include "SvgTool.h"
#include "TextIconButton.h"
#include "TextInputWidget.h"
#include "TimeTexts.h"
#include "TitleGraphicsWidget.h"
#include "ViewBarButtonFactory.h"

using namespace ProgramItemRole;

namespace {

constexpr int slotSeconds = 3 * 60 * 60;
constexpr int emptyCellItemType = 1010;

const QString tableStyleSheet = QStringLiteral(
    "QTableWidget { background: transparent; border: 0; selection-background-color: rgba(76,138,165,255); }\n"
    "QTableWidget::item { background: transparent; }");

} // namespace

ESGView::ESGView(QGraphicsObject* parent)
    : ProgrammeTableView(QStringLiteral("RUDA_WINDOW_ESG"), parent)
    , _properties(guideTheme(ESG_PROPERTIES_FILENAME))
{
    setVisible(false);
    // With this on, a plain click opens no card; slot_contextMenuRequested does.
    _tapAndHoldTrigger = guideInt(guideTheme(GUIDE_GENERAL_PROPERTIES_FILENAME), "use_tap_and_hold_trigger", 0) == 1;

    // None of the timers runs yet: the refresh tick waits for services, the dribbler for a table
    // with rows and the day text for a view on screen.
    _tableRefreshTimer = new QTimer(this);
    _tableRefreshTimer->setInterval(5000);
    connect(_tableRefreshTimer, &QTimer::timeout, this, &ESGView::slot_tptTimerTimeout);
    _dribblerTimer = new QTimer(this);
    _dribblerTimer->setInterval(200);
    connect(_dribblerTimer, &QTimer::timeout, this, &ESGView::slot_tableDribblerTimeout);
    _primeTimeTimer = new QTimer(this);
    _primeTimeTimer->setInterval(500);
    connect(_primeTimeTimer, &QTimer::timeout, this, &ESGView::slot_primeTimeUpdaterTimeout);
    // A channel header's click plays the channel after a short delay.
    _servicePlayTimer = new QTimer(this);
    _servicePlayTimer->setObjectName(QStringLiteral("servicePlayDelay"));
    _servicePlayTimer->setSingleShot(true);
    connect(_servicePlayTimer, &QTimer::timeout, this, [this] {
        // playService sets the column back to -1, so a click is played once.
        if (_pendingPlayColumn >= 0)
            playService(_pendingPlayColumn);
    });

    createLayout();
    setCacheMode(QGraphicsItem::ItemCoordinateCache);
}

ESGView::~ESGView()
{
    _dribblerTimer->stop();
    _tableRefreshTimer->stop();
    _primeTimeTimer->stop();
    if (_services)
        disconnect(_services, nullptr, this, nullptr);
    _builder->stopUpdates();
    delete _builder;
    // The proxy would delete the table it embeds; taking the widget out first leaves the one
    // delete to this destructor.
    if (_tableProxy)
        _tableProxy->setWidget(nullptr);
    delete _table;
}

// Creates the children first, then lets initLayout size and arrange them, and makes these
// connections last, so that nothing the widgets emit during set-up reaches the slots named here.
void ESGView::createLayout()
{
    _mainLayout = new QGraphicsAnchorLayout();
    _tableAreaLayout = new QGraphicsAnchorLayout();
    _findInput = new TextInputWidget(this);
    _topBar = new GraphicsWidgetBar(this);
    _topBar->setObjectName(QStringLiteral("ESGView-TopBar"));
    _findBar = new GraphicsWidgetBar(this);
    _findBar->setObjectName(QStringLiteral("ESGView-FindBar"));
    _topGradientBand = new QGraphicsWidget(this);
    _topGradientBand->setCacheMode(ScreenGeometryUtils::getItemsCacheMode());
    _title = new TitleGraphicsWidget(this);
    _findTitle = new TitleGraphicsWidget(this);
    _clock = new ClockWidget(this);
    // The clock shows the same time by which slots and playing programmes are judged, also when
    // the engine's clock is set apart from the system's.
    _clock->setTimeSource([] { return MediaObject::currentDateTime().time(); });
    _primeTimeHolder = new QGraphicsWidget(this);
    _primeTimeText = new QGraphicsTextItem(_primeTimeHolder);

    _backButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonBack, this);
    _listViewButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonListView, this);
    _timeSelectorButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonSelectTime, this);
    _closeButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonClose, this);
    _findButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonEsgFind, this);
    _matchesButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonMatches, this);
    _previousButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonPrevious, this);
    _nextButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonNext, this);

    _table = new QTableWidget();
    _table->setObjectName(QStringLiteral("ESGView-Table"));
    _table->setAttribute(Qt::WA_OpaquePaintEvent);
    _tableProxy = new QGraphicsProxyWidget(this);
    _tableProxy->setAttribute(Qt::WA_OpaquePaintEvent);
    _delegate = new ESGProgramItemDelegate(_table, _properties);
    _header = new ESGServiceHeaderSection(_services, _properties);
    _scroller = new AdvancedKineticScroller(this);
    _scroller->setScrollable(_table);
    _builder = new ESGTableProcessThread();

    initLayout();

    connect(_listViewButton, &ButtonBase::clicked, this, &ESGView::slot_listViewButtonClicked);
    connect(_findButton, &ButtonBase::clicked, this, &ESGView::slot_findButtonClicked);
    connect(_backButton, &ButtonBase::clicked, this, &ESGView::slot_backButtonClicked);
    connect(_timeSelectorButton, &ButtonBase::clicked, this, &ESGView::slot_timeSelectorButtonClicked);
    connect(_previousButton, &ButtonBase::clicked, this, &ESGView::slot_previousFindButtonClicked);
    connect(_nextButton, &ButtonBase::clicked, this, &ESGView::slot_nextFindButtonClicked);
    connect(_closeButton, &ButtonBase::clicked, this, &ESGView::slot_closeFindButtonClicked);
    connect(_table, &QTableWidget::cellPressed, this, &ESGView::slot_esgTableCellPressed);
    connect(_table, &QTableWidget::itemClicked, this, &ESGView::slot_itemClicked);
    connect(_table, &QWidget::customContextMenuRequested, this, &ESGView::slot_contextMenuRequested);
    connect(_header, &QHeaderView::sectionClicked, this, &ESGView::slot_esgTableServiceHeaderClicked);
    connect(_builder, &ESGTableProcessThread::signal_finished, this, &ESGView::slot_esgTPTFinished);
    connect(_builder, &ESGTableProcessThread::signal_primeTimeDateChanged, this, &ESGView::slot_primeTimeDateChanged);
    connect(_scroller, &AdvancedKineticScroller::signal_autoScrollFinished, this, &ESGView::slot_autoScrollFinished);
    connect(_scroller, &AdvancedKineticScroller::signal_pageMoved, this, &ESGView::slot_pageMoved);
}

// Reads the theme values, sizes the widgets, anchors them and then measures the result. The order
// counts: the top bar is chosen by _viewSize, and the column width comes from the table's width,
// which is settled only once the layout has been activated.
void ESGView::initLayout()
{
    const Properties* p = _properties;
    const QString iconSheet = guideIconSheet();
    _themeScreenSize = ScreenGeometryUtils::getThemeScreenSize();
    _viewSize = QSizeF(ScreenGeometryUtils::getScreenSize());

    initLayoutDefaults();
    setTopGradientData(themeString(p, "top-gradient-data", ""));
    setBackgroundGradientData(themeString(p, "background-gradient-data", ""));
    setDropShadowEffectParams(themeString(p, "drop-shadow-effect-data", ""));

    _servicePlayDelay = guideInt(p, "service-play-delay", 500);
    const QFont titleFont = guideFont(p, "title-text-font", "");
    const QColor titleColour = guideColor(p, "title-text-font-color", "CCCCCC");
    const QFont timeFont = guideFont(p, "time-text-font", "");
    const QColor timeColour = guideColor(p, "time-text-font-color", "CCCCCC");
    const QFont primeFont = guideFont(p, "prime-time-text-font", "");
    const QColor primeColour = guideColor(p, "prime-time-text-font-color", "CCCCCC");
    const double buttonWidth = guideWidth(p, "top-button-width", 36);
    const double buttonHeight = guideHeight(p, "top-button-height", 36);
    _smallRowHeight = int(guideHeight(p, "program-item-area-small-height", 58));
    _largeRowHeight = int(guideHeight(p, "program-item-area-large-height", 112));
    _minimumColumnWidth = int(guideWidth(p, "program-item-area-minimum-width", 240));
    _timeTextFormat = themeString(p, "time-text-format", "hh:mm");
    _primeTimeTextFormat = themeString(p, "prime-time-text-format", "dddd, MMMM d");
    _futureDateFormat = themeString(p, "date-format-for-future-programs", "ddd");
    _showDateForFuturePrograms = guideInt(p, "show-date-for-future-programs", 0) != 0;
    _preselectedColor = guideRgbaColor(p, "preselected-color", "808080ff");

    setGeometry(0, 0, _viewSize.width(), _viewSize.height());
    setPreferredSize(_viewSize);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _mainLayout->setContentsMargins(guideWidth(p, "margin-left", 0), guideHeight(p, "margin-top", 0),
                                    guideWidth(p, "margin-right", 0), guideHeight(p, "margin-bottom", 0));
    _mainLayout->setSpacing(0);
    _mainLayout->setPreferredSize(guideWidth(p, "width", _themeScreenSize.width()),
                                  guideHeight(p, "height", _themeScreenSize.height()));
    _mainLayout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    _topGradientBand->setPreferredHeight(getTopGradientHeight());
    _topGradientBand->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    for (TitleGraphicsWidget* title : {_title, _findTitle}) {
        title->setFont(titleFont);
        title->setTextColor(titleColour);
        title->setPreferredSize(buttonWidth, buttonHeight);
        title->resize(buttonWidth, buttonHeight);
        title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        title->setFocusPolicy(Qt::NoFocus);
    }
    _title->setText(tr("programguide.title"));
    _findTitle->setText(tr("find.title"));
    _clock->setFont(timeFont);
    _clock->setTextColor(timeColour);
    _clock->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _clock->setPreferredSize(buttonWidth, buttonHeight);
    _clock->resize(buttonWidth, buttonHeight);
    _primeTimeText->setFont(primeFont);
    _primeTimeText->setDefaultTextColor(primeColour);
    _primeTimeText->setPlainText(QString());
    _primeTimeHolder->setPreferredSize(buttonWidth, _primeTimeText->boundingRect().height());
    _primeTimeHolder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    _descriptionViewIcon = QIcon(SvgTool::getInstance()->loadIconFromSvg(iconSheet, QStringLiteral("icon_descview")));
    _listViewIcon = QIcon(SvgTool::getInstance()->loadIconFromSvg(iconSheet, QStringLiteral("icon_listview")));

    _tableAreaLayout->setContentsMargins(guideWidth(p, "bottom-margin-left", 0), guideHeight(p, "bottom-margin-top", 0),
                                         guideWidth(p, "bottom-margin-right", 0),
                                         guideHeight(p, "bottom-margin-bottom", 0));
    _tableAreaLayout->setSpacing(0);
    _tableAreaLayout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _header->setFixedHeight(int(guideHeight(p, "service-title-area-cell-height", 0)));

    setUpProgrammeTable(_table, _header, _delegate);
    _table->setStyleSheet(tableStyleSheet);
    _header->setStyleSheet(QStringLiteral("background: transparent;"));
    _tableProxy->setWidget(_table);
    _tableProxy->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Two opposite corners pin the table to the whole area, so it shrinks when addToRightMargin
    // widens the margin.
    _tableAreaLayout->addCornerAnchors(_tableProxy, Qt::TopLeftCorner, _tableAreaLayout, Qt::TopLeftCorner);
    _tableAreaLayout->addCornerAnchors(_tableProxy, Qt::BottomRightCorner, _tableAreaLayout, Qt::BottomRightCorner);

    for (ButtonBase* button : {_backButton, _listViewButton, _timeSelectorButton})
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    createTopBar(false);

    _mainLayout->addAnchor(_topGradientBand, Qt::AnchorTop, _mainLayout, Qt::AnchorTop);
    _mainLayout->addAnchors(_topGradientBand, _mainLayout, Qt::Horizontal);
    _mainLayout->addAnchor(_topBar, Qt::AnchorTop, _mainLayout, Qt::AnchorTop);
    _mainLayout->addAnchors(_topBar, _mainLayout, Qt::Horizontal);
    createFindBar();
    _findBar->hide();
    // The find bar takes the same place at the top edge as the top bar; the find and close buttons
    // show one and hide the other.
    _mainLayout->addAnchor(_findBar, Qt::AnchorTop, _mainLayout, Qt::AnchorTop);
    _mainLayout->addAnchors(_findBar, _mainLayout, Qt::Horizontal);
    _mainLayout->addAnchor(_tableAreaLayout, Qt::AnchorTop, _topBar, Qt::AnchorBottom);
    _mainLayout->addAnchors(_tableAreaLayout, _mainLayout, Qt::Horizontal);
    _mainLayout->addAnchor(_tableAreaLayout, Qt::AnchorBottom, _mainLayout, Qt::AnchorBottom);
    setLayout(_mainLayout);
    _mainLayout->activate();

    _scroller->setAnimDuration(guideInt(p, "kinetic-scroll-animation-duration", 1000));
    _scroller->setEasingCurveType(guideInt(p, "kinetic-scroll-easing-curve", 0));
    _scroller->setHorizonalAutoScrollTriggerWidth(guideInt(p, "kinetic-scroll-trigger-width", 0));

    countTableColumnSize();
    setPrimeTime(MediaObject::currentDateTime());
    _clock->start();
    QMetaObject::invokeMethod(_clock, "slot_updateClock");
    applyScrollerSizing();
    _focusedCell = itemAtViewport(0, 0);
    // Without an item at 0, 0 nothing is focused, but the position is saved, and the arrow keys
    // start from it.
    focusTableWidgetItem(0, 0);
    _table->setFocus(Qt::TabFocusReason);
}

// Fills the bar by the width of the view: title, list button, back button and clock are there at
// any width, the find button from 1024 and the day text and time selector from 1280 pixels. At
// 1100 pixels the find button is there and the selector is not.
void ESGView::createTopBar(bool)
{
    _topBar->removeAll();
    // Hidden first, so that a widget left out at the new width does not stay on screen from a
    // wider one.
    _primeTimeHolder->hide();
    _timeSelectorButton->hide();
    _findButton->hide();
    const double width = _viewSize.width();
    _topBar->addWidget(_title, Qt::AlignCenter);
    if (width >= 1280) {
        _topBar->addWidget(_primeTimeHolder, Qt::AlignCenter);
        _primeTimeHolder->show();
    }
    _topBar->addSpacer();
    // Separators stand between buttons, none between the free room and the
    // first button.
    if (width >= 1280) {
        _topBar->addWidget(_timeSelectorButton, Qt::AlignCenter);
        _timeSelectorButton->show();
        _topBar->addVSeparator();
    }
    _topBar->addWidget(_listViewButton, Qt::AlignCenter);
    if (width >= 1024) {
        _topBar->addVSeparator();
        _topBar->addWidget(_findButton, Qt::AlignCenter);
        _findButton->show();
    }
    _topBar->addVSeparator();
    _topBar->addWidget(_backButton, Qt::AlignCenter);
    _topBar->addVSeparator();
    _topBar->addWidget(_clock, Qt::AlignBottom);
    _topBar->update();
}

void ESGView::createFindBar()
{
    _findBar->removeAll();
    _findBar->addWidget(_findTitle, Qt::AlignCenter);
    _findInput->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _findInput->setPreferredHeight(58);
    _findInput->setFont(guideFont(_properties, "header-font", "Arial, 20, 1, 0;"));
    _findBar->addWidget(_findInput, Qt::AlignCenter);
    for (ButtonBase* button : {_matchesButton, _previousButton, _nextButton, _closeButton}) {
        _findBar->addVSeparator();
        _findBar->addWidget(button, Qt::AlignCenter);
    }
    _findBar->update();
}

void ESGView::setYouTubePluginExists(bool exists)
{
    _youTubePluginExists = exists;
    createTopBar(false);
}

double ESGView::getChannelsViewOffset() const
{
    return _tableProxy->mapToItem(this, QPointF(0, 0)).x();
}

ButtonBase* ESGView::button(int type) const
{
    // A type that none of these buttons has gives null.
    for (ButtonBase* b : {_backButton, _listViewButton, _timeSelectorButton, _closeButton, _findButton, _matchesButton,
                          _previousButton, _nextButton})
        if (int(b->buttonType) == type)
            return b;
    return nullptr;
}

QString ESGView::getPrimeTimeText() const
{
    return _primeTimeText->toPlainText();
}

QString ESGView::getMatchCounterText() const
{
    auto* counter = dynamic_cast<TextIconButton*>(_matchesButton);
    return counter ? counter->getText() : QString();
}

// Shown within the view, whether or not the view itself is on screen.
bool ESGView::findBarShown() const
{
    return _findBar->isVisibleTo(this);
}

int ESGView::rowHeightOfMode() const
{
    return _listMode ? _smallRowHeight : _largeRowHeight;
}

// Adds to the margin the area has now, so calls add up. The layout is activated at once, because
// callers go on to set column widths and need the table at its new width.
void ESGView::addToRightMargin(int pixels)
{
    qreal left = 0, top = 0, right = 0, bottom = 0;
    _tableAreaLayout->getContentsMargins(&left, &top, &right, &bottom);
    _tableAreaLayout->setContentsMargins(left, top, right + pixels, bottom);
    _tableAreaLayout->updateGeometry();
    _mainLayout->invalidate();
    _mainLayout->activate();
}

// Between one and ten whole columns fill the table; the table area gives up
// the remainder on its right.
void ESGView::countTableColumnSize()
{
    // Tries the largest number of columns first. A table 1925 pixels wide with a minimum of 240
    // passes over 10 and 9 columns (192 and 213 pixels) and takes 8 of 240; the 5 left over go to
    // the margin, so the next call finds 1920 and adds nothing.
    const int width = _table->width();
    // Stands only when not even one column of the minimum width fits; slot_servicesListUpdated
    // tries again as long as the width is below that minimum.
    _columnWidth = 100;
    for (int n = 10; n >= 1; --n) {
        const int d = width / n;
        if (d < _minimumColumnWidth)
            continue;
        _columnWidth = d;
        _visibleColumns = n;
        if (n * d != width)
            addToRightMargin(width - n * d);
        return;
    }
}

void ESGView::applyScrollerSizing()
{
    _scroller->setHorizonalItemWidth(_columnWidth);
    _scroller->setHorizonalAutoScrollTriggerWidth(_columnWidth / 2);
    // A page is the columns in view, so paging moves by whole columns.
    _scroller->setHorizonalPageWidth(_columnWidth * _visibleColumns);
    _scroller->setVerticalItemHeight(_largeRowHeight);
    _scroller->setVerticalPageHeight(_table->height());
}

// The new size is stored before createTopBar, which picks its buttons by it. The layout must have
// been activated before countTableColumnSize reads the table's width, and the column widths are
// set again afterwards, as the count can change them.
void ESGView::resizeLayout(QSizeF size)
{
    if (size == _viewSize)
        return;
    _viewSize = size;
    createTopBar(false);
    _topBar->setGeometry(0, 0, size.width(), _topBar->geometry().height());
    _mainLayout->setGeometry(QRectF(0, 0, size.width(), size.height()));
    _mainLayout->invalidate();
    _mainLayout->activate();
    resize(size);
    setPreferredSize(size);
    setGeometry(0, 0, size.width(), size.height());
    _mainLayout->activate();
    for (int c = 0; c < _table->columnCount(); ++c)
        _table->setColumnWidth(c, _columnWidth);
    _table->updateGeometry();
    countTableColumnSize();
    applyScrollerSizing();
    for (int c = 0; c < _table->columnCount(); ++c)
        _table->setColumnWidth(c, _columnWidth);
    _mainLayout->invalidate();
    _mainLayout->activate();
}

void ESGView::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    View::resizeEvent(event);
    _topBar->resize(event->newSize().width(), _topBar->size().height());
}

void ESGView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    paintLayoutDefaults(painter);
    // The view paints before its children, so this band lies behind the find bar's widgets.
    if (findBarShown())
        painter->fillRect(_findBar->geometry(), QBrush(_preselectedColor));
}

// ---- filling ----

void ESGView::setServices(FFServices* services)
{
    // The old connections go first, so that setting the same services again does not deliver each
    // signal twice. Null is passed on to the header and the builder too, before the return below.
    if (_services)
        disconnect(_services, nullptr, this, nullptr);
    _services = services;
    _header->setServices(services);
    _builder->setServices(services);
    if (!services)
        return;
    connect(services, &MediaList::signal_listUpdated, this, &ESGView::slot_servicesListUpdated);
    connect(services, &FFServices::signal_programStateChanged, this, &ESGView::slot_programStateChanged);
    connect(services, &MediaListGroup::signal_containedListUpdated, this, &ESGView::slot_containedListUpdated);
    if (_onScreen)
        _primeTimeTimer->start();
    _tableRefreshTimer->start();
    // startUpdates runs the pass on this thread: when it returns, slot_esgTPTFinished has already
    // sized the table and may have started the dribbler.
    if (!_builder->isRunning())
        _builder->startUpdates();
    if (!_dribblerRunning)
        startDribbler(true);
}

void ESGView::clearContent()
{
    // clear() below deletes the table's items, so the pointers to them have to go, here and at the
    // end.
    _lastShownItem = nullptr;
    _dribblerTimer->stop();
    _dribblerRunning = false;
    _primeTimeTimer->stop();
    _tableRefreshTimer->stop();
    _table->clear();
    // The builder is stopped before its tables are emptied, since a pass could still be writing
    // them. The next startUpdates lifts the stop.
    _builder->stopUpdates();
    _builder->clearContent();
    setServices(nullptr);
    _focusedCell = nullptr;
    _currentMatchCell = nullptr;
}

void ESGView::slot_servicesListUpdated(MediaList*)
{
    if (!_services || _services->count() <= 0)
        return;
    if (!_tableRefreshTimer->isActive())
        _tableRefreshTimer->start();
    // The flag makes the next tick run a pass; until then the table only gets the size of the last
    // finished one.
    _updatePending = true;
    // Reached while no column of the minimum width has fitted yet. It is the division of
    // countTableColumnSize, but taken from the layout's width: 1000 pixels and a minimum of 240
    // give 4 columns of 250.
    if (_columnWidth < _minimumColumnWidth) {
        const int width = int(_tableAreaLayout->contentsRect().width());
        for (int n = 10; n >= 1; --n) {
            const int d = width / n;
            if (d < _minimumColumnWidth)
                continue;
            _columnWidth = d;
            if (n * d != width) {
                addToRightMargin(width - n * d);
                _table->updateGeometry();
            }
            break;
        }
        applyScrollerSizing();
    }
    if (_table->columnCount() == 0) {
        _table->setColumnCount(_builder->columnCount());
        for (int c = 0; c < _table->columnCount(); ++c)
            _table->setColumnWidth(c, _columnWidth);
    }
    _table->setRowCount(_builder->rowCount());
    _updatePending = true;
}

// A channel's new programmes: the stopped refresh tick starts again.
void ESGView::slot_containedListUpdated(MediaListGroup*, MediaList*)
{
    _updatePending = true;
    if (_services && !_tableRefreshTimer->isActive())
        _tableRefreshTimer->start();
}

void ESGView::slot_programStateChanged(FFService* service, FFProgram*)
{
    updateTableWidgetItems(service);
}

// The refresh tick runs while the channel model keeps changing: a tick with
// nothing new stops it until the next change.
void ESGView::slot_tptTimerTimeout()
{
    if (!_updatePending) {
        _tableRefreshTimer->stop();
        return;
    }
    // Cleared before the pass, so that a change reported while it runs is kept for the next tick.
    _updatePending = false;
    if (!_builder->isRunning())
        _builder->startUpdates();
}

// The columns take their width before the cells in view are written, so
// that the visible columns are known.
void ESGView::slot_esgTPTFinished()
{
    const bool content = _services && _services->count() > 0;
    if (content) {
        if (_table->columnCount() == 0)
            _table->setColumnCount(_builder->columnCount());
        _table->setRowCount(_builder->rowCount());
    }
    countTableColumnSize();
    for (int c = 0; c < _table->columnCount(); ++c)
        _table->setColumnWidth(c, _columnWidth);
    _table->updateGeometry();
    // Scroll ranges follow the new size at once, not at the next layout.
    _table->doItemsLayout();
    applyScrollerSizing();
    if (content) {
        // Skipped during a scroll; the dribbler and slot_autoScrollFinished write these rows
        // later.
        if (!isScrolling())
            updateVisibleTableItems();
        // A walk already under way is finished first and then repeated, as its upper rows may come
        // from the previous pass.
        startDribbler(false);
    }
}

int ESGView::firstVisibleColumn() const
{
    // Probed 5 pixels inside the edge; -1 when there is no column there.
    return _table->columnAt(5);
}

int ESGView::lastVisibleColumn() const
{
    const int width = _table->viewport()->width();
    // Columns that do not fill the width leave none at the right edge, so the last one is taken.
    // 1920 pixels at 240 per column have room for 8: with 5 columns the answer is 4. The added
    // pixel lets a width of 1919 count as 8 columns too.
    if (_columnWidth > 0 && _table->columnCount() < (width + 1) / _columnWidth)
        return _table->columnCount() - 1;
    return _table->columnAt(width - 5);
}

QTableWidgetItem* ESGView::itemAtViewport(int x, int y) const
{
    return _table->itemAt(QPoint(x, y));
}

// Writes the rows from firstRow up to, but not including, endRow, and only in the visible columns;
// other columns get their data once they are in view. -1 for both writes every cell instead and
// leaves the row heights alone. Rows beyond the table are cut off, so the end may be too large.
void ESGView::updateTableItems(int firstRow, int endRow)
{
    if (firstRow == -1 && endRow == -1) {
        for (int c = 0; c < _table->columnCount(); ++c)
            for (int r = 0; r < _table->rowCount(); ++r)
                setDataForTableWidgetItemIndex(r, c);
    } else {
        const int first = firstVisibleColumn();
        const int last = lastVisibleColumn();
        const int height = rowHeightOfMode();
        for (int r = std::max(0, firstRow); r < endRow && r < _table->rowCount(); ++r) {
            _table->setRowHeight(r, height);
            if (first < 0)
                continue;
            for (int c = first; c <= last; ++c)
                setDataForTableWidgetItemIndex(r, c);
        }
    }
    _scroller->setVerticalItemHeight(_table->rowHeight(0));
}

void ESGView::updateVisibleTableItems()
{
    if (_table->columnCount() < 1 || _table->rowCount() < 1)
        return;
    // With rows 12 to 18 in view this ends in updateTableItems(12, 19).
    const int first = _table->rowAt(5);
    int last = _table->rowAt(_table->viewport()->height() - 5);
    // No row at the bottom edge means that the rows end above it.
    if (last < 0)
        last = _table->rowCount() - 1;
    updateTableItems(std::max(0, first), last + 1);
}

void ESGView::updateVisibleColumnsDirectly()
{
    if (_table->rowCount() > 0)
        updateTableItems(0, _table->rowCount());
}

void ESGView::refreshColumn(int column)
{
    // Callers pass the result of getIndexOfService as it comes, so -1 must do nothing.
    if (column < 0 || column >= _table->columnCount())
        return;
    for (int r = 0; r < _table->rowCount(); ++r)
        setDataForTableWidgetItemIndex(r, column);
}

void ESGView::updateTableWidgetItems(FFService* service)
{
    // A service rewrites its own column; null rewrites the whole table, with columns out of view
    // and row heights included.
    if (service) {
        refreshColumn(_services ? _services->getIndexOfService(service) : -1);
    } else {
        for (int r = 0; r < _table->rowCount(); ++r) {
            _table->setRowHeight(r, rowHeightOfMode());
            for (int c = 0; c < _table->columnCount(); ++c) {
                QTableWidgetItem* item = _table->item(r, c);
                if (!item) {
                    item = new QTableWidgetItem(emptyCellItemType);
                    _table->setItem(r, c, item);
                }
                setDataForTableWidgetItem(item);
            }
        }
    }
    _table->viewport()->update();
}

void ESGView::updateLayout()
{
    if (_services)
        _services->clearSelected();
    _table->viewport()->update();
    updateVisibleTableItems();
}

// A bottom mark closes its slot: its bubble names the slot that follows.
QString ESGView::primeTextOf(const _PRIME_TIME_INDEX& cell) const
{
    const QDateTime time = cell.getDateTime();
    if (!time.isValid())
        return QString();
    // A cell of the 18:00 slot gives 18:00 for a top mark and 21:00 for a bottom mark. In a block
    // of one row the cell can have both, and then the bottom mark decides.
    return TimeTexts::format(cell.bottomPrime ? time.addSecs(slotSeconds) : time, _timeTextFormat);
}

FFProgram* ESGView::programOfCell(FFService* service, const _PRIME_TIME_INDEX& cell) const
{
    // The id comes first because it still names the programme when the service's list has shifted
    // since the pass; the index is only a position in that list.
    if (cell.programId >= 0)
        return service->getProgramWithId(cell.programId);
    return cell.index >= 0 ? service->getProgram(cell.index) : nullptr;
}

// Fetches the cell by the item's own position, so the item must already be in the table. Titles,
// marks and focus are copied into the item, which is why a change in the programme or the focus
// shows only after another call.
void ESGView::setDataForTableWidgetItem(QTableWidgetItem* item)
{
    if (!item)
        return;
    const int row = item->row();
    const int column = item->column();
    FFService* service = _services ? _services->getService(column) : nullptr;
    FFProgram* program = nullptr;
    bool top = false;
    bool bottom = false;
    QString primeText;
    if (service) {
        const _PRIME_TIME_INDEX cell = _builder->getPrimeIndexOfProgram(row, column);
        top = cell.topPrime;
        bottom = cell.bottomPrime;
        primeText = primeTextOf(cell);
        program = programOfCell(service, cell);
    }
    // The marks are left off while the table moves; the write after the scroll brings them back.
    if (isScrolling()) {
        top = false;
        bottom = false;
    }
    const bool focused = item == _focusedCell;
    const bool firstVisible = column == firstVisibleColumn();
    const bool lastVisible = column == lastVisibleColumn();

    if (program) {
        // The start counts as playing and the end does not: at 20:15 a programme from 19:30 to
        // 20:15 is over and the one that starts at 20:15 is on.
        const QDateTime now = MediaObject::currentDateTime();
        const QDateTime start = program->getStartDateTime();
        // Whole date-times, so that a programme across midnight is on air too.
        const bool playingNow = start.isValid() && now >= start && now < program->getEndDateTime();
        // Only a programme of another day gets a date: one tonight has none, one after midnight
        // has.
        QString dateText;
        if (_showDateForFuturePrograms && program->getStartDate() != now.date())
            dateText = TimeTexts::format(program->getStartDate(), _futureDateFormat);
        item->setData(ITEM_ROLE_ID, program->getId());
        item->setData(ITEM_ROLE_TITLE, program->getTitle());
        item->setData(ITEM_ROLE_DESCRIPTION, program->getDescription());
        item->setData(ITEM_ROLE_INDICATION, program->getIndicationState());
        item->setData(ITEM_ROLE_START_TIME_TEXT, TimeTexts::format(start.time(), _timeTextFormat));
        item->setData(ITEM_ROLE_PARENTAL_BLOCKED, program->isBlockedByParentalControl());
        item->setData(ITEM_ROLE_PARENTAL_RATING, program->getParentalRating());
        item->setData(ITEM_ROLE_SELECTED, program->isSelected());
        item->setData(ITEM_ROLE_FOCUSED, focused);
        item->setData(ITEM_ROLE_PLAYING_NOW, playingNow);
        item->setData(ITEM_ROLE_PRIME_TOP, top);
        item->setData(ITEM_ROLE_PRIME_BOTTOM, bottom);
        item->setData(ITEM_ROLE_PRIME_TEXT, primeText);
        item->setData(ITEM_ROLE_FIRST_VISIBLE_COLUMN, firstVisible);
        item->setData(ITEM_ROLE_LAST_VISIBLE_COLUMN, lastVisible);
        item->setData(ITEM_ROLE_DATE_TEXT, dateText);
        // Data 0 marks the current match and data 1 holds the searched text. scrollToProgram and
        // highlightProgramText set them on the programme, not on the cell, so they stay with it
        // when a pass moves it to another row.
        item->setData(ITEM_ROLE_FIND_MATCH, program->getData(0).toInt());
        item->setData(ITEM_ROLE_FIND_TEXT, program->getData(1).toString());
        return;
    }
    // An empty cell keeps its last parental rating; no blocked cell reads it.
    item->setData(ITEM_ROLE_ID, QString());
    // The texts are emptied because the cell may have shown a programme before a pass moved the
    // rows. The empty id keeps findWidgetOfProgram from taking this cell for a match.
    item->setData(ITEM_ROLE_TITLE, QString());
    item->setData(ITEM_ROLE_DESCRIPTION, QString());
    item->setData(ITEM_ROLE_INDICATION, QString());
    item->setData(ITEM_ROLE_START_TIME_TEXT, QString());
    item->setData(ITEM_ROLE_PARENTAL_BLOCKED, false);
    item->setData(ITEM_ROLE_SELECTED, QString());
    item->setData(ITEM_ROLE_FOCUSED, focused);
    item->setData(ITEM_ROLE_PLAYING_NOW, 0);
    // An empty cell can still carry marks: padding fills a short column down to the last row of
    // the block, and the bottom mark sits there.
    item->setData(ITEM_ROLE_PRIME_TOP, top);
    item->setData(ITEM_ROLE_PRIME_BOTTOM, bottom);
    item->setData(ITEM_ROLE_PRIME_TEXT, primeText);
    item->setData(ITEM_ROLE_FIRST_VISIBLE_COLUMN, firstVisible);
    item->setData(ITEM_ROLE_LAST_VISIBLE_COLUMN, lastVisible);
    item->setData(ITEM_ROLE_DATE_TEXT, QString());
    item->setData(ITEM_ROLE_FIND_MATCH, 0);
    item->setData(ITEM_ROLE_FIND_TEXT, QString());
}

void ESGView::setDataForTableWidgetItemIndex(int row, int column)
{
    QTableWidgetItem* item = _table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem(0);
        // The table takes ownership, and only an item inside it knows its row and column, by which
        // the next call looks up its data.
        _table->setItem(row, column, item);
    }
    setDataForTableWidgetItem(item);
}

// Searches the cells as they were last written. After a miss the column is written, so that a
// later call can find a programme whose cell had no data yet; this call still answers null.
QTableWidgetItem* ESGView::findWidgetOfProgram(int column, int programId)
{
    for (int r = 0; r < _table->rowCount(); ++r) {
        QTableWidgetItem* item = _table->item(r, column);
        if (item && item->data(ITEM_ROLE_ID).toString() == QString::number(programId))
            return item;
    }
    refreshColumn(column);
    return nullptr;
}

// With restart the walk begins again at the top at once. Without it a running walk goes on to its
// end and the request is only remembered, so frequent passes cannot keep the lower rows from being
// reached.
void ESGView::startDribbler(bool restart)
{
    if (_table->rowCount() == 0 || _table->columnCount() == 0)
        return;
    if (!_dribblerRunning || restart) {
        _dribblerTimer->stop();
        _dribblerRunning = true;
        _dribblerRestartPending = false;
        _dribblerNextRow = 0;
        // One screen of rows per tick, and at least one: 1008 pixels at a row height of 112 make
        // 9, so 100 rows take 12 ticks of 200 ms.
        _dribblerBatchRows = std::max(1, _table->height() / rowHeightOfMode());
        _dribblerTimer->start();
    } else {
        _dribblerRestartPending = true;
    }
}

void ESGView::slot_tableDribblerTimeout()
{
    int end = _dribblerNextRow + _dribblerBatchRows;
    // There is no finished table to read from, so the walk is given up; the end of the pass that
    // brings one starts it again.
    if (!_builder->isDefaultDataAvailable()) {
        _dribblerTimer->stop();
        _dribblerRunning = false;
        return;
    }
    // The walk ends with the batch that reaches the last row.
    if (_table->rowCount() <= end) {
        end = _table->rowCount();
        _dribblerTimer->stop();
        _dribblerRunning = false;
    }
    updateTableItems(_dribblerNextRow, end);
    _dribblerNextRow = end;
    if (!_dribblerRunning && _dribblerRestartPending)
        startDribbler(false);
}

void ESGView::setOnScreen(bool onScreen)
{
    _onScreen = onScreen;
    if (!onScreen) {
        _primeTimeTimer->stop();
    } else if (_services) {
        // Brought up to date at once, not at the first tick half a second later.
        slot_primeTimeUpdaterTimeout();
        _primeTimeTimer->start();
    }
}

void ESGView::slot_primeTimeUpdaterTimeout()
{
    QString text;
    if (_services && _services->count() > 0 && _table->rowCount() > 0 && _builder->isDefaultDataAvailable()) {
        // The top left cell in view names the day. Padding cells have a time too, so an empty cell
        // there does as well.
        const _PRIME_TIME_INDEX cell = _builder->getPrimeIndexOfProgram(_table->rowAt(5), _table->columnAt(5));
        text = TimeTexts::format(cell.getDateTime(), _primeTimeTextFormat);
    }
    // An empty text leaves the last day standing instead of blanking the bar.
    if (!text.isEmpty()) {
        _primeTimeText->setPlainText(text);
        // As wide as the day it says, so that it never runs under the buttons.
        _primeTimeHolder->setPreferredSize(_primeTimeText->boundingRect().size());
        _primeTimeHolder->setMinimumWidth(_primeTimeText->boundingRect().width());
    }
}

void ESGView::slot_primeTimeDateChanged()
{
    emit signal_primeTimeDateChanged();
}

void ESGView::slot_pageMoved()
{
    // The rows in view come first, then a fresh walk for the others, because columns that have
    // just come into view were left out of earlier walks.
    updateVisibleTableItems();
    startDribbler(true);
}

void ESGView::slot_autoScrollFinished()
{
    updateVisibleTableItems();
    startDribbler(true);
}

void ESGView::slot_swipeEvent(SwipeGesture*, QObject*) {}

void ESGView::setPrimeTime(const QDateTime& time)
{
    // For a time outside the slot list the result has null times, which match no row, and the
    // table stays where it is.
    _currentPrimeTime = _builder->getPrimeTime(time);
    if (_table->rowCount() > 0) {
        scrollToCurrentPrimeTime();
        updateVisibleTableItems();
        slot_primeTimeUpdaterTimeout();
    }
}

void ESGView::scrollToCurrentPrimeTime()
{
    // The row above the slot's first is put at the top: for a block that starts at row 14, row 13
    // shows first, with the bottom mark of the block before.
    const int row = _builder->getRowIndexOfPrime(_currentPrimeTime);
    if (row < 0)
        return;
    const int column = std::max(0, firstVisibleColumn());
    // The scroll range follows the row count only at the next layout.
    _table->doItemsLayout();
    _table->scrollTo(_table->model()->index(row, column), QAbstractItemView::PositionAtTop);
    // The rows now in view are written first, so that the slot's cell can
    // take the focus.
    updateVisibleTableItems();
    if (_table->item(row, column))
        focusTableWidgetItem(row, column);
}

// ---- navigation ----

void ESGView::focusTableWidgetItem(int row, int column)
{
    // Negative numbers take the focus away but leave the saved position, so the keys can bring the
    // focus back to where it was.
    if (row >= 0 && column >= 0) {
        _savedFocusRow = row;
        _savedFocusColumn = column;
    }
    QTableWidgetItem* old = _focusedCell;
    _focusedCell = (row >= 0 && column >= 0) ? _table->item(row, column) : nullptr;
    // _focusedCell already points to the new cell here, so the rewrite takes the focus look off
    // the old one.
    if (old && old != _focusedCell) {
        old->setSelected(false);
        setDataForTableWidgetItem(old);
    }
    // An item is made only when its cell is first written, so a target the dribbler has not
    // reached yet has none; writing the column creates it.
    if (!_focusedCell && old && row >= 0 && column >= 0) {
        refreshColumn(column);
        _focusedCell = _table->item(row, column);
    }
    if (_focusedCell) {
        if (_services)
            _services->clearSelectedPrograms();
        setDataForTableWidgetItem(_focusedCell);
    }
}

void ESGView::moveFocus(Action::Actions action)
{
    if (isScrolling())
        return;
    int r = _focusedCell ? _focusedCell->row() : -1;
    int c = _focusedCell ? _focusedCell->column() : -1;
    const int page = _table->columnWidth(0) > 0 ? _table->width() / _table->columnWidth(0) : 1;
    const int lastRow = _table->rowCount() - 1;
    const int lastColumn = _table->columnCount() - 1;
    // With nothing focused, the first key only focuses the top left cell in view.
    if (r == -1 && c == -1) {
        if (QTableWidgetItem* item = itemAtViewport(5, 5)) {
            focusTableWidgetItem(item->row(), item->column());
            _table->scrollToItem(item);
        }
    } else {
        const int rows = std::max(1, _table->height() / rowHeightOfMode());
        switch (action) {
        case Action::RIGHT:
        case Action::LEFT:
            if (action == Action::RIGHT && c < lastColumn)
                ++c;
            else if (action == Action::LEFT && c > 0)
                --c;
            else
                break;
            focusTableWidgetItem(r, c);
            _scroller->scrollToHPageByItemIndex(c);
            break;
        case Action::UP:
        case Action::DOWN:
            if (action == Action::UP && r > 0)
                --r;
            else if (action == Action::DOWN && r < lastRow)
                ++r;
            else
                break;
            focusTableWidgetItem(r, c);
            _table->scrollTo(_table->model()->index(r, c));
            break;
        case Action::NEXT_CHANNEL:
        case Action::PREV_CHANNEL:
            // Next channel goes up and previous channel down, one screen at a time and no further
            // than the first or last row: with 9 rows in view, row 20 leads to 11 or 29, and row 5
            // goes up to 0.
            r = action == Action::NEXT_CHANNEL ? std::max(0, r - rows) : std::min(lastRow, r + rows);
            focusTableWidgetItem(r, c);
            _table->scrollTo(_table->model()->index(r, c));
            break;
        case Action::NEXT_GROUP:
            // One column less than a page: from column 2 with 8 in view the focus goes to 9.
            c = std::min(c + page - 1, lastColumn);
            focusTableWidgetItem(r, c);
            _scroller->scrollToNextHPage();
            break;
        case Action::PREV_GROUP:
            c = std::max(c - page + 1, 0);
            focusTableWidgetItem(r, c);
            _scroller->scrollToPrevHPage();
            break;
        default:
            break;
        }
    }
    emit signal_hideProgramInfoCard();
}

void ESGView::playFocused()
{
    if (_focusedCell)
        playService(_focusedCell->column());
}

void ESGView::releaseSelectedService()
{
    if (!_selectedService)
        return;
    // The selection is cleared first, so that the rewritten column shows it gone, and the pointer
    // last, as both steps need it.
    _selectedService->clearSelectedPrograms();
    refreshColumn(_services ? _services->getIndexOfService(_selectedService) : -1);
    _selectedService = nullptr;
}

void ESGView::playService(int column)
{
    // Header clicks are ignored while a column is pending, so it is cleared even when no service
    // is found there.
    _pendingPlayColumn = -1;
    FFService* service = _services ? _services->getService(column) : nullptr;
    releaseSelectedService();
    emit signal_hideProgramInfoCard();
    if (service)
        emit signal_play(service);
}

void ESGView::showFocused()
{
    showInfoCard(_focusedCell);
}

void ESGView::showInfoCard(QTableWidgetItem* item)
{
    if (!item)
        return;
    const int row = item->row();
    const int column = item->column();
    FFService* service = _services ? _services->getService(column) : nullptr;
    FFProgram* program = nullptr;
    if (service)
        program = programOfCell(service, _builder->getPrimeIndexOfProgram(row, column));
    // The old selection goes before the new service is stored, since releaseSelectedService works
    // on the stored one.
    releaseSelectedService();
    emit signal_hideProgramInfoCard();
    _selectedService = service;
    if (!program)
        return;
    service->setSelected(program, true);
    // The rectangle is in the coordinates of the table's viewport, not of the view.
    emit signal_showProgramInfoCard(service, program, QRectF(_table->visualItemRect(item)));
}

void ESGView::closeView()
{
    // Goes through the button, so that the checks in its slot apply to this call as they do to the
    // mouse.
    _backButton->click();
}

void ESGView::toggleView()
{
    _listViewButton->click();
}

void ESGView::toggleTimeSelector()
{
    _timeSelectorButton->click();
}

void ESGView::setAllowButtonClicks(bool allow)
{
    _allowButtonClicks = allow;
    for (ButtonBase* b : {_timeSelectorButton, _backButton, _listViewButton, _findButton})
        b->setEnabled(allow);
}

void ESGView::setAllowMouseClicks(bool allow)
{
    _allowMouseClicks = allow;
    _scroller->setEnabled(allow);
    for (ButtonBase* b : {_timeSelectorButton, _backButton, _listViewButton, _findButton})
        b->setEnabled(allow);
    setAllowButtonClicks(true);
}

void ESGView::stopScrolling()
{
    _scroller->stop();
}

bool ESGView::isScrolling() const
{
    return _scroller && _scroller->isScrolling();
}

void ESGView::scrollToCurrentService()
{
    if (!_services)
        return;
    const int column = _services->getIndexOfService(_services->getCurrentService());
    // Columns added since the last layout are not in the scroll range until this runs.
    _table->doItemsLayout();
    if (column >= 0)
        _scroller->moveToHPageByItemIndex(column);
}

// The programme's row is looked up in the table: rows are slot rows, not
// positions in the service's list.
void ESGView::scrollToCurrentlyPlayingProgram()
{
    scrollToCurrentService();
    if (!_services)
        return;
    FFService* service = _services->getCurrentService();
    const int column = _services->getIndexOfService(service);
    if (!service || column < 0)
        return;
    auto* program = dynamic_cast<FFProgram*>(service->getCurrentObject());
    // Without a current programme the position is -1, getRowOfProgramIndex answers -1 too, and
    // only the column is scrolled to.
    const int position = program ? service->indexOf(program) : -1;
    const int row = _builder->getRowOfProgramIndex(column, position);
    _table->doItemsLayout();
    if (row >= 0)
        _table->scrollTo(_table->model()->index(row, column), QAbstractItemView::EnsureVisible);
}

void ESGView::scrollToCurrentToLastShownItemWidget()
{
    // Good for one use: the pointer is dropped afterwards, and header and back clicks set it anew.
    if (!_lastShownItem)
        return;
    _scroller->moveToHPageByItemIndex(_lastShownItem->column());
    _lastShownItem = nullptr;
}

void ESGView::findOpenByKeyboard()
{
    _findInput->ignoreInput(1);
    slot_findButtonClicked();
}

// Works in two steps: the bar or header that holds the focus gets the action first, then the
// switch acts on what is left of it. NO_ACTION marks an action as used up; one left unchanged is
// for the caller to carry out. Actions sent by the view itself are skipped.
void ESGView::handleAction(Action* action, bool cardVisible)
{
    if (!action || action->getSender() == this)
        return;
    const bool findBarVisible = findBarShown();
    if (findBarVisible && _findBar->getFocusedWidget()) {
        _findBar->handleAction(action);
        const Action::Actions value = action->getAction();
        // These four have a meaning of their own while the find bar is open and still have to
        // reach the switch. The others, arrows among them, end here, so that they do not take the
        // focus from the bar to the table.
        if (value != Action::BACK && value != Action::NEXT_CHANNEL && value != Action::PREV_CHANNEL &&
            value != Action::ENTER)
            action->setAction(Action::NO_ACTION);
    } else if (!findBarVisible && _topBar->getFocusedWidget()) {
        _topBar->handleAction(action);
    } else if (_header->hasFocus()) {
        _header->handleAction(action);
        _scroller->scrollToHPageByItemIndex(_header->getFocusedColumn());
    }

    const auto findInputHasFocus = [this] { return _findInput->getLineEdit()->hasFocus() || _findBar->getFocusedWidget() == _findInput; };
    switch (action->getAction()) {
    case Action::BACK:
        if (!findBarVisible)
            break;
        // A shown card has first claim on Back: the action stays as it is and the find bar stays
        // open.
        if (cardVisible) {
            _table->setFocus(Qt::OtherFocusReason);
            break;
        }
        action->setAction(Action::NO_ACTION);
        // Back keeps the bar open while the field has the focus and holds text, and also when the
        // field is empty and the action's parameter is true. Otherwise it closes the bar through
        // its button.
        if (findInputHasFocus() && !_findInput->getText().isEmpty())
            break;
        if (_findInput->getText().isEmpty() && action->getParam().toBool())
            break;
        _closeButton->click();
        break;
    case Action::UP:
    case Action::DOWN:
    case Action::LEFT:
    case Action::RIGHT:
        // Takes the focus back from a bar or the header. The action is not used up, so the caller
        // can still move the focus by it.
        focusTableWidgetItem(_savedFocusRow, _savedFocusColumn);
        _table->setFocus(Qt::OtherFocusReason);
        break;
    case Action::NEXT_CHANNEL:
        // In find mode the channel keys step through the matches.
        if (findBarVisible) {
            _previousButton->click();
            action->setAction(Action::NO_ACTION);
        }
        break;
    case Action::PREV_CHANNEL:
        if (findBarVisible) {
            _nextButton->click();
            action->setAction(Action::NO_ACTION);
        }
        break;
    case Action::ENTER:
        if (findBarVisible) {
            // In the field Enter starts a search, and on a button of the bar it clicks that
            // button. With the focus on neither, the action is left for the caller.
            if (findInputHasFocus()) {
                startNewFind();
                action->setAction(Action::NO_ACTION);
            } else if (auto* b = dynamic_cast<ButtonBase*>(_findBar->getFocusedWidget())) {
                b->click();
                action->setAction(Action::NO_ACTION);
            }
        } else if (auto* b = dynamic_cast<ButtonBase*>(_topBar->getFocusedWidget())) {
            b->click();
            action->setAction(Action::NO_ACTION);
        }
        break;
    // Goes round from the table to the top bar, to the header and back to the table. With the find
    // bar open there are only two stops, the bar and the table.
    case Action::FOCUS_NEXT:
        action->setAction(Action::NO_ACTION);
        if (findBarVisible) {
            if (_table->hasFocus()) {
                _findBar->focusNext();
                // The table's focus look goes while the bar has the focus; the saved position
                // stays for the way back.
                focusTableWidgetItem(-1, -1);
            } else {
                focusTableWidgetItem(_savedFocusRow, _savedFocusColumn);
                _table->setFocus(Qt::OtherFocusReason);
            }
        } else if (_topBar->getFocusedWidget()) {
            _topBar->resetFocus();
            focusTableWidgetItem(_savedFocusRow, _savedFocusColumn);
            _header->moveFocusToColumn(_savedFocusColumn);
            _header->setFocusToCurrent(true);
            _header->setFocus(Qt::TabFocusReason);
            focusTableWidgetItem(-1, -1);
        } else if (_header->hasFocus()) {
            _header->clearFocus();
            _header->setFocusToCurrent(false);
            // The column may have been changed in the header, so it is taken from there, and the
            // row from the saved position.
            focusTableWidgetItem(_savedFocusRow, _header->getFocusedColumn());
            _table->setFocus(Qt::OtherFocusReason);
        } else {
            focusTableWidgetItem(-1, -1);
            _topBar->focusNext();
        }
        break;
    // The same round backwards: table, header, top bar, table.
    case Action::FOCUS_PREVIOUS:
        action->setAction(Action::NO_ACTION);
        if (findBarVisible) {
            if (_table->hasFocus()) {
                _findBar->focusPrevious();
                focusTableWidgetItem(-1, -1);
            } else {
                focusTableWidgetItem(_savedFocusRow, _savedFocusColumn);
                _table->setFocus(Qt::OtherFocusReason);
            }
        } else if (_topBar->getFocusedWidget()) {
            _topBar->resetFocus();
            focusTableWidgetItem(_savedFocusRow, _savedFocusColumn);
            _table->setFocus(Qt::OtherFocusReason);
        } else if (_header->hasFocus()) {
            _header->clearFocus();
            _header->setFocusToCurrent(false);
            _topBar->focusNext();
        } else {
            _header->moveFocusToColumn(_savedFocusColumn);
            _header->setFocusToCurrent(true);
            _header->setFocus(Qt::TabFocusReason);
            focusTableWidgetItem(-1, -1);
        }
        break;
    default:
        break;
    }
}

void ESGView::slot_esgTableCellPressed(int row, int column)
{
    if (!_allowMouseClicks)
        return;
    // The press already moves the focus and closes the card; the click that follows can then open
    // a new one.
    releaseSelectedService();
    focusTableWidgetItem(row, column);
    emit signal_hideProgramInfoCard();
}

void ESGView::slot_itemClicked(QTableWidgetItem* item)
{
    if (!_allowMouseClicks || _tapAndHoldTrigger)
        return;
    releaseSelectedService();
    if (item)
        focusTableWidgetItem(item->row(), item->column());
    // A click in a table that is still moving focuses the cell but opens no card.
    if (item && !isScrolling())
        showInfoCard(_table->currentItem() ? _table->currentItem() : item);
}

void ESGView::slot_contextMenuRequested(const QPoint& point)
{
    QTableWidgetItem* item = _table->itemAt(point);
    if (!_allowMouseClicks)
        return;
    // With tap and hold on, the card opens here, as slot_itemClicked ignores clicks then; with it
    // off, the request counts as a click.
    if (_tapAndHoldTrigger) {
        if (item)
            showInfoCard(_table->currentItem() ? _table->currentItem() : item);
    } else {
        slot_itemClicked(item);
    }
}

void ESGView::slot_esgTableServiceHeaderClicked(int column)
{
    // A click while another channel waits to be played is ignored, so the delay is not restarted
    // and the first click wins.
    if (!_allowMouseClicks || column < 0 || _pendingPlayColumn >= 0 || !_services)
        return;
    FFService* service = _services->getService(column);
    _services->clearSelected();
    if (!service)
        return;
    service->setSelected(service, true);
    _services->clearSelected();
    _table->viewport()->update();
    updateVisibleTableItems();
    _services->setSelected(service, true);
    _header->viewport()->update();
    _pendingPlayColumn = column;
    _lastShownItem = itemAtViewport(5, 5);
    _servicePlayTimer->start(_servicePlayDelay);
}

void ESGView::slot_listViewButtonClicked(bool)
{
    if (!_allowMouseClicks || !_allowButtonClicks)
        return;
    // Taken before the rows change height: row 20 starts at 2240 pixels with rows of 112 and at
    // 1160 with rows of 58, so the same offset in pixels would show other programmes.
    QTableWidgetItem* top = itemAtViewport(5, 5);
    _listMode = !_listMode;
    if (_table->rowCount() > 0)
        updateTableItems(0, _table->rowCount());
    if (top)
        _table->scrollToItem(top, QAbstractItemView::PositionAtTop);
    // The button names the mode that a click leads to, not the current one.
    if (_listMode) {
        _listViewButton->setText(tr("button.descriptionview"));
        _listViewButton->setIcon(_descriptionViewIcon);
        _delegate->setViewMode(PlaylistDelegate::PlaylistViewMode(0));
    } else {
        _listViewButton->setText(tr("button.listview"));
        _listViewButton->setIcon(_listViewIcon);
        _delegate->setViewMode(PlaylistDelegate::PlaylistViewMode(1));
    }
}

// Every top-bar and find-bar button first hides a shown card.
bool ESGView::topButtonAllowed()
{
    emit signal_hideProgramInfoCard();
    return _allowMouseClicks && _allowButtonClicks;
}

void ESGView::slot_findButtonClicked(bool)
{
    if (!topButtonAllowed())
        return;
    _findBar->show();
    _topBar->hide();
    update();
    // The bar is shown before its field gets the focus, as a hidden widget cannot take it.
    _findBar->setFocusToWidget(_findInput);
}

void ESGView::slot_backButtonClicked(bool)
{
    if (!topButtonAllowed())
        return;
    _lastShownItem = itemAtViewport(5, 5);
    emit signal_backButtonClicked();
}

void ESGView::slot_timeSelectorButtonClicked(bool)
{
    if (!topButtonAllowed())
        return;
    emit signal_showTimeSelector();
}

void ESGView::slot_previousFindButtonClicked(bool)
{
    if (!topButtonAllowed())
        return;
    emit signal_previousFindClicked();
}

void ESGView::slot_nextFindButtonClicked(bool)
{
    if (!topButtonAllowed())
        return;
    emit signal_nextFindClicked();
}

void ESGView::slot_closeFindButtonClicked(bool)
{
    if (!topButtonAllowed())
        return;
    _topBar->show();
    _findBar->hide();
    // The count follows a line break; retranslate relies on that to keep it.
    _matchesButton->setText(tr("button.matches") + QStringLiteral("\n0/0"));
    update();
    emit signal_closeFindClicked();
    // Cleared after the signal, so that a highlightProgramText call made in answer to it still
    // finds the match and can rewrite its cell.
    if (_currentMatchProgram) {
        _currentMatchProgram->setData(0, 0);
        _currentMatchProgram = nullptr;
    }
}

void ESGView::startNewFind()
{
    _findBar->focusNext();
    const QString text = _findInput->getText();
    if (text.isEmpty())
        return;
    // The old match is forgotten before the new search, so that its mark does not stay on a
    // programme outside the new results.
    if (_currentMatchProgram) {
        _currentMatchCell = nullptr;
        _currentMatchProgram->setData(0, 0);
        _currentMatchProgram = nullptr;
    }
    emit signal_newFind(text);
}

void ESGView::highlightProgramText(QList<FFProgram*> programs, QString& text, bool on)
{
    // Results that arrive after the find bar was closed are not marked.
    if (on && !findBarShown())
        return;
    // scrollToProgram shows this as the second number of the counter, so the highlighting has to
    // come before it.
    _matchCount = int(programs.size());
    for (FFProgram* program : programs) {
        if (!program)
            continue;
        program->setData(1, on ? text : QString());
        auto* service = qobject_cast<FFService*>(program->getParent());
        if (_services && service) {
            // The programme keeps the text in either case; a cell not written yet picks it up when
            // it is.
            if (QTableWidgetItem* item = findWidgetOfProgram(_services->getIndexOfService(service), program->getId()))
                setDataForTableWidgetItem(item);
        }
    }
    // Taking the highlight away also ends the current match, and its cell is rewritten only after
    // the mark is gone.
    if (!on) {
        if (_currentMatchProgram)
            _currentMatchProgram->setData(0, 0);
        if (_currentMatchCell)
            setDataForTableWidgetItem(_currentMatchCell);
    }
}

bool ESGView::scrollToProgram(FFProgram* program, bool mark, int index)
{
    // Set before the checks, so that the counter is right without a match too: index 2 of 15 reads
    // 3/15, and index -1 of none reads 0/0.
    _matchesButton->setText(tr("button.matches") + QStringLiteral("\n") + QString::number(index + 1) +
                            QStringLiteral("/") + QString::number(_matchCount));
    if (!program)
        return false;
    if (mark) {
        // The old mark goes before the new one is set; the other way round, going to the same
        // programme again would lose it.
        if (_currentMatchProgram)
            _currentMatchProgram->setData(0, 0);
        program->setData(0, 1);
        _currentMatchProgram = program;
    }
    auto* service = qobject_cast<FFService*>(program->getParent());
    if (!_services || !service)
        return false;
    const int column = _services->getIndexOfService(service);
    QTableWidgetItem* item = column >= 0 ? findWidgetOfProgram(column, program->getId()) : nullptr;
    if (!item)
        return false;
    if (mark) {
        // The mark has moved, so both cells are rewritten: the old one loses it and the new one
        // gains it.
        if (_currentMatchCell)
            setDataForTableWidgetItem(_currentMatchCell);
        _currentMatchCell = item;
        setDataForTableWidgetItem(item);
    }
    focusTableWidgetItem(_currentMatchCell->row(), _currentMatchCell->column());
    _scroller->scrollToHPageByItemIndex(item->column());
    _header->moveFocusToColumn(item->column());
    _scroller->scrollToVPageByItemIndex(item->row());
    // The pages are whole screens from the top, the table's own moves (a
    // chosen slot at the top) are not: a match the page move leaves out of
    // sight is brought to the middle.
    if (!_scroller->isScrolling() && !_table->viewport()->rect().contains(_table->visualItemRect(item)))
        _table->scrollTo(_table->model()->index(item->row(), item->column()), QAbstractItemView::PositionAtCenter);
    updateVisibleTableItems();
    return true;
}

void ESGView::retranslate()
{
    _title->setText(tr("programguide.title"));
    _findTitle->setText(tr("find.title"));
    // The factory call comes before the two button texts below, which depend on the view mode and
    // on the count.
    ViewBarButtonFactory::retranslate(this);
    _listViewButton->setText(_listMode ? tr("button.descriptionview") : tr("button.listview"));
    auto* matches = qobject_cast<TextIconButton*>(_matchesButton);
    // Keeps the part after the line break: a label with 3/15 on its second line gets the
    // translated label and 3/15 again.
    const QString count = matches ? matches->getText().section(QLatin1Char('\n'), 1) : QString();
    _matchesButton->setText(tr("button.matches") + QLatin1Char('\n') + (count.isEmpty() ? QStringLiteral("0/0") : count));
    slot_primeTimeUpdaterTimeout();
    updateVisibleTableItems();
    update();
}
