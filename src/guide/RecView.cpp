/*
 * Shows a group of media lists as a table, with a column for each list and a row for each position
 * in it. _currentGroup points to either the recordings or the schedulings and is what the cells
 * are filled from. List updates, focus moves and clicks lead to setDataForTableWidgetItem, which
 * copies an object's values into item roles for the delegate to paint. The focused cell is kept
 * here, while the selected object is kept in the lists. Sizes flow one way: table width, column
 * width, then scroller, so a layout change must be activated before initTableColumnSize runs.
 */
#include "RecView.h"

#include <QGraphicsAnchorLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneResizeEvent>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QtGlobal>

#include "AdvancedKineticScroller.h"
#include "ButtonBase.h"
#include "ClockWidget.h"
#include "FFTableWidget.h"
#include "GraphicsWidgetBar.h"
#include "GuideTheme.h"
#include "ProgrammeTableLook.h"
#include "Logging.h"
#include "MediaList.h"
#include "MediaListGroup.h"
#include "ProgramItemRole.h"
#include "RecViewHeaderSection.h"
#include "RecViewItemDelegate.h"
#include "SvgTool.h"
#include "TextIconButton.h"
#include "TitleGraphicsWidget.h"
#include "ViewBarButtonFactory.h"

using namespace ProgramItemRole;

namespace {

const QString tableStyleSheet = QStringLiteral(
    "QTableWidget { background: transparent; border: 0; selection-background-color: rgba(76,138,165,255); }\n"
    "QTableWidget::item { background: transparent; }");

} // namespace

RecView::RecView(QGraphicsObject* parent)
    : ProgrammeTableView(QStringLiteral("RUDA_WINDOW_ESG"), parent)
    , _properties(guideTheme(RECVIEW_PROPERTIES_FILENAME))
{
    // Stays hidden until the control shows it in showIn.
    setVisible(false);
    _tapAndHold = guideInt(guideTheme(GUIDE_GENERAL_PROPERTIES_FILENAME), "use_tap_and_hold_trigger", 0) == 1;
    createLayout();
    setCacheMode(QGraphicsItem::ItemCoordinateCache);
}

// The groups are only disconnected, not deleted, as they belong to others. The proxy would delete
// its embedded widget, so it has to let go of the table before the table is deleted here. The
// delegate goes last because the table uses it without owning it.
RecView::~RecView()
{
    moveGroupConnection(_recordings, nullptr);
    moveGroupConnection(_schedulings, nullptr);
    if (_tableProxy)
        _tableProxy->setWidget(nullptr);
    delete _table;
    delete _delegate;
}

// Creates the parts, lets initLayout configure them and connects the signals last, so nothing
// raised during the setup reaches a slot.
void RecView::createLayout()
{
    _mainLayout = new QGraphicsAnchorLayout();
    _tableAreaLayout = new QGraphicsAnchorLayout();
    _topBar = new GraphicsWidgetBar(this);
    _topBar->setObjectName(QStringLiteral("RecView-TopBar"));
    _topSpacer = new QGraphicsWidget(this);
    _topSpacer->setCacheMode(ScreenGeometryUtils::getItemsCacheMode());
    _title = new TitleGraphicsWidget(this);
    _emptyNote = new QGraphicsSimpleTextItem(this);
    _emptyNote->setVisible(false);
    _clock = new ClockWidget(this);
    // The clock takes its time from the media objects' clock, so both agree on what is now.
    _clock->setTimeSource([] { return MediaObject::currentDateTime().time(); });
    _backButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonBack, this);
    _listViewButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonListView, this);
    // Kept under its own type for the mouse signals connected below. It has no parent because a
    // proxy can embed only a top-level widget.
    auto* table = new FFTableWidget(nullptr);
    _table = table;
    _table->setObjectName(QStringLiteral("RecView-Table"));
    _table->setAttribute(Qt::WA_OpaquePaintEvent);
    _tableProxy = new QGraphicsProxyWidget(this);
    _tableProxy->setAttribute(Qt::WA_OpaquePaintEvent);
    _delegate = new RecViewItemDelegate(_properties);
    _header = new RecViewHeaderSection(_properties, nullptr);
    _scroller = new AdvancedKineticScroller(this);
    _scroller->setScrollable(_table);

    initLayout();

    connect(_listViewButton, &ButtonBase::clicked, this, &RecView::slot_listViewButtonClicked);
    connect(_backButton, &ButtonBase::clicked, this, &RecView::slot_backButtonClicked);
    connect(table, &FFTableWidget::signal_mouseReleased, this, &RecView::slot_mouseReleased);
    connect(table, &FFTableWidget::signal_mousePressed, this, &RecView::slot_mousePressed);
    connect(_table, &QTableWidget::cellPressed, this, &RecView::slot_tableCellPressed);
    connect(_table, &QTableWidget::itemPressed, this, &RecView::slot_updateFocusedTableWidgetItem);
    connect(_header, &QHeaderView::sectionClicked, this, &RecView::slot_tableHeaderClicked);
    connect(_table, &QWidget::customContextMenuRequested, this, &RecView::slot_contextMenuRequested);
    connect(_scroller, &AdvancedKineticScroller::signal_autoScrollFinished, this, &RecView::slot_autoScrollFinished);
    connect(_scroller, &AdvancedKineticScroller::signal_pageMoved, this, &RecView::slot_pageMoved);
}

