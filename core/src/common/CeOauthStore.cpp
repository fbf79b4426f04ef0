/*
 * Keeps OAuth service settings, users and their tokens in a ruda database file, encoding the
 * secret columns on the way in and decoding them on the way out. Most public operations follow one
 * path: take the lock, open the file if needed, count the matching rows, choose between INSERT and
 * UPDATE, then save. The private helpers take no lock and rely on their caller holding it. Public
 * operations call one another with the lock held, so the mutex has to be recursive. handleStorage
 * and storeAccess do not open the file themselves and fail unless an earlier call did.
 */
#include "CeOauthStore.h"

#include "CeDb.h"
#include "CeMutex.h"
#include "CeSecretStore.h"
#include "ContentEngine.h"
#include "ruda_db.h"
#include "ruda_debug.h"
#include "ruda_file.h"

namespace {

// No column is declared unique, so the code itself keeps one row per user, service and pair: it
// counts before inserting and refuses to work on duplicates.
const char* const schema[] = {
    "CREATE TABLE IF NOT EXISTS user (id UNSIGNED INTEGER AUTOINCREMENT, user_id TEXT);",
    "CREATE TABLE IF NOT EXISTS service (id UNSIGNED INTEGER AUTOINCREMENT, service_id TEXT, request_token_uri TEXT, "
    "authorize_token_uri TEXT, access_token_uri TEXT, consumer_key TEXT, consumer_secret TEXT);",
    "CREATE TABLE IF NOT EXISTS user_service_ref (user_service_id TEXT, user_id TEXT, service_id TEXT, "
    "token_key TEXT, token_secret TEXT, state INTEGER);",
};

}

CeOauthStore::CeOauthStore(const char* fileName)
    : _mutex(new CeMutex())
    , _db(nullptr)
    , _fileName(fileName)
{
}

void CeOauthStore::setDataDir(std::string dir)
{
    CeMutexLocker lock(_mutex);
    // Compares the text as given. An unchanged directory keeps the open handle; for a new one the
    // file is opened by the next operation that calls open.
    if (dir == _dataDir)
        return;
    // The database of the old directory is not the one asked for any more.
    if (_db) {
        ruda_db_save(_db);
        ruda_db_close(_db);
        _db = nullptr;
    }
    _dataDir = std::move(dir);
}

void CeOauthStore::close()
{
    CeMutexLocker lock(_mutex);
    if (_db) {
        ruda_db_save(_db);
        ruda_db_close(_db);
        _db = nullptr;
    }
    _openDir.clear();
    _dataDir.clear();
}

// Gives the text as it was set, not the resolved place that directory() works out.
std::string CeOauthStore::dataDir()
{
    CeMutexLocker lock(_mutex);
    return _dataDir;
}

std::string CeOauthStore::directory()
{
    ContentEngine* engine = ContentEngine::currentInstance();
    std::string engineDir = engine ? engine->getSystemProperty("system.data_directory") : std::string();
    if (!_dataDir.empty() && _dataDir.front() == '/')
        return _dataDir;
    // Never the working directory: nothing is written outside the data directory.
    if (engineDir.empty())
        return std::string();
    // With the engine directory "/data/app", a set directory "tokens" gives "/data/app/tokens",
    // while an empty one, "." or "./" gives "/data/app" itself.
    return _dataDir.empty() || _dataDir == "." || _dataDir == "./" ? engineDir : engineDir + "/" + _dataDir;
}

// An empty directory and a failed join both come back as an empty string, so open has a single
// case to test.
std::string CeOauthStore::path(const std::string& directory)
{
    char joined[RUDA_FILE_PATH_SIZE];
    if (directory.empty() ||
        ruda_file_path_join(joined, sizeof joined, directory.c_str(), _fileName.c_str(), 0) != RUDA_OK)
        return std::string();
    ruda_file_legalize_filename(joined, sizeof joined, 1);
    return joined;
}

// Values are bound to the question marks in order, so ids and tokens never become part of the SQL
// text. With the database closed this does nothing and returns false.
bool CeOauthStore::execute(const std::string& sql, std::initializer_list<CeDbValue> values)
{
    return _db && ceDbExecute(_db, sql, values) == RUDA_OK;
}

