/*
 * Signs HTTP queries for OAuth 1.0 and takes the tokens out of the answers. For an outgoing query,
 * prepare lets generateOauthParams extend the URL and collect the parameters, which are sorted,
 * joined and hashed into a signature, and then adds them all as one Authorization header. For an
 * incoming token answer, readTokenAnswer parses the form-encoded body and moves the state on or
 * back to no token. The token and secret stored there feed the next signature. The instance list
 * and the store are shared by the whole process.
 */
#include "CeOauth.h"

#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>

#include "CeClock.h"
#include "CeHttpQuery.h"
#include "ruda_base64.h"

namespace {

// Splits a URL at its first "?"; the query part is empty when there is none.
void splitUrl(const std::string& url, std::string* base, std::string* query, bool* hasQuery)
{
    // Only the first "?" counts: "a?b?c" gives "a" and "b?c". Without one, mark is npos and substr
    // returns the whole URL as the base.
    size_t mark = url.find('?');
    *hasQuery = mark != std::string::npos;
    *base = url.substr(0, mark);
    *query = *hasQuery ? url.substr(mark + 1) : std::string();
}

// Empty pieces are kept, so "a&&b" gives "a", "" and "b", and an empty text gives one empty piece,
// never an empty list.
std::vector<std::string> splitAt(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return pieces;
        start = end + 1;
    }
}

// "name=value" with its value percent-encoded.
std::string encodedParam(const std::string& param)
{
    // The name is left as it stands and only the first "=" separates: "a=b=c" becomes "a=b%3Dc".
    size_t equals = param.find('=');
    if (equals == std::string::npos)
        return param;
    return param.substr(0, equals + 1) + CeOauth::urlEscape(param.substr(equals + 1));
}

std::string startsAfter(const std::string& text, const std::string& prefix, bool* found)
{
    *found = text.compare(0, prefix.size(), prefix) == 0;
    // An empty result can also mean an empty value after the prefix, so callers must look at
    // found.
    return *found ? text.substr(prefix.size()) : std::string();
}

}

CeOauthStore& CeOauth::store()
{
    // Made on first use and never deleted, so it can still be used while other static objects are
    // destroyed at exit.
    static CeOauthStore* instance = new CeOauthStore("ce_oauthdb.dat");
    return *instance;
}

std::vector<CeOauth*>& CeOauth::instances()
{
    static std::vector<CeOauth*>* list = new std::vector<CeOauth*>();
    return *list;
}

CeOauth::CeOauth(std::string userId, std::string serviceId)
    : CeOauthClient(store(), std::move(userId), std::move(serviceId), "CeOauth::_httpClient obj", "OAuth")
{
}

CeOauth::~CeOauth() = default;

CeOauth* CeOauth::getInstance(std::string userId, std::string serviceId, CeOauthServiceParameters params,
                              bool useStorage, bool escapeToken)
{
    // Filled by position from five strings, so swapping two of them would still compile.
    CeOauthServiceRow service{params.requestTokenUri, params.authorizeTokenUri, params.accessTokenUri,
                              params.consumerKey, params.consumerSecret};
    return instanceOf(instances(), store(), userId, serviceId, service, useStorage, escapeToken, STATE_NO_TOKEN);
}

void CeOauth::deleteInstance(CeOauth* instance)
{
    removeInstance(instances(), store(), instance);
}

void CeOauth::setDataDir(std::string dir)
{
    store().setDataDir(std::move(dir));
}

void CeOauth::closeStore()
{
    store().close();
}

void CeOauth::clearAllStoredData()
{
    store().clearAll(true, true);
}

void CeOauth::clearAllServiceData()
{
    store().clearAll(true, false);
}

void CeOauth::clearAllUserData()
{
    store().clearAll(false, true);
}

std::string CeOauth::urlEscape(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        // The unsigned conversion matters where char is signed: a negative value would index
        // outside hex. Byte 0xE9 splits into 14 and 9 and becomes "%E9".
        auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            escaped += c;
        } else {
            escaped += '%';
            escaped += hex[byte >> 4];
            escaped += hex[byte & 0x0F];
        }
    }
    return escaped;
}

