// The broadcast plug-in as the program runs it: a library directory holding
// libtvplugin (and, for the whole road, the middleware plug-ins), the engine
// made over it, the plug-in found among the engine's plug-ins and a listener
// that keeps everything the plug-in reports, with the engine clock's second.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BroadcastPluginImpl.h"
#include "CeClock.h"
#include "ContentEngine.h"
#include "PluginListener.h"
#include "Program.h"
#include "Service.h"
#include "Eventually.h"
#include "TempDir.h"
#include "ruda_manager.h"

namespace tvtest {

// A library directory of the test's own.
class PluginLibrary {
public:
    // Links the libraries instead of copying them. The middleware plug-ins are left out by
    // default, so that a test can supply its own provider.
    explicit PluginLibrary(bool middlewarePlugins = false)
    {
        link("libtvplugin.so");
        if (middlewarePlugins) {
            link("libsitables.so");
            link("libtuner.so");
        }
        // Made up front because write() and copyFromBuild() create no directories, and names such
        // as "locations/x.txt" need this one.
        std::filesystem::create_directory(m_dir.file("locations"));
    }
    const std::string& path() const { return m_dir.path(); }
    // Replaces a file of the same name. Binary mode keeps line ends exactly as the test gives
    // them.
    void write(const std::string& name, const std::string& text)
    {
        std::ofstream(m_dir.file(name), std::ios::binary) << text;
    }
    // A file of the build's library directory, as the build made it.
    void copyFromBuild(const std::string& name)
    {
        // Throws if the file is already there, so a test can't copy over something it wrote
        // before; it can write over a copy.
        std::filesystem::copy_file(std::string(ORVIK_LIBRARY_DIR) + "/" + name, m_dir.file(name));
    }

private:
    void link(const std::string& name)
    {
        std::filesystem::create_symlink(std::string(ORVIK_LIBRARY_DIR) + "/" + name, m_dir.file(name));
    }
    TempDir m_dir;
};

// Everything the plug-in told its listeners.
class PluginLog : public PluginListener {
public:
    enum Kind { State, Discover, Statistics, Player, ServiceUpdate, ProgramUpdate, ProgramStarted, ProgramEnded,
                CurrentProgram };
    // One record for all kinds: each notification fills the fields it has and the others keep
    // their defaults, so a state of -1 marks an entry that is no state change. Service and Program
    // pointers are kept as reported, and the log does not keep the objects alive.
    struct Entry {
        explicit Entry(Kind what) : kind(what) {}
        Kind kind;
        int state = -1;
        bool finished = false;
        bool successful = false;
        unsigned progress = 0;
        unsigned frequency = 0;
        unsigned found = 0;
        std::vector<std::string> names;
        unsigned char quality = 0;
        unsigned char battery = 0;
        bool started = false;
        bool error = false;
        Service* service = nullptr;
        Program* program = nullptr;
        std::vector<Program*> programs;
        size_t services = 0;
        std::time_t at = 0;
    };

    void notifyDiscover(Plugin*, bool finished, bool successful, unsigned int progress, unsigned int frequency,
                        unsigned int servicesFound, std::vector<std::string> names) override
    {
        Entry entry(Discover);
        entry.finished = finished;
        entry.successful = successful;
        entry.progress = progress;
        entry.frequency = frequency;
        entry.found = servicesFound;
        entry.names = names;
        add(entry);
    }
    void notifyStatistics(Plugin*, unsigned int frequency, unsigned int, bool, unsigned char quality,
                          unsigned char battery) override
    {
        Entry entry(Statistics);
        entry.frequency = frequency;
        entry.quality = quality;
        entry.battery = battery;
        add(entry);
    }
    void notifyPlayer(Plugin*, bool started, bool error) override
    {
        Entry entry(Player);
        entry.started = started;
        entry.error = error;
        add(entry);
    }
    // Only the new state is kept; the one before it is the previous State entry, if there is one.
    void pluginStateChanged(Plugin*, Plugin::PluginState, Plugin::PluginState state) override
    {
        Entry entry(State);
        entry.state = state;
        add(entry);
    }
    void notifyServiceUpdate(Plugin*, std::vector<Service*>* services) override
    {
        // Only the number of services is recorded, and a null list counts as 0.
        Entry entry(ServiceUpdate);
        entry.services = services ? services->size() : 0;
        add(entry);
    }
    void notifyProgramUpdate(Plugin*, Service* service, std::vector<Program*>* programs) override
    {
        Entry entry(ProgramUpdate);
        entry.service = service;
        // The vector is copied, as the plug-in's own may change after the call. A null list leaves
        // programs empty, the same as an empty one.
        if (programs)
            entry.programs = *programs;
        add(entry);
    }
    void notifyProgramStarted(Plugin*, Service* service, Program* program) override
    {
        add(programEntry(ProgramStarted, service, program));
    }
    void notifyProgramEnded(Plugin*, Service* service, Program* program) override
    {
        add(programEntry(ProgramEnded, service, program));
    }
    void notifyCurrentProgram(Plugin*, Service* service, Program* program) override
    {
        add(programEntry(CurrentProgram, service, program));
    }

