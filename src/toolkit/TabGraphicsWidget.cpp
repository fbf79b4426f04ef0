/*
 * Stacks two proxies in a grid: a header with the title list, the corner widget and a separator,
 * and below it the scroll area with the page. Clicks, focus moves and the first addTab() all lead
 * to setPage(), which swaps the page in the scroll area, moves the focus, selects the title and
 * emits signal_pageChanged(). _pages holds the order for focus moves, while _titleMap leads from
 * title to page and is also searched backwards, so each page needs a title of its own.
 */
#include "TabGraphicsWidget.h"

#include "ExtrWidgetFactory.h"
#include "FFListWidget.h"
#include "KineticScroller.h"
#include "Logging.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "ThemeValues.h"

#include <QGraphicsGridLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsSceneResizeEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const char* const kSource = "src/toolkit/TabGraphicsWidget";
// Each list item carries its title under this role; clicks and removeTab() use it to match items
// with pages.
const int kTitleRole = Qt::UserRole + 1;

} // namespace

TabGraphicsWidget::TabGraphicsWidget(Properties* properties, QGraphicsWidget* parent)
    : QGraphicsWidget(parent)
    , _properties(properties)
{
    setFocusPolicy(Qt::NoFocus);
    _pageScroller = new KineticScroller(this);
    // These sizes also apply when there is no theme file or it lacks the key.
    _tabTitleWidth = properties ? properties->getInt("tab-title-width", 210) : 210;
    _tabTitleHeight = properties ? properties->getInt("tab-title-height", 58) : 58;

    _titleList = new FFListWidget();
    _titleList->setObjectName(QStringLiteral("TabGraphicsWidget-TabTitleListWidget"));
    _pageScrollArea = new QScrollArea();
    _pageScrollArea->setObjectName(QStringLiteral("TabGraphicsWidget-PageScrollArea"));
    auto* header = new QWidget();
    header->setObjectName(QStringLiteral("TabGraphicsWidget-HeaderWidget"));
    _separator = ExtrWidgetFactory::createHSeparator(header);

    // The list has no parent yet; it becomes a child of the header when this layout joins
    // headerColumn.
    _headerLayout = new QHBoxLayout();
    _headerLayout->addWidget(_titleList);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 10, 0, 10);
    headerColumn->addLayout(_headerLayout);
    headerColumn->addWidget(_separator);

    _headerProxy = new QGraphicsProxyWidget(this);
    _headerProxy->setWidget(header);
    _pageProxy = new QGraphicsProxyWidget(this);
    _pageProxy->setWidget(_pageScrollArea);
    _pageProxy->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    _pageScrollArea->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    _pageScrollArea->setWidgetResizable(false);
    _pageScrollArea->setContentsMargins(0, 0, 0, 0);
    _pageProxy->setContentsMargins(0, 0, 0, 0);

    _layout = new QGraphicsGridLayout();
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _layout->addItem(_headerProxy, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    _layout->addItem(_pageProxy, 1, 0, Qt::AlignTop | Qt::AlignHCenter);
    setLayout(_layout);
    _layout->invalidate();
    _layout->activate();

    // The tab changes on the press, whatever the slot's name says.
    connect(_titleList, &FFListWidget::signal_mousePressed, this, &TabGraphicsWidget::slot_mouseReleased);
    _pageScroller->setScrollable(_pageScrollArea);
    setLookAndFeel();
}

