#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <vector>

#include "AbstractPluginHandler.h"
#include "InputPluginListener.h"

class InputPlugin;
class NtfInputEventImpl;

// The one handler of every input plug-in: their listener, whose events its
// notifier turns into actions. Events arrive on the plug-ins' threads and
// pass only while the handler is active (one flag for all plug-ins);
// everything else runs on the GUI thread.
class InputPluginHandler : public AbstractPluginHandler, public InputPluginListener {
    Q_OBJECT

public:
    InputPluginHandler(QByteArray dataPath, QByteArray libraryPath);
    // Unregisters from every plug-in first, then deletes the notifier.
    ~InputPluginHandler() override;

    // The plug-in's index; -1 for null.
    int init(Plugin* plugin);
    bool start(unsigned index);
    void quit() override;
    QList<AbstractNotifier*>* getNotifiers() override;
    // "<plug-in name>_events.properties"; empty for a plug-in not of this handler.
    QString getPropertyFileName(void* plugin);
    std::vector<InputPlugin*> getPlugins();
    bool isActive() const { return _active; }

    // Plug-in threads.
    void notifyInputEventReceived(Plugin* plugin, std::vector<InputPluginEvent> events) override;

private:
    std::atomic<bool> _active{false};
    std::vector<InputPlugin*> _plugins;
    QByteArray _dataPath;
    QByteArray _libraryPath;
    QList<AbstractNotifier*> _notifiers;
    NtfInputEventImpl* _notifier;
};
