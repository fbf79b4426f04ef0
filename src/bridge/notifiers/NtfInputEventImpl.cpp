/*
 * Turns plug-in events into actions. A plug-in needs its mapping loaded first; events from one
 * without a mapper, or without a binding for the event, are dropped silently.
 */
#include "NtfInputEventImpl.h"

#include "Action.h"
#include "ActionMapper.h"
#include "InputPluginHandler.h"

#include <QThread>

NtfInputEventImpl::NtfInputEventImpl(InputPluginHandler* handler) : _handler(handler) {}

bool NtfInputEventImpl::output_loadEventMappings(void* plugin)
{
    if (!plugin)
        return false;
    const QString fileName = _handler ? _handler->getPropertyFileName(plugin) : QString();
    auto* mapper = new ActionMapper(fileName, plugin, this);
    QMutexLocker locker(&_mappersMutex);
    _mappers.push_back(mapper);
    return true;
}

void NtfInputEventImpl::output_inputEventReceived(void* plugin, std::vector<InputPluginEvent> events)
{
    // The pointer is used after the mutex is released. That works because mappers are only added
    // to the list here and have this notifier as parent.
    ActionMapper* mapper = nullptr;
    {
        QMutexLocker locker(&_mappersMutex);
        for (ActionMapper* candidate : _mappers) {
            if (candidate->getPlugin() == plugin) {
                mapper = candidate;
                break;
            }
        }
    }
    if (!mapper || events.empty())
        return;
    const Action* binding = mapper->getAction(int(events.front()));
    if (!binding)
        return;
    // An action made off the GUI thread has no parent: a Qt parent must
    // live in the same thread. Its sender still names this notifier.
    QObject* parent = QThread::currentThread() == thread() ? this : nullptr;
    // A fresh copy for each event: the receiver deletes the action, while the mapper's binding
    // must remain for the next one.
    auto* action = new Action(parent, binding->getAction(), binding->getParam());
    action->setSender(this);
    emit signal_handleAction(action);
}
