/*
 * Runs CeHttpClient against a local HttpTestServer and checks what reaches its listener: order,
 * status, error codes, size bounds, redirects, retries, cancelling, pausing and stopping. The
 * listener is declared before the client, so the client is destroyed first and cannot call into a
 * dead listener. Callbacks append events under the listener's mutex, while the test thread waits
 * in waitForEvents or waitUntil and then reads copies. A query made with makeQuery goes to the
 * client and comes back in its final callback, from where the listener owns it. Expected error
 * numbers such as 7, 18, 28 and 47 are libcurl's.
 */
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CeClock.h"
#include "CeHttpClient.h"
#include "EngineTestSupport.h"
#include "HttpTestServer.h"
#include "LogCapture.h"
#include "TempDir.h"

namespace {

// What a listener heard, in order; it owns and deletes the queries handed to it.
class RecordingListener : public CeHttpListener {
public:
    // One callback as plain values, copied from the query while the callback runs, so tests
    // compare events without reading the query. What a callback does not supply stays 0. The
    // callbacks fill it by position, so the order of the fields matters.
    struct Event {
        std::string kind;
        unsigned int id = 0;
        // The body, the error text or the final URL, depending on the kind.
        std::string text;
        int code = 0;
        long status = 0;
        int timeout = 0;
        // Taken from CeClock, so it counts the faster seconds of a test clock when one is set.
        std::time_t clock = 0;
    };

    // Takes no lock: the client must be gone by now, so no callback can still add a query. A query
    // has to be in the list once only, or it would be deleted twice.
    ~RecordingListener() override
    {
        for (CeHttpQuery* query : m_owned)
            delete query;
    }

    void httpResponse(std::string url, void* userData, std::string body) override
    {
        // Plain requests report no query object, so the id is 0 and there is nothing to own.
        record({"response", 0, body, 0, 0, 0, CeClock::now()});
    }
    void httpError(std::string url, void* userData, std::string errorText, int errorCode) override
    {
        record({"error", 0, errorText, errorCode, 0, 0, CeClock::now()});
    }
    void httpQueryError(CeHttpQuery* query, std::string text, int errorCode) override
    {
        // Owned before it is recorded: record() wakes the test, which may call owned().back() at
        // once and must find this query there.
        own(query);
        // The text comes from the query and not from the parameter, so the tests also prove that
        // the query keeps its error text.
        record({"queryError", query->id, query->errorText, errorCode, query->responseCode, query->timeout,
                CeClock::now()});
    }
    void httpQueryResponse(CeHttpQuery* query, std::string body) override
    {
        own(query);
        record({"queryResponse", query->id, body, 0, query->responseCode, query->timeout, CeClock::now()});
    }
    // Progress makes no event, as that would upset the counts given to waitForEvents. The query is
    // still in use by the client and is not owned here.
    void httpProgressMessage(CeHttpQuery* query, double downloaded, double total) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_progressCalls++;
        m_lastDownloaded = downloaded;
    }
    void notifyResolveUrl(CeHttpQuery* query, std::string finalUrl) override
    {
        own(query);
        record({"resolved", query->id, finalUrl, 0, query->responseCode, 0, CeClock::now()});
    }
    // The query is not owned here: the client goes on to run it again and hands it over in the
    // final callback. Owning it twice would delete it twice.
    void notifyQueryRetry(CeHttpQuery* query, std::string errorText, int errorCode) override
    {
        record({"retry", query->id, errorText, errorCode, 0, query->timeout, CeClock::now()});
    }

    // Counts all events since the listener was made, not new ones: after three events, a wait for
    // the next one asks for 4. Returns at once if enough are there, and false when the time runs
    // out.
    bool waitForEvents(size_t count, int milliseconds = 5000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                  [&] { return m_events.size() >= count; });
    }
    // Returns a copy, so the caller can walk through it while callbacks add more.
    std::vector<Event> events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    int progressCalls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_progressCalls;
    }
    double lastDownloaded()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastDownloaded;
    }
    // Copies the pointers, not the queries; these live until the listener is destroyed.
    std::vector<CeHttpQuery*> owned()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_owned;
    }

