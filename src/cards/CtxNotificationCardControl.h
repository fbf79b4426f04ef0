#pragma once

#include "CtxBaseCardControl.h"

#include <QPointer>
#include <QString>

class CtxInvisibleCard;
class CtxNotificationCard;

// Shows the notification face as a single-face card: a cross-fade from the
// empty face, the auto-hide rule of the base, and the user's answer passed on
// (the owner decides whether an answer hides the card). A notification
// without buttons also hides when clicked.
class CtxNotificationCardControl : public CtxBaseCardControl {
    Q_OBJECT

public:
    CtxNotificationCardControl();
    ~CtxNotificationCardControl() override;

    void initialize() override;
    void setCards(CtxAbstractCard* incoming, CtxAbstractCard* outgoing) override;
    void setAnimation(CtxContextCard::Animations animation, ANIMATION_DIRECTION direction) override;
    // Hides a visible card on ACTION_1 to ACTION_4, ENTER and INFO and
    // consumes them.
    void handleAction(Action* action) override;
    // Stores the colour and repaints the face with it.
    virtual void setBackgroundColor(QColor colour);

    void notify(QString header, QString subheader, QString text, int autohideMs, bool showCancel, bool showOk,
                bool showIcon, QString cancelText, QString okText);
    // For a notification refreshed again and again (progress): while the card
    // an earlier notifyUpdate showed is still up, only the content changes and
    // the time-out starts again, without another fade-in.
    void notifyUpdate(QString header, QString subheader, QString text, int autohideMs, bool showCancel,
                      bool showOk, bool showIcon, QString cancelText, QString okText);

signals:
    void signal_notificationResponse(bool response);

public slots:
    void slot_notificationResponse(bool response);

private:
    // False, and logged, before initialize() made the card.
    bool isInitialized(const QString& header);
    // The card as tall as its content, its bottom edge kept where the
    // default places it: a short notice makes no large empty card.
    void fitToContent();

    // Children of the container: the owner's scene may delete them with it.
    QPointer<CtxNotificationCard> _card;
    QPointer<CtxInvisibleCard> _emptyCard;
    bool _updateShown = false;
};
