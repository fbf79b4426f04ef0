#pragma once

#include <string>

#include "CeDb.h"

class CeMutex;

// The five service texts an OAuth client keeps per service.
struct CeOauthServiceRow {
    std::string requestTokenUri;
    std::string authorizeTokenUri;
    std::string accessTokenUri;
    std::string consumerKey;
    std::string consumerSecret;

    bool operator==(const CeOauthServiceRow& other) const
    {
        return requestTokenUri == other.requestTokenUri && authorizeTokenUri == other.authorizeTokenUri &&
               accessTokenUri == other.accessTokenUri && consumerKey == other.consumerKey &&
               consumerSecret == other.consumerSecret;
    }
};

// The token state of one client instance.
struct CeOauthTokens {
    std::string token;
    std::string secret;
    int state = 0;
};

// A token database of the OAuth clients ("ce_oauthdb.dat", "ce_oauth2db.dat"):
// the tables user, service and user_service_ref. consumer_secret, token_key
// and token_secret are kept in protected form (CeSecretStore); clear values of
// older stores are read as they stand and written protected at the next update.
// Every operation takes the store's lock; the handle stays open until the
// directory changes or the engine closes.
//
// The file and its key file lie in the engine's data directory, or in the
// directory a plug-in sets: an absolute one as it is, a relative one below
// the data directory. Without a data directory nothing is stored (never in
// the working directory).
class CeOauthStore {
public:
    explicit CeOauthStore(const char* fileName);

    CeMutex* mutex() { return _mutex; }
    // Empty: the engine's data directory.
    void setDataDir(std::string dir);
    std::string dataDir();

    // At engine close: closes the file and forgets the directory set, so
    // that the next engine's store lies in its own data directory.
    void close();
    // Opens the file; unless openOnly, creates it with its tables when missing.
    bool open(bool openOnly);
    // The storage step of a new instance: inserts or updates the service,
    // user-service and user rows, and loads the stored tokens when the service
    // settings did not change. False when a select finds more than one row.
    bool handleStorage(const std::string& userId, const std::string& serviceId, const CeOauthServiceRow& service,
                       CeOauthTokens* tokens);
    // True when the stored tokens of an unchanged service were loaded.
    bool load(const std::string& userId, const std::string& serviceId, const CeOauthServiceRow& service,
              CeOauthTokens* tokens);
    bool storeAccess(const std::string& userId, const std::string& serviceId, const CeOauthTokens& tokens);
    bool store(const std::string& userId, const std::string& serviceId, const CeOauthServiceRow& service,
               const CeOauthTokens& tokens);
    void clearUserService(const std::string& userId, const std::string& serviceId);
    void clearService(const std::string& serviceId);
    void clearUser(const std::string& userId);
    // Empties user_service_ref and, as asked, the service and user tables.
    void clearAll(bool services, bool users);

    CeOauthStore(const CeOauthStore&) = delete;
    CeOauthStore& operator=(const CeOauthStore&) = delete;

private:
    // Where the file lies now; empty when nowhere.
    std::string directory();
    std::string path(const std::string& directory);
    bool execute(const std::string& sql, std::initializer_list<CeDbValue> values = {});
    // -1 when the select failed.
    int countRows(const std::string& sql, std::initializer_list<CeDbValue> values);
    std::string protect(const std::string& value, const char* column);
    bool unprotect(const std::string& stored, const char* column, std::string* value);
    // The number of service rows; with one, whether it differs from expected
    // (an unreadable secret differs) and whether its secret is still clear text.
    bool readService(const std::string& serviceId, const CeOauthServiceRow& expected, int* rows, bool* changed,
                     bool* clear);
    bool writeService(const std::string& serviceId, const CeOauthServiceRow& service, bool exists);
    bool writeUserService(const std::string& userId, const std::string& serviceId, const CeOauthTokens& tokens,
                          bool exists);
    bool readTokens(const std::string& userId, const std::string& serviceId, CeOauthTokens* tokens);

    CeMutex* _mutex;
    ruda_db* _db;
    std::string _fileName;
    std::string _dataDir;
    // The directory of the open file, where its key file lies too.
    std::string _openDir;
};