private:
    void own(CeHttpQuery* query)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_owned.push_back(query);
    }
    void record(Event event)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back(std::move(event));
        }
        // Notified after the lock is released, so the woken thread does not run straight into a
        // held mutex.
        m_changed.notify_all();
    }

    // Guards the lists and progress values below, which the callbacks write and the test thread
    // reads.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
    std::vector<CeHttpQuery*> m_owned;
    int m_progressCalls = 0;
    double m_lastDownloaded = 0;
};

// The caller hands the query on to the client and does not delete it; the listener does so after
// the final callback.
CeHttpQuery* makeQuery(const std::string& url, unsigned int id, unsigned int priority = 0)
{
    auto* query = new CeHttpQuery();
    query->url = url;
    query->id = id;
    query->priority = priority;
    return query;
}

// A loopback port where nobody listens.
int closedPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0, which asks the kernel to choose a free one at bind().
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Reads back the port the kernel chose; until here the structure still holds port 0.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port is stored in network byte order and has to be turned round before it is printed
    // into a URL.
    return ntohs(address.sin_port);
}

// Answers "/redirect/N" with a 302 to "/redirect/N-1" and "/redirect/0" with 200.
HttpTestServer::Response redirectChain(const HttpTestServer::Request& request, const std::string& base)
{
    HttpTestServer::Response response;
    const std::string prefix = "/redirect/";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that does not scan the whole target.
    if (request.target.rfind(prefix, 0) == 0) {
        int left = std::stoi(request.target.substr(prefix.size()));
        if (left > 0) {
            response.status = 302;
            // An absolute address, which is why the base is passed in: "/redirect/20" points to
            // base + "/redirect/19".
            response.headers.push_back("Location: " + base + prefix + std::to_string(left - 1));
            return response;
        }
    }
    // Reached by "/redirect/0" and by any target outside the chain; the status keeps its default.
    response.body = "end of chain";
    return response;
}

class HttpClientTest : public ::testing::Test {
protected:
    // The clock is shared by the whole process. Resetting it here also covers a test that an
    // ASSERT ended early, so its fast clock does not reach the next test.
    void TearDown() override { CeClock::useSystemClock(); }
};

}

// One slow request occupies the worker while five more are queued, so the order of the answers
// shows how the queue chooses.
TEST_F(HttpClientTest, QueriesRunByPriorityFirstComeFirstServedAmongEquals)
{
    HttpTestServer server([](const HttpTestServer::Request& request) {
        HttpTestServer::Response response;
        if (request.target == "/slow")
            response.delayMs = 300;
        response.body = request.target;
        return response;
    });
    RecordingListener listener;
    CeHttpClient client;
    client.setListener(&listener);
    client.httpQuery(makeQuery(server.url("/slow"), 100));
    // The slow query must be running before the others are added, or the one with priority 9 could
    // be taken first.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 1; }));
    // Ids 1 to 5 get these priorities in turn, so id 1 has 0, ids 2 to 4 have 5 and id 5 has 9.
    const unsigned int priorities[] = {0, 5, 5, 5, 9};
    for (unsigned int i = 0; i < 5; ++i)
        client.httpQuery(makeQuery(server.url("/q"), i + 1, priorities[i]));
    // The running query is not counted, only the five that wait.
    EXPECT_EQ(client.getQueueSize(), 5u);
    ASSERT_TRUE(listener.waitForEvents(6));
    std::vector<unsigned int> order;
    for (const auto& event : listener.events())
        order.push_back(event.id);
    // Id 100 was already running. Then comes id 5 with priority 9, ids 2, 3 and 4 with priority 5
    // in the order they were asked, and id 1 with 0.
    EXPECT_EQ(order, (std::vector<unsigned int>{100, 5, 2, 3, 4, 1}));
}

