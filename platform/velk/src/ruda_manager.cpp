#include "ruda_manager.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ruda_debug.h"
#include "ruda_file.h"
#include "ruda_manager_internal.h"
#include "ruda_mem.h"
#include "ruda_string.h"
#include "velk_interface.h"
#include "velk_msg.h"
#include "velk_property.h"

namespace {

const char* const kManagerDatabase = "manager.dat";

const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS provider (id INTEGER AUTOINCREMENT, type INTEGER, name TEXT, database TEXT);",
    "CREATE TABLE IF NOT EXISTS provider_attribute (provider_id INTEGER, name TEXT, value TEXT);",
    "CREATE TABLE IF NOT EXISTS property (id INTEGER, value TEXT);",
};

std::string escaped(const std::string& text)
{
    std::vector<char> buffer(ruda_db_escaped_size(text.c_str()));
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    ruda_db_escape_string(buffer.data());
    return buffer.data();
}

// Properties that name a folder. One inside the data directory is stored
// relative to it, after this mark, so that a data directory copied elsewhere
// names its own folders; values stored before, without it, read as they are.
const char* const kInDataDirectory = "${DATA}";

bool namesFolder(int id)
{
    return id == VELK_PROPERTY_RECORDINGS_PATH;
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string storedForm(int id, const std::string& value, const std::string& dataDir)
{
    if (!namesFolder(id) || dataDir.empty())
        return value;
    std::string root = withoutTrailingSlashes(dataDir);
    std::string folder = withoutTrailingSlashes(value);
    if (folder == root)
        return kInDataDirectory;
    if (folder.compare(0, root.size() + 1, root + "/") == 0)
        return kInDataDirectory + folder.substr(root.size());
    return value;
}

std::string readForm(int id, const std::string& stored, const std::string& dataDir)
{
    const std::string mark = kInDataDirectory;
    if (!namesFolder(id) || stored.compare(0, mark.size(), mark) != 0)
        return stored;
    return withoutTrailingSlashes(dataDir) + stored.substr(mark.size());
}

char* newText(const std::string& text)
{
    char* copy = nullptr;
    ruda_string_duplicate(&copy, text.c_str());
    return copy;
}

struct Provider {
    int type = 0;
    int id = 0;
    std::string name;
    std::string databaseFile;
    ruda_db_t* database = nullptr;
    bool active = false;
};

struct Expectation {
    int messageId;
    ruda_manager_report_match match;
    void* user;
    ruda_message* report = nullptr;
};

// The manager's state. The registry, properties and providers are read and
// changed by any thread; one lock guards them all, and no call out of the
// manager (message posts aside) is made while it is held.
class Manager {
public:
    bool openSession(const std::string& dataDir, const std::string& libDir)
    {
        std::string dir = dataDir;
        if (!dir.empty() && dir.back() != '/')
            dir += '/';
        if (ruda_file_path_create(dir.c_str()) != RUDA_OK) {
            ruda_debug_log("velk_init: cannot create the data directory %s", dataDir.c_str());
            return false;
        }
        char path[4096];
        ruda_file_path_join(path, sizeof path, dataDir.c_str(), kManagerDatabase, 0);
        ruda_db_t* db = nullptr;
        if (ruda_db_open_recovering(path, &db, nullptr) != RUDA_OK) {
            ruda_debug_log("velk_init: cannot open the manager's database %s", path);
            return false;
        }
        for (const char* statement : kSchema)
            ruda_db_execute(db, statement, nullptr);

        std::lock_guard<std::mutex> lock(m_mutex);
        m_dataDir = dataDir;
        m_libDir = libDir;
        m_db = db;
        m_open = true;
        loadStored();
        return true;
    }

    void closeSession()
    {
        std::vector<void*> records;
        std::vector<ruda_db_t*> databases;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& entry : m_registry) {
                for (void* record : entry.second) {
                    if (std::find(records.begin(), records.end(), record) == records.end())
                        records.push_back(record);
                }
            }
            m_registry.clear();
            for (Provider& provider : m_providers) {
                if (provider.database)
                    databases.push_back(provider.database);
            }
            m_providers.clear();
            if (m_db)
                databases.push_back(m_db);
            m_db = nullptr;
            m_properties.clear();
            m_listeners.clear();
            m_frontends = 0;
            m_dataDir.clear();
            m_libDir.clear();
            m_open = false;
        }
        for (ruda_db_t* db : databases) {
            ruda_db_save(db);
            ruda_db_close(db);
        }
        for (void* record : records)
            ruda_mem_free(record);
    }

    bool isOpen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_open;
    }

    int registerInterface(int id, void* record)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_registry[id].push_back(record);
        return RUDA_OK;
    }

    int interfaces(int id, void*** records, int* count)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_registry.find(id);
        if (found == m_registry.end() || found->second.empty())
            return RUDA_OK;
        const std::vector<void*>& held = found->second;
        auto* array = static_cast<void**>(ruda_mem_calloc(held.size() * sizeof(void*)));
        if (!array)
            return RUDA_ERROR_NO_MEMORY;
        std::copy(held.begin(), held.end(), array);
        *records = array;
        *count = static_cast<int>(held.size());
        return RUDA_OK;
    }

    int property(int id, char** text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_properties.find(id);
        if (found == m_properties.end())
            return RUDA_ERROR_NOT_FOUND;
        *text = newText(found->second);
        return *text ? RUDA_OK : RUDA_ERROR_NO_MEMORY;
    }

    int setProperty(int id, const char* text)
    {
        std::vector<int> tell;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto found = m_properties.find(id);
            bool changed = text ? found == m_properties.end() || found->second != text : found != m_properties.end();
            if (!changed)
                return RUDA_OK;
            if (text)
                m_properties[id] = text;
            else
                m_properties.erase(id);
            if (m_db) {
                ruda_db_executef(m_db, "DELETE FROM property WHERE id = '%d';", nullptr, id);
                if (text)
                    ruda_db_executef(m_db, "INSERT INTO property (id, value) VALUES ('%d', '%s');", nullptr, id,
                                     escaped(storedForm(id, text, m_dataDir)).c_str());
            }
            tell = m_listeners[id];
        }
        for (int taskId : tell) {
            auto* message = static_cast<velk_msg_property_changed*>(
                ruda_msg_alloc(VELK_MSG_MANAGER_PROPERTY_CHANGED_EVENT, sizeof(velk_msg_property_changed)));
            if (!message)
                return RUDA_ERROR_NO_MEMORY;
            message->property_id = id;
            if (ruda_msg_post_with_task_id(taskId, &message->header, VELK_TASK_MANAGER) != RUDA_OK)
                ruda_mem_free(message);
        }
        return RUDA_OK;
    }

    int addListener(int id, int taskId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int>& tasks = m_listeners[id];
        if (std::find(tasks.begin(), tasks.end(), taskId) == tasks.end())
            tasks.push_back(taskId);
        return RUDA_OK;
    }

    int removeListener(int id, int taskId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int>& tasks = m_listeners[id];
        auto found = std::find(tasks.begin(), tasks.end(), taskId);
        if (found == tasks.end())
            return RUDA_ERROR_NOT_FOUND;
        tasks.erase(found);
        return RUDA_OK;
    }

    int directory(bool data, char** dir)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open)
            return RUDA_ERROR_NOT_FOUND;
        *dir = newText(data ? m_dataDir : m_libDir);
        return *dir ? RUDA_OK : RUDA_ERROR_NO_MEMORY;
    }

    int addProvider(int type, const std::string& name, int* id, ruda_db_t** database)
    {
        Provider provider;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_db) {
                ruda_debug_log("ruda_manager_add_provider: the middleware is not running");
                return RUDA_ERROR;
            }
            if (ruda_db_executef(m_db, "INSERT INTO provider (type, name, database) VALUES ('%d', '%s', '');", nullptr,
                                 type, escaped(name).c_str()) != RUDA_OK)
                return RUDA_ERROR;
            unsigned rowId = 0;
            ruda_db_get_autoincrement_value(m_db, "provider", &rowId);
            provider.type = type;
            provider.id = static_cast<int>(rowId);
            provider.name = name;
            provider.databaseFile = "provider_" + std::to_string(rowId) + ".dat";
            ruda_db_executef(m_db, "UPDATE provider SET database = '%s' WHERE id = '%d';", nullptr,
                             escaped(provider.databaseFile).c_str(), provider.id);
            m_providers.push_back(provider);
        }
        ruda_db_t* db = nullptr;
        int result = openProviderDatabase(provider.id, &db);
        if (id)
            *id = provider.id;
        if (database)
            *database = db;
        return result;
    }

    int providers(ruda_manager_provider** array, int* count)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_providers.empty())
            return RUDA_OK;
        auto* out = static_cast<ruda_manager_provider*>(ruda_mem_calloc(m_providers.size() * sizeof **array));
        if (!out)
            return RUDA_ERROR_NO_MEMORY;
        for (size_t i = 0; i < m_providers.size(); ++i)
            fillRecord(m_providers[i], &out[i]);
        *array = out;
        *count = static_cast<int>(m_providers.size());
        return RUDA_OK;
    }

    int provider(int id, ruda_manager_provider* record, ruda_db_t** database)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            Provider* provider = find(id);
            if (!provider)
                return RUDA_ERROR_NOT_FOUND;
            if (record)
                fillRecord(*provider, record);
            if (!database)
                return RUDA_OK;
        }
        return openProviderDatabase(id, database);
    }

    int setProviderAttribute(int id, const std::string& name, const std::string& value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!find(id) || !m_db)
            return RUDA_ERROR_NOT_FOUND;
        ruda_db_executef(m_db, "DELETE FROM provider_attribute WHERE provider_id = '%d' AND name = '%s';", nullptr,
                         id, escaped(name).c_str());
        return ruda_db_executef(m_db, "INSERT INTO provider_attribute (provider_id, name, value) VALUES ('%d', '%s', '%s');",
                                nullptr, id, escaped(name).c_str(), escaped(value).c_str());
    }

    int providerAttribute(int id, const std::string& name, char** value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!find(id) || !m_db)
            return RUDA_ERROR_NOT_FOUND;
        ruda_db_result_t* result = nullptr;
        int status = ruda_db_executef(m_db, "SELECT value FROM provider_attribute WHERE provider_id = '%d' AND name = '%s';",
                                      &result, id, escaped(name).c_str());
        const char* text = nullptr;
        if (status == RUDA_OK && ruda_db_result_next_row(result) == RUDA_OK &&
            ruda_db_result_get_str(result, "value", &text) == RUDA_OK)
            *value = newText(text);
        ruda_db_result_free(result);
        return *value ? RUDA_OK : RUDA_ERROR_NOT_FOUND;
    }

    void receiverReported(bool present)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (present)
            m_frontends++;
        else if (m_frontends > 0)
            m_frontends--;
    }

    int frontends()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frontends;
    }

    void providerActivity(int id, bool active)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (Provider* provider = find(id))
            provider->active = active;
    }

    void providerTaskIdle(int taskId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Provider& provider : m_providers) {
            ruda_manager_provider record;
            fillRecord(provider, &record);
            if (record.task_id == taskId)
                provider.active = false;
        }
    }

    ruda_manager_expectation* expect(int messageId, ruda_manager_report_match match, void* user)
    {
        std::lock_guard<std::mutex> lock(m_expectMutex);
        auto* expectation = new Expectation{messageId, match, user};
        m_expectations.push_back(expectation);
        return reinterpret_cast<ruda_manager_expectation*>(expectation);
    }

    int waitReport(ruda_manager_expectation* handle, unsigned milliseconds, ruda_message** report)
    {
        auto* expectation = reinterpret_cast<Expectation*>(handle);
        std::unique_lock<std::mutex> lock(m_expectMutex);
        m_reported.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return expectation->report != nullptr; });
        m_expectations.erase(std::remove(m_expectations.begin(), m_expectations.end(), expectation),
                             m_expectations.end());
        *report = expectation->report;
        delete expectation;
        return *report ? RUDA_OK : RUDA_ERROR_TIMEOUT;
    }

    bool offer(ruda_message* report)
    {
        std::lock_guard<std::mutex> lock(m_expectMutex);
        for (Expectation* expectation : m_expectations) {
            if (expectation->report || expectation->messageId != report->id)
                continue;
            if (expectation->match && !expectation->match(report, expectation->user))
                continue;
            expectation->report = report;
            m_reported.notify_all();
            return true;
        }
        return false;
    }

