#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "CeHttpListener.h"
#include "CeMutex.h"
#include "CeOauthStore.h"

class CeHttpClient;
class CeOauthListener;

// What the OAuth 1.0 and 2.0 clients share: one instance per user id and
// service id in a process-wide list, the token store, the HTTP client and the
// handling of answers. The two differ in how they fill a request and read a
// token answer.
class CeOauthClient : public CeHttpListener {
public:
    enum QueryKind {
        OAUTH_QUERY_REQUEST_TOKEN = 0,
        OAUTH_QUERY_ACCESS_TOKEN = 1,
        OAUTH_QUERY_AUTHORIZED_QUERY = 2
    };

    void setListener(CeOauthListener* listener);
    int getState();
    // Any state; the new query is made when the caller passes none.
    bool oauthGetRequestToken(CeHttpQuery* query, std::vector<std::string> params);
    // Only in state 1 (a request token held, or no access token for OAuth 2.0).
    bool oauthGetAccessToken(CeHttpQuery* query, std::vector<std::string> params);
    // Only with an access token (state 2): fills and sends the caller's query.
    bool oauthMakeAuthorizedQuery(CeHttpQuery* query);
    // Only with an access token: adds the query parameters and the
    // authorisation to the caller's query without sending it.
    bool oauthFillAuthorizedQuery(CeHttpQuery* query, std::vector<std::string> queryParams);
    // The base does no verification.
    bool verifyAccessToken(std::string token);
    bool storeToDB();
    bool loadFromDB();
    void clearUserServiceData();
    void clearServiceData();
    void clearUserData();
    // Stops the HTTP worker; a later request starts it again.
    void releaseResources();

    // Worker thread. A failure below HTTP deletes the query; nobody is told.
    void httpQueryError(CeHttpQuery* query, std::string text, int errorCode) override;
    void httpQueryResponse(CeHttpQuery* query, std::string body) override;

    CeOauthClient(const CeOauthClient&) = delete;
    CeOauthClient& operator=(const CeOauthClient&) = delete;

protected:
    CeOauthClient(CeOauthStore& store, std::string userId, std::string serviceId, const char* threadName,
                  const char* logName);
    // Cancels the requests and waits for the worker.
    virtual ~CeOauthClient();

    // Adds what the kind of request carries (parameters, authorisation) to the query.
    virtual void prepare(int kind, CeHttpQuery* query, std::vector<std::string> extraParams,
                         std::vector<std::string> queryParams) = 0;
    // With _fieldsMutex held: reads a token answer (its HTTP status and body)
    // into the token fields and answers whether it held a token; sets the
    // state that follows.
    virtual bool readTokenAnswer(int kind, long status, const std::string& body) = 0;
    // The state to take from a stored row.
    virtual int storedState(int state) { return state; }
    // Where the user grants access, with _fieldsMutex held.
    virtual std::string authorizeAddress() = 0;

    // The instance of the pair in the list, made when missing; null when
    // storage is asked for and cannot be had. Takes the store's lock.
    template <typename Client>
    static Client* instanceOf(std::vector<Client*>& list, CeOauthStore& store, const std::string& userId,
                              const std::string& serviceId, const CeOauthServiceRow& service, bool useStorage,
                              bool escapeToken, int initialState);
    template <typename Client>
    static void removeInstance(std::vector<Client*>& list, CeOauthStore& store, Client* instance);

    enum {
        STATE_ACCESS_REQUEST_ALLOWED = 1,
        STATE_ACCESS_TOKEN_HELD = 2
    };

    void send(CeHttpQuery* query, int kind);
    CeOauthTokens tokens();
    // The address without its query part, for log lines: queries may carry tokens.
    static std::string loggable(const std::string& url);

    // Guards the fields below.
    std::mutex _fieldsMutex;
    CeOauthServiceRow _service;
    std::string _token;
    std::string _tokenSecret;
    int _state;
    bool _useStorage;
    bool _escapeToken;
    CeOauthListener* _listener;
    CeHttpClient* _httpClient;
    CeOauthStore& _store;
    const std::string _userId;
    const std::string _serviceId;
    const char* _logName;

private:
    // Takes the stored tokens of the pair; false when storage cannot be had.
    bool attachStorage();
};

template <typename Client>
Client* CeOauthClient::instanceOf(std::vector<Client*>& list, CeOauthStore& store, const std::string& userId,
                                  const std::string& serviceId, const CeOauthServiceRow& service, bool useStorage,
                                  bool escapeToken, int initialState)
{
    CeMutexLocker lock(store.mutex());
    auto found = std::find_if(list.begin(), list.end(), [&](Client* instance) {
        return instance->_userId == userId && instance->_serviceId == serviceId;
    });
    Client* instance = found != list.end() ? *found : nullptr;
    if (!instance) {
        instance = new Client(userId, serviceId);
        list.push_back(instance);
    }
    {
        std::lock_guard<std::mutex> fields(instance->_fieldsMutex);
        instance->_service = service;
        instance->_state = initialState;
        instance->_useStorage = useStorage;
        instance->_escapeToken = escapeToken;
    }
    if (!useStorage) {
        store.clearUserService(userId, serviceId);
        return instance;
    }
    if (!instance->attachStorage()) {
        list.erase(std::find(list.begin(), list.end(), instance));
        delete instance;
        return nullptr;
    }
    return instance;
}

template <typename Client>
void CeOauthClient::removeInstance(std::vector<Client*>& list, CeOauthStore& store, Client* instance)
{
    if (!instance)
        return;
    {
        CeMutexLocker lock(store.mutex());
        list.erase(std::remove(list.begin(), list.end(), instance), list.end());
    }
    // Outside the store lock: the worker being awaited may need it.
    delete instance;
}
