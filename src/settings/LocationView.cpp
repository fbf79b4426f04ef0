/*
 * Fills a table with the locations the scan notifier reports and turns arrow, group and letter
 * keys into one selected cell. Each cell's name, flag and line settings travel as item roles from
 * initLocationTable to the delegate, which paints from them alone. The table's selection is the
 * real choice: the key handlers copy it into the stored row and column first, step from there and
 * end in selectCell, which selects the cell and scrolls it into view. The right button then writes
 * the selected name into the scan option and emits it. Until a receiver status has come, keys
 * leave the selection alone.
 */
#include "LocationView.h"

#include "Action.h"
#include "KineticScroller.h"
#include "LocationNames.h"
#include "Logging.h"
#include "NtfScan.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "ThemeHandler.h"
#include "ThemeValues.h"
#include "UIOption.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

namespace {

const char* const kSource = "src/settings/LocationView";
// Compared with the untranslated names of the notifier's map and of the option; only the painting
// and the letter search use the translated name.
const QString kFullScan = QStringLiteral("Full Scan");
// The table's columns and height go by these, whatever the theme says.
const int kColumnWidth = 165;
const int kRowHeight = 84;
// Also part of the minimum height that notifyReceiverStatus works out, so the gap and that sum
// must stay equal.
const int kLabelSpacing = 50;
// Letters typed closer together than this make one word.
const qint64 kTypeAheadMs = 1000;
// Names break between words only.
const int kTextFlags = Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap;

QColor locationColor(const Properties* theme, const char* key)
{
    return ScreenGeometryUtils::createColorFromRGBHex(themeString(theme, key, "FF0000"), QColor(0, 0, 0));
}

} // namespace

// The base class paints first, so that flag, name and lines lie on top of its background and
// selection. It writes no text, since the items set no display role.
void LocationItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    painter->save();
    const QString name = LocationNames::displayName(index.data(LocationView::ROLE_NAME).toString());
    const QPixmap flag = index.data(LocationView::ROLE_FLAG).value<QPixmap>();
    const bool lastColumn = index.data(LocationView::ROLE_LAST_COLUMN).toBool();
    const bool firstRow = index.data(LocationView::ROLE_FIRST_ROW).toBool();
    const QColor lineColor = index.data(LocationView::ROLE_LINE_COLOR).value<QColor>();
    const int lineWidth = index.data(LocationView::ROLE_LINE_WIDTH).toInt();
    QStyledItemDelegate::paint(painter, option, index);

    const QRect rect = option.rect;
    const QFont font = index.data(Qt::FontRole).value<QFont>();
    painter->setFont(font);
    if (!flag.isNull()) {
        // Measured with the font and flags that drawText uses below, so the font must be set on
        // the painter before this.
        const QRect text = painter->boundingRect(rect, kTextFlags, name);
        // Flag and name are centred as one block: in a cell 84 high at top 0, a flag of 48 and a
        // text of 20 give 0 + 42 - 34 = 8. The name itself is drawn at the bottom edge.
        int top = rect.top() + rect.height() / 2 - int((flag.height() + text.height()) / 2.0);
        if (top < 0)
            top = rect.top();
        const int left = rect.left() + rect.width() / 2 - flag.width() / 2;
        // A flag larger than the cell is scaled down to it, width and height each on their own.
        painter->drawPixmap(QRect(left, top, qMin(flag.width(), rect.width()), qMin(flag.height(), rect.height())),
                            flag);
    }
    if (!name.isEmpty()) {
        const QBrush brush = index.data(Qt::ForegroundRole).value<QBrush>();
        painter->setBrush(brush);
        painter->setPen(QPen(brush, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawText(rect, kTextFlags, name);
    }
    painter->setPen(QPen(QBrush(lineColor), lineWidth, Qt::SolidLine));
    // Lines are drawn at the top of a cell and at its right edge, except in the first row and the
    // last column, so they separate cells and leave no outer frame.
    if (!firstRow) {
        const int y = rect.top() + lineWidth - 1;
        painter->drawLine(rect.left(), y, rect.right(), y);
    }
    if (!lastColumn)
        painter->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    painter->restore();
}

// The table is filled at once, even while the receiver is unknown; receiverReady decides the text
// and whether keys may move the selection. Both pointers may be null: the table then has no
// locations, or the choice is kept in no option.
LocationView::LocationView(NtfScan* scanNotifier, bool receiverReady, UIOption* scanOption)
    : ContentPage(nullptr)
    , _scanNotifier(scanNotifier)
    , _receiverReady(receiverReady)
    , _scanOption(scanOption)
{
    _theme = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("intro.properties"));
    _layout = new QGridLayout();
    _delegate = new LocationItemDelegate();
    _infoLabel = new QLabel(this);
    _table = new QTableWidget(this);
    setObjectName(QStringLiteral("LocationView"));
    _infoLabel->setObjectName(QStringLiteral("LocationView-VersionLabel"));
    _table->setObjectName(QStringLiteral("LocationView-LocationTable"));

    setType(TYPE_LOCATION);
    setTitleText(tr("intro.title.location"));
    setNameOfLeftButton(QString());
    setNameOfRigthButton(tr("intro.button.about.instructions.continue"));
    QWidget::setFocusPolicy(Qt::NoFocus);

    _infoLabel->setFont(ScreenGeometryUtils::getFont(themeString(_theme, "location-text-font", "Arial, 96, 0, 0;"), true));
    _infoLabel->setFixedWidth(getContentTotalWidth());
    _infoLabel->setWordWrap(true);
    _infoLabel->setText(receiverReady ? tr("intro.location.line1") + QStringLiteral("\n") + tr("intro.location.line2")
                                      : tr("receiver.searching.info"));
    _infoLabel->setFocusPolicy(Qt::NoFocus);

    // Needs the theme, the table and the delegate made above.
    initLocationTable();
    _table->installEventFilter(this);

    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->addWidget(_infoLabel, 0, 0);
    _layout->setVerticalSpacing(kLabelSpacing);
    _layout->addWidget(_table, 1, 0);
    setLayout(_layout);
    _layout->activate();
}

