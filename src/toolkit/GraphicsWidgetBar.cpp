/*
 * Lays out entries in a one-row grid nested in an outer grid that supplies the theme's margins and
 * fixed height. Widgets, separators and spacers all pass through appendEntry(), which keeps the
 * entry list and the grid columns in step. Focus moves walk that list and skip entries that take
 * no focus. removeAll() throws the row away and runs the same setup as the constructor, so a new
 * row layout must be in place before setUpLayout() is called.
 */
#include "GraphicsWidgetBar.h"

#include "Action.h"
#include "Logging.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "Separator.h"
#include "ThemeFiles.h"
#include "ThemeHandler.h"
#include "ThemeValues.h"

#include <QGraphicsGridLayout>
#include <QGraphicsSceneResizeEvent>
#include <QPainter>

namespace {

const char* const kSource = "src/toolkit/GraphicsWidgetBar";
// removeAll() recognises the bar's own separators and spacers by these names alone, so a widget
// passed to addWidget() must not carry either of them.
const QString kSeparatorName = QStringLiteral("velk-graphics-widget-bar-separator");
const QString kSpacerName = QStringLiteral("velk-graphics-widget-bar-spacer");

QPen themePen(Properties* theme, const char* colourKey, double width)
{
    const QColor colour = ScreenGeometryUtils::createColorFromRGBAHex(themeString(theme, colourKey, "00FF00FF"));
    return QPen(QBrush(colour, Qt::SolidPattern), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

GraphicsWidgetBar::GraphicsWidgetBar(QGraphicsWidget* parent)
    : BasicBar(parent)
    , _properties(ThemeHandler::getInstance()->getPropertiesFile(GWB_PROPERTIES_FILENAME))
    , _outerLayout(new QGraphicsGridLayout())
    , _rowLayout(new QGraphicsGridLayout())
{
    setUpLayout();
}

// Runs at construction and after each removeAll(), reading the theme values again both times. It
// expects an empty _rowLayout that is not yet in the outer layout, which takes ownership of it
// here.
void GraphicsWidgetBar::setUpLayout()
{
    const double screenWidth = ScreenGeometryUtils::getScreenSize().width();
    Properties* theme = _properties;
    _bottomSeparatorPen = themePen(theme, "bottom-separator-line-color", theme->getInt("bottom-separator-line-width", 2));
    _buttonSeparatorPen = themePen(theme, "button-separator-line-color",
                                   ScreenGeometryUtils::getWidthFor(theme->getInt("button-separator-line-width", 2)));
    _buttonSeparatorWidth = int(ScreenGeometryUtils::getWidthFor(theme->getInt("button-separator-width", 20)));
    _buttonSeparatorHeight = int(ScreenGeometryUtils::getHeightFor(theme->getInt("button-separator-height", 36)));
    const double height = ScreenGeometryUtils::getHeightFor(theme->getInt("height", 80));

    _rowLayout->setContentsMargins(0, 0, 0, 0);
    _rowLayout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _rowLayout->activate();
    _outerLayout->setContentsMargins(ScreenGeometryUtils::getWidthFor(theme->getInt("margin-left", 0)),
                                     ScreenGeometryUtils::getHeightFor(theme->getInt("margin-top", 0)),
                                     ScreenGeometryUtils::getWidthFor(theme->getInt("margin-right", 0)),
                                     ScreenGeometryUtils::getHeightFor(theme->getInt("margin-bottom", 0)));
    _outerLayout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _outerLayout->setPreferredHeight(height);
    _outerLayout->setSpacing(0);
    _outerLayout->addItem(_rowLayout, 0, 0);
    setLayout(_outerLayout);
    _outerLayout->activate();

    // A change of size calls resizeEvent() at once, which uses both layouts, so they must be set
    // up before this.
    resize(screenWidth, height);
    BasicBar::show();
}

void GraphicsWidgetBar::appendEntry(QGraphicsWidget* entry, Qt::Alignment alignment)
{
    // Appending first makes the column equal to the entry's index: the third entry gets index 2
    // and column 2. As QObject parent, the bar deletes its entries when it is destroyed.
    _entries.append(entry);
    entry->setParent(this);
    _rowLayout->addItem(entry, 0, int(_entries.size()) - 1, 1, 1, alignment);
}

void GraphicsWidgetBar::addWidget(QGraphicsWidget* widget, Qt::Alignment alignment)
{
    if (!widget) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "addWidget() - invalid widget");
        return;
    }
    // Adding a widget twice would give it two places in the focus order, so a repeat is ignored.
    if (_entries.contains(widget))
        return;
    appendEntry(widget, alignment);
    widget->setVisible(true);
    _rowLayout->invalidate();
    _rowLayout->activate();
}

void GraphicsWidgetBar::addVSeparator()
{
    auto* separator = new Separator(false, _buttonSeparatorPen.color(), Qt::SolidLine, _buttonSeparatorPen.width(), nullptr);
    separator->setPreferredSize(_buttonSeparatorWidth, _buttonSeparatorHeight - 24);
    separator->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    separator->setObjectName(kSeparatorName);
    separator->setFocusPolicy(Qt::NoFocus);
    appendEntry(separator, Qt::AlignCenter);
    _rowLayout->invalidate();
    _rowLayout->activate();
    _outerLayout->activate();
}

void GraphicsWidgetBar::addSpacer()
{
    auto* spacer = new QGraphicsWidget();
    spacer->setObjectName(kSpacerName);
    // Expanding sideways, the spacer takes up spare width and pushes later entries along the row.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spacer->setFocusPolicy(Qt::NoFocus);
    appendEntry(spacer, Qt::AlignCenter);
    _rowLayout->activate();
    _outerLayout->activate();
}

// Ends with an empty entry list, so a widget that was kept can be passed to addWidget() again.
void GraphicsWidgetBar::removeAll()
{
    for (int i = 0; i < _rowLayout->count();) {
        auto* item = _rowLayout->itemAt(i);
        QGraphicsWidget* widget = item && item->isLayout() ? nullptr : static_cast<QGraphicsWidget*>(item);
        if (widget && (widget->objectName() == kSeparatorName || widget->objectName() == kSpacerName)) {
            // Deleting takes it out of the layout, so the next item moves to i.
            delete widget;
            continue;
        }
        ++i;
    }
    // The remaining entries stay children of the bar, which the old row no
    // longer places.
    for (int i = _outerLayout->count() - 1; i >= 0; --i)
        _outerLayout->removeAt(i);
    // The widgets survive this, since a grid layout does not own the widgets placed in it.
    delete _rowLayout;
    _entries.clear();
    _focusedWidget = nullptr;
    _rowLayout = new QGraphicsGridLayout();
    setUpLayout();
}

// Moves the focus to the nearest entry in the given direction that accepts it, and returns false
// when there is none. With entries A, separator, B and the focus on A, next skips index 1 and
// focuses B at index 2. A further next runs off the end and returns false, which handleAction()
// takes as the sign to wrap.
bool GraphicsWidgetBar::focusNextPrevChild(bool next)
{
    if (_entries.isEmpty()) {
        _focusedWidget = nullptr;
        return false;
    }
    QGraphicsWidget* start = getFocusedWidget();
    if (!start)
        start = next ? _entries.first() : _entries.last();
    _focusedWidget = start;

    const int from = int(_entries.indexOf(start));
    const int step = next ? 1 : -1;
    for (int i = from + step; i >= 0 && i < _entries.size(); i += step) {
        QGraphicsWidget* candidate = _entries.at(i);
        if (candidate->focusPolicy() == Qt::NoFocus)
            continue;
        start->clearFocus();
        _focusedWidget = candidate;
        candidate->setFocus(Qt::TabFocusReason);
        candidate->update();
        updateGeometry();
        return true;
    }
    return false;
}

void GraphicsWidgetBar::setFocusToWidget(QGraphicsWidget* widget)
{
    if (!widget) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "invalid widget");
        return;
    }
    if (!_entries.contains(widget)) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "unknown widget");
        return;
    }
    _focusedWidget = widget;
    widget->setFocus(Qt::OtherFocusReason);
}