// Failure must stay distinct from 0: callers insert a row on 0, so a failed select read as "none"
// could add a duplicate.
int CeOauthStore::countRows(const std::string& sql, std::initializer_list<CeDbValue> values)
{
    if (!_db)
        return -1;
    CeDbResult result;
    if (ceDbExecute(_db, sql, values, result.out()) != RUDA_OK)
        return -1;
    return result.rowCount();
}

bool CeOauthStore::open(bool openOnly)
{
    CeMutexLocker lock(_mutex);
    // An open handle is used whatever openOnly says, and the directory is not worked out again;
    // setDataDir closes the handle to force that.
    if (_db)
        return true;
    std::string where = directory();
    std::string file = path(where);
    if (file.empty()) {
        ruda_debug_log("engine: no data directory for the token store %s; nothing is stored", _fileName.c_str());
        return false;
    }
    if (!openOnly)
        ruda_file_path_create((where + "/").c_str());
    if (ruda_db_open(file.c_str(), &_db, 0) != RUDA_OK) {
        // The null test on _db is how every later call tells whether the store is open, so nothing
        // left by the failed call may remain in it.
        _db = nullptr;
        // With openOnly a missing file is an ordinary outcome: the clear functions take it as
        // nothing to delete, and load as nothing to read.
        if (openOnly)
            return false;
        _db = ceDbOpen(file, nullptr);
        if (!_db) {
            ruda_debug_log("engine: token store %s cannot be opened or created", file.c_str());
            return false;
        }
    }
    // Runs on existing files as well; IF NOT EXISTS leaves present tables alone and adds those
    // that are absent.
    for (const char* statement : schema)
        execute(statement);
    ruda_db_save(_db);
    // Kept because directory() asks the engine afresh on each call, while protect and unprotect
    // must use the directory this file was opened in.
    _openDir = where;
    return true;
}

// A failure shows only as an empty result, which writeUserService checks for with a non-empty
// token. Callers give the same column name here as when they read the value back.
std::string CeOauthStore::protect(const std::string& value, const char* column)
{
    std::string stored;
    // The key file lies beside the database.
    CeSecretStore::protect(value, _openDir, column, &stored);
    return stored;
}

bool CeOauthStore::unprotect(const std::string& stored, const char* column, std::string* value)
{
    return CeSecretStore::unprotect(stored, _openDir, column, value);
}

// Returns false only when the select could not run. No row, or several, still gives true with both
// flags false, so the caller must look at the row count before trusting them.
bool CeOauthStore::readService(const std::string& serviceId, const CeOauthServiceRow& expected, int* rows,
                               bool* changed, bool* clear)
{
    CeOauthServiceRow stored;
    CeOauthServiceRow* service = &stored;
    *changed = false;
    *clear = false;
    CeDbResult result;
    if (!_db || ceDbExecute(_db, "SELECT * FROM service WHERE service_id = ?;", {serviceId}, result.out()) != RUDA_OK)
        return false;
    *rows = result.rowCount();
    if (*rows != 1 || !result.next())
        return true;
    service->requestTokenUri = result.text("request_token_uri");
    service->authorizeTokenUri = result.text("authorize_token_uri");
    service->accessTokenUri = result.text("access_token_uri");
    service->consumerKey = result.text("consumer_key");
    // The raw text is kept beside the decoded one, since only the raw form shows whether the
    // secret was stored clear. A clear secret that matches gives changed false and clear true:
    // handleStorage then rewrites the service row but still loads the tokens.
    std::string secret = result.text("consumer_secret");
    // An unreadable secret counts as changed, so the instance's own is written.
    bool readable = unprotect(secret, "consumer_secret", &service->consumerSecret);
    *changed = !readable || !(*service == expected);
    *clear = readable && !secret.empty() && !CeSecretStore::isProtected(secret);
    return true;
}

// The caller must pass exists from a fresh count: UPDATE without a matching row changes nothing,
// and INSERT beside an existing one makes a duplicate that later calls refuse.
bool CeOauthStore::writeService(const std::string& serviceId, const CeOauthServiceRow& service, bool exists)
{
    std::string secret = protect(service.consumerSecret, "consumer_secret");
    if (exists) {
        return execute("UPDATE service SET request_token_uri = ?, authorize_token_uri = ?, access_token_uri = ?, "
                       "consumer_key = ?, consumer_secret = ? WHERE service_id = ?;",
                       {service.requestTokenUri, service.authorizeTokenUri, service.accessTokenUri,
                        service.consumerKey, secret, serviceId});
    }
    return execute("INSERT INTO service (service_id, request_token_uri, authorize_token_uri, access_token_uri, "
                   "consumer_key, consumer_secret) VALUES (?, ?, ?, ?, ?, ?);",
                   {serviceId, service.requestTokenUri, service.authorizeTokenUri, service.accessTokenUri,
                    service.consumerKey, secret});
}