bool CeOauth::sortParamsByAscendingBytes(const std::string& a, const std::string& b)
{
    // A parameter without "=" is all name, with an empty value.
    size_t aEquals = std::min(a.find('='), a.size());
    size_t bEquals = std::min(b.find('='), b.size());
    // std::string compares char by char as unsigned char through char_traits.
    int names = a.compare(0, aEquals, b, 0, bEquals);
    // Names are compared apart from values because "=" sorts after the digits: as whole strings
    // "a1=2" would precede "a=1", but name "a" comes before "a1". With equal names, "a=10"
    // precedes "a=2", since values compare as text.
    if (names != 0)
        return names < 0;
    std::string aValue = aEquals < a.size() ? a.substr(aEquals + 1) : std::string();
    std::string bValue = bEquals < b.size() ? b.substr(bEquals + 1) : std::string();
    return aValue < bValue;
}

std::string CeOauth::signatureBaseString(const std::string& method, const std::string& baseUrl,
                                         std::vector<std::string> signingList)
{
    std::sort(signingList.begin(), signingList.end(), &CeOauth::sortParamsByAscendingBytes);
    std::string joined;
    // An empty piece, such as the one after a trailing "&" in a URL, sorts first and adds no
    // separator of its own.
    for (const std::string& param : signingList)
        joined += (joined.empty() ? "" : "&") + param;
    // The joined list is escaped a second time on top of its already encoded values: "a=x%20y"
    // enters the base string as "a%3Dx%2520y".
    return method + "&" + urlEscape(baseUrl) + "&" + urlEscape(joined);
}

std::string CeOauth::hmacSha1Signature(const std::string& baseString, const std::string& consumerSecret,
                                       const std::string& tokenSecret)
{
    // The "&" stays even with an empty token secret, so before any token is held the key is the
    // escaped consumer secret followed by "&".
    std::string key = urlEscape(consumerSecret) + "&" + urlEscape(tokenSecret);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(baseString.data()), baseString.size(), digest, &length))
        return std::string();
    std::string encoded(ruda_base64_encoded_size(length), '\0');
    // Goes in as the capacity of the buffer and is read afterwards as the length written, to which
    // the string is cut.
    int room = static_cast<int>(encoded.size());
    if (ruda_base64_encode_array(digest, length, &encoded[0], &room) != 0)
        return std::string();
    encoded.resize(static_cast<size_t>(room));
    return encoded;
}

std::string CeOauth::makeAuthorizationHeader(const std::vector<std::string>& params)
{
    std::string header = "Authorization: OAuth ";
    for (size_t i = 0; i < params.size(); ++i) {
        // Values are quoted as they are, so they must arrive escaped; a bare quote or comma would
        // break up the header. "a=1" and "b=2" give a="1", b="2".
        size_t equals = params[i].find('=');
        std::string name = params[i].substr(0, equals);
        std::string value = equals == std::string::npos ? std::string() : params[i].substr(equals + 1);
        header += (i ? ", " : "") + name + "=\"" + value + "\"";
    }
    return header;
}

