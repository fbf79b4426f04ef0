#pragma once

#include <string>
#include <vector>

#include "CeOauthClient.h"

struct CeOauthServiceParameters {
    std::string requestTokenUri;
    std::string authorizeTokenUri;
    std::string accessTokenUri;
    std::string consumerKey;
    std::string consumerSecret;
};

// An OAuth 1.0 client (HMAC-SHA1 signatures) for plug-ins: one instance per
// user id and service id, kept in a process-wide list, optionally remembering
// its service settings and tokens in "ce_oauthdb.dat" (secrets protected, see
// CeSecretStore). Each instance has its own HTTP client and reports each step
// to one CeOauthListener on that client's worker thread.
class CeOauth : public CeOauthClient {
public:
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
    // Where the token database and its key file lie: the engine's data
    // directory at first (or when empty), a relative directory below it, an
    // absolute one as it is. A new directory closes the old database.
    static void setDataDir(std::string dir);
    // At engine close: the token database is closed and the directory set is forgotten.
    static void closeStore();
    static void clearAllStoredData();
    static void clearAllServiceData();
    static void clearAllUserData();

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

private:
    friend class CeOauthClient;

    CeOauth(std::string userId, std::string serviceId);
    ~CeOauth() override;

    static CeOauthStore& store();
    static std::vector<CeOauth*>& instances();
    // The signed header; the extra parameters (a callback, a verifier) are signed with it.
    void prepare(int kind, CeHttpQuery* query, std::vector<std::string> extraParams,
                 std::vector<std::string> queryParams) override;
    bool readTokenAnswer(int kind, long status, const std::string& body) override;
    std::string authorizeAddress() override;
    std::string makeNonce();

    std::string _callbackConfirmed;
};
