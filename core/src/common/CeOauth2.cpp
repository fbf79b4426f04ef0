#include "CeOauth2.h"

#include <algorithm>

#include "CeHttpClient.h"
#include "CeMutex.h"
#include "CeOauth.h"
#include "CeOauthListener.h"
#include "ruda_debug.h"

namespace {

std::string encodedParam(const std::string& param)
{
    size_t equals = param.find('=');
    if (equals == std::string::npos)
        return CeOauth::urlEscape(param);
    return CeOauth::urlEscape(param.substr(0, equals)) + "=" + CeOauth::urlEscape(param.substr(equals + 1));
}

std::string joined(const std::vector<std::string>& pieces)
{
    std::string text;
    for (const std::string& piece : pieces)
        text += (text.empty() ? "" : "&") + piece;
    return text;
}

}

CeOauthStore& CeOauth2::store()
{
    static CeOauthStore* instance = new CeOauthStore("ce_oauth2db.dat");
    return *instance;
}

std::vector<CeOauth2*>& CeOauth2::instances()
{
    static std::vector<CeOauth2*>* list = new std::vector<CeOauth2*>();
    return *list;
}

CeOauth2::CeOauth2(std::string userId, std::string serviceId)
    : _userId(std::move(userId))
    , _serviceId(std::move(serviceId))
    , _httpClient(new CeHttpClient())
    , _listener(nullptr)
    , _useStorage(false)
    , _escapeToken(true)
    , _state(STATE_NO_ACCESS_TOKEN)
{
    _httpClient->setName("CeOauth2::_httpClient obj");
    _httpClient->setListener(this);
}

CeOauth2::~CeOauth2()
{
    _httpClient->cancelAll();
    _httpClient->workerStop(true);
    delete _httpClient;
}

CeOauth2* CeOauth2::getInstance(std::string userId, std::string serviceId, CeOauth2ServiceParameters params,
                                bool useStorage, bool escapeToken)
{
    CeOauthStore& db = store();
    CeMutexLocker lock(db.mutex());
    std::vector<CeOauth2*>& list = instances();
    auto found = std::find_if(list.begin(), list.end(), [&](CeOauth2* instance) {
        return instance->_userId == userId && instance->_serviceId == serviceId;
    });
    CeOauth2* instance = found != list.end() ? *found : nullptr;
    if (!instance) {
        instance = new CeOauth2(userId, serviceId);
        list.push_back(instance);
    }
    {
        std::lock_guard<std::mutex> fields(instance->_fieldsMutex);
        instance->_params = params;
        instance->_state = STATE_NO_ACCESS_TOKEN;
        instance->_useStorage = useStorage;
        instance->_escapeToken = escapeToken;
    }
    if (!useStorage) {
        db.clearUserService(userId, serviceId);
        return instance;
    }
    CeOauthTokens tokens = instance->tokens();
    if (!db.open(false) || !db.handleStorage(userId, serviceId, instance->serviceRow(), &tokens)) {
        ruda_debug_log("engine: OAuth 2.0 tokens of service %s cannot be stored", serviceId.c_str());
        list.erase(std::find(list.begin(), list.end(), instance));
        delete instance;
        return nullptr;
    }
    std::lock_guard<std::mutex> fields(instance->_fieldsMutex);
    instance->_accessToken = tokens.token;
    instance->_tokenSecret = tokens.secret;
    instance->_state = tokens.state == STATE_ACCESS_TOKEN ? STATE_ACCESS_TOKEN : STATE_NO_ACCESS_TOKEN;
    return instance;
}

void CeOauth2::deleteInstance(CeOauth2* instance)
{
    if (!instance)
        return;
    {
        CeMutexLocker lock(store().mutex());
        std::vector<CeOauth2*>& list = instances();
        list.erase(std::remove(list.begin(), list.end(), instance), list.end());
    }
    delete instance;
}

void CeOauth2::setDataDir(std::string dir)
{
    store().setDataDir(std::move(dir));
}

void CeOauth2::clearAllStoredData()
{
    store().clearAll(true, true);
}

void CeOauth2::clearAllServiceData()
{
    store().clearAll(true, false);
}