void TabGraphicsWidget::setLookAndFeel()
{
    _titleList->setFlow(QListView::LeftToRight);
    _titleList->setMaximumHeight(_tabTitleHeight);
    _titleList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _titleList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolling by whole items would make a dragged title row jump from tab to tab.
    _titleList->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    _titleList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _titleList->setAutoScroll(false);
    auto* titleScroller = new KineticScroller(this);
    titleScroller->setScrollable(_titleList);
    _pageScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TabGraphicsWidget::addTab(const QString& title, QWidget* page)
{
    if (!page)
        return;
    page->updateGeometry();
    _titleMap.insert(title, page);
    _pages.append(page);

    const QFont font = ScreenGeometryUtils::getFont(themeString(_properties, "tab-title-font", "Arial, 15, 0, 0;"), true);
    // Passing the list to the constructor already appends the item.
    auto* item = new QListWidgetItem(title, _titleList);
    item->setData(kTitleRole, title);
    item->setData(Qt::SizeHintRole, QSize(_tabTitleWidth, _tabTitleHeight));
    item->setData(Qt::FontRole, font);

    page->setContentsMargins(0, 0, 0, 0);
    page->updateGeometry();
    // True for the first tab, and again for the first one after reset(), which empties the map.
    if (_titleMap.size() == 1)
        slot_setPage(title);
    _pageScrollArea->updateGeometry();
    updateGeometry();
    update();
}

void TabGraphicsWidget::removeTab(QWidget* page)
{
    if (!page) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "removeTab() - invalid page");
        return;
    }
    if (page == _cornerWidget) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__,
                       "removeTab() - page widget is corner widget. Use removeCornerWidget() instead.");
        return;
    }
    if (!_pages.contains(page))
        return;
    _pages.removeOne(page);
    // Has to be read before the map entry goes, as the list items are found by it.
    const QString title = _titleMap.key(page);
    _titleMap.remove(title);
    // Runs from the end because taking a row moves up those after it: when row 2 of 0 to 3 goes,
    // old row 3 becomes row 2 and has already been checked.
    for (int row = _titleList->count() - 1; row >= 0; --row) {
        if (_titleList->item(row)->data(kTitleRole).toString() == title)
            delete _titleList->takeItem(row);
    }
}

void TabGraphicsWidget::setPage(QWidget* page)
{
    if (!page) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "invalid page");
        return;
    }
    if (page == _cornerWidget) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Can't set cornerWidget as page!");
        return;
    }
    if (_currentPage)
        _currentPage->hide();
    // Otherwise a kinetic scroll still running would carry on in the new page.
    _pageScroller->stop();

    _currentPage = page;
    // The page shown before goes back to its view, not to the bin.
    _pageScrollArea->takeWidget();
    _pageScrollArea->setWidget(page);
    // A page left earlier was hidden explicitly, and setWidget() does not show it again.
    page->show();

    _pageScrollArea->updateGeometry();
    _pageScrollArea->viewport()->update();
    _pageScrollArea->setUpdatesEnabled(true);
    _pageScrollArea->ensureWidgetVisible(page, 50, 50);
    // From the first page on, the scroll area fits its page to the viewport; the constructor
    // leaves this off.
    _pageScrollArea->setWidgetResizable(true);
    updateGeometry();
    update();

    // focusNext(), focusPrevious() and focusCurrent() ask first whether the corner has the focus,
    // so it has to give it up when a page takes over.
    if (_cornerWidget && _cornerWidget->hasFocus())
        _cornerWidget->clearFocus();
    if (!_titleList->hasFocus())
        _titleList->setFocus(Qt::OtherFocusReason);
    page->setFocus(Qt::OtherFocusReason);

    const QString title = _titleMap.key(page);
    // MatchFixedString alone ignores case and would select "NEWS" along with "News".
    const QList<QListWidgetItem*> items =
        _titleList->findItems(title, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    for (QListWidgetItem* item : items)
        item->setSelected(true);

    // Also sent when the page was already the one shown, so receivers must cope with repeats.
    emit signal_pageChanged(page);
}

void TabGraphicsWidget::slot_setPage(QString title)
{
    QWidget* page = _titleMap.value(title);
    if (!page)
        return;
    setPage(page);
    _pageScrollArea->updateGeometry();
    update();
    _pageScrollArea->viewport()->update();
}

