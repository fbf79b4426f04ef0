/*
 * Runs the token requests and authorized queries that both OAuth versions share, leaving it to the
 * subclass how a request is filled and a token answer read. A request passes through prepare and
 * send to the HTTP worker, which later calls httpQueryResponse or httpQueryError; the query's id
 * carries the request kind across. Token fields, state and listener are shared between callers and
 * that worker under _fieldsMutex. Functions here copy what they need under this lock and release
 * it before calling the store or the listener, because instanceOf takes the two locks in the order
 * store, then fields.
 */
#include "CeOauthClient.h"

#include "CeHttpClient.h"
#include "CeHttpQuery.h"
#include "CeOauthListener.h"
#include "StringUtils.h"
#include "ruda_debug.h"

namespace {

// A token answer is a form of a few fields.
const long long maxTokenAnswerSize = 64 * 1024;

}

CeOauthClient::CeOauthClient(CeOauthStore& store, std::string userId, std::string serviceId, const char* threadName,
                             const char* logName)
    : _state(0)
    , _useStorage(false)
    , _escapeToken(true)
    , _listener(nullptr)
    , _httpClient(new CeHttpClient())
    , _store(store)
    , _userId(std::move(userId))
    , _serviceId(std::move(serviceId))
    , _logName(logName)
{
    _httpClient->setName(threadName);
    _httpClient->setListener(this);
}

CeOauthClient::~CeOauthClient()
{
    _httpClient->cancelAll();
    // The worker calls back into this object, so it has to be finished before the client and the
    // fields go away.
    _httpClient->workerStop(true);
    delete _httpClient;
}

// Called by instanceOf with the store's lock held; open and handleStorage take that lock again on
// the same thread, so it must be recursive. The tokens passed in are what handleStorage writes
// when the pair has no row or the service settings changed; otherwise it replaces them with the
// stored ones.
bool CeOauthClient::attachStorage()
{
    CeOauthTokens stored = tokens();
    CeOauthServiceRow service;
    {
        std::lock_guard<std::mutex> lock(_fieldsMutex);
        service = _service;
    }
    if (!_store.open(false) || !_store.handleStorage(_userId, _serviceId, service, &stored)) {
        ruda_debug_log("engine: %s tokens of service %s cannot be stored", _logName, _serviceId.c_str());
        return false;
    }
    std::lock_guard<std::mutex> lock(_fieldsMutex);
    _token = stored.token;
    _tokenSecret = stored.secret;
    _state = storedState(stored.state);
    return true;
}

std::string CeOauthClient::loggable(const std::string& url)
{
    return loggableUrl(url);
}

void CeOauthClient::setListener(CeOauthListener* listener)
{
    std::lock_guard<std::mutex> lock(_fieldsMutex);
    _listener = listener;
}

int CeOauthClient::getState()
{
    std::lock_guard<std::mutex> lock(_fieldsMutex);
    return _state;
}

bool CeOauthClient::verifyAccessToken(std::string)
{
    return false;
}

// Takes _fieldsMutex, which is not recursive, so a call with that lock already held would
// deadlock.
CeOauthTokens CeOauthClient::tokens()
{
    std::lock_guard<std::mutex> lock(_fieldsMutex);
    CeOauthTokens tokens;
    tokens.token = _token;
    tokens.secret = _tokenSecret;
    tokens.state = _state;
    return tokens;
}

bool CeOauthClient::oauthGetRequestToken(CeHttpQuery* query, std::vector<std::string> params)
{
    if (!query)
        query = new CeHttpQuery();
    {
        std::lock_guard<std::mutex> lock(_fieldsMutex);
        query->url = _service.requestTokenUri;
        query->method = CeHttpQuery::METHOD_POST;
        // Dropped before prepare runs, so that it finds no earlier token pair.
        _token.clear();
        _tokenSecret.clear();
    }
    prepare(OAUTH_QUERY_REQUEST_TOKEN, query, std::move(params), std::vector<std::string>());
    send(query, OAUTH_QUERY_REQUEST_TOKEN);
    return true;
}

bool CeOauthClient::oauthGetAccessToken(CeHttpQuery* query, std::vector<std::string> params)
{
    {
        // The state is checked before a query is made, so a refusal allocates nothing and leaves
        // the caller's query with the caller.
        std::lock_guard<std::mutex> lock(_fieldsMutex);
        if (_state != STATE_ACCESS_REQUEST_ALLOWED)
            return false;
        if (!query)
            query = new CeHttpQuery();
        query->url = _service.accessTokenUri;
        query->method = CeHttpQuery::METHOD_POST;
    }
    prepare(OAUTH_QUERY_ACCESS_TOKEN, query, std::move(params), std::vector<std::string>());
    send(query, OAUTH_QUERY_ACCESS_TOKEN);
    return true;
}