// Reads the theme, sizes the parts, anchors them and finally works out the columns. The last
// argument of each theme call is the value used when the theme lacks the key.
void RecView::initLayout()
{
    const Properties* p = _properties;
    const QString iconSheet = guideIconSheet();
    _themeScreenSize = ScreenGeometryUtils::getThemeScreenSize();
    _screenSize = QSizeF(ScreenGeometryUtils::getScreenSize());
    initLayoutDefaults();
    setTopGradientData(themeString(p, "top-gradient-data", ""));
    setBackgroundGradientData(themeString(p, "background-gradient-data", ""));
    setDropShadowEffectParams(themeString(p, "drop-shadow-effect-data", ""));
    setPaintOutline(guideInt(p, "paint-outline", 1) != 0);

    const QFont headerFont = guideFont(p, "header-text-font", "");
    const QColor headerColour = guideColor(p, "header-text-font-color", "00FFFF");
    const QFont timeFont = guideFont(p, "time-text-font", "");
    const QColor timeColour = guideColor(p, "time-text-font-color", "CCCCCC");
    const double buttonWidth = guideWidth(p, "top-button-width", 36);
    const double buttonHeight = guideHeight(p, "top-button-height", 36);
    _smallRowHeight = int(guideHeight(p, "program-item-area-small-height", 58));
    _largeRowHeight = int(guideHeight(p, "program-item-area-large-height", 112));
    _minimumColumnWidth = int(guideWidth(p, "program-item-area-minimum-width", 240));
    _timeSpacing = int(guideWidth(p, "program-item-area-time-text-horizontal-spacing", 2));
    // pixelSize is -1 for a font set in points, hence the lower bound of 0. With a spacing of 2
    // and a 24 pixel font the extra is 26, which makes a description row of 112 pixels 138 high.
    _descriptionRowExtra = _timeSpacing + std::max(0, headerFont.pixelSize());
    _timeFormat = themeString(p, "time-text-format", "hh:mm");
    _dateFormat = themeString(p, "date-text-format", "");

    setGeometry(0, 0, _screenSize.width(), _screenSize.height());
    setPreferredSize(_screenSize);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _mainLayout->setContentsMargins(guideWidth(p, "margin-left", 0), guideHeight(p, "margin-top", 0),
                                    guideWidth(p, "margin-right", 0), guideHeight(p, "margin-bottom", 0));
    _mainLayout->setSpacing(0);
    _mainLayout->setPreferredSize(guideWidth(p, "width", _themeScreenSize.width()),
                                  guideHeight(p, "height", _themeScreenSize.height()));
    _mainLayout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _topSpacer->setPreferredHeight(getTopGradientHeight());
    _topSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    _title->setFont(headerFont);
    _title->setTextColor(headerColour);
    _title->setText(tr("recordings.title"));
    _title->setPreferredSize(buttonWidth, buttonHeight);
    _title->resize(buttonWidth, buttonHeight);
    _title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _clock->setFont(timeFont);
    _clock->setTextColor(timeColour);
    _emptyNote->setFont(timeFont);
    _emptyNote->setBrush(timeColour);
    _clock->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _clock->setPreferredSize(buttonWidth, buttonHeight);
    _clock->resize(buttonWidth, buttonHeight);

    _descriptionViewIcon = QIcon(SvgTool::getInstance()->loadIconFromSvg(iconSheet, QStringLiteral("icon_descview")));
    _listViewIcon = QIcon(SvgTool::getInstance()->loadIconFromSvg(iconSheet, QStringLiteral("icon_listview")));

    _tableAreaLayout->setContentsMargins(guideWidth(p, "bottom-margin-left", 0), guideHeight(p, "bottom-margin-top", 0),
                                         guideWidth(p, "bottom-margin-right", 0),
                                         guideHeight(p, "bottom-margin-bottom", 0));
    _tableAreaLayout->setSpacing(0);
    _tableAreaLayout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _header->setFixedHeight(int(guideHeight(p, "table-title-area-cell-height", 0)));

    setUpProgrammeTable(_table, _header, _delegate);
    _tableProxy->setWidget(_table);
    _tableProxy->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    _scroller->setAnimDuration(guideInt(p, "kinetic-scroll-animation-duration", 1000));
    _scroller->setEasingCurveType(guideInt(p, "kinetic-scroll-easing-curve", 0));
    _scroller->setHorizonalAutoScrollTriggerWidth(guideInt(p, "kinetic-scroll-trigger-width", 0));

    _tableAreaLayout->addCornerAnchors(_tableProxy, Qt::TopLeftCorner, _tableAreaLayout, Qt::TopLeftCorner);
    _tableAreaLayout->addCornerAnchors(_tableProxy, Qt::BottomRightCorner, _tableAreaLayout, Qt::BottomRightCorner);
    _table->setStyleSheet(tableStyleSheet);
    _header->setStyleSheet(QStringLiteral("background: transparent;"));

    _backButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _listViewButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    createTopBar(false);

    // Spacer and top bar both hang from the upper edge and overlap, so the spacer takes no room
    // from the table. The table area fills what is left between the bar and the lower edge.
    _mainLayout->addAnchor(_topSpacer, Qt::AnchorTop, _mainLayout, Qt::AnchorTop);
    _mainLayout->addAnchors(_topSpacer, _mainLayout, Qt::Horizontal);
    _mainLayout->addAnchor(_topBar, Qt::AnchorTop, _mainLayout, Qt::AnchorTop);
    _mainLayout->addAnchors(_topBar, _mainLayout, Qt::Horizontal);
    _mainLayout->addAnchor(_tableAreaLayout, Qt::AnchorTop, _topBar, Qt::AnchorBottom);
    _mainLayout->addAnchors(_tableAreaLayout, _mainLayout, Qt::Horizontal);
    _mainLayout->addAnchor(_tableAreaLayout, Qt::AnchorBottom, _mainLayout, Qt::AnchorBottom);
    setLayout(_mainLayout);
    // The column width is taken from the table's real width, so the layout has to be applied
    // before initTableColumnSize below.
    _mainLayout->activate();

    _clock->start();
    initTableColumnSize();
    initKineticScroller();
}