bool CeOauthStore::writeUserService(const std::string& userId, const std::string& serviceId,
                                    const CeOauthTokens& tokens, bool exists)
{
    // Protection comes first because its result decides the state: a token held in state 2 whose
    // protected form is empty is written as an empty token with state 0.
    std::string token = protect(tokens.token, "token_key");
    std::string secret = protect(tokens.secret, "token_secret");
    // A token that could not be protected is not kept, nor is its state.
    int state = (token.empty() && !tokens.token.empty()) ? 0 : tokens.state;
    if (exists) {
        return execute("UPDATE user_service_ref SET token_key = ?, token_secret = ?, state = ? "
                       "WHERE user_id = ? AND service_id = ?;",
                       {token, secret, state, userId, serviceId});
    }
    // The joined id is written but not used for lookups: user "ab" with service "c" and user "a"
    // with service "bc" both give "abc".
    return execute("INSERT INTO user_service_ref (user_service_id, user_id, service_id, token_key, token_secret, "
                   "state) VALUES (?, ?, ?, ?, ?, ?);",
                   {userId + serviceId, userId, serviceId, token, secret, state});
}

// False means no row was read and leaves the tokens as they were. True can also mean an empty pair
// with state 0, when a stored value could not be decoded.
bool CeOauthStore::readTokens(const std::string& userId, const std::string& serviceId, CeOauthTokens* tokens)
{
    CeDbResult result;
    // By both ids: their joined text alone could name two different pairs.
    std::string sql = "SELECT * FROM user_service_ref WHERE user_id = ? AND service_id = ?;";
    if (!_db || ceDbExecute(_db, sql, {userId, serviceId}, result.out()) != RUDA_OK || !result.next())
        return false;
    std::string token = result.text("token_key");
    std::string secret = result.text("token_secret");
    CeOauthTokens read;
    read.state = result.integer("state");
    if (!unprotect(token, "token_key", &read.token) || !unprotect(secret, "token_secret", &read.secret)) {
        // Tokens that cannot be read any more: the user authorises again.
        *tokens = CeOauthTokens();
        return true;
    }
    *tokens = read;
    // The row held clear text, so the decoded values are written back through protect.
    if ((!token.empty() && !CeSecretStore::isProtected(token)) ||
        (!secret.empty() && !CeSecretStore::isProtected(secret)))
        writeUserService(userId, serviceId, read, true);
    return true;
}

// The tokens go in and come out: they are written when the pair has no row or the service changed,
// and replaced by the stored ones otherwise. For example, one stored service row with another
// accessTokenUri gives rows 1 and changed true, so the service is updated, loadAllowed is false,
// and an existing pair row is overwritten with the caller's tokens.
bool CeOauthStore::handleStorage(const std::string& userId, const std::string& serviceId,
                                 const CeOauthServiceRow& service, CeOauthTokens* tokens)
{
    CeMutexLocker lock(_mutex);
    int rows = 0;
    bool changed = false;
    bool clear = false;
    if (!readService(serviceId, service, &rows, &changed, &clear) || rows > 1)
        return false;
    // A changed service keeps no old tokens; a clear secret is written back protected.
    bool loadAllowed = rows == 0 || !changed;
    if (rows == 0 || changed || clear)
        writeService(serviceId, service, rows == 1);
    // The variable now counts rows of the user and service pair; the service count was last needed
    // for writeService above.
    rows = countRows("SELECT * FROM user_service_ref WHERE user_id = ? AND service_id = ?;", {userId, serviceId});
    if (rows < 0 || rows > 1)
        return false;
    if (rows == 0)
        writeUserService(userId, serviceId, *tokens, false);
    else if (loadAllowed)
        readTokens(userId, serviceId, tokens);
    else
        writeUserService(userId, serviceId, *tokens, true);
    rows = countRows("SELECT * FROM user WHERE user_id = ?;", {userId});
    if (rows < 0 || rows > 1)
        return false;
    if (rows == 0)
        execute("INSERT INTO user (user_id) VALUES (?);", {userId});
    ruda_db_save(_db);
    return true;
}

