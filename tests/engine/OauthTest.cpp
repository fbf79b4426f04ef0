/*
 * Runs the OAuth 1.0 and 2.0 clients through token exchange, authorized queries and token storage
 * against local servers. OauthService recomputes the signature of each OAuth 1.0 request with
 * CeOauth's own functions, which a published example checks separately. Callbacks become short
 * strings in RecordingOauthListener, and the test reads them in order with next(). In OAuth 1.0
 * the state goes from 0 over 1 with a request token to 2 with an access token; the OAuth 2.0
 * client is ready for an access token at 1. The fixtures point the stores at temporary
 * directories, whose databases the tests read directly.
 */
#include <sys/stat.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CeClock.h"
#include "CeHttpQuery.h"
#include "CeOauth.h"
#include "CeOauth2.h"
#include "CeOauthListener.h"
#include "CeSecretStore.h"
#include "DbRows.h"
#include "EngineTestSupport.h"
#include "HttpTestServer.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "ruda_db.h"

namespace {

// Shared by client and service, which must agree on them for a signature to match. Tests also
// search log lines and stored rows for such values, so they are unlike any other text there.
const char consumerSecret[] = "kd24iq12o263ja94";
const char requestSecret[] = "req-secret-7f";
const char accessSecret[] = "acc-secret-9q";

// Turns callbacks into strings and keeps the queries that come with them until it is destroyed. An
// OAuth object that uses it has to be deleted before that.
class RecordingOauthListener : public CeOauthListener {
public:
    ~RecordingOauthListener() override
    {
        for (CeHttpQuery* query : m_queries)
            delete query;
    }
    void notifyRequestTokenReceived(CeHttpQuery* query, bool success, std::string url) override
    {
        // Gives "request ok " and the address to open. On failure the address is empty, and the
        // text keeps its blank at the end: "request failed ".
        record(query, "request " + std::string(success ? "ok " : "failed ") + url);
    }
    void notifyAccessTokenReceived(CeHttpQuery* query, bool success) override
    {
        record(query, std::string("access ") + (success ? "ok" : "failed"));
    }
    void notifyAuthorizedQueryResponse(CeHttpQuery* query, std::string body) override
    {
        record(query, "answer " + body);
    }

    // Hands out each event once, in the order of arrival. After 5 seconds without one it returns a
    // text no event has, so a missing callback fails the comparison instead of hanging the test.
    std::string next()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_read < m_events.size(); }))
            return "(nothing)";
        return m_events[m_read++];
    }
    // True if nothing unread is there or arrives in the given time. It does not consume an event,
    // so next() would still return the one that broke the silence.
    bool quiet(int milliseconds)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return !m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                   [&] { return m_read < m_events.size(); });
    }

private:
    void record(CeHttpQuery* query, std::string event)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queries.push_back(query);
            m_events.push_back(std::move(event));
        }
        // The waiting thread tests its condition under the mutex, so the event is in the list
        // before this wakes it.
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<CeHttpQuery*> m_queries;
    std::vector<std::string> m_events;
    // Index of the first unread event; read events stay in the list.
    size_t m_read = 0;
};

// The parameters of an "Authorization: OAuth" header, in order.
std::vector<std::pair<std::string, std::string>> headerParams(const std::string& header)
{
    // From oauth_token="t", oauth_version="1.0" come the pairs (oauth_token, t) and
    // (oauth_version, 1.0). Values stay percent-encoded, as the signature needs them.
    std::vector<std::pair<std::string, std::string>> params;
    // Skips the scheme word. Without a blank, find() gives npos and adding 1 wraps to 0, so the
    // whole text is kept; an empty header therefore gives no parameters.
    std::string rest = header.substr(header.find(' ') + 1);
    size_t position = 0;
    while (position < rest.size()) {
        size_t equals = rest.find("=\"", position);
        // If no equals sign was found, this searches from a wrapped position; the result is not
        // used, because the next test looks at both positions.
        size_t close = rest.find('"', equals + 2);
        if (equals == std::string::npos || close == std::string::npos)
            break;
        params.emplace_back(rest.substr(position, equals - position), rest.substr(equals + 2, close - equals - 2));
        position = close + 1;
        // Moves past the comma and blanks to the next name; at the end of the text the outer loop
        // stops.
        while (position < rest.size() && (rest[position] == ',' || rest[position] == ' '))
            ++position;
    }
    return params;
}

// A service that checks every signature it gets and hands out tokens.
class OauthService {
public:
    OauthService()
        : server([this](const HttpTestServer::Request& request) { return answer(request); })
    {
    }

    CeOauthServiceParameters parameters()
    {
        // By position: the addresses for the request token, the user's consent and the access
        // token, then the consumer key and its secret.
        return {server.url("/request_token"), server.url("/authorize"), server.url("/access_token"), "consumer-1",
                consumerSecret};
    }