void RecView::createTopBar(bool)
{
    // Emptying the bar first lets this run again on every resize without adding a widget twice.
    // The spacer after the title pushes the buttons and the clock to the right.
    _topBar->removeAll();
    _topBar->addWidget(_title, Qt::AlignCenter);
    _topBar->addSpacer();
    // No separator between the free room and the first button.
    _topBar->addWidget(_listViewButton, Qt::AlignCenter);
    _topBar->addVSeparator();
    _topBar->addWidget(_backButton, Qt::AlignCenter);
    _topBar->addVSeparator();
    _topBar->addWidget(_clock, Qt::AlignCenter);
    _topBar->update();
}

void RecView::setYouTubePluginExists(bool)
{
    createTopBar(false);
}

QString RecView::getTitleText() const
{
    return _title->getTextItem()->toPlainText();
}

// The one place that ties the mode to a row height; the description mode adds room for the extra
// text line.
int RecView::rowHeightOfMode() const
{
    return _listMode ? _smallRowHeight : _largeRowHeight + _descriptionRowExtra;
}

// This is the offset that ProgrammeTableControl::menuCardPosition needs to turn a cell's position
// in the table into one in the view.
int RecView::getViewOffset() const
{
    return int(_tableProxy->geometry().left());
}

void RecView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    paintLayoutDefaults(painter);
}

void RecView::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    View::resizeEvent(event);
    _topBar->resize(event->newSize().width(), _topBar->size().height());
}

// Does nothing when the size is unchanged. Otherwise the layout is activated once so the table
// gets its new width, then the columns are worked out from it, and then it is activated again
// because that step may change the margins.
void RecView::resizeLayout(QSize size)
{
    if (qFuzzyCompare(double(size.width()), _screenSize.width()) &&
        qFuzzyCompare(double(size.height()), _screenSize.height()))
        return;
    _screenSize = QSizeF(size);
    createTopBar(false);
    _topBar->setGeometry(0, 0, size.width(), _topBar->geometry().height());
    _mainLayout->setGeometry(QRectF(0, 0, size.width(), size.height()));
    _mainLayout->invalidate();
    _mainLayout->activate();
    resize(QSizeF(size));
    initTableColumnSize();
    initKineticScroller();
    _mainLayout->invalidate();
    _mainLayout->activate();
    updateEmptyNote();
}

// ---- groups and content ----

void RecView::moveGroupConnection(MediaListGroup* from, MediaListGroup* to)
{
    // Either group may be null: a null target only disconnects, as the destructor does, and a null
    // source only connects. The unique connection keeps a group that is set twice from reporting
    // each update twice.
    if (from)
        disconnect(from, &MediaListGroup::signal_containedListUpdated, this, &RecView::slot_mediaObjectListUpdated);
    if (to)
        connect(to, &MediaListGroup::signal_containedListUpdated, this, &RecView::slot_mediaObjectListUpdated,
                Qt::UniqueConnection);
}

void RecView::setRecordings(MediaListGroup* group)
{
    if (group != _schedulings)
        moveGroupConnection(_recordings, group);
    _recordings = group;
    if (!_currentGroup)
        _currentGroup = group;
    updateRecTable();
}

// Stores the group without touching the table; it shows up when applyViewMode makes it the current
// one.
void RecView::setSchedulings(MediaListGroup* group)
{
    if (group != _recordings)
        moveGroupConnection(_schedulings, group);
    _schedulings = group;
}

void RecView::setRecordingViewMode(bool schedulings)
{
    _schedulingsMode = schedulings;
    applyViewMode();
}

void RecView::slot_schedulingsButtonClicked(bool)
{
    applyViewMode();
}

// Switches between the two groups. The info card is closed first because it describes an object of
// the group being left. The focus is dropped before the rebuild, since its row and column refer to
// the old table.
void RecView::applyViewMode()
{
    emit signal_hideProgramInfoCard();
    _currentGroup = _schedulingsMode ? _schedulings : _recordings;
    _title->setText(_schedulingsMode ? tr("schedulings.title") : tr("recordings.title"));
    _title->update();
    focusTableWidgetItem(-1, -1);
    updateRecTable();
}

void RecView::clearContent()
{
    if (_recordings)
        disconnect(_recordings, &MediaListGroup::signal_containedListUpdated, this,
                   &RecView::slot_mediaObjectListUpdated);
    for (int r = 0; r < _table->rowCount(); ++r)
        for (int c = 0; c < _table->columnCount(); ++c)
            delete _table->takeItem(r, c);
}

