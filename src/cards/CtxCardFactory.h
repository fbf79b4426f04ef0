#pragma once

#include <QObject>

class CtxMainCardControl;
class CtxMediaCard;
class QGraphicsWidget;

// Builds the seven media cards the views show in the menu/info slot of their
// card hub: info and menu cards of a programme and of a clip, and the menu
// cards of a scheduled, a finished and an active recording. Each card is
// wired to the hub (buttons, notifications, recommenders, indicators). The
// parent is the hub's menu/info card view, of which the card is a child; the
// hub must be initialised. The menu buttons follow the hub's feature flags
// at the moment of the call.
class CtxCardFactory : public QObject {
    Q_OBJECT

public:
    static CtxMediaCard* createProgramInfoCard(CtxMainCardControl* hub, QGraphicsWidget* parent);
    static CtxMediaCard* createProgramMenuCard(CtxMainCardControl* hub, QGraphicsWidget* parent);
    static CtxMediaCard* createClipInfoCard(CtxMainCardControl* hub, QGraphicsWidget* parent);
    static CtxMediaCard* createClipMenuCard(CtxMainCardControl* hub, QGraphicsWidget* parent);
    static CtxMediaCard* createSchedulingMenuCard(CtxMainCardControl* hub, QGraphicsWidget* parent);
    static CtxMediaCard* createRecordingMenuCard(CtxMainCardControl* hub, QGraphicsWidget* parent);
    static CtxMediaCard* createRecordingActiveMenuCard(CtxMainCardControl* hub, QGraphicsWidget* parent);
};