void GraphicsWidgetBar::resetFocus()
{
    for (QGraphicsWidget* entry : _entries)
        entry->clearFocus();
    _focusedWidget = nullptr;
}

// Only finds the first entry that accepts focus, or null if there is none; it does not move the
// focus.
QGraphicsWidget* GraphicsWidgetBar::getInitialWidget()
{
    for (QGraphicsWidget* entry : _entries) {
        if (entry->focusPolicy() != Qt::NoFocus)
            return entry;
    }
    return nullptr;
}

// Asks the entries themselves instead of using _focusedWidget, which is not updated when the focus
// changes by other means.
QGraphicsWidget* GraphicsWidgetBar::getFocusedWidget() const
{
    for (QGraphicsWidget* entry : _entries) {
        if (entry->hasFocus())
            return entry;
    }
    return nullptr;
}

void GraphicsWidgetBar::handleAction(Action* action)
{
    // The focus test also guarantees that _entries is not empty, which first() and last() below
    // rely on.
    if (!action || action->getSender() == this || !getFocusedWidget())
        return;
    switch (action->getAction()) {
    case Action::RIGHT:
        if (!focusNextPrevChild(true))
            setFocusToWidget(_entries.first());
        break;
    case Action::LEFT:
        if (!focusNextPrevChild(false))
            setFocusToWidget(_entries.last());
        break;
    case Action::UP:
    case Action::DOWN:
        break;
    default:
        // Other actions keep their value, so they stay available to whoever handles the action
        // next.
        return;
    }
    // Overwriting the action marks it as consumed for everyone holding the same object.
    action->setAction(Action::NO_ACTION);
}

void GraphicsWidgetBar::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    // Asking for the size the bar already has sends no new resize event, so this does not recurse.
    resize(event->newSize().width(), geometry().height());
    _rowLayout->invalidate();
    _rowLayout->activate();
    // In the bar's own coordinates: a bar at the bottom of the screen would
    // otherwise place its row below itself.
    _outerLayout->setGeometry(QRectF(QPointF(0, 0), size()));
    _outerLayout->invalidate();
    _outerLayout->activate();
    update();
}

void GraphicsWidgetBar::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!painter)
        return;
    // Along the bottom edge in the bar's own coordinates, wherever the bar stands.
    painter->setPen(_bottomSeparatorPen);
    // The strip lies wholly inside the bar: with a height of 80 and a pen width of 2 it covers y
    // from 78 to 80.
    const double w = _bottomSeparatorPen.width();
    painter->fillRect(QRectF(0, size().height() - w, size().width(), w),
                      QBrush(_bottomSeparatorPen.color(), Qt::SolidPattern));
}