    // answer() holds it for the whole request on the server's side; a test takes it to read
    // headerNames.
    std::mutex mutex;
    // A test replaces it before its first request to see how the client takes an incomplete
    // answer.
    std::string requestTokenAnswer = "oauth_token=req-token&oauth_token_secret=" + std::string(requestSecret) +
                                     "&oauth_callback_confirmed=true";
    // The names from the latest request only, in the order they were sent.
    std::vector<std::string> headerNames;
    // Rises with each request whose signature does not match, so 0 at the end of a test means that
    // all of them were signed correctly.
    int badSignatures = 0;
    // Declared last, so it is built after the members its handler uses and destroyed before them.
    HttpTestServer server;

private:
    // Rebuilds what the client should have signed from the request as it arrived, and answers 401
    // unless the signature is the same. The path then decides which token or resource is returned.
    HttpTestServer::Response answer(const HttpTestServer::Request& request)
    {
        std::lock_guard<std::mutex> lock(mutex);
        HttpTestServer::Response response;
        std::vector<std::pair<std::string, std::string>> params = headerParams(request.header("authorization"));
        headerNames.clear();
        std::vector<std::string> signing;
        std::string signature;
        std::string token;
        for (const auto& param : params) {
            headerNames.push_back(param.first);
            // The signature covers the other parameters and cannot cover itself, so it is kept out
            // of the list.
            if (param.first == "oauth_signature")
                signature = param.second;
            else
                signing.push_back(param.first + "=" + param.second);
            if (param.first == "oauth_token")
                token = param.second;
        }
        size_t mark = request.target.find('?');
        std::string path = request.target.substr(0, mark);
        // Parameters in the URL are signed along with those of the header, while the address in
        // the base string goes without them.
        if (mark != std::string::npos) {
            std::string query = request.target.substr(mark + 1);
            size_t start = 0;
            for (;;) {
                size_t end = query.find('&', start);
                // "b=2&a=1" is split into "b=2" and "a=1". In the last round end is npos, and
                // substr takes the rest.
                signing.push_back(query.substr(start, end == std::string::npos ? end : end - start));
                if (end == std::string::npos)
                    break;
                start = end + 1;
            }
        }
        // The secret follows from the token named in the request. The request for the first token
        // names none and is signed with an empty token secret.
        std::string tokenSecret = token == "req-token" ? requestSecret : token == "acc-token" ? accessSecret : "";
        std::string base = CeOauth::signatureBaseString(request.method, server.url(path), signing);
        // The header carries the signature percent-encoded, so the computed one is encoded before
        // the two are compared.
        if (CeOauth::urlEscape(CeOauth::hmacSha1Signature(base, consumerSecret, tokenSecret)) != signature) {
            badSignatures++;
            response.status = 401;
            return response;
        }
        if (path == "/request_token")
            response.body = requestTokenAnswer;
        else if (path == "/access_token")
            response.body = "oauth_token=acc-token&oauth_token_secret=" + std::string(accessSecret);
        else
            response.body = "resource " + path;
        return response;
    }
};

class OauthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Where no desktop session answers, the key file holds the store key.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        // Each test has its own directory, so no stored token or key reaches the next one.
        CeOauth::setDataDir(dir.path());
        CeOauth2::setDataDir(dir.path());
    }
    void TearDown() override
    {
        // The directories are the process's: later tests start from the engine's.
        CeOauth::setDataDir("");
        CeOauth2::setDataDir("");
        CeClock::useSystemClock();
    }

    TempDir dir;
};

}

TEST_F(OauthTest, PercentEncodingAndParameterOrder)
{
    // Letters, digits and "-", ".", "_", "~" stay as they are. Other characters are encoded byte
    // by byte, so a letter of two UTF-8 bytes gives two escapes.
    const std::vector<std::pair<std::string, std::string>> escapes = {
        {"a b", "a%20b"},
        {"~-._AZaz09", "~-._AZaz09"},
        {"\xC3\xA9", "%C3%A9"},
        {std::string(48, 'x') + " 1", std::string(48, 'x') + "%201"},
        {"a=b&c", "a%3Db%26c"},
    };
    for (const auto& escape : escapes)
        EXPECT_EQ(CeOauth::urlEscape(escape.first), escape.second);

    struct Order {
        std::string first;
        std::string second;
    };
    // The last pair needs bytes compared as unsigned: 7F comes before 80, while as signed
    // characters 80 would be negative and come first.
    for (const Order& order : std::vector<Order>{{"a=9", "b=1"}, {"a=1", "a=2"},
                                                  {"oauth_consumer_key=z", "oauth_nonce=a"}, {"a=\x7f", "a=\x80"}}) {
        EXPECT_TRUE(CeOauth::sortParamsByAscendingBytes(order.first, order.second)) << order.first;
        // The reverse must be false, as sorting needs a strict order.
        EXPECT_FALSE(CeOauth::sortParamsByAscendingBytes(order.second, order.first)) << order.first;
    }
}