LocationView::~LocationView()
{
    // The view does not own its delegate, and the table, a child widget, outlives this
    // destructor's body. It must let go of the delegate before that is deleted.
    _table->setItemDelegate(nullptr);
    delete _delegate;
}

// Builds the whole table anew, at construction and again once the receiver's state is known. "Full
// Scan" goes to the top left cell and the others follow row by row in the map's key order; the
// cells left over become fillers.
void LocationView::initLocationTable()
{
    const int totalWidth = getContentTotalWidth();
    // At least one column, as the divisions below need: a width of 1000 gives 1000 / 165 = 6.
    const int columns = qMax(totalWidth / kColumnWidth, 1);
    const QFont font = ScreenGeometryUtils::getFont(themeString(_theme, "location-text-font", "Arial, 96, 0, 0;"), true);
    const QColor textColor = locationColor(_theme, "location-text-color");
    const QColor lineColor = locationColor(_theme, "location-line-color");
    const int lineWidth = _theme->getInt("location-line-width", 40);
    const int cellWidth = _theme->getInt("coutry-width", kColumnWidth);
    const int cellHeight = _theme->getInt("coutry-height", kRowHeight);
    const QString flagDirectory = themeDirectory() + QStringLiteral("flags/48");

    QMap<QString, QString> countries;
    if (_scanNotifier)
        countries = _scanNotifier->getCountriesAndFlags();
    else
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Error _scanNotifier == NULL");

    const int count = countries.size();
    // Rounded up so that a part-filled row counts: 14 locations in 6 columns give 2 + 1 = 3 rows.
    // A page narrower than one column gets a single row.
    const int rows = totalWidth > kColumnWidth - 1 ? count / columns + (count % columns ? 1 : 0) : 1;

    _table->clear();
    _table->setColumnCount(columns);
    _table->setRowCount(rows);
    _table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    _table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _table->setAutoScroll(false);
    _table->setAutoScrollMargin(0);
    _table->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    _table->setGridStyle(Qt::NoPen);
    _table->setLineWidth(0);
    _table->setMidLineWidth(0);
    _table->setShowGrid(false);
    _table->horizontalHeader()->hide();
    _table->verticalHeader()->hide();
    _table->setContentsMargins(0, 0, 0, 0);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setSelectionBehavior(QAbstractItemView::SelectItems);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setCurrentCell(0, 0);
    _table->setContextMenuPolicy(Qt::CustomContextMenu);
    _table->setAutoFillBackground(false);
    _table->setItemDelegate(_delegate);
    _table->setFixedHeight(rows * kRowHeight);
    // Kept over rebuilds; only the first call makes it.
    if (!_scroller)
        _scroller = new KineticScroller(this);
    _scroller->setScrollable(_table);

    // An empty option is filled with "Full Scan" here, so it holds a valid name even if the user
    // never moves the selection.
    QString preferred = kFullScan;
    if (_scanOption) {
        preferred = _scanOption->getValue();
        if (preferred.isEmpty()) {
            preferred = kFullScan;
            _scanOption->setValue(kFullScan);
        }
    }

    int row = 0;
    // Starts one cell on when "Full Scan" is in the map, which keeps the top left cell free for it
    // wherever the key order brings it up.
    int column = countries.contains(kFullScan) ? 1 : 0;
    bool firstRow = true;
    _fillerCount = 0;
    // Goes to the next cell row by row; the first wrap ends the first row.
    auto advance = [&]() {
        if (++column >= columns) {
            column = 0;
            ++row;
            firstRow = false;
        }
    };
    auto next = countries.constBegin();
    // One item for each cell. With 14 locations in 18 cells, "Full Scan" takes cell 0 without
    // advancing, the other 13 take cells 1 to 13, and 4 fillers take 14 to 17.
    for (int cell = 0; cell < rows * columns; ++cell) {
        auto* item = new QTableWidgetItem();
        item->setData(ROLE_LAST_COLUMN, column == columns - 1);
        item->setData(ROLE_FIRST_ROW, firstRow);
        item->setData(ROLE_LINE_COLOR, lineColor);
        item->setData(ROLE_LINE_WIDTH, lineWidth);
        item->setData(Qt::FontRole, font);
        item->setData(Qt::ForegroundRole, QBrush(textColor));
        int placedRow = row;
        int placedColumn = column;
        if (next != countries.constEnd()) {
            const QString name = next.key();
            // The location files name a file of the flag folder.
            QString flagFile = next.value();
            if (!flagFile.startsWith(QLatin1Char('/')))
                flagFile.prepend(QLatin1Char('/'));
            item->setData(ROLE_NAME, name);
            item->setData(ROLE_FLAG, QPixmap(flagDirectory + flagFile));
            ++next;
            // If no name matches, the position from before the rebuild stays.
            if (name == preferred) {
                _currentRow = preferred == kFullScan ? 0 : row;
                _currentColumn = preferred == kFullScan ? 0 : column;
            }
            // Set apart from the running position, so its line roles, filled in for that position
            // above, are set again for the top left cell.
            if (name == kFullScan) {
                placedRow = 0;
                placedColumn = 0;
                item->setData(ROLE_FIRST_ROW, true);
                item->setData(ROLE_LAST_COLUMN, columns == 1);
            } else {
                advance();
            }
        } else {
            // Having no flags marks a filler: it cannot be selected, and isFiller tests for
            // exactly this.
            item->setFlags(Qt::NoItemFlags);
            ++_fillerCount;
            advance();
        }
        // setItem hands the item to the table; one without a row would have no owner and is
        // deleted here.
        if (placedRow < rows) {
            _table->setItem(placedRow, placedColumn, item);
            _table->setRowHeight(placedRow, cellHeight);
            _table->setColumnWidth(placedColumn, cellWidth);
        } else {
            delete item;
        }
    }
    // Only now do the items exist. The selection is read through selectedItems, which lists
    // existing items only.
    _table->setCurrentCell(_currentRow, _currentColumn);
}