private:
    // Called with the lock held.
    Provider* find(int id)
    {
        for (Provider& provider : m_providers) {
            if (provider.id == id)
                return &provider;
        }
        return nullptr;
    }

    // Called with the lock held.
    void fillRecord(const Provider& provider, ruda_manager_provider* record)
    {
        *record = ruda_manager_provider{};
        record->type = provider.type;
        record->id = provider.id;
        record->active = provider.active ? 1 : 0;
        std::snprintf(record->name, sizeof record->name, "%s", provider.name.c_str());
        auto found = m_registry.find(VELK_INTERFACE_PROVIDER);
        if (found != m_registry.end()) {
            for (void* raw : found->second) {
                auto* interface = static_cast<velk_provider_interface*>(raw);
                if (interface->name && provider.name == interface->name) {
                    record->task_id = interface->task_id;
                    break;
                }
            }
        }
    }

    // Called with the lock held: the stored properties and providers.
    void loadStored()
    {
        ruda_db_result_t* result = nullptr;
        if (ruda_db_execute(m_db, "SELECT id, value FROM property;", &result) == RUDA_OK) {
            while (ruda_db_result_next_row(result) == RUDA_OK) {
                int id = 0;
                const char* value = nullptr;
                if (ruda_db_result_get_int(result, "id", &id) == RUDA_OK &&
                    ruda_db_result_get_str(result, "value", &value) == RUDA_OK)
                    m_properties.emplace(id, readForm(id, value, m_dataDir));
            }
        }
        ruda_db_result_free(result);
        result = nullptr;
        if (ruda_db_execute(m_db, "SELECT id, type, name, database FROM provider ORDER BY id;", &result) == RUDA_OK) {
            while (ruda_db_result_next_row(result) == RUDA_OK) {
                Provider provider;
                const char* name = nullptr;
                const char* file = nullptr;
                if (ruda_db_result_get_int(result, "id", &provider.id) != RUDA_OK ||
                    ruda_db_result_get_int(result, "type", &provider.type) != RUDA_OK ||
                    ruda_db_result_get_str(result, "name", &name) != RUDA_OK ||
                    ruda_db_result_get_str(result, "database", &file) != RUDA_OK)
                    continue;
                provider.name = name;
                provider.databaseFile = file;
                m_providers.push_back(provider);
            }
        }
        ruda_db_result_free(result);
    }

    velk_esg_interface* esgFor(int type)
    {
        auto found = m_registry.find(VELK_INTERFACE_ESG);
        if (found == m_registry.end())
            return nullptr;
        for (void* raw : found->second) {
            auto* esg = static_cast<velk_esg_interface*>(raw);
            if (esg->provider_type == type)
                return esg;
        }
        return nullptr;
    }

    // Opens the provider's database, making its tables when the file is new.
    int openProviderDatabase(int id, ruda_db_t** database)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        Provider* provider = find(id);
        if (!provider)
            return RUDA_ERROR_NOT_FOUND;
        if (!provider->database) {
            char path[4096];
            if (provider->databaseFile.empty() ||
                ruda_file_path_join(path, sizeof path, m_dataDir.c_str(), provider->databaseFile.c_str(), 0) != RUDA_OK)
                return RUDA_ERROR;
            // A new, empty or replaced database gets the provider's tables
            // and, having no services, leads to a scan.
            int isNew = 0;
            ruda_db_t* db = nullptr;
            if (ruda_db_open_recovering(path, &db, &isNew) != RUDA_OK) {
                ruda_debug_log("ruda_manager: cannot open the database of provider %d (%s)", id, path);
                return RUDA_ERROR;
            }
            velk_esg_interface* esg = esgFor(provider->type);
            provider->database = db;
            // At every first open: the provider makes what tables are missing
            // and mends what an interrupted run left.
            if (esg && esg->create_db) {
                // The provider's own code: run it without the manager's lock.
                lock.unlock();
                if (esg->create_db(db) != 0)
                    ruda_debug_log("ruda_manager: provider %d could not make its tables", id);
                ruda_db_save(db);
                lock.lock();
                provider = find(id);
            } else if (isNew) {
                ruda_debug_log("ruda_manager: no service-guide interface makes the tables of provider %d", id);
            }
        }
        if (!provider)
            return RUDA_ERROR_NOT_FOUND;
        *database = provider->database;
        return RUDA_OK;
    }

    std::mutex m_mutex;
    bool m_open = false;
    std::string m_dataDir;
    std::string m_libDir;
    ruda_db_t* m_db = nullptr;
    std::map<int, std::vector<void*>> m_registry;
    std::map<int, std::string> m_properties;
    std::map<int, std::vector<int>> m_listeners;
    std::vector<Provider> m_providers;
    int m_frontends = 0;

    std::mutex m_expectMutex;
    std::condition_variable m_reported;
    std::vector<Expectation*> m_expectations;
};