TEST_F(OauthTest, SignatureMatchesThePublishedExample)
{
    // The example request published with OAuth Core 1.0 (appendix A.5).
    std::string base = CeOauth::signatureBaseString(
        "GET", "http://photos.example.net/photos",
        {"oauth_consumer_key=dpf43f3p2l4k3l03", "oauth_token=nnpp935s01sl7vtp", "oauth_signature_method=HMAC-SHA1",
         "oauth_timestamp=1191242096", "oauth_nonce=kllo9940pd9333jh", "oauth_version=1.0", "file=vacation.jpg",
         "size=original"});
    // Method, address and parameters are joined by "&". The parameters are sorted, so "file" moves
    // to the front and "size" to the end, and are then encoded as one text: "=" becomes %3D and
    // "&" becomes %26.
    EXPECT_EQ(base, "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3D"
                    "dpf43f3p2l4k3l03%26oauth_nonce%3Dkllo9940pd9333jh%26oauth_signature_method%3DHMAC-SHA1%26"
                    "oauth_timestamp%3D1191242096%26oauth_token%3Dnnpp935s01sl7vtp%26oauth_version%3D1.0%26size%3D"
                    "original");
    // Both secrets make up the key, so the expected value fails if either is left out or they
    // change places.
    EXPECT_EQ(CeOauth::hmacSha1Signature(base, "kd24iq12o263ja94", "pfsferu6ol9j7j98"), "tR3+Ty81lMeYAr/Fid0kMTYa/WM=");
    // A key longer than the hash block is hashed first.
    EXPECT_EQ(CeOauth::hmacSha1Signature("GET&http%3A%2F%2Fexample.com%2F&a%3D1", std::string(70, 'k'), ""),
              "o30GL+Yh+8dPgFrQ8+Zy7/i/+XY=");
}

// Goes through all three steps with one client: request token, access token, then queries signed
// with the access token.
TEST_F(OauthTest, SignedExchangeFromRequestTokenToAuthorizedQuery)
{
    // Set up first, so it sees the log lines of the whole exchange, which are searched for secrets
    // at the end.
    LogCapture log;
    OauthService service;
    RecordingOauthListener listener;
    CeOauth* oauth = CeOauth::getInstance("ana", "photos", service.parameters(), false, true);
    ASSERT_NE(oauth, nullptr);
    // User and service name the instance: the same pair gives the same object, another service a
    // new one that has to be deleted on its own.
    EXPECT_EQ(CeOauth::getInstance("ana", "photos", service.parameters(), false, true), oauth);
    CeOauth* other = CeOauth::getInstance("ana", "videos", service.parameters(), false, true);
    EXPECT_NE(other, oauth);
    CeOauth::deleteInstance(other);
    oauth->setListener(&listener);
    EXPECT_EQ(oauth->getState(), 0);
    // Without a request token there is nothing to exchange, so the call is refused in state 0.
    EXPECT_FALSE(oauth->oauthGetAccessToken(nullptr, {}));
    // On the stack because the query is expected to be refused: one that was sent would come to
    // the listener, which deletes it.
    CeHttpQuery unsent;
    EXPECT_FALSE(oauth->oauthMakeAuthorizedQuery(&unsent));
    EXPECT_FALSE(oauth->oauthMakeAuthorizedQuery(nullptr));

    // The blank in the value checks that it is encoded in the header and in the signed text alike.
    ASSERT_TRUE(oauth->oauthGetRequestToken(nullptr, {"oauth_callback=oob x"}));
    // The address the user has to open, which names the request token.
    EXPECT_EQ(listener.next(), "request ok " + service.server.url("/authorize") + "?oauth_token=req-token");
    EXPECT_EQ(oauth->getState(), 1);
    {
        std::lock_guard<std::mutex> lock(service.mutex);
        // The caller's parameters come first and the signature last, since it is computed from the
        // rest. No oauth_token is listed, as there is none yet. The lock is needed because the
        // server's handler writes this list.
        EXPECT_EQ(service.headerNames,
                  (std::vector<std::string>{"oauth_callback", "oauth_consumer_key", "oauth_timestamp", "oauth_nonce",
                                            "oauth_signature_method", "oauth_version", "oauth_signature"}));
    }
    EXPECT_EQ(service.server.requests().back().method, "POST");

    // Signed with the secret of the request token; the service picks the same secret by the
    // token's name.
    ASSERT_TRUE(oauth->oauthGetAccessToken(nullptr, {"oauth_verifier=1234"}));
    EXPECT_EQ(listener.next(), "access ok");
    EXPECT_EQ(oauth->getState(), 2);

    // The query's own parameters are signed in place and the URL stays as it is.
    auto* query = new CeHttpQuery();
    // "b" stands before "a", so the signature must sort what the URL leaves unsorted. The query is
    // on the heap because the listener will delete it.
    query->url = service.server.url("/photos?b=2&a=1");
    ASSERT_TRUE(oauth->oauthMakeAuthorizedQuery(query));
    EXPECT_EQ(listener.next(), "answer resource /photos");
    // The target arrives as it was written: sorting for the signature did not change the URL.
    EXPECT_EQ(service.server.requests().back().target, "/photos?b=2&a=1");

    // This query is filled in but not sent, so it stays with the test and can live on the stack.
    CeHttpQuery filled;
    filled.url = service.server.url("/photos?b=2");
    ASSERT_TRUE(oauth->oauthFillAuthorizedQuery(&filled, {"c=x y"}));
    // The added parameter is joined to the URL with its value encoded, while the one already there
    // is left alone.
    EXPECT_EQ(filled.url, service.server.url("/photos?b=2&c=x%20y"));
    ASSERT_EQ(filled.headers.size(), 1u);
    EXPECT_NE(filled.headers[0].find("oauth_token=\"acc-token\""), std::string::npos);
    EXPECT_FALSE(oauth->oauthFillAuthorizedQuery(nullptr, {}));

    EXPECT_EQ(service.badSignatures, 0);
    // Neither the consumer secret nor the access token's secret may stand in a log line.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(consumerSecret), std::string::npos) << line;
        EXPECT_EQ(line.find(accessSecret), std::string::npos) << line;
    }
    // Deleted while the listener still exists, because the client has a pointer to it.
    CeOauth::deleteInstance(oauth);
}

