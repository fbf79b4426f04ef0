/*
 * Assembles the menu and information cards from four areas: name, details, centre and bottom. The
 * public functions choose the kind of details and the button list; buildCard() creates the areas
 * as children of the card, lays them out, hands them over and connects them to the hub. The order
 * of a button list is also the key order, as ACTION_1 to ACTION_4 click by position. What the hub
 * has available is asked while a menu is built, so a later change doesn't alter an existing card.
 */
#include "CtxCardFactory.h"

#include "CtxButtonArea.h"
#include "CtxClipInfoArea.h"
#include "CtxDescriptionArea.h"
#include "CtxMainCardControl.h"
#include "CtxMediaCard.h"
#include "CtxNameAreaWidget.h"
#include "CtxProgramInfoArea.h"
#include "CtxRecommendationBottomArea.h"
#include "MediaList.h"
#include "TextIconButton.h"
#include "ViewBarButtonFactory.h"

#include <QList>

namespace {

// Picks the details area only. Buttons or description is a separate choice, so the scheduling and
// recording menus use Clip as well.
enum class InfoKind { Program, Clip };

// A menu card's buttons; empty for the info cards, which show the
// description in the centre.
using ButtonTypes = QList<ButtonBase::ButtonType>;

template <typename Area>
Area* laidOut(Area* area)
{
    // Returns the concrete type, so callers can still reach members such as setButtons() and the
    // area's own signals.
    area->initializeLayout();
    return area;
}

CtxMediaCard* buildCard(CtxMainCardControl* hub, QGraphicsWidget* parent, InfoKind info, bool menu,
                        const ButtonTypes& buttonTypes)
{
    auto* card = new CtxMediaCard(parent);
    // The parent must not be null, and the card takes the size it has at this moment.
    card->resize(parent->size());

    CtxCardMediaWidget* top = laidOut(new CtxNameAreaWidget(card));
    // One side needs the cast: the two areas are different pointer types, and the conditional
    // operator won't look for their common base.
    CtxCardMediaWidget* infoArea = info == InfoKind::Program
                                       ? static_cast<CtxCardMediaWidget*>(laidOut(new CtxProgramInfoArea(card)))
                                       : laidOut(new CtxClipInfoArea(card));
    auto* bottom = laidOut(new CtxRecommendationBottomArea(card));
    CtxCardMediaWidget* centre = nullptr;
    CtxButtonArea* buttonArea = nullptr;
    if (menu) {
        buttonArea = laidOut(new CtxButtonArea(card));
        QList<ButtonBase*> buttons;
        for (ButtonBase::ButtonType type : buttonTypes)
            buttons.append(ViewBarButtonFactory::getButton(type, buttonArea));
        buttonArea->setButtons(buttons);
        centre = buttonArea;
    } else {
        centre = laidOut(new CtxDescriptionArea(card));
    }

    card->setTopWidget(top);
    card->setInfoWidget(infoArea);
    card->setCenterWidget(centre);
    card->setBottomWidget(bottom);
    // Comes after the four setters, so that the card's layout finds its areas in place.
    card->initializeLayout();

    if (buttonArea) {
        QObject::connect(buttonArea, &CtxButtonArea::signal_buttonClicked, hub,
                         &CtxMainCardControl::slot_buttonClicked);
        QObject::connect(buttonArea, &CtxButtonArea::signal_notify, hub, &CtxMainCardControl::slot_notify);
    }
    QObject::connect(bottom, &CtxRecommendationBottomArea::signal_recommendersClicked, hub,
                     &CtxMainCardControl::slot_recommendersButtonClicked, Qt::UniqueConnection);
    // Cards built with the same hub all listen to this one signal. Qt drops the connections when
    // either end is deleted.
    QObject::connect(hub, &CtxMainCardControl::signal_updateIndicators, bottom,
                     &CtxRecommendationBottomArea::slot_updateIndicators);
    return card;
}

ButtonTypes favouriteMenu(CtxMainCardControl* hub, ButtonBase::ButtonType last, bool lastAvailable)
{
    ButtonTypes types{ButtonBase::ButtonFavoriteAdd};
    // A missing entry moves the later ones up: Extras is on ACTION_3 with recommendations and on
    // ACTION_2 without.
    if (hub->socialMediaAvailable())
        types.append(ButtonBase::ButtonRecommend);
    types.append(ButtonBase::ButtonExtras);
    if (lastAvailable)
        types.append(last);
    return types;
}

} // namespace

CtxMediaCard* CtxCardFactory::createProgramInfoCard(CtxMainCardControl* hub, QGraphicsWidget* parent)
{
    return buildCard(hub, parent, InfoKind::Program, false, {});
}

CtxMediaCard* CtxCardFactory::createProgramMenuCard(CtxMainCardControl* hub, QGraphicsWidget* parent)
{
    // The reminder comes last, so the action keys keep their buttons.
    ButtonTypes types = favouriteMenu(hub, ButtonBase::ButtonRecordStart, hub->recorderAvailable());
    // With everything available this is the fifth button, in a third row and beyond ACTION_4,
    // reached with the focus keys. With neither recommendations nor a recorder it is third, on
    // ACTION_3.
    types.append(ButtonBase::ButtonRemind);
    return buildCard(hub, parent, InfoKind::Program, true, types);
}

CtxMediaCard* CtxCardFactory::createClipInfoCard(CtxMainCardControl* hub, QGraphicsWidget* parent)
{
    return buildCard(hub, parent, InfoKind::Clip, false, {});
}

CtxMediaCard* CtxCardFactory::createClipMenuCard(CtxMainCardControl* hub, QGraphicsWidget* parent)
{
    // The remove button is always built in; the button area shows it only for a recording that
    // isn't playing.
    return buildCard(hub, parent, InfoKind::Clip, true, favouriteMenu(hub, ButtonBase::ButtonRecordRemove, true));
}

CtxMediaCard* CtxCardFactory::createSchedulingMenuCard(CtxMainCardControl* hub, QGraphicsWidget* parent)
{
    return buildCard(hub, parent, InfoKind::Clip, true,
                     {ButtonBase::ButtonExtras, ButtonBase::ButtonSchedulingRemove});
}

CtxMediaCard* CtxCardFactory::createRecordingMenuCard(CtxMainCardControl* hub, QGraphicsWidget* parent)
{
    // ButtonRecordRemove is tied to the object by the button area, so it can disappear while the
    // recording plays; the other two keep the look they were made with.
    return buildCard(hub, parent, InfoKind::Clip, true,
                     {ButtonBase::ButtonExtras, ButtonBase::ButtonRecordRemove, ButtonBase::ButtonRecordPlay});
}

CtxMediaCard* CtxCardFactory::createRecordingActiveMenuCard(CtxMainCardControl* hub, QGraphicsWidget* parent)
{
    return buildCard(hub, parent, InfoKind::Clip, true,
                     {ButtonBase::ButtonExtras, ButtonBase::ButtonRecordStop, ButtonBase::ButtonRecordPlay});
}