// Rebuilds the table from nothing. Setting both counts to 0 drops the old items, so none can show
// values of a former group or mode. Without a current group the table stays empty and the note
// appears.
void RecView::updateRecTable()
{
    _table->clearContents();
    _table->clearSelection();
    _table->setRowCount(0);
    _table->setColumnCount(0);
    _header->setMediaListGroup(_currentGroup);
    if (_currentGroup) {
        updateTableDimensions();
        for (int c = 0; c < _table->columnCount(); ++c)
            for (int r = 0; r < _table->rowCount(); ++r)
                setDataForTableWidgetItemIndex(r, c);
    }
    // updateTableDimensions has already done this when there is a group; the repeat covers the
    // case without one.
    initTableColumnSize();
    updateEmptyNote();
}

void RecView::updateEmptyNote()
{
    _emptyNote->setText(_schedulingsMode ? tr("schedulings.empty") : tr("recordings.empty"));
    const QRectF box = _emptyNote->boundingRect();
    _emptyNote->setPos((size().width() - box.width()) / 2, (size().height() - box.height()) / 2);
    // Depends on rows, not columns: a group whose lists are all empty still has columns, all
    // hidden, and shows the note.
    _emptyNote->setVisible(_table->rowCount() == 0);
}

// Lists of 3, 0 and 5 objects give three columns, the second hidden, and five rows. Empty lists
// are hidden rather than left out so that a column number stays equal to the list's index in the
// group, which the lookups with getMediaListAt rely on. A null list counts as empty.
void RecView::updateTableDimensions()
{
    if (!_currentGroup)
        return;
    const int columns = _currentGroup->count();
    _table->setColumnCount(columns);
    int rows = 0;
    for (int c = 0; c < columns; ++c) {
        MediaList* list = _currentGroup->getMediaListAt(c);
        const int count = list ? list->count() : 0;
        _table->setColumnHidden(c, count <= 0);
        rows = std::max(rows, count);
    }
    _table->setRowCount(rows);
    initTableColumnSize();
    updateEmptyNote();
}

void RecView::setDataForTableWidgetItemIndex(int row, int column)
{
    if (row < 0 || column < 0 || row >= _table->rowCount() || column >= _table->columnCount())
        return;
    QTableWidgetItem* item = _table->item(row, column);
    if (!item) {
        // The table takes ownership of the new item. It has to be placed before it is filled,
        // because setDataForTableWidgetItem asks the item for its row and column.
        item = new QTableWidgetItem();
        _table->setItem(row, column, item);
    }
    setDataForTableWidgetItem(item);
}

// Copies everything the delegate needs for one cell, so a change in an object or in the focus
// becomes visible only after this has run again for its cell. The item must already be in the
// table.
void RecView::setDataForTableWidgetItem(QTableWidgetItem* item)
{
    if (!item || !_currentGroup)
        return;
    const int row = item->row();
    const int column = item->column();
    // Compares items, so the focus fields must hold the new position before a cell is refreshed;
    // focusTableWidgetItem keeps to that order.
    const bool focused = _focusRow >= 0 && _focusColumn >= 0 && _table->item(_focusRow, _focusColumn) == item;
    const bool scheduling = _currentGroup->getType() == MediaObject::OBJECT_TYPE_SCHEDULINGS_GROUP;
    MediaList* list = _currentGroup->getMediaListAt(column);
    if (!list) {
        errPrintfStyle(msSinceStart(), "src/guide/RecView", __LINE__,
                       "[RecView::setDataForTableWidgetItem] MediaList at column%d is NULL!", column);
        return;
    }
    // All columns share the row count of the longest list. Where a shorter list has no object, the
    // cell is filled with blanks below.
    MediaObject* object = list->at(row);
    if (object) {
        item->setData(ITEM_ROLE_ID, object->getId());
        item->setData(ITEM_ROLE_TITLE, object->getTitle());
        item->setData(ITEM_ROLE_DESCRIPTION, object->getDescription());
        item->setData(ITEM_ROLE_START_TIME_TEXT, object->getStartTimeString(_timeFormat));
        item->setData(ITEM_ROLE_PARENTAL_BLOCKED, object->isBlockedByParentalControl());
        item->setData(ITEM_ROLE_END_TIME_TEXT, object->getEndTimeString(_timeFormat));
        item->setData(ITEM_ROLE_DURATION, static_cast<unsigned int>(object->getDuration()));
        item->setData(ITEM_ROLE_SELECTED, object->isSelected());
        item->setData(ITEM_ROLE_FOCUSED, focused);
        item->setData(ITEM_ROLE_PLAYING_NOW, false);
        item->setData(ITEM_ROLE_DATE_TEXT, object->getDateString(_dateFormat));
        QPixmap logo = list->getLogo(object, 32, 32);
        if (logo.isNull())
            logo = list->getDefaultLogo(object, 32, 32);
        item->setData(ITEM_ROLE_LOGO, logo);
        item->setData(ITEM_ROLE_SCHEDULING, scheduling);
        item->setData(ITEM_ROLE_RECORDING_NOW, object->isActiveRecording());
        return;
    }
    // Overwrites what an earlier object may have left in the item. The blank id is what
    // selectTablePosition checks to ignore a click on such a cell.
    for (int role : {ITEM_ROLE_ID, ITEM_ROLE_TITLE, ITEM_ROLE_DESCRIPTION, ITEM_ROLE_START_TIME_TEXT,
                     ITEM_ROLE_END_TIME_TEXT, ITEM_ROLE_DURATION, ITEM_ROLE_SELECTED})
        item->setData(role, QString());
    item->setData(ITEM_ROLE_PARENTAL_BLOCKED, false);
    item->setData(ITEM_ROLE_FOCUSED, focused);
    item->setData(ITEM_ROLE_PLAYING_NOW, 0);
    item->setData(ITEM_ROLE_LOGO, QPixmap());
    item->setData(ITEM_ROLE_SCHEDULING, scheduling);
    item->setData(ITEM_ROLE_RECORDING_NOW, false);
}