TEST_F(OauthTest, FailedTokenAnswersAndTransportErrors)
{
    LogCapture log;
    OauthService service;
    // A token without its secret cannot sign anything, so the answer counts as failed and the
    // state stays 0.
    service.requestTokenAnswer = "oauth_token=lonely";
    RecordingOauthListener listener;
    CeOauth* oauth = CeOauth::getInstance("ana", "photos", service.parameters(), false, true);
    oauth->setListener(&listener);
    oauth->oauthGetRequestToken(nullptr, {});
    EXPECT_EQ(listener.next(), "request failed ");
    EXPECT_EQ(oauth->getState(), 0);
    EXPECT_TRUE(log.contains("OAuth token request to " + service.server.url("/request_token") + " got no token"));

    // Below HTTP: no callback, no change of state, one log line.
    CeOauthServiceParameters unreachable = service.parameters();
    // Port 1 on the loopback address, where no server is expected, makes the connection itself
    // fail.
    unreachable.requestTokenUri = "http://127.0.0.1:1/request_token";
    oauth = CeOauth::getInstance("ana", "photos", unreachable, false, true);
    oauth->oauthGetRequestToken(nullptr, {});
    // A failed connection brings no callback, so the test can only wait a while and see that none
    // comes.
    EXPECT_TRUE(listener.quiet(300));
    EXPECT_EQ(oauth->getState(), 0);
    EXPECT_TRUE(log.contains("OAuth request to http://127.0.0.1:1/request_token failed"));
    CeOauth::deleteInstance(oauth);
}

// Follows one pair of user and service through the store: written protected, read back, dropped
// after changed settings, and removed when storage is off.
TEST_F(OauthTest, StoredTokensAreProtectedAndComeBack)
{
    OauthService service;
    RecordingOauthListener listener;
    // The fourth argument turns storage on; the tests without a store pass false.
    CeOauth* oauth = CeOauth::getInstance("ana", "photos", service.parameters(), true, true);
    ASSERT_NE(oauth, nullptr);
    oauth->setListener(&listener);
    oauth->oauthGetRequestToken(nullptr, {});
    EXPECT_EQ(listener.next().substr(0, 10), "request ok");
    oauth->oauthGetAccessToken(nullptr, {"oauth_verifier=1"});
    EXPECT_EQ(listener.next(), "access ok");
    // The instance is deleted before its database is read from outside.
    CeOauth::deleteInstance(oauth);

    std::string db = dir.file("ce_oauthdb.dat");
    std::vector<std::string> rows =
        dbRows(db, "SELECT user_service_id, user_id, service_id, token_key, token_secret, state FROM user_service_ref;");
    ASSERT_EQ(rows.size(), 1u);
    // dbRows joins columns with "|". The first 24 characters hold the three ids and the start of
    // the protected token; the first id is user and service written together.
    EXPECT_EQ(rows[0].substr(0, 24), "anaphotos|ana|photos|ce-");
    EXPECT_EQ(rows[0].find("acc-token"), std::string::npos);
    EXPECT_EQ(rows[0].find(accessSecret), std::string::npos);
    // The last column is the state: 2, for an access token.
    EXPECT_EQ(rows[0].substr(rows[0].size() - 2), "|2");
    std::vector<std::string> secrets = dbRows(db, "SELECT consumer_secret FROM service;");
    ASSERT_EQ(secrets.size(), 1u);
    // The prefix marks a protected value; the clear secret would not begin with it.
    EXPECT_EQ(secrets[0].rfind("ce-protected:1:f:", 0), 0u);
    EXPECT_EQ(dbRows(db, "SELECT user_id FROM user;"), (std::vector<std::string>{"ana"}));
    struct stat key;
    ASSERT_EQ(stat(dir.file(CeSecretStore::keyFileName).c_str(), &key), 0);
    // Only the owner may read or write the key file. The mask drops the bits for the file type.
    EXPECT_EQ(key.st_mode & 0777, 0600u);

    // A new instance finds the access token and signs with it at once.
    oauth = CeOauth::getInstance("ana", "photos", service.parameters(), true, true);
    ASSERT_NE(oauth, nullptr);
    // State 2 before any request: the token came from the store.
    EXPECT_EQ(oauth->getState(), 2);
    oauth->setListener(&listener);
    auto* query = new CeHttpQuery();
    query->url = service.server.url("/albums");
    ASSERT_TRUE(oauth->oauthMakeAuthorizedQuery(query));
    EXPECT_EQ(listener.next(), "answer resource /albums");
    // The service checks with the original secrets, so a matching signature proves they came back
    // unaltered.
    EXPECT_EQ(service.badSignatures, 0);

    // Changed service settings keep no old tokens.
    CeOauthServiceParameters changed = service.parameters();
    // One different setting is enough to drop the token, so the state starts at 0 again.
    changed.consumerKey = "consumer-2";
    CeOauth::deleteInstance(oauth);
    oauth = CeOauth::getInstance("ana", "photos", changed, true, true);
    EXPECT_EQ(oauth->getState(), 0);
    CeOauth::deleteInstance(oauth);

    // Without storage the stored row of the pair goes.
    oauth = CeOauth::getInstance("ana", "photos", service.parameters(), false, true);
    // The row is already gone after getInstance, before any request is made.
    EXPECT_TRUE(dbRows(db, "SELECT state FROM user_service_ref;").empty());
    // Clears the service and user tables too, which the step before left alone.
    CeOauth::clearAllStoredData();
    EXPECT_TRUE(dbRows(db, "SELECT id FROM service;").empty());
    EXPECT_TRUE(dbRows(db, "SELECT id FROM user;").empty());
    CeOauth::deleteInstance(oauth);
}