bool CeOauthClient::oauthMakeAuthorizedQuery(CeHttpQuery* query)
{
    if (!query || getState() != STATE_ACCESS_TOKEN_HELD)
        return false;
    prepare(OAUTH_QUERY_AUTHORIZED_QUERY, query, std::vector<std::string>(), std::vector<std::string>());
    send(query, OAUTH_QUERY_AUTHORIZED_QUERY);
    return true;
}

bool CeOauthClient::oauthFillAuthorizedQuery(CeHttpQuery* query, std::vector<std::string> queryParams)
{
    if (!query || getState() != STATE_ACCESS_TOKEN_HELD)
        return false;
    prepare(OAUTH_QUERY_AUTHORIZED_QUERY, query, std::vector<std::string>(), std::move(queryParams));
    return true;
}

void CeOauthClient::send(CeHttpQuery* query, int kind)
{
    // The kind replaces whatever id the caller set. After httpQuery the query must not be touched
    // here: the worker may already have answered and deleted it.
    query->id = static_cast<unsigned int>(kind);
    // A token answer is a short form; an authorized query keeps its caller's bound.
    if (kind != OAUTH_QUERY_AUTHORIZED_QUERY)
        query->maxBodySize = maxTokenAnswerSize;
    // Needed on every send, as releaseResources may have stopped the worker since the last one.
    _httpClient->workerStart();
    _httpClient->httpQuery(query);
}

void CeOauthClient::httpQueryResponse(CeHttpQuery* query, std::string body)
{
    int kind = static_cast<int>(query->id);
    CeOauthListener* listener;
    bool success = false;
    std::string address;
    bool useStorage;
    {
        std::lock_guard<std::mutex> lock(_fieldsMutex);
        // Copied so that the listener is called after the lock is released: a callback using
        // getState or oauthGetAccessToken would otherwise block on _fieldsMutex.
        listener = _listener;
        useStorage = _useStorage;
        if (kind != OAUTH_QUERY_AUTHORIZED_QUERY) {
            success = readTokenAnswer(kind, query->responseCode, body);
            if (success)
                address = authorizeAddress();
            else
                ruda_debug_log("engine: %s token request to %s got no token (HTTP %ld)", _logName,
                               loggable(query->url).c_str(), query->responseCode);
        }
    }
    if (kind == OAUTH_QUERY_AUTHORIZED_QUERY) {
        if (listener)
            listener->notifyAuthorizedQueryResponse(query, body);
        else
            delete query;
        return;
    }
    // A failed token answer is stored too, since readTokenAnswer sets the state that follows in
    // either case.
    if (useStorage)
        _store.storeAccess(_userId, _serviceId, tokens());
    if (!listener)
        delete query;
    else if (kind == OAUTH_QUERY_ACCESS_TOKEN)
        listener->notifyAccessTokenReceived(query, success);
    else
        listener->notifyRequestTokenReceived(query, success, address);
}

// Leaves _state alone, so after a failed access-token request state 1 still holds and
// oauthGetAccessToken can be called again.
void CeOauthClient::httpQueryError(CeHttpQuery* query, std::string, int errorCode)
{
    ruda_debug_log("engine: %s request to %s failed: %s (%d)", _logName, loggable(query->url).c_str(),
                   query->errorText.c_str(), errorCode);
    delete query;
}

bool CeOauthClient::storeToDB()
{
    CeOauthServiceRow service;
    {
        std::lock_guard<std::mutex> lock(_fieldsMutex);
        service = _service;
    }
    return _store.store(_userId, _serviceId, service, tokens());
}

bool CeOauthClient::loadFromDB()
{
    // Starts from the current tokens because load writes them to the row when the stored service
    // settings differ. On false the fields keep their values.
    CeOauthTokens loaded = tokens();
    CeOauthServiceRow service;
    {
        std::lock_guard<std::mutex> lock(_fieldsMutex);
        service = _service;
    }
    if (!_store.load(_userId, _serviceId, service, &loaded))
        return false;
    std::lock_guard<std::mutex> lock(_fieldsMutex);
    _token = loaded.token;
    _tokenSecret = loaded.secret;
    _state = storedState(loaded.state);
    return true;
}

// Removes only the stored row; token and state in memory stay, so an instance in state 2 can go on
// making authorized queries.
void CeOauthClient::clearUserServiceData()
{
    _store.clearUserService(_userId, _serviceId);
}

void CeOauthClient::clearServiceData()
{
    _store.clearService(_serviceId);
}

void CeOauthClient::clearUserData()
{
    _store.clearUser(_userId);
}

void CeOauthClient::releaseResources()
{
    _httpClient->workerStop(false);
}