// With -1 for both arguments every cell is refreshed. Otherwise only rows from firstRow up to but
// not including endRow are, and of those only the columns in view; row heights are set on this
// path too.
void RecView::updateTableItems(int firstRow, int endRow)
{
    if (firstRow == -1 && endRow == -1) {
        for (int c = 0; c < _table->columnCount(); ++c)
            for (int r = 0; r < _table->rowCount(); ++r)
                setDataForTableWidgetItemIndex(r, c);
    } else {
        const int width = _table->viewport()->width();
        // Probes 5 pixels inside each edge. columnAt gives -1 where there is no column, and the
        // checks below turn that into the first or last one. With a viewport of 1000 and columns
        // of 250, four fit; a table of three takes its last column, 2, as the end.
        int c0 = _table->columnAt(5);
        int c1 = _table->columnAt(width - 5);
        // A column width of 0 (a table narrower than one column) refreshes every column.
        if (_columnWidth <= 0 || _table->columnCount() < width / _columnWidth || c1 < 0)
            c1 = _table->columnCount() - 1;
        if (_columnWidth <= 0 || c0 < 0)
            c0 = 0;
        const int height = rowHeightOfMode();
        for (int r = std::max(0, firstRow); r < endRow && r < _table->rowCount(); ++r) {
            _table->setRowHeight(r, height);
            for (int c = c0; c <= c1; ++c)
                setDataForTableWidgetItemIndex(r, c);
        }
    }
    // Rows share one height, so row 0 speaks for all. This replaces the description height that
    // initKineticScroller sets, which does not fit the list mode.
    _scroller->setVerticalItemHeight(_table->rowHeight(0));
}

void RecView::updateVisibleTableItems()
{
    if (_table->columnCount() < 1 || _table->rowCount() < 1)
        return;
    // rowAt gives -1 when the rows end above the lower edge, and the last row is used then. With
    // rows of 138 in a viewport of 700, unscrolled, row 5 lies at pixel 695, so the call covers
    // rows 0 to 5 with an end of 6.
    int last = _table->rowAt(_table->viewport()->height() - 5);
    if (last < 0)
        last = _table->rowCount() - 1;
    updateTableItems(std::max(0, _table->rowAt(5)), last + 1);
}

// Takes all rows, but updateTableItems still limits the work to the columns in view.
void RecView::updateVisibleColumnsDirectly()
{
    if (_table->rowCount() > 0)
        updateTableItems(0, _table->rowCount());
}

// Ranged updates skip columns out of view, so cells that scroll in may hold old values until they
// are refreshed here.
void RecView::slot_pageMoved()
{
    updateVisibleTableItems();
}

void RecView::slot_autoScrollFinished()
{
    updateVisibleTableItems();
}

// Any list may have changed the longest length, so the table is resized before all cells are
// refreshed. Unlike updateRecTable this keeps the items that still fit, and the focus position
// with them.
void RecView::slot_mediaObjectListUpdated(MediaListGroup*, MediaList*)
{
    updateTableDimensions();
    updateTableItems(-1, -1);
}

// ---- sizing ----

void RecView::countTableColumnSize()
{
    const int width = _table->width();
    _columnWidth = 0;
    // Looks for the largest number of columns, at most 10, that are each at least the minimum
    // width. For a table of 1030 and a minimum of 240, five would be 206 wide, so four of 257 are
    // taken. If not even one fits, the width stays 0, which callers have to allow for.
    for (int n = 10; n >= 1; --n) {
        const int w = width / n;
        if (w < _minimumColumnWidth)
            continue;
        _columnWidth = w;
        _columnsPerPage = n;
        // Whole columns must fill the table exactly, or a strip of the next one would show. In the
        // example 4 * 257 = 1028, so the 2 pixels left over go to the right margin and the table
        // shrinks to 1028.
        if (n * w != width) {
            qreal left = 0, top = 0, right = 0, bottom = 0;
            _tableAreaLayout->getContentsMargins(&left, &top, &right, &bottom);
            _tableAreaLayout->setContentsMargins(left, top, right + (width - n * w), bottom);
            _tableAreaLayout->updateGeometry();
            _mainLayout->invalidate();
            _mainLayout->activate();
        }
        return;
    }
}

// Has to run after any change of columns, rows, mode or size, as new rows and columns start with
// Qt's default sizes. The width is worked out first because both the columns and the scroller use
// it.
void RecView::initTableColumnSize()
{
    countTableColumnSize();
    for (int c = 0; c < _table->columnCount(); ++c)
        _table->setColumnWidth(c, _columnWidth);
    const int height = rowHeightOfMode();
    for (int r = 0; r < _table->rowCount(); ++r)
        _table->setRowHeight(r, height);
    initKineticScroller();
    _table->updateGeometry();
}