// Uses openOnly, so asking for tokens never creates a file. Unlike handleStorage it inserts no
// rows: both the service and the pair must already have exactly one.
bool CeOauthStore::load(const std::string& userId, const std::string& serviceId, const CeOauthServiceRow& service,
                        CeOauthTokens* tokens)
{
    CeMutexLocker lock(_mutex);
    if (!open(true))
        return false;
    int rows = 0;
    bool changed = false;
    bool clear = false;
    if (!readService(serviceId, service, &rows, &changed, &clear) || rows != 1)
        return false;
    // Tokens stored under other settings are not returned. The caller's settings and tokens
    // replace them, and false tells the caller that nothing was loaded.
    if (changed) {
        writeService(serviceId, service, true);
        writeUserService(userId, serviceId, *tokens, true);
        ruda_db_save(_db);
        return false;
    }
    if (countRows("SELECT * FROM user_service_ref WHERE user_id = ? AND service_id = ?;", {userId, serviceId}) != 1)
        return false;
    return readTokens(userId, serviceId, tokens);
}

// Updates only, so the pair's row must exist already; handleStorage inserts it when an instance is
// made with storage.
bool CeOauthStore::storeAccess(const std::string& userId, const std::string& serviceId, const CeOauthTokens& tokens)
{
    CeMutexLocker lock(_mutex);
    bool ok = writeUserService(userId, serviceId, tokens, true);
    if (_db)
        ruda_db_save(_db);
    return ok;
}

bool CeOauthStore::store(const std::string& userId, const std::string& serviceId, const CeOauthServiceRow& service,
                         const CeOauthTokens& tokens)
{
    CeMutexLocker lock(_mutex);
    if (!open(false))
        return false;
    // All three counts are taken before the first write, so a failed select or a duplicate leaves
    // the database as it was.
    int services = countRows("SELECT * FROM service WHERE service_id = ?;", {serviceId});
    int links = countRows("SELECT * FROM user_service_ref WHERE user_id = ? AND service_id = ?;", {userId, serviceId});
    int users = countRows("SELECT * FROM user WHERE user_id = ?;", {userId});
    if (services < 0 || services > 1 || links < 0 || links > 1 || users < 0 || users > 1)
        return false;
    // The stored settings are not compared here: the instance's service and tokens overwrite what
    // the rows hold.
    writeService(serviceId, service, services == 1);
    writeUserService(userId, serviceId, tokens, links == 1);
    if (users == 0)
        execute("INSERT INTO user (user_id) VALUES (?);", {userId});
    ruda_db_save(_db);
    return true;
}

void CeOauthStore::clearUserService(const std::string& userId, const std::string& serviceId)
{
    CeMutexLocker lock(_mutex);
    if (!open(true))
        return;
    // The user and service rows stay, since other pairs may still use them.
    execute("DELETE FROM user_service_ref WHERE user_id = ? AND service_id = ?;", {userId, serviceId});
    ruda_db_save(_db);
}

// Removes the tokens of every user for this service along with its settings; the user rows stay.
void CeOauthStore::clearService(const std::string& serviceId)
{
    CeMutexLocker lock(_mutex);
    if (!open(true))
        return;
    execute("DELETE FROM user_service_ref WHERE service_id = ?;", {serviceId});
    execute("DELETE FROM service WHERE service_id = ?;", {serviceId});
    ruda_db_save(_db);
}

void CeOauthStore::clearUser(const std::string& userId)
{
    CeMutexLocker lock(_mutex);
    if (!open(true))
        return;
    // Takes the user's tokens for all services; the service rows stay, as they are shared between
    // users.
    execute("DELETE FROM user_service_ref WHERE user_id = ?;", {userId});
    execute("DELETE FROM user WHERE user_id = ?;", {userId});
    ruda_db_save(_db);
}

void CeOauthStore::clearAll(bool services, bool users)
{
    CeMutexLocker lock(_mutex);
    if (!open(true))
        return;
    // The pair rows go whatever the flags say, because each of them names both a user and a
    // service.
    execute("DELETE FROM user_service_ref;");
    if (services)
        execute("DELETE FROM service;");
    if (users)
        execute("DELETE FROM user;");
    ruda_db_save(_db);
}
