/*
 * Prepares queries for OAuth 2.0 and reads the token answers. generateOauth2Params either adds the
 * bearer token to an authorized query or turns a token request into a form POST with the client's
 * credentials. readAnswer reduces a JSON or form-encoded body to token, lifetime and error, from
 * which readTokenAnswer sets the token and the state. Escaping is borrowed from CeOauth, while the
 * store and the instance list are separate from the ones there.
 */
#include "CeOauth2.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

#include "CeHttpQuery.h"
#include "CeOauth.h"
#include "ruda_debug.h"

namespace {

// Escapes the name as well as the value, splitting at the first "=": "a b=c=d" becomes
// "a%20b=c%3Dd".
std::string encodedParam(const std::string& param)
{
    size_t equals = param.find('=');
    if (equals == std::string::npos)
        return CeOauth::urlEscape(param);
    return CeOauth::urlEscape(param.substr(0, equals)) + "=" + CeOauth::urlEscape(param.substr(equals + 1));
}

// "a+b%20c" as form encoding has it: "a b c".
std::string formDecoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A "%" without two hex digits after it is copied as it stands, so a cut-off "%4" at the
        // end stays "%4" and nothing is read past the text.
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            // Setting bit 0x20 folds capitals to small letters, so "B" and "b" both give 11; "%2B"
            // is 2 * 16 + 11 = 43, a plus sign.
            auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10; };
            out += static_cast<char>(digit(text[i + 1]) * 16 + digit(text[i + 2]));
            // Skips the two digits; the loop's own step passes the "%".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// An error code from a server, fit for a log line: the characters the
