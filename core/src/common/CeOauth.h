#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "CeHttpListener.h"
#include "CeOauthStore.h"

class CeHttpClient;
class CeOauthListener;

struct CeOauthServiceParameters {
    std::string requestTokenUri;
    std::string authorizeTokenUri;
    std::string accessTokenUri;
    std::string consumerKey;
    std::string consumerSecret;
};

// An OAuth 1.0 client (HMAC-SHA1 signatures) for plug-ins: one instance per
// user id and service id, kept in a process-wide store, optionally remembering
// its service settings and tokens in "ce_oauthdb.dat" (secrets protected, see
// CeSecretStore). Each instance has its own HTTP client and reports each step
// to one CeOauthListener on that client's worker thread.
class CeOauth : public CeHttpListener {
public:
    enum QueryKind {
        OAUTH_QUERY_REQUEST_TOKEN = 0,
        OAUTH_QUERY_ACCESS_TOKEN = 1,
        OAUTH_QUERY_AUTHORIZED_QUERY = 2
    };
    enum State {
        STATE_NO_TOKEN = 0,
        STATE_REQUEST_TOKEN = 1,
        STATE_ACCESS_TOKEN = 2
    };

    // The instance of the pair, made on first request. Null when storage is
    // asked for and the token database cannot be had.
    static CeOauth* getInstance(std::string userId, std::string serviceId, CeOauthServiceParameters params,
                                bool useStorage, bool escapeToken);
    static void deleteInstance(CeOauth* instance);
    // Where token databases opened later lie ("./" at first).
    static void setDataDir(std::string dir);
    static void clearAllStoredData();
    static void clearAllServiceData();
    static void clearAllUserData();

    void setListener(CeOauthListener* listener);
    int getState();
    // Any state; params are extra OAuth parameters ("name=value", a callback say).
    bool oauthGetRequestToken(CeHttpQuery* query, std::vector<std::string> params);
    // Only with a request token; params typically carry the verifier.
    bool oauthGetAccessToken(CeHttpQuery* query, std::vector<std::string> params);
    // Only with an access token: signs and sends the caller's query.
    bool oauthMakeAuthorizedQuery(CeHttpQuery* query);
    // Only with an access token: adds the query parameters and the signed
    // header to the caller's query without sending it.
    bool oauthFillAuthorizedQuery(CeHttpQuery* query, std::vector<std::string> queryParams);
    bool verifyAccessToken(std::string token);
    bool storeToDB();
    bool loadFromDB();
    void clearUserServiceData();
    void clearServiceData();
    void clearUserData();
    // Stops the HTTP worker; a later request starts it again.
    void releaseResources();

    // Worker thread.
    void httpQueryError(CeHttpQuery* query, std::string text, int errorCode) override;
    void httpQueryResponse(CeHttpQuery* query, std::string body) override;

    // The signing steps, shared with the OAuth 2.0 client.
    // Letters, digits and "-._~" stay; every other byte becomes %XX.
    static std::string urlEscape(const std::string& text);
    // By name, then by value, as unsigned bytes.
    static bool sortParamsByAscendingBytes(const std::string& a, const std::string& b);
    // Method "&" encoded base URL "&" encoded sorted parameters.
    static std::string signatureBaseString(const std::string& method, const std::string& baseUrl,
                                           std::vector<std::string> signingList);
    // Base64 of HMAC-SHA1 under the encoded secrets joined by "&".
    static std::string hmacSha1Signature(const std::string& baseString, const std::string& consumerSecret,
                                         const std::string& tokenSecret);
    static std::string makeAuthorizationHeader(const std::vector<std::string>& params);
    // The header parameters; appends queryParams to the query's URL.
    std::vector<std::string> generateOauthParams(bool withToken, CeHttpQuery* query,
                                                 std::vector<std::string> extraParams,
                                                 std::vector<std::string> queryParams);
    // Reads a token response; true when both token and secret came.
    bool oauthResponseOK(std::string body);

    CeOauth(const CeOauth&) = delete;
    CeOauth& operator=(const CeOauth&) = delete;

private:
    CeOauth(std::string userId, std::string serviceId);
    // Cancels the requests and waits for the worker; the store keeps no pointer.
    virtual ~CeOauth();

    static CeOauthStore& store();
    static std::vector<CeOauth*>& instances();
    void doOauthCall(int kind, CeHttpQuery* query, std::vector<std::string> params);
    std::string makeNonce();
    CeOauthServiceRow serviceRow();
    CeOauthTokens tokens();

    // Guards the texts, tokens, flags and state below.
    std::mutex _fieldsMutex;
    CeOauthServiceParameters _params;
    std::string _token;
    std::string _tokenSecret;
    std::string _callbackConfirmed;
    std::string _userId;
    std::string _serviceId;
    CeHttpClient* _httpClient;
    CeOauthListener* _listener;
    bool _useStorage;
    bool _escapeToken;
    int _state;
};
