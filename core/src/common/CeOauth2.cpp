#include "CeOauth2.h"

#include <algorithm>

#include "CeHttpQuery.h"
#include "CeOauth.h"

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
    : CeOauthClient(store(), std::move(userId), std::move(serviceId), "CeOauth2::_httpClient obj", "OAuth 2.0")
{
    _state = STATE_NO_ACCESS_TOKEN;
}

CeOauth2::~CeOauth2() = default;

CeOauth2* CeOauth2::getInstance(std::string userId, std::string serviceId, CeOauth2ServiceParameters params,
                                bool useStorage, bool escapeToken)
{
    CeOauthServiceRow service{params.requestTokenUri, params.authorizeTokenUri, params.accessTokenUri,
                              params.consumerKey, params.consumerSecret};
    CeOauth2* instance =
        instanceOf(instances(), store(), userId, serviceId, service, useStorage, escapeToken, STATE_NO_ACCESS_TOKEN);
    if (instance) {
        std::lock_guard<std::mutex> lock(instance->_fieldsMutex);
        instance->_clientId = params.clientId;
    }
    return instance;
}

void CeOauth2::deleteInstance(CeOauth2* instance)
{
    removeInstance(instances(), store(), instance);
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
        query->headers.push_back("Authorization: Bearer " + _token);
    } else {
        // The standard token exchange: credentials in the form body only.
        std::vector<std::string> form;
        for (const std::string& param : extraParams)
            form.push_back(encodedParam(param));
        form.push_back("client_id=" + CeOauth::urlEscape(_clientId));
        form.push_back("client_secret=" + CeOauth::urlEscape(_service.consumerSecret));
        query->method = CeHttpQuery::METHOD_POST;
        query->postData = joined(form);
        query->headers.push_back("Content-Type: application/x-www-form-urlencoded");
    }
    query->url = urlList.empty() ? baseUrl : baseUrl + "?" + joined(urlList);
}

void CeOauth2::prepare(int kind, CeHttpQuery* query, std::vector<std::string> extraParams,
                       std::vector<std::string> queryParams)
{
    generateOauth2Params(kind, query, std::move(extraParams), std::move(queryParams));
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
        _token = token;
    return found;
}

bool CeOauth2::readTokenAnswer(int kind, const std::string& body)
{
    // A failed answer keeps the token it had.
    bool found = oauthResponseOK(body);
    _state = found && kind == OAUTH_QUERY_ACCESS_TOKEN ? STATE_ACCESS_TOKEN : STATE_NO_ACCESS_TOKEN;
    return found;
}

int CeOauth2::storedState(int state)
{
    return state == STATE_ACCESS_TOKEN ? STATE_ACCESS_TOKEN : STATE_NO_ACCESS_TOKEN;
}

std::string CeOauth2::authorizeAddress()
{
    return _service.authorizeTokenUri + "?oauth_token=" + (_escapeToken ? CeOauth::urlEscape(_token) : _token);
}
