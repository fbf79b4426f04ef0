/*
 * Stacks up to four areas in a one-column grid and feeds them all the same list and object. The
 * constructor reads the sizes before it builds the grid, which is still empty then. Areas arrive
 * later through the set methods, which all lead to install(); that fills and wires an area but
 * gives it no place, so initializeLayout() must run again afterwards. Content and actions then
 * walk the slots in order and skip the empty ones.
 */
#include "CtxMediaCard.h"

#include "Action.h"
#include "CardLayout.h"
#include "CardTheme.h"
#include "CtxCardMediaWidget.h"
#include "MediaList.h"

#include <QGraphicsGridLayout>

namespace {

// Indexed by Slot, so the rows below must keep the order of that enum. contentWidth gives the area
// the card's inner width, and flips makes a click on it ask for a turn.
struct SlotLook {
    QSizePolicy::Policy horizontal;
    QSizePolicy::Policy vertical;
    bool contentWidth;
    bool flips;
    Qt::Alignment alignment;
};

// Top, info, centre and bottom.
const SlotLook kSlots[] = {
    {QSizePolicy::MinimumExpanding, QSizePolicy::Preferred, true, true, Qt::AlignTop},
    {QSizePolicy::Preferred, QSizePolicy::Preferred, true, true, Qt::AlignTop},
    {QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding, false, false, Qt::AlignCenter},
    {QSizePolicy::Preferred, QSizePolicy::Preferred, true, false, Qt::AlignBottom},
};

} // namespace

CtxMediaCard::CtxMediaCard(QGraphicsWidget* parent)
    : CtxAbstractServiceCard(parent)
{
    setFocusPolicy(Qt::NoFocus);
    _theme = cardTheme(CTX_MEDIA_CARD_PROPERTIES);
    _margin = cardHeight(_theme, "margin-size", 4);
    _heights[SLOT_TOP] = cardHeight(_theme, "namewidget-height", 49);
    _heights[SLOT_INFO] = cardHeight(_theme, "infowidget-height", 100);
    _heights[SLOT_CENTER] = cardHeight(_theme, "centerwidget-height", 120);
    _heights[SLOT_BOTTOM] = cardHeight(_theme, "bottomwidget-height", 36);
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (parent) {
        resize(parent->size());
        setPreferredSize(parent->size());
        // Worked out only in the constructor, so a later resize leaves it unchanged. A parent 400
        // wide with a margin of 4 gives 400 - 8 = 392.
        _contentWidth = int(parent->size().width()) - 2 * _margin;
    } else {
        _contentWidth = int(geometry().width()) - 2 * _margin;
    }
    hide();
    createLayout();
    initializeLayout();
    setCacheMode(ScreenGeometryUtils::getItemsCacheMode());
    setAttribute(Qt::WA_DeleteOnClose);
}

void CtxMediaCard::createLayout()
{
    _layout = new QGraphicsGridLayout();
    _layout->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

void CtxMediaCard::initializeLayout()
{
    _layout->setPreferredSize(_contentWidth, size().height());
    _layout->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _layout->setContentsMargins(_margin, _margin, _margin, _margin);
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        CtxCardMediaWidget* area = _areas[slot];
        if (!area)
            continue;
        area->setPreferredHeight(_heights[slot]);
        // The slot number is the grid row, so an empty slot leaves its row without an item.
        placeOnce(_layout, area, slot, 0, kSlots[slot].alignment);
    }
    _layout->setSpacing(_margin);
    if (layout() != _layout)
        setLayout(_layout);
    // invalidate() drops the cached geometry, and activate() arranges the areas at once instead of
    // on the next layout event.
    _layout->invalidate();
    _layout->activate();
    update();
}

void CtxMediaCard::install(Slot slot, CtxCardMediaWidget* widget)
{
    if (!widget)
        return;
    if (CtxCardMediaWidget* old = _areas[slot]) {
        // Without this return, installing the same area twice would delete it and then go on using
        // it.
        if (old == widget)
            return;
        disconnect(old, nullptr, this, nullptr);
        removeFromLayout(_layout, old);
        delete old;
    }
    widget->setMediaContent(_list, _object);
    _areas[slot] = widget;
    const SlotLook& look = kSlots[slot];
    if (look.contentWidth)
        widget->setPreferredWidth(_contentWidth);
    widget->setSizePolicy(look.horizontal, look.vertical);
    if (look.flips)
        connect(widget, &CtxCardMediaWidget::signal_clicked, this, &CtxMediaCard::slot_topClicked);
    connect(widget, &CtxCardMediaWidget::signal_triggerSwipe, this, &CtxMediaCard::slot_swipeTriggered);
}

void CtxMediaCard::setTopWidget(CtxCardMediaWidget* widget)
{
    install(SLOT_TOP, widget);
}

void CtxMediaCard::setInfoWidget(CtxCardMediaWidget* widget)
{
    install(SLOT_INFO, widget);
}

void CtxMediaCard::setCenterWidget(CtxCardMediaWidget* widget)
{
    install(SLOT_CENTER, widget);
}

void CtxMediaCard::setBottomWidget(CtxCardMediaWidget* widget)
{
    install(SLOT_BOTTOM, widget);
}

void CtxMediaCard::setMediaObject(MediaList* list, MediaObject* object)
{
    _list = list;
    _object = object;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        if (CtxCardMediaWidget* area = _areas[slot])
            area->setMediaContent(list, object);
    }
    update();
}

MediaList* CtxMediaCard::getMediaList()
{
    return _list;
}

MediaObject* CtxMediaCard::getMediaObject()
{
    return _object;
}

void CtxMediaCard::updateContents()
{
    if (!_list)
        return;
    // Sends the stored pair again, so that each area can read the model afresh.
    setMediaObject(_list, _object);
    _layout->invalidate();
    _layout->activate();
}

void CtxMediaCard::handleAction(Action* action)
{
    if (!action || action->getSender() == this || !isVisible())
        return;
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        if (CtxCardMediaWidget* area = _areas[slot])
            area->handleAction(action);
    }
    // Read only after the areas have run: an area that used ENTER can set NO_ACTION and so stop
    // the flip.
    const Action::Actions code = action->getAction();
    if (code == Action::ENTER || code == Action::INFO) {
        emit signal_requestFlip();
        action->setAction(Action::NO_ACTION);
    }
}

void CtxMediaCard::slot_topClicked()
{
    // Serves the info area as well, since both rows have flips set.
    emit signal_requestFlip();
}

void CtxMediaCard::slot_swipeTriggered(SwipeGesture* gesture)
{
    emit signal_triggerSwipe(gesture);
}