// The status value is not looked at: any report makes the page ready, and it stays so. The layout
// is activated before the heights are read, so that the label's new text counts. A label of 120
// and 3 rows of 84 give a minimum of 120 + 252 + 50 = 422.
void LocationView::notifyReceiverStatus(int)
{
    _receiverReady = true;
    _infoLabel->setText(tr("intro.location.line1") + QStringLiteral("\n") + tr("intro.location.line2"));
    initLocationTable();
    _layout->invalidate();
    _layout->activate();
    update();
    setMinimumHeight(_infoLabel->height() + _table->height() + kLabelSpacing);
}

bool LocationView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _table && event->type() == QEvent::KeyPress)
        return true;
    return ContentPage::eventFilter(watched, event);
}

// A cell without an item counts as a filler too.
bool LocationView::isFiller(int row, int column) const
{
    QTableWidgetItem* item = _table->item(row, column);
    return !item || item->flags() == Qt::NoItemFlags;
}

// Moves one step and wraps within the row or column: right from the last column leads to the first
// column of the same row. The page focus is taken before the receiver check, so arrows do that
// much while it is still searching.
void LocationView::handleFocus(int rowStep, int columnStep)
{
    _typed.clear();
    setPageFocus(true);
    if (!_receiverReady)
        return;
    // The selection can change without these fields, by a mouse click for example, so the step
    // starts from the table's own selection.
    const QList<QTableWidgetItem*> selected = _table->selectedItems();
    if (!selected.isEmpty()) {
        _currentRow = selected.first()->row();
        _currentColumn = selected.first()->column();
    }
    const int rows = _table->rowCount();
    const int columns = _table->columnCount();
    if (rows <= 0 || columns <= 0)
        return;
    _currentRow += rowStep;
    _currentColumn += columnStep;
    if (_currentColumn >= columns)
        _currentColumn = 0;
    else if (_currentColumn < 0)
        _currentColumn = columns - 1;
    if (_currentRow >= rows)
        _currentRow = 0;
    else if (_currentRow < 0)
        _currentRow = rows - 1;
    // Fillers sit at the end of the last row, so the way out depends on the direction. With 3
    // rows, 6 columns and 4 fillers: down onto one goes to row 0, up to row 1, right to column 0,
    // and left from column 0 to 6 - 4 - 1 = 1, the last location.
    if (isFiller(_currentRow, _currentColumn)) {
        if (rowStep < 0)
            _currentRow = qMax(rows - 2, 0);
        else if (rowStep > 0)
            _currentRow = 0;
        else if (columnStep < 0)
            _currentColumn = qMax(columns - _fillerCount - 1, 0);
        else if (columnStep > 0)
            _currentColumn = 0;
    }
    selectCell(_currentRow, _currentColumn);
}