// Builds a database by hand with secrets in clear text and checks that opening it keeps the tokens
// usable and replaces the clear text.
TEST_F(OauthTest, ClearTextOfOlderStoresIsReadAndWrittenBackProtected)
{
    OauthService service;
    ruda_db_t* db = nullptr;
    ASSERT_EQ(ruda_db_open(dir.file("ce_oauthdb.dat").c_str(), &db, 1), RUDA_OK);
    CeOauthServiceParameters params = service.parameters();
    ruda_db_execute(db, "CREATE TABLE user (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT);", nullptr);
    ruda_db_execute(db,
                    "CREATE TABLE service (id INTEGER PRIMARY KEY AUTOINCREMENT, service_id TEXT, request_token_uri "
                    "TEXT, authorize_token_uri TEXT, access_token_uri TEXT, consumer_key TEXT, consumer_secret TEXT);",
                    nullptr);
    ruda_db_execute(db,
                    "CREATE TABLE user_service_ref (user_service_id TEXT, user_id TEXT, service_id TEXT, token_key "
                    "TEXT, token_secret TEXT, state INTEGER);",
                    nullptr);
    // The addresses, key and secret must equal those passed to getInstance below, because
    // different settings would discard the stored token. They are taken from params, as the
    // server's port changes from run to run.
    std::string insert = "INSERT INTO service (service_id, request_token_uri, authorize_token_uri, access_token_uri, "
                         "consumer_key, consumer_secret) VALUES ('photos', '" +
                         params.requestTokenUri + "', '" + params.authorizeTokenUri + "', '" + params.accessTokenUri +
                         "', 'consumer-1', '" + consumerSecret + "');";
    ruda_db_execute(db, insert.c_str(), nullptr);
    ruda_db_execute(db,
                    ("INSERT INTO user_service_ref VALUES ('anaphotos', 'ana', 'photos', 'acc-token', '" +
                     std::string(accessSecret) + "', 2);")
                        .c_str(),
                    nullptr);
    ruda_db_execute(db, "INSERT INTO user (user_id) VALUES ('ana');", nullptr);
    // Saved and closed before the client opens the same file.
    ruda_db_save(db);
    ruda_db_close(db);

    CeOauth* oauth = CeOauth::getInstance("ana", "photos", params, true, true);
    ASSERT_NE(oauth, nullptr);
    // The clear token was accepted as it stood.
    EXPECT_EQ(oauth->getState(), 2);
    // One query collects the three protected columns. UNION ALL keeps equal values, so the count
    // is 3 in any case.
    std::vector<std::string> rows =
        dbRows(dir.file("ce_oauthdb.dat"), "SELECT consumer_secret FROM service UNION ALL SELECT token_key FROM "
                                           "user_service_ref UNION ALL SELECT token_secret FROM user_service_ref;");
    ASSERT_EQ(rows.size(), 3u);
    for (const std::string& row : rows)
        EXPECT_TRUE(CeSecretStore::isProtected(row)) << row;
    RecordingOauthListener listener;
    oauth->setListener(&listener);
    auto* query = new CeHttpQuery();
    query->url = service.server.url("/albums");
    oauth->oauthMakeAuthorizedQuery(query);
    EXPECT_EQ(listener.next(), "answer resource /albums");
    // A correct signature shows that protecting the values did not change them.
    EXPECT_EQ(service.badSignatures, 0);
    CeOauth::deleteInstance(oauth);
}

// Quotes and SQL in ids must be stored as text and neither end a statement nor widen a condition.
TEST_F(OauthTest, IdsAndTextsWithQuotesAreStoredAsGiven)
{
    OauthService service;
    CeOauthServiceParameters params = service.parameters();
    // Pasted into a statement, this text would close it and empty the user table; the check below
    // finds the user still there.
    params.consumerKey = "key'); DELETE FROM user; --";
    const std::string user = "o'neil";
    const std::string serviceId = "x' OR '1'='1";
    // The second round has to find the rows of the first. If the quotes spoiled the search it
    // would add a second set, and the comparisons expect one row each.
    for (int start = 0; start < 2; ++start) {
        CeOauth* oauth = CeOauth::getInstance(user, serviceId, params, true, true);
        ASSERT_NE(oauth, nullptr);
        CeOauth::deleteInstance(oauth);
    }
    const std::string db = dir.file("ce_oauthdb.dat");
    EXPECT_EQ(dbRows(db, "SELECT service_id, consumer_key FROM service;"),
              (std::vector<std::string>{serviceId + "|" + params.consumerKey}));
    EXPECT_EQ(dbRows(db, "SELECT user_id FROM user;"), (std::vector<std::string>{user}));
    EXPECT_EQ(dbRows(db, "SELECT user_service_id, user_id, service_id FROM user_service_ref;"),
              (std::vector<std::string>{user + serviceId + "|" + user + "|" + serviceId}));
    CeOauth::clearAllStoredData();
    EXPECT_TRUE(dbRows(db, "SELECT id FROM service;").empty());
}

