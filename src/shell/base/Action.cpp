#include "Action.h"

Action::Action(QObject* sender, Action::Actions action, QVariant param)
    : QObject(sender)
    , _action(checked(action))
    , _param(param)
    , _sender(sender)
{
}

void Action::setAction(Action::Actions action)
{
    _action = checked(action);
}

Action::Actions Action::checked(Action::Actions action)
{
    // Codes come from theme key maps and plug-in events as plain numbers;
    // anything outside the table means no command.
    const int code = static_cast<int>(action);
    if (code < NO_ACTION || code > OPEN_URL)
        return NO_ACTION;
    return action;
}
