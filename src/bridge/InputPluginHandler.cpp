/*
 * Connects input plug-ins to one notifier. init registers the handler as a plug-in's listener and
 * returns the index that start later takes; start initialises that plug-in, lets events through
 * and has the notifier load the event mappings. Events that arrive while the shared flag is off
 * are dropped.
 */
#include "InputPluginHandler.h"

#include "InputPlugin.h"
#include "NtfInputEventImpl.h"

InputPluginHandler::InputPluginHandler(QByteArray dataPath, QByteArray libraryPath)
    : _dataPath(dataPath), _libraryPath(libraryPath), _notifier(new NtfInputEventImpl(this))
{
    _notifiers.append(_notifier);
}

InputPluginHandler::~InputPluginHandler()
{
    // Cleared before the listeners are removed, so an event arriving from here on is dropped
    // instead of reaching the notifier.
    _active = false;
    for (InputPlugin* plugin : _plugins)
        plugin->removeInputPluginListener(this);
    delete _notifier;
}

int InputPluginHandler::init(Plugin* plugin)
{
    auto* input = dynamic_cast<InputPlugin*>(plugin);
    if (!input)
        return -1;
    _plugins.push_back(input);
    input->addInputPluginListener(this);
    // The position just filled: the first plug-in gets 0, the second 1.
    return int(_plugins.size()) - 1;
}

bool InputPluginHandler::start(unsigned index)
{
    if (index >= _plugins.size())
        return false;
    InputPlugin* plugin = _plugins[index];
    if (!plugin->init(_dataPath.constData(), _libraryPath.constData())) {
        _active = false;
        return false;
    }
    _active = true;
    _notifier->output_loadEventMappings(static_cast<Plugin*>(plugin));
    return true;
}

void InputPluginHandler::quit()
{
    _active = false;
}

QList<AbstractNotifier*>* InputPluginHandler::getNotifiers()
{
    return &_notifiers;
}

QString InputPluginHandler::getPropertyFileName(void* plugin)
{
    for (InputPlugin* known : _plugins) {
        // Compared as Plugin*, whose address can differ from the InputPlugin's, so the caller's
        // void pointer must come from a Plugin*.
        if (static_cast<void*>(static_cast<Plugin*>(known)) == plugin)
            return QString::fromLatin1(known->getName().c_str()) + QStringLiteral("_events.properties");
    }
    return QString();
}

std::vector<InputPlugin*> InputPluginHandler::getPlugins()
{
    return _plugins;
}

void InputPluginHandler::notifyInputEventReceived(Plugin* plugin, std::vector<InputPluginEvent> events)
{
    if (!_active)
        return;
    _notifier->output_inputEventReceived(plugin, std::move(events));
}
