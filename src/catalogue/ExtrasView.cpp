/*
 * Builds one full-screen window from nested grids: the tabs between two side spacers in the upper
 * row, an empty band in the lower one. Paging and focus calls go down to the tab widget, while its
 * page changes and the close button's clicks come back up as this window's signals. Sizes come
 * from the layout and from resizeEvent, which both depend on the height last given to the bottom
 * band.
 */
#include "ExtrasView.h"

#include "Action.h"
#include "ExtrWidgetFactory.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "TabGraphicsWidget.h"

#include <QGraphicsGridLayout>
#include <QGraphicsSceneResizeEvent>
#include <QToolButton>

ExtrasView::ExtrasView(Properties* properties, QGraphicsObject* parent)
    : View(QStringLiteral("EXTRAS_VIEW"), parent)
    , _properties(properties)
    , _mainLayout(new QGraphicsGridLayout())
    , _tabs(new TabGraphicsWidget(properties, nullptr))
    , _closeButton(ExtrWidgetFactory::createToolButton(QStringLiteral("icon_exit"), QStringLiteral("icons/icons.svg"),
                                                       QSize(), QSize()))
{
    // These three must exist before setGeometry below: it sends a resize event at once, and
    // resizeEvent uses the spacers and the band.
    _bottomMargin = new QGraphicsWidget(this);
    _leftSpacer = new QGraphicsWidget(this);
    _rightSpacer = new QGraphicsWidget(this);
    connect(_closeButton, &QToolButton::clicked, this, &ExtrasView::slot_closeButtonClicked);
    connect(_tabs, &TabGraphicsWidget::signal_pageChanged, this, &ExtrasView::slot_pageChanged);

    initLayoutDefaults();
    const QSize screen = ScreenGeometryUtils::getScreenSize();
    setGeometry(0, 0, screen.width(), screen.height());
    for (QGraphicsWidget* spacer : {_leftSpacer, _rightSpacer}) {
        spacer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        spacer->setPreferredWidth(ScreenGeometryUtils::getMarginWidth());
    }
    _bottomMargin->resize(size().width(), 0);

    auto* inner = new QGraphicsGridLayout();
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->addItem(_leftSpacer, 0, 0);
    inner->addItem(_tabs, 0, 1);
    inner->addItem(_rightSpacer, 0, 2);
    _mainLayout->setContentsMargins(0, 0, 0, 0);
    _mainLayout->setSpacing(0);
    _mainLayout->addItem(inner, 0, 0);
    _mainLayout->addItem(_bottomMargin, 1, 0);
    _mainLayout->setGeometry(geometry());
    setLayout(_mainLayout);

    setLookAndFeel();
    _tabs->setCornerWidget(_closeButton);
    _mainLayout->activate();
    update();
    // The window's own painting is kept in a pixmap from here on, so a changed look shows only
    // after update(), which is why slot_pageChanged calls it.
    setCacheMode(QGraphicsItem::ItemCoordinateCache);
}

// The layout and the widgets in it go with the View part; the close button
// goes with the tab widget, which holds it in its title row.
ExtrasView::~ExtrasView() = default;

void ExtrasView::setLookAndFeel()
{
    _closeButton->setFont(ScreenGeometryUtils::getFont(
        QString::fromStdString(_properties->getString("button-text-font", "Arial, 10, 1, 0;")), true));
    _closeButton->setText(tr("button.close"));
}

void ExtrasView::retranslate()
{
    _closeButton->setText(tr("button.close"));
}

void ExtrasView::addTab(const QString& title, QWidget* page)
{
    _tabs->addTab(title, page);
}

void ExtrasView::removeTab(QWidget* page)
{
    _tabs->removeTab(page);
}

void ExtrasView::setPage(QWidget* page)
{
    // The close button is not a page of the tab widget, so it is focused through the corner. A
    // null page goes to the tab widget like a real one.
    if (page && page == _closeButton)
        _tabs->focusCornerWidget();
    else
        _tabs->setFocusToWidget(page);
}

QWidget* ExtrasView::getCurrentPage() const
{
    return _tabs->getCurrentPage();
}

int ExtrasView::getPageWidth() const
{
    return _tabs->getPageWidth();
}

int ExtrasView::getPageHeight() const
{
    return _tabs->getPageHeight();
}

void ExtrasView::prevPage()
{
    _tabs->focusPrevious();
}

void ExtrasView::nextPage()
{
    _tabs->focusNext();
}

void ExtrasView::focusCurrent()
{
    _tabs->focusCurrent();
}

void ExtrasView::closeView()
{
    // Clicking the button sends BACK along the same path as a mouse click: clicked, then
    // slot_closeButtonClicked, then this window's signal.
    _closeButton->click();
}

void ExtrasView::handleAction(Action* action)
{
    if (!action || action->getSender() == this)
        return;
    if (action->getAction() == Action::ENTER && _closeButton->hasFocus())
        _closeButton->click();
    // NO_ACTION marks the action as used up for whoever reads it next. It is set last, since the
    // test for ENTER above needs the original code.
    action->setAction(Action::NO_ACTION);
}

// Adds no widget but sets the height of the existing band, so a second call replaces the first.
// The minimum height keeps the layout from squeezing the empty band to nothing. In a window 1080
// high, a band of 110 leaves the tabs 970.
void ExtrasView::addBottomMarginWidget(int height)
{
    _bottomMargin->setMinimumHeight(height);
    _bottomMargin->resize(size().width(), height);
    _tabs->resize(size().width(), size().height() - _bottomMargin->size().height());
    _mainLayout->invalidate();
    _mainLayout->activate();
}

void ExtrasView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    paintLayoutDefaults(painter);
}

void ExtrasView::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    const QSizeF size = event->newSize();
    // With a margin of 40 and an overhead of 6, each side is 40 + 3 = 43, and a window 1920 wide
    // leaves 1920 - 86 = 1834 for the tabs. The spacers are resized first because the tabs' width
    // is worked out from their actual sizes.
    const int side = ScreenGeometryUtils::getMarginWidth() + ScreenGeometryUtils::getPixelOverhead() / 2;
    for (QGraphicsWidget* spacer : {_leftSpacer, _rightSpacer}) {
        spacer->setPreferredWidth(side);
        spacer->resize(side, size.height());
    }
    _tabs->resize(size.width() - _rightSpacer->size().width() - _leftSpacer->size().width(),
                  size.height() - _bottomMargin->size().height());
    View::resizeEvent(event);
}

void ExtrasView::slot_closeButtonClicked(bool)
{
    emit signal_closeButtonClicked();
}

void ExtrasView::slot_pageChanged(QWidget* page)
{
    update();
    emit signal_pageChanged(page);
}