// One table of addresses, each run with a fresh client and listener, separates answers from
// failures and checks the code of each failure.
TEST_F(HttpClientTest, AnswersAndTheirFailures)
{
    const int refused = closedPort();
    HttpTestServer server([](const HttpTestServer::Request& request) {
        HttpTestServer::Response response;
        if (request.target == "/error") {
            response.status = 500;
            response.body = "broken";
        } else if (request.target == "/moved") {
            response.status = 302;
            response.headers.push_back("Location: /target");
        } else if (request.target == "/truncated") {
            // Announces 100 bytes and sends 50, so the transfer ends short and libcurl reports 18.
            response.body = std::string(50, 'x');
            response.contentLength = 100;
        } else if (request.target == "/slow") {
            // Far longer than the 100 ms limit this case gets, so the limit ends the transfer and
            // not the answer.
            response.delayMs = 2000;
        } else {
            response.body = "body of " + request.target;
        }
        return response;
    });
    // Clock seconds last 50 ms, so a 2 s transfer limit ends after 100 ms.
    CeClock::setTestClock(1700000000, 50);

    // The status is 0 where no answer line arrived. A truncated body still has 200, because its
    // headers came before the failure.
    struct Case {
        std::string url;
        bool followLocation;
        std::string kind;
        long status;
        int code;
        std::string body;
    };
    // Codes by libcurl: 18 is a partial body, 28 a timeout, 7 a failed connection and 1 an
    // unsupported protocol. An empty address is no failure: it is answered with an empty body and
    // status 0. "/moved" appears twice to show that followLocation decides between the 302 itself
    // and its target.
    const std::vector<Case> cases = {
        {"", false, "queryResponse", 0, 0, ""},
        {server.url("/plain"), false, "queryResponse", 200, 0, "body of /plain"},
        // An HTTP error status is an answer, not a failure.
        {server.url("/error"), false, "queryResponse", 500, 0, "broken"},
        {server.url("/moved"), false, "queryResponse", 302, 0, ""},
        {server.url("/moved"), true, "queryResponse", 200, 0, "body of /target"},
        {server.url("/truncated"), false, "queryError", 200, 18, ""},
        {server.url("/slow"), false, "queryError", 0, 28, ""},
        {"http://127.0.0.1:" + std::to_string(refused) + "/", false, "queryError", 0, 7, ""},
        // Only HTTP(S): an address from outside never reads a local file, and
        // a bare name is not taken for a host to look up.
        {"file:///etc/hostname", false, "queryError", 0, 1, ""},
        {"logo.png", false, "queryError", 0, 1, ""},
        {"../ce_db.dat", false, "queryError", 0, 1, ""},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].url);
        // New for each case, so the first event belongs to this address.
        RecordingListener listener;
        CeHttpClient client;
        client.setListener(&listener);
        CeHttpQuery* query = makeQuery(cases[i].url, static_cast<unsigned int>(i));
        query->followLocation = cases[i].followLocation;
        // Only the slow answer meets the limit; the others get room for a
        // busy machine (40 clock seconds are 2 s).
        query->timeout = cases[i].code == 28 ? 2 : 40;
        client.httpQuery(query);
        ASSERT_TRUE(listener.waitForEvents(1));
        RecordingListener::Event event = listener.events()[0];
        EXPECT_EQ(event.kind, cases[i].kind);
        EXPECT_EQ(event.status, cases[i].status);
        EXPECT_EQ(event.code, cases[i].code);
        // The text is compared exactly for answers; the wording of an error is libcurl's, so it
        // only has to be there.
        if (event.kind == "queryResponse")
            EXPECT_EQ(event.text, cases[i].body);
        else
            EXPECT_FALSE(event.text.empty()); // libcurl's error text is kept in the query
    }
}