    // Returns copies made under the lock, so a test can go through them while the plug-in keeps
    // reporting. The order is that of arrival.
    std::vector<Entry> entries(Kind kind) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Entry> out;
        for (const Entry& entry : m_entries) {
            if (entry.kind == kind)
                out.push_back(entry);
        }
        return out;
    }
    std::vector<int> states() const
    {
        std::vector<int> out;
        for (const Entry& entry : entries(State))
            out.push_back(entry.state);
        return out;
    }
    // Waits (real time) until the condition over the entries holds.
    bool waitUntil(const std::function<bool()>& condition, int milliseconds = 20000) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The lock is released around the condition because conditions call entries() or states(),
        // which take the same mutex and would otherwise deadlock. It is taken again before
        // returning, as wait_for needs it held. On a timeout the result is that of a last check.
        return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] {
            lock.unlock();
            bool met = condition();
            lock.lock();
            return met;
        });
    }
    // Looks at the latest state only. If states 1 and 2 follow each other quickly, a wait for 1
    // may find 2 already there and time out; use states() for a state that is only passed through.
    bool waitForState(int state, int milliseconds = 20000) const
    {
        return waitUntil([&] { return !states().empty() && states().back() == state; }, milliseconds);
    }
    // Counts from the last clear(), and more entries than asked for also satisfy it.
    bool waitForCount(Kind kind, size_t count, int milliseconds = 20000) const
    {
        return waitUntil([&] { return entries(kind).size() >= count; }, milliseconds);
    }
    // Call it before the action under test, so that the waits above are not met by older entries.
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }

private:
    static Entry programEntry(Kind kind, Service* service, Program* program)
    {
        Entry entry(kind);
        entry.service = service;
        entry.program = program;
        return entry;
    }
    // Stamps the entry with the engine clock, not the real time that the waits use. The waiters
    // are woken after the inner block has released the mutex, so they can take it at once.
    void add(Entry entry)
    {
        entry.at = CeClock::now();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_entries.push_back(entry);
        }
        m_changed.notify_all();
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Entry> m_entries;
};

// The engine over the library directory with the broadcast plug-in it loaded.
class PluginRun {
public:
    // The strings are copied into members so that the character pointers given to the engine and
    // to init() stay valid for the whole run. The log is attached after the engine is made and
    // holds nothing reported before that.
    PluginRun(const PluginLibrary& library, const std::string& dataDir) : m_library(library.path()), m_data(dataDir)
    {
        ContentEngine* engine = ContentEngine::getInstance(m_library.c_str(), m_data.c_str());
        // plugin stays null if the engine loaded no broadcast plug-in; if there are several, the
        // last one in the list decides.
        for (Plugin* loaded : engine->getPluginsOfType(Plugin::BROADCAST_PLUGIN))
            plugin = dynamic_cast<BroadcastPluginImpl*>(loaded);
        if (plugin)
            plugin->addListener(&log);
    }
    // Closing in the destructor's body detaches the log while it still exists, since members are
    // destroyed only afterwards.
    ~PluginRun() { close(); }
    // A copy would shut the engine down a second time.
    PluginRun(const PluginRun&) = delete;
    PluginRun& operator=(const PluginRun&) = delete;

    // Needs a non-null plugin, so a test should assert that first.
    bool init() { return plugin->init(m_data.c_str(), m_library.c_str()); }
    // The engine's shut-down: it closes the plug-in, which destroys itself.
    void close()
    {
        // A test may close early to look at what the shut-down leaves behind; the destructor then
        // does nothing more.
        if (m_closed)
            return;
        m_closed = true;
        // The log is detached first, while the plugin pointer is still good. The pointer is
        // cleared at the end because the object is gone by then.
        if (plugin)
            plugin->removeListener(&log);
        ContentEngine::getInstance()->close();
        ContentEngine::freeInstance();
        plugin = nullptr;
    }
    // A client event as the middleware's manager sends it.
    static void send(velk_event_data event)
    {
        ruda_manager_dispatch_client_event(&event, sizeof event);
    }
    // For events that carry nothing but their id; the other fields are zero.
    static void send(int id)
    {
        velk_event_data event{};
        event.id = id;
        send(event);
    }

    BroadcastPluginImpl* plugin = nullptr;
    PluginLog log;

private:
    std::string m_library;
    std::string m_data;
    bool m_closed = false;
};

// Keeps the order of the list, so a test can compare order and names in one step.
inline std::vector<std::string> namesOf(const std::vector<Service*>& services)
{
    std::vector<std::string> names;
    for (Service* service : services)
        names.push_back(service->getName());
    return names;
}

}