// Arrow, group and letter keys all end here. The cell must be current before moveFocus, which
// scrolls to whatever is selected.
void LocationView::selectCell(int row, int column)
{
    setPageFocus(true);
    _currentRow = row;
    _currentColumn = column;
    _table->setFocus(Qt::OtherFocusReason);
    _table->setCurrentCell(row, column);
    moveFocus();
}

// The rows of one page, never fewer than 1, so that a group key still moves in a very low window:
// a height of 500 with rows of 84 gives 5.
int LocationView::visibleRows() const
{
    const int rowHeight = _table->rowCount() > 0 ? _table->rowHeight(0) : kRowHeight;
    int height = _table->viewport()->height();
    // The table is as tall as all its rows: what shows is the scroll area's.
    for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(parent)) {
            height = std::min(height, area->viewport()->height());
            break;
        }
    }
    return std::max(1, height / std::max(1, rowHeight));
}

// The group keys page: the channel keys already continue and go back on
// this page. A page ends at the first and the last row, it does not wrap.
void LocationView::pageRows(int direction)
{
    _typed.clear();
    setPageFocus(true);
    if (!_receiverReady || _table->rowCount() <= 0)
        return;
    const QList<QTableWidgetItem*> selected = _table->selectedItems();
    if (!selected.isEmpty()) {
        _currentRow = selected.first()->row();
        _currentColumn = selected.first()->column();
    }
    // With 5 rows visible and 8 in all, down from row 1 gives 6, and again 11, held at 7.
    int row = std::clamp(_currentRow + direction * visibleRows(), 0, _table->rowCount() - 1);
    int column = _currentColumn;
    // The last row's fillers: its last location.
    while (column > 0 && isFiller(row, column))
        --column;
    selectCell(row, column);
}

// The prefix must be folded already. The start cell is tried first and may lie one past the end:
// 18 of 18 cells wraps to 0. An empty table skips the loop and so the division by zero.
int LocationView::findNamed(const QString& prefix, int from) const
{
    const int columns = _table->columnCount();
    const int cells = _table->rowCount() * columns;
    for (int step = 0; step < cells; ++step) {
        const int cell = (from + step) % cells;
        const QTableWidgetItem* item = _table->item(cell / columns, cell % columns);
        if (!item || isFiller(cell / columns, cell % columns))
            continue;
        const QString name = LocationNames::displayName(item->data(ROLE_NAME).toString());
        if (LocationNames::folded(name).startsWith(prefix))
            return cell;
    }
    return -1;
}

