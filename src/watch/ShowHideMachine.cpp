/*
 * Wires a view to a two-state machine that animates it in and out. The caller starts one of the
 * two timers; its timeout moves the machine to the matching state, whose assigned values the
 * animations run towards.
 */
#include "ShowHideMachine.h"

#include "View.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QSignalTransition>
#include <QState>
#include <QStateMachine>
#include <QTimer>

namespace {

// Fires once when control is back in the event loop; starting it again before that still gives a
// single timeout.
QTimer* immediateTimer(QObject* owner)
{
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setInterval(0);
    return timer;
}

} // namespace

ShowHideMachine ShowHideMachine::build(View* view, int duration, std::initializer_list<Property> properties)
{
    ShowHideMachine made;
    // Has no parent yet: addState() below hands it to the machine.
    auto* root = new QState();
    made.shown = new QState(root);
    auto* hidden = new QState(root);
    auto* group = new QParallelAnimationGroup(view);
    for (const Property& property : properties) {
        made.shown->assignProperty(view, property.name, property.shown);
        hidden->assignProperty(view, property.name, property.hidden);
        // No start or end value is set, so it runs from the property's current value to the one
        // the entered state assigns. A reversal halfway therefore does not jump.
        auto* animation = new QPropertyAnimation(view, property.name, group);
        animation->setDuration(duration);
        animation->setEasingCurve(property.curve);
        group->addAnimation(animation);
    }
    made.machine = new QStateMachine(view);
    made.machine->addState(root);
    made.machine->setInitialState(root);
    root->setInitialState(hidden);
    // Comes only once the hide animation has finished, whereas entered() below comes at its start.
    QObject::connect(hidden, &QState::propertiesAssigned, view, &View::hideStatePolished);
    QObject::connect(made.shown, &QState::entered, view, &View::shownStateEntered);
    made.showTimer = immediateTimer(view);
    made.hideTimer = immediateTimer(view);
    // Set on the root, so the timeout counts whichever child state is active.
    root->addTransition(made.showTimer, &QTimer::timeout, made.shown)->addAnimation(group);
    root->addTransition(made.hideTimer, &QTimer::timeout, hidden)->addAnimation(group);
    made.machine->start();
    return made;
}