// Passes the current sizes on to the scroller: four columns of 257 make a page of 1028 and a
// trigger width of 128. It ends by moving to column 0, so code that wants another column in view
// must scroll after this, not before.
void RecView::initKineticScroller()
{
    _scroller->setHorizonalItemWidth(_columnWidth);
    _scroller->setHorizonalAutoScrollTriggerWidth(_columnWidth / 2);
    _scroller->setHorizonalPageWidth(_columnWidth * _columnsPerPage);
    _scroller->setVerticalItemHeight(_largeRowHeight + _descriptionRowExtra);
    _scroller->setVerticalPageHeight(_table->height());
    _scroller->moveToHPageByItemIndex(0);
}

// ---- navigation ----

void RecView::slot_listViewButtonClicked(bool)
{
    emit signal_hideProgramInfoCard();
    // The card is closed even while clicks are blocked; only the change of mode is held back.
    if (!_allowMouseClicks || !_allowButtonClicks)
        return;
    QTableWidgetItem* top = _table->itemAt(QPoint(5, 5));
    _listMode = !_listMode;
    if (top)
        _table->scrollToItem(top, QAbstractItemView::PositionAtTop);
    // The button names the mode a click would lead to, not the one now shown.
    if (_listMode) {
        _listViewButton->setText(tr("button.descriptionview"));
        _listViewButton->setIcon(_descriptionViewIcon);
        _delegate->setViewMode(PlaylistDelegate::PlaylistViewMode(0));
    } else {
        _listViewButton->setText(tr("button.listview"));
        _listViewButton->setIcon(_listViewIcon);
        _delegate->setViewMode(PlaylistDelegate::PlaylistViewMode(1));
    }
    // The row height depends on the mode, so the table is built again after the switch.
    updateRecTable();
}

void RecView::slot_backButtonClicked(bool)
{
    emit signal_hideProgramInfoCard();
    if (_allowMouseClicks && _allowButtonClicks)
        emit signal_backButtonClicked();
}

void RecView::slot_swipeEvent(SwipeGesture*, QObject*)
{
}

// Goes through the button instead of emitting the signal, so the guards in slot_backButtonClicked
// hold for the key as well.
void RecView::closeView()
{
    _backButton->click();
}

void RecView::toggleView()
{
    _listViewButton->click();
}

void RecView::stopScrolling()
{
    _scroller->stop();
}

void RecView::setAllowButtonClicks(bool allowed)
{
    _allowButtonClicks = allowed;
    _backButton->setEnabled(allowed);
    _listViewButton->setEnabled(allowed);
}

void RecView::setAllowMouseClicks(bool allowed)
{
    _allowMouseClicks = allowed;
    _scroller->setEnabled(allowed);
    // The buttons are enabled again either way. While mouse clicks are off, the button slots still
    // refuse because they check both flags.
    setAllowButtonClicks(true);
}

// The first shown column at or after from (step 1) or at or before it (step -1); -1 when none.
int RecView::nextShownColumn(int from, int step) const
{
    // A start outside the table gives -1 at once. With column 1 of three hidden, starting at 1
    // gives 2 for step 1 and 0 for step -1.
    for (int c = from; c >= 0 && c < _table->columnCount(); c += step)
        if (!_table->isColumnHidden(c))
            return c;
    return -1;
}

// Moves the focus and repaints the cell it leaves and the one it enters; -1 for both arguments
// removes it. A hidden column is replaced by the next shown one to its right, or by the number
// before it when there is none. Moving onto an existing cell also clears the group's selection.
void RecView::focusTableWidgetItem(int row, int column)
{
    if (column >= 0) {
        const int shown = nextShownColumn(column, 1);
        column = shown >= 0 ? shown : column - 1;
    }
    // The old item has to be looked up before the focus fields change, and both cells refreshed
    // after, as the refresh reads those fields to set the focused role.
    QTableWidgetItem* old = _focusRow >= 0 && _focusColumn >= 0 ? _table->item(_focusRow, _focusColumn) : nullptr;
    QTableWidgetItem* target = row >= 0 && column >= 0 ? _table->item(row, column) : nullptr;
    _focusRow = row;
    _focusColumn = column;
    if (row >= 0 && column >= 0) {
        // Removing the focus does not overwrite these, so handleAction can return to the same cell
        // when the focus comes back from the top bar.
        _lastFocusRow = row;
        _lastFocusColumn = column;
    }
    if (old) {
        old->setSelected(false);
        setDataForTableWidgetItem(old);
    }
    // The target cell may not have an item yet. Filling the column creates its items, and the
    // lookup is then repeated.
    if (!target && old && column >= 0) {
        for (int r = 0; r < _table->rowCount(); ++r)
            setDataForTableWidgetItemIndex(r, column);
        _focusRow = row;
        _focusColumn = column;
        target = row >= 0 ? _table->item(row, column) : nullptr;
    }
    if (target) {
        if (_currentGroup)
            _currentGroup->clearSelected();
        setDataForTableWidgetItem(target);
        _table->setCurrentItem(target);
    }
}

