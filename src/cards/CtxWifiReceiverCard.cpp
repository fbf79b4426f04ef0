/*
 * Shows a list of receiver names with a Select and a Cancel button and reports the outcome through
 * signals. The constructor makes the widgets and lays them out; updateContents() repeats the
 * layout, which is written so that items and connections are not doubled. setReceiverNames()
 * refills the list, a click on an entry remembers it in _chosen and brings up the Select button,
 * and Select then sends the name of that entry.
 */
#include "CtxWifiReceiverCard.h"

#include "Action.h"
#include "CardLayout.h"
#include "CardListLayout.h"
#include "CardTheme.h"
#include "FFGraphicsWidget.h"
#include "KineticScroller.h"
#include "TextIconButton.h"
#include "UITextArea.h"
#include "ViewBarButtonFactory.h"

#include <QFontMetrics>
#include <QGraphicsGridLayout>
#include <QGraphicsProxyWidget>
#include <QListWidget>

namespace {

const QSize kButtonSize(100, 42);
const int kListHeight = 188;
// Types from QListWidgetItem::UserType upwards are free for an application's own items.
const int kEntryType = QListWidgetItem::UserType + 2;
const int kEntryHeight = 40;
// Room left and right of the title and the list inside the card.
const int kSideMargin = 16;

} // namespace

CtxWifiReceiverCard::CtxWifiReceiverCard(QGraphicsWidget* parent) : CtxAbstractCard(parent)
{
    // The look comes from the related-content card's properties, so a change to them shows on this
    // card too.
    _theme = cardTheme(CTX_RELATED_CONTENT_CARD_PROPERTIES);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (parent)
        resize(parent->size());
    // close() deletes the card, so plain pointers to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    createLayout();
    initializeLayout();
    setCacheMode(ScreenGeometryUtils::getItemsCacheMode());
}

void CtxWifiReceiverCard::createLayout()
{
    _listProxy = new QGraphicsProxyWidget(this);
    _grid = new QGraphicsGridLayout();
    _list = new QListWidget();
    _list->setObjectName(QStringLiteral("CtxRecommendationCard-ListWidget"));
    _scroller = new KineticScroller(this);
    _scroller->setScrollable(_list);
    _container = new FFGraphicsWidget(this);
    _container->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    _selectButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonNextTextOnly, this);
    _selectButton->setText(tr("button.select"));
    // Stays hidden until slot_receiverItemClicked() has an entry to select.
    _selectButton->hide();
    _cancelButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonNextTextOnly, this);
    _cancelButton->setText(tr("button.cancel"));
    _topSpacer = new QGraphicsWidget(this);
    _title = new UITextArea(this);
    _title->setText(tr("receiver.found"));
}

