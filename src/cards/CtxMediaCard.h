#pragma once

#include "CtxAbstractServiceCard.h"

#include <QPointer>

class CtxCardMediaWidget;
#include "SwipeGesture.h"
class MediaList;
class MediaObject;
class Properties;
class QGraphicsGridLayout;

// The face that shows one programme, clip, recording or scheduling: four
// slots stacked top to bottom (top, info, centre, bottom), each holding a card
// area. The card hands its object and its actions to the areas in slot order;
// a click on the top or info area, or an ENTER or INFO no area took, asks the
// controller to turn the card over, and a swipe on any area becomes the
// card's own swipe. Sizes come from "ctxmediacard.properties". A card
// without areas is a blank face. The card owns its areas.
class CtxMediaCard : public CtxAbstractServiceCard {
    Q_OBJECT

public:
    // Made hidden, at the parent's size (the container of the controller
    // that will show it).
    explicit CtxMediaCard(QGraphicsWidget* parent);

    void createLayout() override;
    void initializeLayout() override;
    void updateContents() override;
    int getCardTypeId() override { return CARD_TYPE_MEDIA; }
    void handleAction(Action* action) override;

    void setMediaObject(MediaList* list, MediaObject* object) override;
    MediaList* getMediaList() override;
    MediaObject* getMediaObject() override;

    // Installs an area (null is ignored); an area already in the slot is
    // deleted. The area shows the card's object at once.
    virtual void setTopWidget(CtxCardMediaWidget* widget);
    virtual void setInfoWidget(CtxCardMediaWidget* widget);
    virtual void setCenterWidget(CtxCardMediaWidget* widget);
    virtual void setBottomWidget(CtxCardMediaWidget* widget);

public slots:
    void slot_topClicked();
    void slot_swipeTriggered(SwipeGesture* gesture);

private:
    enum Slot { SLOT_TOP = 0, SLOT_INFO = 1, SLOT_CENTER = 2, SLOT_BOTTOM = 3, SLOT_COUNT = 4 };

    void install(Slot slot, CtxCardMediaWidget* widget);

    QGraphicsGridLayout* _layout = nullptr;
    Properties* _theme = nullptr;
    // An area may be deleted by whoever holds it too.
    QPointer<CtxCardMediaWidget> _areas[SLOT_COUNT];
    QPointer<MediaList> _list;
    QPointer<MediaObject> _object;
    int _margin = 4;
    int _contentWidth = 0;
    int _heights[SLOT_COUNT] = {49, 100, 120, 36};
};