// Works as a toggle: choosing the object that is already selected deselects it and closes the
// card. A position without an item, such as -1 for a click beside the cells, clears the selection.
// showCard is false for key moves, which select without opening the card.
void RecView::selectTablePosition(int row, int column, bool showCard)
{
    QTableWidgetItem* item = row >= 0 && column >= 0 ? _table->item(row, column) : nullptr;
    MediaList* list = _currentGroup ? _currentGroup->getMediaListAt(column) : nullptr;
    if (!item) {
        if (_currentGroup)
            _currentGroup->clearSelected();
        _table->clearSelection();
        updateTableItems(-1, -1);
        emit signal_hideProgramInfoCard();
        return;
    }
    if (!list)
        return;
    MediaObject* object = list->getObjectWithId(item->data(ITEM_ROLE_ID).toInt());
    // Must be read before clearSelected below, since it decides between selecting and deselecting.
    MediaObject* previous = list->getSelected();
    // The id of a blank cell converts to 0, which could pass for a real one, so its text is
    // checked too.
    if (!object || item->data(ITEM_ROLE_ID).toString().isEmpty()) {
        updateTableItems(-1, -1);
        return;
    }
    _currentGroup->clearSelected();
    if (object == previous) {
        _table->clearSelection();
        emit signal_hideProgramInfoCard();
    } else {
        // The focus move clears the group's selection: select after it.
        focusTableWidgetItem(row, item->column());
        list->setSelected(object, true);
        if (showCard)
            emit signal_showProgramInfoCard(list, object, QRectF(_table->visualItemRect(item)));
    }
    // Selection is copied into the items, so both the old and the new cell need a refresh; they
    // may be in different columns.
    updateTableItems(-1, -1);
}