// Each query says how much of a body its caller can use. An answer that
// announces more is refused before its body comes; one that brings more
// (no length announced) as soon as it has passed the bound, in memory or
// into a file; the server is not read to its end. Header lines have a bound
// of their own. The log says which answer was refused.
TEST_F(HttpClientTest, AnswersLargerThanTheirBoundAreRefusedAtOnce)
{
    const long long kGiB = 1024LL * 1024 * 1024;
    HttpTestServer server([&](const HttpTestServer::Request& request) {
        HttpTestServer::Response response;
        if (request.target == "/exact") {
            response.body = std::string(1000, 'e');
        } else if (request.target == "/announced") {
            response.body = "x";
            // 3 GiB does not fit into a signed 32-bit number, so the announced length has to be
            // handled in a wider type for the refusal to work.
            response.contentLength = 3 * kGiB;
        } else if (request.target == "/streamed") {
            // 256 MiB in all, against the 32 MiB the table allows: reading to the end would fail
            // the last check.
            response.generatedLength = 256LL * 1024 * 1024;
            response.contentLength = -2;
        } else if (request.target == "/headers") {
            // 3000 lines of more than 200 bytes come to over 600 kB of headers, before any body.
            for (int i = 0; i < 3000; ++i)
                response.headers.push_back("X-Filler-" + std::to_string(i) + ": " + std::string(200, 'h'));
        } else if (request.target == "/resolved") {
            // A HEAD answer announces the length of a body it does not send.
            response.contentLength = 3 * kGiB;
        }
        return response;
    });
    TempDir dir;
    struct Case {
        const char* target;
        bool intoFile;
        bool resolve;
        int code;
        long long bodyBytesAtMost; // what the server may have sent of its body
    };
    // A body of exactly 1000 bytes passes a bound of 1000, so the bound is inclusive. The 32 MiB
    // for the streamed answer leaves room for what the server sends before it notices the end of
    // the connection. "/resolved" passes although it announces 3 GiB, as a HEAD answer brings no
    // body.
    const Case cases[] = {
        {"/exact", false, false, 0, 1000},
        {"/announced", false, false, CeHttpQuery::tooLarge, 1},
        {"/streamed", false, false, CeHttpQuery::tooLarge, 32LL * 1024 * 1024},
        {"/streamed", true, false, CeHttpQuery::tooLarge, 32LL * 1024 * 1024},
        {"/headers", false, false, CeHttpQuery::tooLarge, 0},
        {"/resolved", false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + (c.intoFile ? " into a file" : ""));
        // The server counts over all cases, so each one is measured from its own start.
        const long long sentBefore = server.bodyBytesSent();
        RecordingListener listener;
        CeHttpClient client;
        client.setListener(&listener);
        CeHttpQuery* query = makeQuery(server.url(c.target), 1);
        query->maxBodySize = 1000;
        const std::string path = dir.file("download");
        // The test opens the file and closes it again below; the query only borrows it.
        if (c.intoFile)
            query->file = std::fopen(path.c_str(), "wb");
        // One capture per case, so the refusal of an earlier answer cannot satisfy or upset the
        // checks of this one.
        LogCapture log;
        if (c.resolve)
            client.resolveUrl(query);
        else
            client.httpQuery(query);
        ASSERT_TRUE(listener.waitForEvents(1, 60000));
        RecordingListener::Event event = listener.events()[0];
        EXPECT_EQ(event.code, c.code) << event.text;
        if (c.code == 0) {
            EXPECT_NE(event.kind, "queryError");
            EXPECT_FALSE(log.contains("refused"));
        } else {
            EXPECT_EQ(event.kind, "queryError");
            EXPECT_TRUE(log.contains("engine: answer of " + server.url(c.target) + " refused")) << event.text;
        }
        if (c.intoFile) {
            // Closing writes out what stdio still buffers, so the size read below is complete. The
            // pointer is cleared because the listener keeps the query, and with it a closed file,
            // until the end of the round.
            std::fclose(query->file);
            query->file = nullptr;
            // The piece that passes the bound is not written, even in part beyond 1000 bytes.
            EXPECT_LE(std::filesystem::file_size(path), 1000u);
        }
        // Reading stops with the refusal: the server could not send it all.
        ASSERT_TRUE(waitUntil([&] { return client.getQueueSize() == 0; }));
        // Measured after the queue has emptied and the event has come, so the transfer is over.
        EXPECT_LE(server.bodyBytesSent() - sentBefore, c.bodyBytesAtMost);
    }
}