// A protected value opens only with the key of its directory and under the name it was protected
// with.
TEST_F(OauthTest, ProtectedValuesNeedTheirKeyAndContext)
{
    std::string stored;
    ASSERT_TRUE(CeSecretStore::protect("token value", dir.path(), "token_key", &stored));
    EXPECT_TRUE(CeSecretStore::isProtected(stored));
    EXPECT_EQ(stored.find("token value"), std::string::npos);
    std::string plain;
    EXPECT_TRUE(CeSecretStore::unprotect(stored, dir.path(), "token_key", &plain));
    EXPECT_EQ(plain, "token value");
    // Moved into another column, or altered: refused.
    EXPECT_FALSE(CeSecretStore::unprotect(stored, dir.path(), "token_secret", &plain));
    std::string altered = stored;
    // Changes one character to a different one in any case: an "A" becomes "B", anything else
    // becomes "A".
    altered[altered.size() - 3] = altered[altered.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(CeSecretStore::unprotect(altered, dir.path(), "token_key", &plain));
    // A text without the protection mark is returned as it is, which is what lets older stores be
    // read.
    EXPECT_TRUE(CeSecretStore::unprotect("clear text", dir.path(), "token_key", &plain));
    EXPECT_EQ(plain, "clear text");

    // A key file others may read is not used: nothing is stored.
    TempDir open;
    std::ofstream(open.file(CeSecretStore::keyFileName)) << std::string(32, 'k');
    // Mode 0644 lets the group and others read the key.
    chmod(open.file(CeSecretStore::keyFileName).c_str(), 0644);
    EXPECT_FALSE(CeSecretStore::protect("token", open.path(), "token_key", &stored));
    // The output still held the value from above, so this also checks that a failure clears it.
    EXPECT_EQ(stored, "");
}

// Checks each request of the OAuth 2.0 client for where the secret stands: in the body, not in an
// address, a log line or a store in clear text.
TEST_F(OauthTest, OAuth2SecretTravelsOnlyInTheTokenRequestBody)
{
    LogCapture log;
    // Guards tokenAnswer, which the test changes while the server is running.
    std::mutex mutex;
    std::string tokenAnswer = "access_token=first&expires_in=3600";
    HttpTestServer server([&](const HttpTestServer::Request& request) {
        std::lock_guard<std::mutex> lock(mutex);
        HttpTestServer::Response response;
        // Compared by its start, as the request for the first token carries a query after the
        // path.
        if (request.target.rfind("/token", 0) == 0)
            response.body = tokenAnswer;
        else
            response.body = "resource";
        return response;
    });
    // By position: the three addresses, the key, the client secret and the client id. The blanks
    // in the first address and in the id check that both are encoded when sent.
    CeOauth2ServiceParameters params{server.url("/token?x=a b"), server.url("/authorize"), server.url("/token"),
                                     "key", "client-secret-55", "client 1"};
    CeOauth2* oauth = CeOauth2::getInstance("ana", "videos", params, true, true);
    ASSERT_NE(oauth, nullptr);
    // The OAuth 1.0 client starts at 0; this one may ask for an access token at once.
    EXPECT_EQ(oauth->getState(), 1);
    RecordingOauthListener listener;
    oauth->setListener(&listener);

    ASSERT_TRUE(oauth->oauthGetRequestToken(nullptr, {"grant_type=client_credentials"}));
    // The browser's address is the authorization request: no token in it.
    EXPECT_EQ(listener.next(), "request ok " + server.url("/authorize") + "?response_type=code&client_id=client%201");
    EXPECT_EQ(oauth->getState(), 1);
    HttpTestServer::Request request = server.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/token?x=a%20b");
    // The caller's parameters come first, then the client's id and secret. The blank in the id is
    // sent as %20.
    EXPECT_EQ(request.body, "grant_type=client_credentials&client_id=client%201&client_secret=client-secret-55");
    EXPECT_EQ(request.header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.header("authorization"), "");

    {
        std::lock_guard<std::mutex> lock(mutex);
        tokenAnswer = "access_token=second&expires_in=60";
    }
    ASSERT_TRUE(oauth->oauthGetAccessToken(nullptr, {"code=42"}));
    EXPECT_EQ(listener.next(), "access ok");
    EXPECT_EQ(oauth->getState(), 2);
    auto* query = new CeHttpQuery();
    query->url = server.url("/feed?page=2");
    ASSERT_TRUE(oauth->oauthMakeAuthorizedQuery(query));
    EXPECT_EQ(listener.next(), "answer resource");
    request = server.requests().back();
    EXPECT_EQ(request.target, "/feed?page=2");
    // The second answer's token replaced the first.
    EXPECT_EQ(request.header("authorization"), "Bearer second");

    // An answer without a token keeps the old one and goes back to state 1.
    {
        std::lock_guard<std::mutex> lock(mutex);
        tokenAnswer = "error=invalid_grant";
    }
    CeOauth2::deleteInstance(oauth);
    oauth = CeOauth2::getInstance("ana", "videos", params, true, true);
    // The new instance took its state from the store.
    EXPECT_EQ(oauth->getState(), 2);
    oauth->setListener(&listener);
    // With an access token already there another request for one is refused; asking for a request
    // token is still allowed and leads back to state 1.
    EXPECT_FALSE(oauth->oauthGetAccessToken(nullptr, {}));
    oauth->oauthGetRequestToken(nullptr, {});
    EXPECT_EQ(listener.next(), "request failed ");
    EXPECT_EQ(oauth->getState(), 1);

    // Covers each target the server has seen, including those of the authorized query.
    for (const auto& sent : server.requests())
        EXPECT_EQ(sent.target.find("secret"), std::string::npos) << sent.target;
    std::vector<std::string> stored = dbRows(dir.file("ce_oauth2db.dat"), "SELECT consumer_secret FROM service;");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(CeSecretStore::isProtected(stored[0]));
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find("client-secret-55"), std::string::npos) << line;
    CeOauth2::deleteInstance(oauth);
}