void TabGraphicsWidget::slot_mouseReleased(QMouseEvent* event)
{
    if (!event || event->button() != Qt::LeftButton)
        return;
    QListWidgetItem* item = _titleList->itemAt(event->position().toPoint());
    if (item)
        _titleList->setCurrentItem(item);
    // A press beside the titles passes null, which setPage() logs and refuses; the page shown
    // stays.
    setPage(item ? _titleMap.value(item->data(kTitleRole).toString()) : nullptr);
}

int TabGraphicsWidget::getPageWidth() const
{
    return int(_pageProxy->geometry().width());
}

int TabGraphicsWidget::getPageHeight() const
{
    // Taken from the whole widget, not from the page proxy: 600 high with a header of 80 gives
    // 520.
    return int(geometry().height() - _headerProxy->geometry().height());
}

void TabGraphicsWidget::setCornerWidget(QWidget* widget)
{
    if (!widget)
        return;
    _headerLayout->addWidget(widget, 0);
    _cornerWidget = widget;
}

bool TabGraphicsWidget::cornerHasFocus() const
{
    return _cornerWidget && _cornerWidget->hasFocus();
}

void TabGraphicsWidget::focusCorner()
{
    // With no title selected, the corner alone looks active, though the current page stays in
    // view. Callers make sure that there is a corner widget.
    _titleList->clearSelection();
    _titleList->clearFocus();
    _cornerWidget->setFocus(Qt::TabFocusReason);
}

void TabGraphicsWidget::focusNext()
{
    if (cornerHasFocus())
        return;
    // The index is -1 when nothing is shown or the shown page was removed; the walk then starts at
    // page 0. With three pages, index 2 gives next = 3, which leads to the corner widget, or
    // nowhere if there is none.
    const int index = int(_pages.indexOf(_currentPage));
    const int next = index < 0 ? 0 : index + 1;
    if (next < _pages.size())
        setPage(_pages.at(next));
    else if (_cornerWidget)
        focusCorner();
}

void TabGraphicsWidget::focusPrevious()
{
    if (_pages.isEmpty())
        return;
    if (cornerHasFocus()) {
        setPage(_pages.last());
        return;
    }
    const int previous = int(_pages.indexOf(_currentPage)) - 1;
    // On the first page the index falls to -1 and is raised to 0, so the first page is set again.
    setPage(_pages.at(previous >= 0 ? previous : 0));
}

void TabGraphicsWidget::focusCurrent()
{
    if (_pages.isEmpty())
        return;
    // Coming back from the corner leads to the last page, its neighbour in the focus order, even
    // if another page is shown.
    if (cornerHasFocus()) {
        setPage(_pages.last());
        return;
    }
    setPage(_pages.contains(_currentPage) ? _currentPage : _pages.first());
}

void TabGraphicsWidget::focusCornerWidget()
{
    if (_cornerWidget)
        focusCorner();
}

void TabGraphicsWidget::setFocusToWidget(QWidget* widget)
{
    if (!_pages.contains(widget))
        return;
    if (widget == _cornerWidget)
        focusCorner();
    else
        setPage(widget);
}

bool TabGraphicsWidget::hasFocus()
{
    return _titleList->hasFocus();
}

void TabGraphicsWidget::reset()
{
    // Ends the scroll area's ownership, so the page shown survives without a parent and is the
    // caller's to delete.
    _pageScrollArea->takeWidget();
    _titleList->clear();
    _titleMap.clear();
    _pages.clear();
    _currentPage = nullptr;
}

void TabGraphicsWidget::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    const QSizeF size = event->newSize();
    _pageScrollArea->resize(int(size.width()), int(size.height() - _headerProxy->size().height()));
    // Pages not shown are outside the scroll area, which therefore does not size them.
    for (QWidget* page : _pages) {
        if (page == _cornerWidget)
            continue;
        if (page->minimumSizeHint().width() < _pageScrollArea->width()) {
            page->resize(_pageScrollArea->width() - _pageScrollArea->horizontalScrollBar()->width(), page->height());
            _pageScrollArea->updateGeometry();
        }
    }
    QGraphicsWidget::resizeEvent(event);
}