bool RecView::focusObject(MediaObject* object)
{
    if (!object || !_currentGroup)
        return false;
    // Another list's object of the same recording counts too.
    const AvContent* content = object->getAvContent();
    // Searches column by column and stops at the first match. An object without content can be
    // matched only by its own pointer.
    for (int column = 0; column < _currentGroup->count(); ++column) {
        MediaList* list = _currentGroup->getMediaListAt(column);
        for (int row = 0; list && row < list->count(); ++row) {
            MediaObject* candidate = list->at(row);
            if (!candidate || (candidate != object && (!content || candidate->getAvContent() != content)))
                continue;
            focusAndSelect(row, column);
            // Scrolling comes after the selection, and the table then takes the keyboard focus, so
            // the next arrow key starts from the found cell.
            _scroller->moveToHPageByItemIndex(column);
            if (QTableWidgetItem* item = _table->item(row, column))
                _table->scrollToItem(item, QAbstractItemView::EnsureVisible);
            _table->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

// The focus move has cleared the selection, so selectTablePosition finds nothing selected and
// selects the object instead of toggling it off, even if the position has not changed.
void RecView::focusAndSelect(int row, int column)
{
    focusTableWidgetItem(row, column);
    selectTablePosition(row, column, false);
}

void RecView::moveFocus(Action::Actions action)
{
    // Keys are dropped while the table is still moving, so a held key cannot pile up scrolls.
    if (_scroller->isScrolling())
        return;
    // Without a focus, the first key only places it on the cell at the upper left of the visible
    // part and does not move it. indexAt gives -1 where there is no cell, which becomes 0.
    if (_focusRow < 0 && _focusColumn < 0) {
        const QModelIndex index = _table->indexAt(QPoint(5, 5));
        const int row = std::max(0, index.row());
        const int column = std::max(0, index.column());
        _table->setCurrentCell(row, column, QItemSelectionModel::Select | QItemSelectionModel::Current);
        focusTableWidgetItem(row, column);
        if (QTableWidgetItem* item = _table->item(_focusRow, std::max(0, _focusColumn)))
            _table->scrollToItem(item, QAbstractItemView::EnsureVisible);
        emit signal_hideProgramInfoCard();
        return;
    }
    const int row = _focusRow;
    const int column = _focusColumn;
    const int columns = _table->columnCount();
    const int rows = _table->rowCount();
    // A zero column width or row height pages by one.
    const int firstWidth = columns > 0 ? _table->columnWidth(0) : 0;
    // A viewport of 1028 with columns of 257 gives a page of 4.
    const int pageColumns = firstWidth > 0 ? std::max(1, _table->viewport()->width() / firstWidth) : 1;
    const int rowHeight = _listMode ? _smallRowHeight : _largeRowHeight;
    const int rowsPerPage = rowHeight > 0 ? std::max(1, _table->viewport()->height() / rowHeight) : 1;
    const auto vertical = [this, column](int target) {
        focusAndSelect(target, column);
        if (QTableWidgetItem* item = _table->item(target, column))
            _table->scrollToItem(item, QAbstractItemView::EnsureVisible);
    };
    switch (action) {
    case Action::RIGHT:
        if (column < columns - 1) {
            // Hidden columns are jumped over: with column 2 hidden, RIGHT goes from 1 to 3. If no
            // shown column follows, the focus stays where it is.
            const int shown = nextShownColumn(column + 1, 1);
            const int target = shown >= 0 ? shown : column;
            focusAndSelect(row, target);
            _scroller->scrollToHPageByItemIndex(target);
        }
        break;
    case Action::LEFT:
        if (column != 0 && column > 0) {
            const int shown = nextShownColumn(column - 1, -1);
            const int target = shown >= 0 ? shown : column;
            focusAndSelect(row, target);
            _scroller->scrollToHPageByItemIndex(target);
        }
        break;
    case Action::UP:
        if (row > 0)
            vertical(row - 1);
        break;
    case Action::DOWN:
        if (row != rows - 1 && rows > 0)
            vertical(row + 1);
        break;
    // Channel keys page through the rows, and the next channel means upwards. With 6 rows to a
    // page, row 8 goes to 2 and row 3 stops at 0.
    case Action::NEXT_CHANNEL:
        if (rows > 0)
            vertical(std::max(0, row - rowsPerPage));
        break;
    case Action::PREV_CHANNEL:
        if (rows > 0)
            vertical(std::min(rows - 1, row + rowsPerPage));
        break;
    case Action::NEXT_GROUP:
        if (columns > 0) {
            // Moves one column less than a page. With pages of 4 the focus goes from column 1 to
            // 4, and PREV_GROUP brings it back from 4 to 1; both stop at the table's ends.
            focusAndSelect(row, std::min(columns - 1, column + pageColumns - 1));
            _scroller->scrollToNextHPage();
        }
        break;
    case Action::PREV_GROUP:
        if (columns > 0) {
            focusAndSelect(row, std::max(0, column - pageColumns + 1));
            _scroller->scrollToPrevHPage();
        }
        break;
    default:
        break;
    }
    // Reached even when the focus could not move, so any key handled here closes the card.
    emit signal_hideProgramInfoCard();
}

// Handles the keys that concern the top bar and the change between bar and table; arrow keys for
// the cells arrive through moveFocus instead. An action that is used up becomes NO_ACTION so that
// later stages do not act on it again.
void RecView::handleAction(Action* action)
{
    if (!action || action->getSender() == this)
        return;
    QGraphicsWidget* barWidget = _topBar->getFocusedWidget();
    if (barWidget)
        _topBar->handleAction(action);
    switch (action->getAction()) {
    case Action::ENTER:
        // Asks for the focused widget again, since the bar's own handling above may have changed
        // it. ENTER is left alone if that is not a button, so it can still open the focused cell.
        if (auto* button = dynamic_cast<ButtonBase*>(_topBar->getFocusedWidget())) {
            button->click();
            action->setAction(Action::NO_ACTION);
        }
        break;
    case Action::FOCUS_NEXT:
    case Action::FOCUS_PREVIOUS:
        // Going to the bar removes the cell focus, while coming back restores the last focused
        // cell and the table's keyboard focus.
        if (_table->hasFocus() || !_topBar->getFocusedWidget()) {
            if (action->getAction() == Action::FOCUS_NEXT)
                _topBar->focusNext();
            else
                _topBar->focusPrevious();
            focusTableWidgetItem(-1, -1);
        } else {
            _topBar->clearFocus();
            focusTableWidgetItem(_lastFocusRow, _lastFocusColumn);
            _table->setFocus(Qt::OtherFocusReason);
        }
        action->setAction(Action::NO_ACTION);
        break;
    default:
        break;
    }
}

void RecView::showFocused()
{
    // An item selected in the table takes precedence over the focused cell; with neither, nothing
    // happens.
    const QList<QTableWidgetItem*> selected = _table->selectedItems();
    QTableWidgetItem* item = !selected.isEmpty() ? selected.first()
                             : (_focusRow >= 0 && _focusColumn >= 0 ? _table->item(_focusRow, _focusColumn) : nullptr);
    if (item)
        showInfoCard(item);
}

// Opens the card without changing the selection, unlike selectTablePosition. An open card is
// closed first, so a blank cell ends up with no card.
void RecView::showInfoCard(QTableWidgetItem* item)
{
    if (!item)
        return;
    emit signal_hideProgramInfoCard();
    MediaList* list = _currentGroup ? _currentGroup->getMediaListAt(item->column()) : nullptr;
    MediaObject* object = list ? list->at(item->row()) : nullptr;
    if (list && object)
        emit signal_showProgramInfoCard(list, object, QRectF(_table->visualItemRect(item)));
}

// With tap and hold, the right button selects and opens the card, while the left one only selects
// and closes it. Without it, the left button does both and the right one is ignored.
void RecView::slot_mouseReleased(QMouseEvent* event)
{
    if (!event || !_allowMouseClicks)
        return;
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        if (_tapAndHold)
            selectTablePosition(_table->rowAt(at.y()), _table->columnAt(at.x()), true);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (!_tapAndHold) {
        selectTablePosition(_table->rowAt(at.y()), _table->columnAt(at.x()), true);
        return;
    }
    QTableWidgetItem* item = _table->itemAt(at);
    if (!item) {
        if (_currentGroup)
            _currentGroup->clearSelected();
        _table->clearSelection();
    }
    if (item && item != _table->currentItem()) {
        _table->setCurrentItem(item);
        // Cleared before selectTablePosition so that the call selects the object rather than
        // toggling it off.
        if (_currentGroup)
            _currentGroup->clearSelected();
        _table->clearSelection();
        selectTablePosition(_table->rowAt(at.y()), _table->columnAt(at.x()), false);
    }
    updateTableItems(-1, -1);
    emit signal_hideProgramInfoCard();
}

void RecView::retranslate()
{
    ViewBarButtonFactory::retranslate(this);
    // Set after the factory's pass over the buttons because this text depends on the current mode.
    _listViewButton->setText(_listMode ? tr("button.descriptionview") : tr("button.listview"));
    _title->setText(_schedulingsMode ? tr("schedulings.title") : tr("recordings.title"));
    _header->retranslate();
    updateRecTable();
}