// True means the text is used up, even when no name fits. Empty text and control characters give
// false and stay with the caller.
bool LocationView::typeAhead(const QString& text, qint64 timeMs)
{
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); }))
        return false;
    // Every letter is the page's, found or not: a space must not press the
    // focused button.
    if (!_receiverReady || _table->columnCount() <= 0)
        return true;
    const QString letters = LocationNames::folded(text);
    // After a letter at 5000, one at 5900 joins the word and one at 7000 starts a new one. A time
    // before the last one also starts anew.
    const bool goesOn = !_typed.isEmpty() && timeMs >= _typedAt && timeMs - _typedAt <= kTypeAheadMs;
    _typed = goesOn ? _typed + letters : letters;
    _typedAt = timeMs;
    const int columns = _table->columnCount();
    // The whole word goes first and from the top, so "aa" finds a name that begins with "aa"
    // before it is taken as one letter repeated.
    int cell = findNamed(_typed, 0);
    // One letter again and again: from one of its names to the next.
    if (cell < 0 && _typed.count(_typed.front()) == _typed.size()) {
        // With names in "s" at cells 7 and 9, the first "s" selects 7. A quick second makes "ss",
        // which no name has, so "s" is searched from 8 and gives 9.
        const int current = _table->currentRow() * columns + _table->currentColumn();
        cell = findNamed(_typed.left(1), current + 1);
    }
    if (cell >= 0)
        selectCell(cell / columns, cell % columns);
    return true;
}

// Moves the view, not the selection.
void LocationView::moveFocus()
{
    const QList<QTableWidgetItem*> selected = _table->selectedItems();
    if (selected.isEmpty())
        return;
    _table->scrollToItem(selected.first(), QAbstractItemView::PositionAtCenter);
    // The table is as tall as all its rows: the intro frame's scroll area,
    // which holds the page, is what scrolls the cell to the middle.
    for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(parent);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(_table))
            continue;
        const QRect cell = _table->visualItemRect(selected.first());
        // The centre is needed in the coordinates of the scrolled widget. At y 600 in a viewport
        // 400 high the bar goes to 400; the bar itself holds the value within its range at either
        // end.
        const QPoint centre = _table->viewport()->mapTo(area->widget(), cell.center());
        area->verticalScrollBar()->setValue(centre.y() - area->viewport()->height() / 2);
        break;
    }
}

// A move or page key is used up and leaves here as NO_ACTION. The cases that return leave the
// action for the caller, with Return rewritten if the page has the focus.
void LocationView::handleAction(Action* action)
{
    if (!action)
        return;
    // A move ends a typed word (in handleFocus and pageRows too); keys that
    // also type (space, "s") do not.
    switch (action->getAction()) {
    case Action::UP:
        handleFocus(-1, 0);
        break;
    case Action::DOWN:
        handleFocus(1, 0);
        break;
    case Action::LEFT:
        handleFocus(0, -1);
        break;
    case Action::RIGHT:
        handleFocus(0, 1);
        break;
    case Action::NEXT_GROUP:
        pageRows(1);
        break;
    case Action::PREV_GROUP:
        pageRows(-1);
        break;
    case Action::ENTER:
        // Return on the table continues with the location chosen, as the
        // Continue button and the next-channel key do.
        if (hasPageFocus())
            action->setAction(Action::NEXT_CHANNEL);
        return;
    // Switches the page's focus on or off and passes the action on unchanged.
    case Action::FOCUS_NEXT:
    case Action::FOCUS_PREVIOUS:
        _typed.clear();
        setPageFocus(!hasPageFocus());
        return;
    default:
        return;
    }
    action->setAction(Action::NO_ACTION);
}

// Reading the choice also stores it: the option is written on each call that finds a selection.
QString LocationView::getSelectedCountry()
{
    const QList<QTableWidgetItem*> selected = _table->selectedItems();
    if (selected.isEmpty())
        return QString();
    const QString country = selected.first()->data(ROLE_NAME).toString();
    if (_scanOption)
        _scanOption->setValue(country);
    return country;
}

// Without a selection nothing is announced. The option is written before the signal, so a receiver
// of the signal already reads the new value there.
void LocationView::rigthButtonAction()
{
    const QString country = getSelectedCountry();
    if (country.isEmpty())
        return;
    if (_scanOption)
        _scanOption->setValue(country);
    emit signal_start_scan(country);
}