// standard allows in it, and not too many.
std::string printableCode(const std::string& text)
{
    // Line breaks and other control bytes become "?", so a server's text cannot start a new line
    // in the log.
    std::string out;
    for (char c : text.substr(0, 64))
        out += c >= 0x20 && c < 0x7F ? c : '?';
    return out;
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
    // Never deleted, so it outlives other static objects; being a separate store, clearing or
    // closing it does not reach the one of CeOauth.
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
        // The client id is not part of the service row, so each call sets it, on an existing
        // instance too. The lock is the one under which generateOauth2Params reads it.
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

void CeOauth2::closeStore()
{
    store().close();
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
    // A "?" with nothing behind it counts as no query and disappears from the rebuilt URL.
    if (mark != std::string::npos && mark + 1 < query->url.size()) {
        std::string queryPart = query->url.substr(mark + 1);
        size_t start = 0;
        for (;;) {
            size_t end = queryPart.find('&', start);
            // Parameters in the URL are encoded here, unlike in CeOauth, so they must arrive
            // unencoded: "a=x y" becomes "a=x%20y", but "a=x%20y" would become "a=x%2520y".
            urlList.push_back(encodedParam(queryPart.substr(start, end == std::string::npos ? end : end - start)));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    for (const std::string& param : queryParams)
        urlList.push_back(encodedParam(param));
    // The kind decides where the extra parameters go: into the URL of an authorized query, or into
    // the form body of a token request.
    if (kind == OAUTH_QUERY_AUTHORIZED_QUERY) {
        for (const std::string& param : extraParams)
            urlList.push_back(encodedParam(param));
        query->headers.push_back("Authorization: Bearer " + _token);
    } else {
        // The standard token exchange: credentials in the form body only.
        std::vector<std::string> form;
        for (const std::string& param : extraParams)
            form.push_back(encodedParam(param));
        // Escaping keeps an "&" or "=" inside a credential from being read as a separator of the
        // form.
        form.push_back("client_id=" + CeOauth::urlEscape(_clientId));
        form.push_back("client_secret=" + CeOauth::urlEscape(_service.consumerSecret));
        // Replaces whatever method and post data the caller had set.
        query->method = CeHttpQuery::METHOD_POST;
        query->postData = joined(form);
        query->headers.push_back("Content-Type: application/x-www-form-urlencoded");
    }
    // Rebuilt rather than appended to, because the parameters it already had were encoded anew
    // above.
    query->url = urlList.empty() ? baseUrl : baseUrl + "?" + joined(urlList);
}

void CeOauth2::prepare(int kind, CeHttpQuery* query, std::vector<std::string> extraParams,
                       std::vector<std::string> queryParams)
{
    generateOauth2Params(kind, query, std::move(extraParams), std::move(queryParams));
}

bool CeOauth2::oauthResponseOK(std::string body)
{
    // Looks at neither the HTTP status nor an error member and leaves the state alone, unlike
    // readTokenAnswer. A lifetime is stored even when the token is missing.
    TokenAnswer answer = readAnswer(body);
    if (!answer.expiresIn.empty())
        _expiresIn = answer.expiresIn;
    if (answer.accessToken.empty())
        return false;
    _token = answer.accessToken;
    return true;
}

CeOauth2::TokenAnswer CeOauth2::readAnswer(const std::string& body)
{
    TokenAnswer answer;
    // The first character after white space picks the format: "{" means JSON, anything else is
    // read as a form. An empty body runs through the form loop once and gives an empty answer.
    size_t first = body.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && body[first] == '{') {
        // The standard form: a JSON object (the parser throws nothing here).
        nlohmann::json object = nlohmann::json::parse(body, nullptr, false);
        // A malformed body parses to a discarded value, which is not an object, so it ends here
        // with all members empty.
        if (!object.is_object())
            return answer;
        // Members of another type than the standard gives count as missing;
        // only the lifetime may also come as a number.
        auto text = [&object](const char* name, bool number) {
            auto found = object.find(name);
            if (found == object.end())
                return std::string();
            if (found->is_string())
                return found->get<std::string>();
            // Only whole numbers pass: 3600 gives "3600", while 3600.0 is a floating-point value
            // and counts as missing.
            if (number && found->is_number_integer())
                return std::to_string(found->get<long long>());
            return std::string();
        };
        answer.accessToken = text("access_token", false);
        answer.expiresIn = text("expires_in", true);
        answer.error = text("error", false);
        return answer;
    }
    // Some servers answer form-encoded, as OAuth 1.0 does.
    size_t start = 0;
    for (;;) {
        size_t end = body.find('&', start);
        std::string piece = body.substr(start, end == std::string::npos ? end : end - start);
        size_t equals = piece.find('=');
        std::string name = piece.substr(0, equals);
        // Only the value is decoded, and only after splitting, so an encoded "&" or "=" inside it
        // survives. A piece without "=" has an empty value, and the last of several equal names
        // wins.
        std::string value = equals == std::string::npos ? std::string() : formDecoded(piece.substr(equals + 1));
        if (name == "access_token")
            answer.accessToken = value;
        else if (name == "expires_in")
            answer.expiresIn = value;
        else if (name == "error")
            answer.error = value;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return answer;
}

bool CeOauth2::readTokenAnswer(int kind, long status, const std::string& body)
{
    TokenAnswer answer = readAnswer(body);
    // Only a successful answer carries a token; an error answer (HTTP 400
    // with an "error" member) keeps the token it had.
    bool found = status >= 200 && status < 300 && answer.error.empty() && !answer.accessToken.empty();
    if (found) {
        _token = answer.accessToken;
        // Overwritten even when empty, so that the lifetime of an earlier token is not taken for
        // that of the new one.
        _expiresIn = answer.expiresIn;
    } else if (!answer.error.empty()) {
        ruda_debug_log("engine: OAuth 2.0 token request refused (HTTP %ld): %s", status,
                       printableCode(answer.error).c_str());
    }
    // Any failure reports no access token, even though _token keeps its old value; success counts
    // only for an access token request.
    _state = found && kind == OAUTH_QUERY_ACCESS_TOKEN ? STATE_ACCESS_TOKEN : STATE_NO_ACCESS_TOKEN;
    return found;
}

int CeOauth2::storedState(int state)
{
    // Any stored number other than STATE_ACCESS_TOKEN is read as no access token.
    return state == STATE_ACCESS_TOKEN ? STATE_ACCESS_TOKEN : STATE_NO_ACCESS_TOKEN;
}

std::string CeOauth2::authorizeAddress()
{
    // The authorization request names the client; a token never travels in
    // an address that a browser opens (its history and referrers keep it).
    const std::string& base = _service.authorizeTokenUri;
    // An address with parameters of its own is continued with "&": "/auth?x=1" becomes
    // "/auth?x=1&response_type=code&client_id=...".
    return base + (base.find('?') == std::string::npos ? "?" : "&") +
           "response_type=code&client_id=" + CeOauth::urlEscape(_clientId);
}