void CtxWifiReceiverCard::initializeLayout()
{
    const QFont buttonFont = cardFont(_theme, "button-text-font", "Arial,15,0,0");
    for (ButtonBase* button : {_selectButton, _cancelButton}) {
        button->setFont(buttonFont);
        button->setObjectName(QStringLiteral("CtxRecommendationCard-Button"));
        button->resize(kButtonSize);
    }
    _grid->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    _topSpacer->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    _topSpacer->setPreferredHeight(cardHeight(_theme, "top-spacer-size", 13));

    QFont titleFont = cardFont(_theme, "header-font", "Arial, 24, 0, 0;");
    titleFont.setWeight(QFont::Bold);
    _title->setFont(titleFont, cardColor(_theme, "header-font-color", "E6E6E6"));
    _title->setAlignment(Qt::AlignHCenter);
    // The margin is kept free on both sides: a card 400 wide gives 400 - 2 * 16 = 368, and the
    // list below gets the same width.
    _title->setPreferredWidth(size().width() - 2 * kSideMargin);
    // One line of the title font plus 8: a line spacing of 30 gives a height of 38.
    _title->setPreferredHeight(QFontMetrics(titleFont).lineSpacing() + 8);

    setUpCardList(_list, _listProxy, kListHeight);
    _listProxy->setMaximumWidth(size().width());
    _listProxy->setPreferredWidth(size().width() - 2 * kSideMargin);
    // The list is embedded on the first run only; later runs find it in its proxy already.
    if (_listProxy->widget() != _list)
        _listProxy->setWidget(_list);
    const int buttonHeight = cardHeight(_theme, "button-height", 42);
    for (ButtonBase* button : {_selectButton, _cancelButton}) {
        button->setPreferredHeight(buttonHeight);
        button->setMinimumHeight(buttonHeight);
    }

    const Qt::Alignment cell = Qt::AlignHCenter | Qt::AlignTop;
    placeOnce(_grid, _topSpacer, 0, 0, 1, 2, cell);
    placeOnce(_grid, _title, 1, 0, 1, 2, cell);
    placeOnce(_grid, _listProxy, 2, 0, 1, 2, cell);
    placeOnce(_grid, _selectButton, 3, 0, cell);
    placeOnce(_grid, _cancelButton, 3, 1, cell);
    _grid->setGeometry(geometry());
    // The container owns the grid once it is set, so a repeated run leaves it in place.
    if (_container->layout() != _grid)
        _container->setLayout(_grid);
    _container->resize(size());
    _grid->setHorizontalSpacing(32);

    // Taking the connections off before making them again keeps one of each when the layout is
    // repeated; a doubled one would send a choice twice.
    disconnect(_selectButton, &ButtonBase::clicked, this, &CtxWifiReceiverCard::slot_okButtonClicked);
    disconnect(_cancelButton, &ButtonBase::clicked, this, &CtxWifiReceiverCard::slot_cancelButtonClicked);
    disconnect(_list, &QListWidget::itemClicked, this, &CtxWifiReceiverCard::slot_receiverItemClicked);
    connect(_selectButton, &ButtonBase::clicked, this, &CtxWifiReceiverCard::slot_okButtonClicked);
    connect(_cancelButton, &ButtonBase::clicked, this, &CtxWifiReceiverCard::slot_cancelButtonClicked);
    connect(_list, &QListWidget::itemClicked, this, &CtxWifiReceiverCard::slot_receiverItemClicked);
    // Works out the positions now instead of waiting for the next layout event.
    _grid->invalidate();
    _grid->activate();
}

void CtxWifiReceiverCard::updateContents()
{
    initializeLayout();
    update();
}

void CtxWifiReceiverCard::setReceiverNames(QStringList names)
{
    _list->clear();
    // clear() has deleted the entries, so a choice kept from before would point at a freed one.
    _chosen = nullptr;
    // No name or one name gives the singular title, two or more the plural.
    _title->setText(names.size() < 2 ? tr("receiver.found") : tr("receivers.found"));
    for (const QString& name : names) {
        auto* entry = new QListWidgetItem(name, _list, kEntryType);
        entry->setData(Qt::FontRole, cardFont(_theme, "item-font", "Arial, 15, 0, 0;"));
        entry->setData(Qt::ForegroundRole, QBrush(cardColor(_theme, "item-font-color", "CCCCCC")));
        entry->setData(Qt::SizeHintRole, QSize(_list->width(), kEntryHeight));
    }
}

void CtxWifiReceiverCard::slot_receiverItemClicked(QListWidgetItem* item)
{
    _selectButton->show();
    _chosen = item;
}

void CtxWifiReceiverCard::slot_okButtonClicked(bool)
{
    // Without a chosen entry nothing is sent. Only the displayed text goes out, so the listener
    // knows the receiver by its name alone.
    if (_chosen)
        emit signal_receiverSelected(_chosen->data(Qt::DisplayRole).toString());
}

void CtxWifiReceiverCard::slot_cancelButtonClicked(bool)
{
    emit signal_cancelButtonClicked();
}

void CtxWifiReceiverCard::handleAction(Action* action)
{
    // The keys are left to the shared list-card handler, which gets the list and both buttons to
    // work on.
    handleCardListKeys(action, this, _list, _selectButton, _cancelButton);
}