// Whether a scan runs, for the session.
std::atomic<bool> g_scanning{false};

// Never destroyed: plug-ins may still call in while the process ends.
Manager& manager()
{
    static Manager* instance = new Manager;
    return *instance;
}

}

namespace ruda_manager_internal {

bool openSession(const std::string& dataDir, const std::string& libDir)
{
    return manager().openSession(dataDir, libDir);
}

void closeSession()
{
    manager().closeSession();
    g_scanning = false;
}

bool sessionOpen()
{
    return manager().isOpen();
}

void receiverReported(bool present)
{
    manager().receiverReported(present);
}

void providerActivity(int providerId, bool active)
{
    manager().providerActivity(providerId, active);
}

void providerTaskIdle(int taskId)
{
    manager().providerTaskIdle(taskId);
    g_scanning = false;
}

void scanStarted()
{
    g_scanning = true;
}

void scanEnded()
{
    g_scanning = false;
}

bool scanRunning()
{
    return g_scanning;
}

bool offerToExpectations(ruda_message* report)
{
    return manager().offer(report);
}

}

extern "C" {

int ruda_manager_register_interface(int id, void* record)
{
    if (!record)
        return RUDA_ERROR_INVALID_ARGUMENT;
    return manager().registerInterface(id, record);
}

int ruda_manager_get_interfaces(int id, void*** records, int* count)
{
    if (!records || !count)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *records = nullptr;
    *count = 0;
    return manager().interfaces(id, records, count);
}

int ruda_manager_get_property(int id, char** text)
{
    if (!text)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *text = nullptr;
    return manager().property(id, text);
}

int ruda_manager_set_property(int id, const char* text)
{
    return manager().setProperty(id, text);
}

int ruda_manager_property_listener_add(int id, int task_id)
{
    return manager().addListener(id, task_id);
}

int ruda_manager_property_listener_remove(int id, int task_id)
{
    return manager().removeListener(id, task_id);
}

int ruda_manager_get_data_dir(char** dir)
{
    if (!dir)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *dir = nullptr;
    return manager().directory(true, dir);
}

int ruda_manager_get_lib_dir(char** dir)
{
    if (!dir)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *dir = nullptr;
    return manager().directory(false, dir);
}

int ruda_manager_add_provider(int type, const char* name, int* id, ruda_db_t** database)
{
    if (!name || !*name)
        return RUDA_ERROR_INVALID_ARGUMENT;
    if (id)
        *id = -1;
    if (database)
        *database = nullptr;
    return manager().addProvider(type, name, id, database);
}

int ruda_manager_get_providers(ruda_manager_provider** providers, int* count)
{
    if (!providers || !count)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *providers = nullptr;
    *count = 0;
    return manager().providers(providers, count);
}

int ruda_manager_get_provider(int id, ruda_manager_provider* provider, ruda_db_t** database)
{
    if (database)
        *database = nullptr;
    return manager().provider(id, provider, database);
}

int ruda_manager_set_provider_attribute(int id, const char* name, const char* value, int flags)
{
    if (!name || !value || flags != 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    return manager().setProviderAttribute(id, name, value);
}

int ruda_manager_get_provider_attribute(int id, const char* name, char** value)
{
    if (!name || !value)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *value = nullptr;
    return manager().providerAttribute(id, name, value);
}

int ruda_manager_get_frontend_count(int* count)
{
    if (!count)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *count = manager().frontends();
    return RUDA_OK;
}

int ruda_manager_expect_report(int message_id, ruda_manager_report_match match, void* user,
                               ruda_manager_expectation** expectation)
{
    if (!expectation)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *expectation = manager().expect(message_id, match, user);
    return RUDA_OK;
}

int ruda_manager_wait_report(ruda_manager_expectation* expectation, unsigned milliseconds, ruda_message** report)
{
    if (!expectation || !report)
        return RUDA_ERROR_INVALID_ARGUMENT;
    return manager().waitReport(expectation, milliseconds, report);
}

}