std::string CeOauth::makeNonce()
{
    unsigned char bytes[8];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return std::to_string(CeClock::now());
    unsigned int high = (bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
    unsigned int low = (bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7];
    char nonce[24];
    // The width is a minimum: each half prints 4 to 8 digits, so the nonce has 8 to 16 and fits
    // the buffer with its terminator.
    std::snprintf(nonce, sizeof nonce, "%04x%04x", high, low);
    return nonce;
}

std::vector<std::string> CeOauth::generateOauthParams(bool withToken, CeHttpQuery* query,
                                                      std::vector<std::string> extraParams,
                                                      std::vector<std::string> queryParams)
{
    // Held to the end so that token, secret and service settings belong together in one signature.
    // A std::mutex is not recursive, so the caller must not hold it already.
    std::lock_guard<std::mutex> lock(_fieldsMutex);
    std::string method = query->method == CeHttpQuery::METHOD_POST ? "POST" : "GET";
    std::string baseUrl, queryPart;
    bool hasQuery = false;
    splitUrl(query->url, &baseUrl, &queryPart, &hasQuery);
    std::vector<std::string> signing;
    // Parameters already in the URL are signed exactly as written, so the caller must have encoded
    // them. The test keeps an empty query part from adding an empty piece.
    if (!queryPart.empty()) {
        for (const std::string& piece : splitAt(queryPart, '&'))
            signing.push_back(piece);
    }
    if (!queryParams.empty()) {
        query->url += hasQuery ? "&" : "?";
        for (size_t i = 0; i < queryParams.size(); ++i) {
            // The same encoded text goes into the URL and the signature, so the server checks what
            // it receives. With "b=x y", a URL ending in "?a=1" ends in "?a=1&b=x%20y".
            std::string param = encodedParam(queryParams[i]);
            signing.push_back(param);
            query->url += (i ? "&" : "") + param;
        }
    }
    std::vector<std::string> result;
    for (const std::string& extra : extraParams)
        result.push_back(encodedParam(extra));
    if (withToken)
        result.push_back("oauth_token=" + (_escapeToken ? urlEscape(_token) : _token));
    result.push_back("oauth_consumer_key=" + _service.consumerKey);
    result.push_back("oauth_timestamp=" + std::to_string(CeClock::now()));
    result.push_back("oauth_nonce=" + makeNonce());
    result.push_back("oauth_signature_method=HMAC-SHA1");
    result.push_back("oauth_version=1.0");
    // The signature covers what result holds at this point; a parameter added to the header later
    // would travel unsigned.
    signing.insert(signing.end(), result.begin(), result.end());
    std::string base = signatureBaseString(method, baseUrl, signing);
    // Base64 can contain "+", "/" and "=", so the signature is escaped for the header like the
    // other values.
    result.push_back("oauth_signature=" + urlEscape(hmacSha1Signature(base, _service.consumerSecret, _tokenSecret)));
    return result;
}

void CeOauth::prepare(int kind, CeHttpQuery* query, std::vector<std::string> extraParams,
                      std::vector<std::string> queryParams)
{
    // A request for a request token goes out without oauth_token; the other kinds carry the
    // current one.
    std::vector<std::string> header = generateOauthParams(kind != OAUTH_QUERY_REQUEST_TOKEN, query,
                                                          std::move(extraParams), std::move(queryParams));
    query->headers.push_back(makeAuthorizationHeader(header));
}

bool CeOauth::oauthResponseOK(std::string body)
{
    std::string token, secret;
    bool hasToken = false, hasSecret = false;
    for (const std::string& piece : splitAt(body, '&')) {
        bool found = false;
        // The "=" belongs to the prefix: without it "oauth_token_secret=..." would match here as
        // well.
        std::string value = startsAfter(piece, "oauth_token=", &found);
        if (found) {
            token = value;
            hasToken = true;
            continue;
        }
        value = startsAfter(piece, "oauth_token_secret=", &found);
        if (found) {
            secret = value;
            hasSecret = true;
            continue;
        }
        value = startsAfter(piece, "oauth_callback_confirmed=", &found);
        if (found)
            _callbackConfirmed = value;
    }
    // The pair is replaced only as a whole, so a body with just one half leaves both old values
    // alone. Values are stored undecoded, and a repeated name keeps its last value.
    if (hasToken && hasSecret) {
        _token = token;
        _tokenSecret = secret;
    }
    return hasToken && hasSecret;
}

bool CeOauth::readTokenAnswer(int kind, long, const std::string& body)
{
    // The body alone decides, not the HTTP status. On failure the old pair is dropped too, so that
    // token and state agree.
    if (!oauthResponseOK(body)) {
        _token.clear();
        _tokenSecret.clear();
        _state = STATE_NO_TOKEN;
        return false;
    }
    _state = kind == OAUTH_QUERY_ACCESS_TOKEN ? STATE_ACCESS_TOKEN : STATE_REQUEST_TOKEN;
    return true;
}

std::string CeOauth::authorizeAddress()
{
    return _service.authorizeTokenUri + "?oauth_token=" + _token;
}