void CeOauth2::clearAllUserData()
{
    store().clearAll(false, true);
}

void CeOauth2::setListener(CeOauthListener* listener)
{
    std::lock_guard<std::mutex> lock(_fieldsMutex);
    _listener = listener;
}

int CeOauth2::getState()
{
    std::lock_guard<std::mutex> lock(_fieldsMutex);
    return _state;
}

CeOauthServiceRow CeOauth2::serviceRow()
{
    std::lock_guard<std::mutex> lock(_fieldsMutex);
    return {_params.requestTokenUri, _params.authorizeTokenUri, _params.accessTokenUri, _params.consumerKey,
            _params.consumerSecret};
}

CeOauthTokens CeOauth2::tokens()
{
    std::lock_guard<std::mutex> lock(_fieldsMutex);
    CeOauthTokens tokens;
    tokens.token = _accessToken;
    tokens.secret = _tokenSecret;
    tokens.state = _state;
    return tokens;
}

void CeOauth2::generateOauth2Params(int kind, CeHttpQuery* query, std::vector<std::string> extraParams,
                                    std::vector<std::string> queryParams)
{
    std::lock_guard<std::mutex> lock(_fieldsMutex);
    size_t mark = query->url.find('?');
    std::string baseUrl = query->url.substr(0, mark);
    std::vector<std::string> urlList;
    if (mark != std::string::npos && mark + 1 < query->url.size()) {
        std::string queryPart = query->url.substr(mark + 1);
        size_t start = 0;
        for (;;) {
            size_t end = queryPart.find('&', start);
            urlList.push_back(encodedParam(queryPart.substr(start, end == std::string::npos ? end : end - start)));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    for (const std::string& param : queryParams)
        urlList.push_back(encodedParam(param));
    if (kind == OAUTH_QUERY_AUTHORIZED_QUERY) {
        for (const std::string& param : extraParams)
            urlList.push_back(encodedParam(param));
        query->headers.push_back("Authorization: Bearer " + _accessToken);
    } else {
        // The standard token exchange: credentials in the form body only.
        std::vector<std::string> form;
        for (const std::string& param : extraParams)
            form.push_back(encodedParam(param));
        form.push_back("client_id=" + CeOauth::urlEscape(_params.clientId));
        form.push_back("client_secret=" + CeOauth::urlEscape(_params.consumerSecret));
        query->method = CeHttpQuery::METHOD_POST;
        query->postData = joined(form);
        query->headers.push_back("Content-Type: application/x-www-form-urlencoded");
    }
    query->url = urlList.empty() ? baseUrl : baseUrl + "?" + joined(urlList);
}

void CeOauth2::doOauthCall(int kind, CeHttpQuery* query, std::vector<std::string> params)
{
    generateOauth2Params(kind, query, std::move(params), std::vector<std::string>());
    query->id = static_cast<unsigned int>(kind);
    _httpClient->workerStart();
    _httpClient->httpQuery(query);
}

bool CeOauth2::oauthGetRequestToken(CeHttpQuery* query, std::vector<std::string> params)
{
    if (!query)
        query = new CeHttpQuery();
    {
        std::lock_guard<std::mutex> lock(_fieldsMutex);
        query->url = _params.requestTokenUri;
        query->method = CeHttpQuery::METHOD_POST;
        _accessToken.clear();
        _tokenSecret.clear();
    }
    doOauthCall(OAUTH_QUERY_REQUEST_TOKEN, query, std::move(params));
    return true;
}

bool CeOauth2::oauthGetAccessToken(CeHttpQuery* query, std::vector<std::string> params)
{
    {
        std::lock_guard<std::mutex> lock(_fieldsMutex);
        if (_state != STATE_NO_ACCESS_TOKEN)
            return false;
        if (!query)
            query = new CeHttpQuery();
        query->url = _params.accessTokenUri;
        query->method = CeHttpQuery::METHOD_POST;
    }
    doOauthCall(OAUTH_QUERY_ACCESS_TOKEN, query, std::move(params));
    return true;
}

bool CeOauth2::oauthMakeAuthorizedQuery(CeHttpQuery* query)
{
    if (!query || getState() != STATE_ACCESS_TOKEN)
        return false;
    doOauthCall(OAUTH_QUERY_AUTHORIZED_QUERY, query, std::vector<std::string>());
    return true;
}

bool CeOauth2::oauthFillAuthorizedQuery(CeHttpQuery* query, std::vector<std::string> queryParams)
{
    if (!query || getState() != STATE_ACCESS_TOKEN)
        return false;
    generateOauth2Params(OAUTH_QUERY_AUTHORIZED_QUERY, query, std::vector<std::string>(), std::move(queryParams));
    return true;
}

bool CeOauth2::verifyAccessToken(std::string)
{
    return false;
}

bool CeOauth2::oauthResponseOK(std::string body)
{
    std::string token;
    bool found = false;
    size_t start = 0;
    for (;;) {
        size_t end = body.find('&', start);
        std::string piece = body.substr(start, end == std::string::npos ? end : end - start);
        if (piece.compare(0, 13, "access_token=") == 0) {
            token = piece.substr(13);
            found = true;
        } else if (piece.compare(0, 11, "expires_in=") == 0) {
            _expiresIn = piece.substr(11);
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (found)
        _accessToken = token;
    return found;
}

void CeOauth2::httpQueryResponse(CeHttpQuery* query, std::string body)
{
    int kind = static_cast<int>(query->id);
    CeOauthListener* listener;
    bool success = false;
    std::string address;
    bool useStorage;
    {
        std::lock_guard<std::mutex> lock(_fieldsMutex);
        listener = _listener;
        useStorage = _useStorage;
        if (kind != OAUTH_QUERY_AUTHORIZED_QUERY) {
            success = oauthResponseOK(body);
            if (success && kind == OAUTH_QUERY_ACCESS_TOKEN) {
                _state = STATE_ACCESS_TOKEN;
            } else {
                _state = STATE_NO_ACCESS_TOKEN;
            }
            if (success) {
                address = _params.authorizeTokenUri + "?oauth_token=" +
                          (_escapeToken ? CeOauth::urlEscape(_accessToken) : _accessToken);
            } else {
                ruda_debug_log("engine: OAuth 2.0 token request to %s got no token (HTTP %ld)",
                               query->url.substr(0, query->url.find('?')).c_str(), query->responseCode);
            }
        }
    }
    if (kind == OAUTH_QUERY_AUTHORIZED_QUERY) {
        if (listener)
            listener->notifyAuthorizedQueryResponse(query, body);
        else
            delete query;
        return;
    }
    if (useStorage)
        store().storeAccess(_userId, _serviceId, tokens());
    if (!listener) {
        delete query;
    } else if (kind == OAUTH_QUERY_ACCESS_TOKEN) {
        listener->notifyAccessTokenReceived(query, success);
    } else {
        listener->notifyRequestTokenReceived(query, success, success ? address : std::string());
    }
}

void CeOauth2::httpQueryError(CeHttpQuery* query, std::string, int errorCode)
{
    ruda_debug_log("engine: OAuth 2.0 request to %s failed: %s (%d)",
                   query->url.substr(0, query->url.find('?')).c_str(), query->errorText.c_str(), errorCode);
    delete query;
}

bool CeOauth2::storeToDB()
{
    return store().store(_userId, _serviceId, serviceRow(), tokens());
}

bool CeOauth2::loadFromDB()
{
    CeOauthTokens loaded = tokens();
    if (!store().load(_userId, _serviceId, serviceRow(), &loaded))
        return false;
    std::lock_guard<std::mutex> lock(_fieldsMutex);
    _accessToken = loaded.token;
    _tokenSecret = loaded.secret;
    _state = loaded.state == STATE_ACCESS_TOKEN ? STATE_ACCESS_TOKEN : STATE_NO_ACCESS_TOKEN;
    return true;
}

void CeOauth2::clearUserServiceData()
{
    store().clearUserService(_userId, _serviceId);
}

void CeOauth2::clearServiceData()
{
    store().clearService(_serviceId);
}

void CeOauth2::clearUserData()
{
    store().clearUser(_userId);
}

void CeOauth2::releaseResources()
{
    _httpClient->workerStop(false);
}