// The same client gets one answer after the other, so a failed answer is also tried while a good
// token from an earlier one is held.
TEST_F(OauthTest, OAuth2TokenAnswersAreReadAsJsonOrForm)
{
    LogCapture log;
    // The bearer is compared for successful cases only. An "error" member decides even with status
    // 200 and a token beside it; a token that is not a string, or JSON without its closing brace,
    // fails. In a form the value is decoded: "f%2B1" becomes "f+1".
    struct Case {
        const char* name;
        int status;
        std::string contentType;
        std::string body;
        bool ok;
        std::string bearer; // the token the next authorized query carries
    } cases[] = {
        {"json", 200, "application/json", R"({"access_token":"j-1","token_type":"Bearer","expires_in":3600})", true,
         "j-1"},
        {"json with blanks and a string expiry", 200, "application/json;charset=UTF-8",
         " \n{ \"token_type\" : \"bearer\", \"access_token\" : \"j-2\", \"expires_in\" : \"60\" }", true, "j-2"},
        {"json error", 400, "application/json", R"({"error":"invalid_grant","error_description":"code used"})", false,
         "j-2"},
        {"json error with status 200", 200, "application/json", R"({"error":"invalid_request","access_token":"x"})",
         false, "j-2"},
        {"json token of another type", 200, "application/json", R"({"access_token":17})", false, "j-2"},
        {"damaged json", 200, "application/json", R"({"access_token":"j-3")", false, "j-2"},
        {"form", 200, "application/x-www-form-urlencoded", "access_token=f%2B1&expires_in=60", true, "f+1"},
        {"form error", 400, "application/x-www-form-urlencoded", "error=invalid_client", false, "f+1"},
        {"server error page", 500, "text/html", "<html>access_token=h</html>", false, "f+1"},
    };
    std::mutex mutex;
    // While it is null, the token address answers with plain text that holds no token.
    const Case* current = nullptr;
    HttpTestServer server([&](const HttpTestServer::Request& request) {
        std::lock_guard<std::mutex> lock(mutex);
        HttpTestServer::Response response;
        if (request.target == "/token" && current) {
            response.status = current->status;
            response.headers.push_back("Content-Type: " + current->contentType);
            response.body = current->body;
        } else {
            response.body = "resource";
        }
        return response;
    });
    // The authorization address already has a query, so the client's parameters must be joined
    // with "&" and not with a second "?".
    CeOauth2ServiceParameters params{server.url("/token"), server.url("/authorize?scope=videos"),
                                     server.url("/token"), "key", "client-secret-55", "client-1"};
    CeOauth2* oauth = CeOauth2::getInstance("bia", "videos", params, false, true);
    ASSERT_NE(oauth, nullptr);
    RecordingOauthListener listener;
    oauth->setListener(&listener);
    ASSERT_TRUE(oauth->oauthGetRequestToken(nullptr, {}));
    // No case is chosen yet, so the answer has no token in it.
    EXPECT_EQ(listener.next(), "request failed ");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The lock lets the server's thread see the new case before the request below arrives.
            current = &c;
        }
        // An access-token request needs state 1: a request-token answer
        // brings it, and its address names the client, never a token.
        ASSERT_TRUE(oauth->oauthGetRequestToken(nullptr, {}));
        std::string answer = listener.next();
        EXPECT_EQ(answer, c.ok ? "request ok " + server.url("/authorize?scope=videos") +
                                     "&response_type=code&client_id=client-1"
                               : "request failed ");
        // True means that the request went out; whether its answer held a token is told by the
        // callback.
        ASSERT_TRUE(oauth->oauthGetAccessToken(nullptr, {"code=9"}));
        EXPECT_EQ(listener.next(), c.ok ? "access ok" : "access failed");
        // A failure leaves state 1, so the next case can ask again.
        EXPECT_EQ(oauth->getState(), c.ok ? 2 : 1);
        if (!c.ok)
            continue;
        auto* query = new CeHttpQuery();
        query->url = server.url("/feed");
        ASSERT_TRUE(oauth->oauthMakeAuthorizedQuery(query));
        EXPECT_EQ(listener.next(), "answer resource");
        EXPECT_EQ(server.requests().back().header("authorization"), "Bearer " + c.bearer);
    }
    // The log names the status and the error of the answer, for a JSON body and for a form alike.
    EXPECT_TRUE(log.contains("OAuth 2.0 token request refused (HTTP 400): invalid_grant"));
    EXPECT_TRUE(log.contains("OAuth 2.0 token request refused (HTTP 400): invalid_client"));
    CeOauth2::deleteInstance(oauth);
}

