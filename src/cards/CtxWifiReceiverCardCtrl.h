#pragma once

#include "CtxBaseCardControl.h"

#include <QPointer>
#include <QStringList>

class CtxInvisibleCard;
class CtxWifiReceiverCard;

// Shows the Wi-Fi receiver face as a single-face card for the long time-out,
// hides it on Cancel and passes the chosen name on; the owner hides it after
// a choice and talks to the receiver. initialize() must run first.
class CtxWifiReceiverCardCtrl : public CtxBaseCardControl {
    Q_OBJECT

public:
    CtxWifiReceiverCardCtrl();
    ~CtxWifiReceiverCardCtrl() override;

    void initialize() override;
    void setCards(CtxAbstractCard* incoming, CtxAbstractCard* outgoing) override;
    void setAnimation(CtxContextCard::Animations animation, ANIMATION_DIRECTION direction) override;
    // Goes to the face while it is visible.
    void handleAction(Action* action) override;

    void setReceiverNames(QStringList names);
    void showReceiverCard();

    CtxWifiReceiverCard* getFace() const;

signals:
    void signal_wifiReceiverSelected(QString name);

public slots:
    void slot_wifiReceiverSelected(QString name);
    void slot_closeRecommendationCard();

private:
    // Children of the container, which the owner's scene may delete first.
    QPointer<CtxWifiReceiverCard> _face;
    QPointer<CtxInvisibleCard> _emptyFace;
};
