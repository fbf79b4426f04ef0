#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "CeHttpListener.h"
#include "CeOauthStore.h"

class CeHttpClient;
class CeOauthListener;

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
// "Authorization: Bearer" header of authorized queries. The address opened in
// the browser carries the token of the request step, which names the grant.
class CeOauth2 : public CeHttpListener {
public:
    enum QueryKind {
        OAUTH_QUERY_REQUEST_TOKEN = 0,
        OAUTH_QUERY_ACCESS_TOKEN = 1,
        OAUTH_QUERY_AUTHORIZED_QUERY = 2
    };
    enum State {
        STATE_NO_ACCESS_TOKEN = 1,
        STATE_ACCESS_TOKEN = 2
    };

    static CeOauth2* getInstance(std::string userId, std::string serviceId, CeOauth2ServiceParameters params,
                                 bool useStorage, bool escapeToken);
    static void deleteInstance(CeOauth2* instance);
    static void setDataDir(std::string dir);
    static void clearAllStoredData();
    static void clearAllServiceData();
    static void clearAllUserData();

    void setListener(CeOauthListener* listener);
    int getState();
    bool oauthGetRequestToken(CeHttpQuery* query, std::vector<std::string> params);
    // Allowed at once: state 1 holds from getInstance on.
    bool oauthGetAccessToken(CeHttpQuery* query, std::vector<std::string> params);
    bool oauthMakeAuthorizedQuery(CeHttpQuery* query);
    bool oauthFillAuthorizedQuery(CeHttpQuery* query, std::vector<std::string> queryParams);
    bool verifyAccessToken(std::string token);
    bool storeToDB();
    bool loadFromDB();
    void clearUserServiceData();
    void clearServiceData();
    void clearUserData();
    void releaseResources();

    // Worker thread.
    void httpQueryError(CeHttpQuery* query, std::string text, int errorCode) override;
    void httpQueryResponse(CeHttpQuery* query, std::string body) override;

    // Fills the query for its kind: the URL's own query part and queryParams
    // re-encoded; for the token kinds the form body with the extra parameters
    // and the client credentials; for authorized queries the bearer header.
    void generateOauth2Params(int kind, CeHttpQuery* query, std::vector<std::string> extraParams,
                              std::vector<std::string> queryParams);
    // Reads a token response; true when an access token came.
    bool oauthResponseOK(std::string body);

    CeOauth2(const CeOauth2&) = delete;
    CeOauth2& operator=(const CeOauth2&) = delete;

private:
    CeOauth2(std::string userId, std::string serviceId);
    virtual ~CeOauth2();

    static CeOauthStore& store();
    static std::vector<CeOauth2*>& instances();
    void doOauthCall(int kind, CeHttpQuery* query, std::vector<std::string> params);
    CeOauthServiceRow serviceRow();
    CeOauthTokens tokens();

    std::mutex _fieldsMutex;
    CeOauth2ServiceParameters _params;
    std::string _accessToken;
    std::string _tokenSecret;
    std::string _expiresIn;
    std::string _userId;
    std::string _serviceId;
    CeHttpClient* _httpClient;
    CeOauthListener* _listener;
    bool _useStorage;
    bool _escapeToken;
    int _state;
};