// The server echoes method, token and body, so one string shows whether each part of a request
// arrived.
TEST_F(HttpClientTest, PlainRequestsCarryHeadersBodiesAndForms)
{
    HttpTestServer server([](const HttpTestServer::Request& request) {
        HttpTestServer::Response response;
        response.headers.push_back("X-Answer: 42");
        response.body = request.method + " " + request.header("x-token") + " " + request.body;
        return response;
    });
    RecordingListener listener;
    CeHttpClient client;
    client.setListener(&listener);
    EXPECT_TRUE(client.httpGet(server.url("/get"), {"X-Token: t1"}, nullptr));
    EXPECT_TRUE(client.httpPost(server.url("/post"), {"X-Token: t2"}, "a=1&b=2", nullptr));
    // The form is a flat list of names and values in turn: here the field "name" with the value
    // "value one".
    EXPECT_TRUE(client.httpFormPost(server.url("/form"), {}, {"name", "value one"}, nullptr));
    ASSERT_TRUE(listener.waitForEvents(3));
    std::vector<RecordingListener::Event> events = listener.events();
    // The blank at the end stands before the body, which is empty for a GET.
    EXPECT_EQ(events[0].text, "GET t1 ");
    EXPECT_EQ(events[1].text, "POST t2 a=1&b=2");
    // The field name in quotes is the form of a multipart body, not of a URL-encoded one.
    EXPECT_NE(events[2].text.find("name=\"name\""), std::string::npos);
    EXPECT_NE(events[2].text.find("value one"), std::string::npos);

    // Response headers are collected on request, and a body can go to a file.
    TempDir dir;
    FILE* file = std::fopen(dir.file("body").c_str(), "wb");
    CeHttpQuery* query = makeQuery(server.url("/file"), 7);
    // Without this flag the response lines need not be collected, and the checks below rely on
    // them.
    query->wantHeaders = true;
    query->file = file;
    client.httpQuery(query);
    // The three plain requests are already counted, so the file query is the fourth event.
    ASSERT_TRUE(listener.waitForEvents(4));
    // Closed before the file is opened for reading, as the last bytes may still be in the stdio
    // buffer.
    std::fclose(file);
    // The body went to the file, so the callback gets none.
    EXPECT_EQ(listener.events()[3].text, "");
    // Plain requests add nothing to the owned list, so its last entry is the file query.
    std::vector<std::string> headers = listener.owned().back()->responseHeaders;
    // Collected lines are raw and keep their CRLF, while responseHeader() below gives the bare
    // value, finds names in any letter case and returns an empty string for an absent one.
    EXPECT_NE(std::find(headers.begin(), headers.end(), "X-Answer: 42\r\n"), headers.end());
    EXPECT_EQ(listener.owned().back()->responseHeader("x-answer"), "42");
    // The body is "GET" and two blanks, with an empty token and an empty request body: 5 bytes.
    EXPECT_EQ(listener.owned().back()->responseHeader("CONTENT-LENGTH"), "5");
    EXPECT_EQ(listener.owned().back()->responseHeader("X-Missing"), "");
    EXPECT_EQ(listener.owned().back()->contentLength, 5.0);
    FILE* written = std::fopen(dir.file("body").c_str(), "rb");
    // Zero-filled, and one byte less is read than fits, so the text is terminated whatever the
    // file holds.
    char text[32] = {};
    std::fread(text, 1, sizeof text - 1, written);
    std::fclose(written);
    EXPECT_STREQ(text, "GET  ");
}

