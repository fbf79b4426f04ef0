#pragma once

#include <string>
#include <vector>

#include "CeOauthClient.h"

struct CeOauth2ServiceParameters {
    std::string requestTokenUri;
    std::string authorizeTokenUri;
    std::string accessTokenUri;
    std::string consumerKey;
    // The client secret.
    std::string consumerSecret;
    std::string clientId;
};

// An OAuth 2.0 client for plug-ins, the twin of CeOauth: one instance per user
// id and service id, tokens optionally kept in "ce_oauth2db.dat".
//
// The client secret travels only in the body of the token requests, as the
// exchange's standard form has it (client_id and client_secret form-encoded),
// never in a URL or header; the access token travels only in the
// "Authorization: Bearer" header of authorized queries. Token answers are
// read as the standard's JSON object (or form-encoded, where a server sends
// that); an answer with an "error" member or an HTTP error status carries no
// token. The address opened in the browser is the authorization request
// (response_type=code and the client id) and never carries a token.
// An access-token request is allowed at once: state 1 holds from getInstance on.
class CeOauth2 : public CeOauthClient {
public:
    enum State {
        STATE_NO_ACCESS_TOKEN = 1,
        STATE_ACCESS_TOKEN = 2
    };

    static CeOauth2* getInstance(std::string userId, std::string serviceId, CeOauth2ServiceParameters params,
                                 bool useStorage, bool escapeToken);
    static void deleteInstance(CeOauth2* instance);
    static void setDataDir(std::string dir);
    // At engine close: the token database is closed and the directory set is forgotten.
    static void closeStore();
    static void clearAllStoredData();
    static void clearAllServiceData();
    static void clearAllUserData();

    // Fills the query for its kind: the URL's own query part and queryParams
    // re-encoded; for the token kinds the form body with the extra parameters
    // and the client credentials; for authorized queries the bearer header.
    void generateOauth2Params(int kind, CeHttpQuery* query, std::vector<std::string> extraParams,
                              std::vector<std::string> queryParams);
    // Reads a token response, a JSON object or form-encoded text; true when
    // an access token came.
    bool oauthResponseOK(std::string body);

private:
    struct TokenAnswer {
        std::string accessToken;
        std::string expiresIn;
        std::string error;
    };
    static TokenAnswer readAnswer(const std::string& body);

    friend class CeOauthClient;

    CeOauth2(std::string userId, std::string serviceId);
    ~CeOauth2() override;

    static CeOauthStore& store();
    static std::vector<CeOauth2*>& instances();
    void prepare(int kind, CeHttpQuery* query, std::vector<std::string> extraParams,
                 std::vector<std::string> queryParams) override;
    bool readTokenAnswer(int kind, long status, const std::string& body) override;
    int storedState(int state) override;
    std::string authorizeAddress() override;

    std::string _clientId;
    std::string _expiresIn;
};
