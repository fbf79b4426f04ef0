#pragma once

#include "CtxAbstractCard.h"

class MediaList;
class MediaObject;

// A face that shows one media object of one list: what the menu and
// information card's controller and the views' card hubs take as faces.
class CtxAbstractServiceCard : public CtxAbstractCard {
    Q_OBJECT

public:
    using CtxAbstractCard::CtxAbstractCard;

    virtual void setMediaObject(MediaList* list, MediaObject* object) = 0;
    // The list and object last given; null once they are deleted.
    virtual MediaList* getMediaList() = 0;
    virtual MediaObject* getMediaObject() = 0;
};