// Without a directory of their own the token stores and the key file lie in
// the engine's data directory, never in the working directory.
class OauthStoreDirectoryTest : public EngineTest {
protected:
    void SetUp() override
    {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        // The test moves into an empty directory, where a store opened by a relative path would
        // leave a file to be found.
        before = std::filesystem::current_path();
        std::filesystem::current_path(working.path());
    }
    void TearDown() override
    {
        // The process leaves the directory before it is removed, and before the engine's own
        // clean-up runs.
        std::filesystem::current_path(before);
        EngineTest::TearDown();
    }

    TempDir working;
    std::filesystem::path before;
};

TEST_F(OauthStoreDirectoryTest, TokenStoresLieInTheDataDirectory)
{
    startEngine();
    // No request is made in this test, so nothing has to listen at these addresses.
    CeOauthServiceParameters params{"http://127.0.0.1:1/r", "http://127.0.0.1:1/a", "http://127.0.0.1:1/t", "key",
                                    consumerSecret};
    CeOauth* oauth = CeOauth::getInstance("ana", "photos", params, true, true);
    ASSERT_NE(oauth, nullptr);
    // Creating and deleting an instance with storage is enough to leave a database and a key file.
    CeOauth::deleteInstance(oauth);
    CeOauth2ServiceParameters params2{"http://127.0.0.1:1/r", "http://127.0.0.1:1/a", "http://127.0.0.1:1/t", "key",
                                      "client-secret", "client"};
    // A relative directory lies below the data directory.
    CeOauth2::setDataDir("tokens");
    CeOauth2* oauth2 = CeOauth2::getInstance("ana", "videos", params2, true, true);
    ASSERT_NE(oauth2, nullptr);
    CeOauth2::deleteInstance(oauth2);

    EXPECT_TRUE(std::filesystem::exists(dataDir.file("ce_oauthdb.dat")));
    EXPECT_TRUE(std::filesystem::exists(dataDir.file("ce_oauth.key")));
    EXPECT_TRUE(std::filesystem::exists(dataDir.file("tokens/ce_oauth2db.dat")));
    // The key file lies beside the store it belongs to, so the two directories have one each.
    EXPECT_TRUE(std::filesystem::exists(dataDir.file("tokens/ce_oauth.key")));
    EXPECT_TRUE(std::filesystem::is_empty(working.path()));
}

// The stores close with the engine and forget the directory set: the next
// engine's tokens lie in its own data directory.
TEST_F(OauthStoreDirectoryTest, TheNextEngineStoresInItsOwnDataDirectory)
{
    TempDir otherData;
    CeOauth2ServiceParameters params{"http://127.0.0.1:1/r", "http://127.0.0.1:1/a", "http://127.0.0.1:1/t", "key",
                                     "client-secret", "client"};
    startEngine();
    CeOauth2::setDataDir("tokens");
    // Made under the first engine with the directory "tokens", so its store lies below the first
    // data directory.
    CeOauth2::deleteInstance(CeOauth2::getInstance("ana", "videos", params, true, true));
    // The first engine has to be closed and freed before the next getInstance can make one with
    // other directories.
    ContentEngine::getInstance()->close();
    ContentEngine::freeInstance();

    ContentEngine::getInstance(libraryDir.path().c_str(), otherData.path().c_str());
    CeOauth2* oauth2 = CeOauth2::getInstance("ana", "videos", params, true, true);
    ASSERT_NE(oauth2, nullptr);
    CeOauth2::deleteInstance(oauth2);
    ContentEngine::getInstance()->close();
    ContentEngine::freeInstance();
    EXPECT_TRUE(std::filesystem::exists(dataDir.file("tokens/ce_oauth2db.dat")));
    EXPECT_TRUE(std::filesystem::exists(otherData.file("ce_oauth2db.dat")));
    // The directory set for the first engine must not be carried over: the new store lies directly
    // in the second data directory.
    EXPECT_FALSE(std::filesystem::exists(otherData.file("tokens")));
}

// No engine is started and no directory is set, so the token store has no place to go.
TEST_F(OauthStoreDirectoryTest, WithoutDataDirectoryNothingIsStored)
{
    LogCapture log;
    CeOauth2ServiceParameters params{"http://127.0.0.1:1/r", "http://127.0.0.1:1/a", "http://127.0.0.1:1/t", "key",
                                     "client-secret", "client"};
    // With storage asked for and no directory, no instance is made; without storage the same
    // settings give one.
    EXPECT_EQ(CeOauth2::getInstance("ana", "videos", params, true, true), nullptr);
    CeOauth2* unstored = CeOauth2::getInstance("ana", "videos", params, false, true);
    ASSERT_NE(unstored, nullptr);
    CeOauth2::deleteInstance(unstored);
    // Clearing must not create a database either, which the empty working directory confirms.
    CeOauth::clearAllStoredData();
    EXPECT_TRUE(std::filesystem::is_empty(working.path()));
    EXPECT_TRUE(log.contains("no data directory for the token store ce_oauth2db.dat"));
}
