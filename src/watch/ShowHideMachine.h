#pragma once

#include <QEasingCurve>
#include <QVariant>

#include <initializer_list>

class QState;
class QStateMachine;
class QTimer;
class View;

// The show and hide machinery of an animated pop-up: a root state holding a
// hidden state (the initial one) and a shown state, each assigning its
// property values, one animation per property run in parallel on both
// transitions, and two single-shot timers of interval 0 whose expiry moves to
// the shown or the hidden state. The hidden state's propertiesAssigned() runs
// the view's hideStatePolished(), the shown state's entered() its
// shownStateEntered(). Everything is owned by the view; the machine is
// started.
struct ShowHideMachine {
    struct Property {
        const char* name;
        QVariant shown;
        QVariant hidden;
        QEasingCurve::Type curve;
    };

    static ShowHideMachine build(View* view, int duration, std::initializer_list<Property> properties);

    QStateMachine* machine = nullptr;
    QState* shown = nullptr;
    QTimer* showTimer = nullptr;
    QTimer* hideTimer = nullptr;
};