// Resolving follows redirects without fetching the final body and reports the last address or an
// error.
TEST_F(HttpClientTest, RedirectResolutionStopsAtTwentyRedirects)
{
    // The address is known only once the server runs, so the handler takes the string by
    // reference; it is filled before the first request.
    std::string base;
    HttpTestServer server([&base](const HttpTestServer::Request& request) {
        // A 303 is not followed here: the expected result is the address that was asked, although
        // a Location is given.
        if (request.target == "/see-other") {
            HttpTestServer::Response response;
            response.status = 303;
            response.headers.push_back("Location: /redirect/0");
            return response;
        }
        if (request.target == "/relative") {
            HttpTestServer::Response response;
            response.status = 307;
            // The lower-case name checks that header names are matched in any letter case, and the
            // path that a relative address is completed with the server's.
            response.headers.push_back("location: /redirect/0");
            return response;
        }
        return redirectChain(request, base);
    });
    base = server.url("");

    struct Case {
        std::string path;
        std::string kind;
        std::string finalUrl;
        int code;
    };
    // "/redirect/19" needs 19 redirects to reach "/redirect/0" and is resolved; "/redirect/20"
    // needs 20 and ends with 47, libcurl's code for too many redirects.
    const std::vector<Case> cases = {
        {"/redirect/19", "resolved", base + "/redirect/0", 0},
        {"/redirect/20", "queryError", "", 47},
        {"/see-other", "resolved", base + "/see-other", 0},
        {"/relative", "resolved", base + "/redirect/0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RecordingListener listener;
        CeHttpClient client;
        client.setListener(&listener);
        CeHttpQuery* query = makeQuery(base + c.path, 1);
        client.resolveUrl(query);
        ASSERT_TRUE(listener.waitForEvents(1));
        // The query may still be read after this event, since the listener keeps it until the
        // round ends.
        RecordingListener::Event event = listener.events()[0];
        EXPECT_EQ(event.kind, c.kind);
        EXPECT_EQ(event.code, c.code);
        if (c.kind == "resolved") {
            EXPECT_EQ(event.text, c.finalUrl);
            // Handed back as a plain GET, ready to fetch the final address.
            EXPECT_EQ(query->method, CeHttpQuery::METHOD_GET);
            // Cleared, so that handing the same query to the client again fetches the address
            // instead of resolving it.
            EXPECT_FALSE(query->resolve);
        }
    }
}

// An exact comparison of the final URL: a left-over carriage return or a cut at "?", "&" or "="
// would show.
TEST_F(HttpClientTest, LocationLineIsTakenExactlyWithoutItsLineEnd)
{
    HttpTestServer server([](const HttpTestServer::Request& request) {
        HttpTestServer::Response response;
        if (request.target == "/start") {
            response.status = 302;
            response.headers.push_back("Location: /next?x=1&y=two");
        }
        return response;
    });
    RecordingListener listener;
    CeHttpClient client;
    client.setListener(&listener);
    client.resolveUrl(makeQuery(server.url("/start"), 1));
    ASSERT_TRUE(listener.waitForEvents(1));
    EXPECT_EQ(listener.events()[0].text, server.url("/next?x=1&y=two"));
    // The last request is the one for the redirect target, and it too asks for headers only.
    EXPECT_EQ(server.requests().back().method, "HEAD");
}

// A refused connection fails at once, so the time between the two attempts is the retry delay.
TEST_F(HttpClientTest, FailedQueryIsRetriedAfterItsDelayWithALongerLimit)
{
    // A clock second lasts 10 ms, so the delay of 20 takes 200 ms and the first limit of 30 is 300
    // ms.
    CeClock::setTestClock(1700000000, 10);
    RecordingListener listener;
    CeHttpClient client;
    client.setListener(&listener);
    CeHttpQuery* query = makeQuery("http://127.0.0.1:" + std::to_string(closedPort()) + "/", 3);
    // One retry means two attempts: the first failure is told as "retry", the second as the final
    // "queryError".
    query->retries = 1;
    query->retryDelay = 20;
    query->timeout = 30;
    // Added to the limit for the retry: 30 + 10 gives the 40 expected in the last event.
    query->timeoutStep = 10;
    // Read before the query is handed over, so the difference to the last event cannot come out
    // shorter than the delay.
    const std::time_t asked = CeClock::now();
    client.httpQuery(query);
    ASSERT_TRUE(listener.waitForEvents(2));
    std::vector<RecordingListener::Event> events = listener.events();
    EXPECT_EQ(events[0].kind, "retry");
    EXPECT_EQ(events[0].code, 7);
    EXPECT_FALSE(events[0].text.empty());
    EXPECT_EQ(events[1].kind, "queryError");
    EXPECT_EQ(events[1].timeout, 40);
    // The delay runs from the failure, which comes after the ask and before
    // the retry's notice is stamped.
    EXPECT_GE(events[1].clock - asked, 20);
    EXPECT_GE(events[1].clock, events[0].clock);
}

// Covers cancelling by id, by key and by user data, for a running transfer and for queued ones,
// and then cancelAll.
TEST_F(HttpClientTest, CancelledQueriesEndWithoutCallback)
{
    HttpTestServer server([](const HttpTestServer::Request& request) {
        HttpTestServer::Response response;
        if (request.target == "/trickle") {
            // 40 pieces, 100 ms apart, last about 4 seconds, which keeps the worker busy while the
            // others are queued and cancelled.
            response.body = std::string(4000, 't');
            response.chunkSize = 100;
            response.chunkDelayMs = 100;
        } else {
            response.body = request.target;
        }
        return response;
    });
    RecordingListener listener;
    CeHttpClient client;
    client.setListener(&listener);
    // Only its address is used, as the user data by which the plain request is cancelled.
    int cookie = 0;

    CeHttpQuery* running = makeQuery(server.url("/trickle"), 1);
    running->wantProgress = true;
    running->key = "running";
    client.httpQuery(running);
    // Once bytes have arrived the first query is in its transfer, so the ones added below have to
    // wait behind it.
    ASSERT_TRUE(waitUntil([&] { return listener.lastDownloaded() > 0; }));
    client.httpQuery(makeQuery(server.url("/by-id"), 2));
    CeHttpQuery* byKey = makeQuery(server.url("/by-key"), 3);
    byKey->key = "k";
    client.httpQuery(byKey);
    client.httpGet(server.url("/by-cookie"), {}, &cookie);
    client.httpQuery(makeQuery(server.url("/kept"), 4));
    // The type of the argument decides what is matched: a number the id, a string the key, a
    // pointer the user data.
    client.cancel(2u);
    client.cancel(std::string("k"));
    client.cancel(static_cast<void*>(&cookie));
    // The running query is cancelled last. Earlier, the worker would be free to start one of the
    // queued queries before it was cancelled.
    client.cancel(std::string("running"));
    ASSERT_TRUE(listener.waitForEvents(1));
    ASSERT_TRUE(waitUntil([&] { return client.getQueueSize() == 0; }));
    std::vector<RecordingListener::Event> events = listener.events();
    // The empty queue and the one event together show that the four cancelled requests were
    // silent.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, 4u);
    EXPECT_EQ(events[0].text, "/kept");
    // Neither the cancelled nor the dropped requests reached the server.
    for (const auto& request : server.requests())
        EXPECT_TRUE(request.target == "/trickle" || request.target == "/kept") << request.target;

    // cancelAll silences the client for good, also for new requests.
    client.cancelAll();
    client.httpQuery(makeQuery(server.url("/after"), 5));
    // The request is still sent: "/trickle", "/kept" and "/after" make three.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount() == 3; }));
    // Waits for a second event that must not come; "/kept" is the first.
    EXPECT_FALSE(listener.waitForEvents(2, 200));
}

// Progress values show whether a transfer moves, so a pause is seen as a value that stands still.
TEST_F(HttpClientTest, PauseByKeyHoldsOnlyThatTransfer)
{
    HttpTestServer server([](const HttpTestServer::Request&) {
        HttpTestServer::Response response;
        // 30 pieces, 20 ms apart, take about 600 ms, long enough to pause in the middle.
        response.body = std::string(3000, 'p');
        response.chunkSize = 100;
        response.chunkDelayMs = 20;
        return response;
    });
    RecordingListener listener;
    CeHttpClient client;
    client.setListener(&listener);
    CeHttpQuery* query = makeQuery(server.url("/a"), 1);
    query->key = "a";
    query->wantProgress = true;
    client.httpQuery(query);
    ASSERT_TRUE(waitUntil([&] { return listener.lastDownloaded() > 0; }));
    client.pause(std::string("another"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // More than the first piece has arrived, so the pause with another key did not touch this
    // transfer.
    EXPECT_GT(listener.lastDownloaded(), 100);
    client.pause(std::string("a"));
    // Lets the pause take effect and bytes already on their way arrive before the value is noted.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    double held = listener.lastDownloaded();
    // In 200 ms a moving transfer would gain about 10 pieces, or 1000 bytes.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(listener.lastDownloaded(), held);
    EXPECT_TRUE(listener.events().empty());
    client.resume(std::string("a"));
    ASSERT_TRUE(listener.waitForEvents(1));
    // The whole body is there, so the pause lost nothing.
    EXPECT_EQ(listener.events()[0].text.size(), 3000u);
}

TEST_F(HttpClientTest, StoppedWorkerRunsItsQueueWhenStartedAgain)
{
    HttpTestServer server([](const HttpTestServer::Request& request) {
        HttpTestServer::Response response;
        response.body = request.target;
        return response;
    });
    RecordingListener listener;
    CeHttpClient client;
    client.setListener(&listener);
    // Stopped before the query is added, so the query can only wait in the queue.
    client.workerStop(true);
    client.httpQuery(makeQuery(server.url("/queued"), 1));
    // Expects no event within 100 ms: the stopped worker must leave the query alone.
    EXPECT_FALSE(listener.waitForEvents(1, 100));
    client.workerStart();
    ASSERT_TRUE(listener.waitForEvents(1));
    EXPECT_EQ(listener.events()[0].text, "/queued");
}

// After shutdown the plain calls return false and leave nothing in the queue. Null listeners are
// refused as well.
TEST_F(HttpClientTest, ShutDownClientRefusesPlainRequests)
{
    RecordingListener listener;
    CeHttpClient client;
    EXPECT_FALSE(client.setListener(nullptr));
    EXPECT_FALSE(client.addListener(nullptr));
    client.setListener(&listener);
    client.shutdown();
    EXPECT_FALSE(client.httpGet("http://127.0.0.1:1/", {}, nullptr));
    EXPECT_FALSE(client.httpPost("http://127.0.0.1:1/", {}, "x", nullptr));
    EXPECT_FALSE(client.httpFormPost("http://127.0.0.1:1/", {}, {"a", "b"}, nullptr));
    EXPECT_EQ(client.getQueueSize(), 0u);
}

TEST_F(HttpClientTest, TextEncodings)
{
    struct Case {
        std::string text;
        std::string chars;
        std::string encoded;
    };
    // Only the bytes listed in chars are replaced, each by "%" and two upper-case hex digits: a
    // blank becomes %20 and "&" becomes %26. The byte E9 is above 127 and must not be treated as a
    // negative number.
    const std::vector<Case> cases = {
        {"a b&c", " &", "a%20b%26c"},
        {"letters", " &", "letters"},
        {std::string("caf\xE9"), std::string("\xE9"), "caf%E9"},
        {"", " ", ""},
    };
    for (const Case& c : cases) {
        // encodeChars works in place, so the case's text is copied first.
        std::string text = c.text;
        CeHttpClient::encodeChars(text, c.chars);
        EXPECT_EQ(text, c.encoded);
    }

    CeHttpClient client;
    std::string text = "a b/c";
    ASSERT_TRUE(client.urlEncode(text));
    // Unlike encodeChars, urlEncode takes no list; the slash is encoded too, so it suits a single
    // value and not a whole address.
    EXPECT_EQ(text, "a%20b%2Fc");
    std::string withZero = "x%00y";
    ASSERT_TRUE(client.urlDecode(withZero));
    // The length is given because the decoded text holds a zero byte, where a plain literal would
    // end after "x".
    EXPECT_EQ(withZero, std::string("x\0y", 3));
}
