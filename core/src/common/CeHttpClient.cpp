/*
 * Takes HTTP requests from any thread into a queue and works them off on one worker thread. The
 * loop in run() pops a query, runJob() sets up the libcurl handle and performs the transfer, and
 * finishJob() passes the outcome to the listeners, deletes the query or sends it to the retry
 * timer, from which timerExpired() puts it back into the queue. Cancel, pause and shut-down never
 * touch the handle from the calling thread: they set marks that the libcurl callbacks read during
 * the transfer. Each job starts by resetting the handle, the byte counts and the collected texts,
 * so no setting of one request reaches the next.
 */
#include "CeHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "CeClock.h"
#include "CeMutex.h"
#include "StringUtils.h"
#include "ruda_debug.h"

namespace {

// libcurl must be set up once before any thread uses it: done when the
// library is loaded, together with the handle-creation lock.
CeMutex* initialiseCurl()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Nothing here deletes the mutex, so it is still there for clients that live until the program
    // ends.
    return new CeMutex();
}

// Requests that redirect 20 times or more fail.
const int maxResolveRequests = 21;
// Header lines of all the responses of one job (redirects included): far
// more than any server sends, far less than what would hurt.
const size_t maxHeaderBytes = 256 * 1024;

// Only performResolve asks this. With any other status, 303 and 308 included, the address asked
// last is the result.
bool isRedirect(long status)
{
    return status == 301 || status == 302 || status == 307;
}

// libcurl would take a bare name ("logo.png", "../x") for a host to look up.
bool hasHttpScheme(const std::string& url)
{
    auto startsWith = [&url](const char* scheme) {
        size_t length = std::strlen(scheme);
        if (url.size() < length)
            return false;
        for (size_t i = 0; i < length; ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
                return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// The value of the first "Location:" header line of the text (header names
// are matched in any letter case), without its line end; empty when none.
std::string locationOf(const std::string& text)
{
    static const char name[] = "location:";
    // sizeof counts the closing zero byte: 10 - 1 = 9 characters to compare.
    const size_t nameLength = sizeof name - 1;
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        // A line must be longer than the name itself, which also keeps the comparison below inside
        // the line.
        if (lineEnd - lineStart > nameLength) {
            bool match = true;
            for (size_t i = 0; i < nameLength && match; ++i)
                match = std::tolower(static_cast<unsigned char>(text[lineStart + i])) == name[i];
            if (match) {
                size_t begin = lineStart + nameLength;
                while (begin < lineEnd && (text[begin] == ' ' || text[begin] == '\t'))
                    ++begin;
                size_t end = lineEnd;
                // HTTP lines end in "\r\n"; the search stopped at '\n', so the '\r' is still there
                // and would become part of the address.
                if (end > begin && text[end - 1] == '\r')
                    --end;
                return text.substr(begin, end - begin);
            }
        }
        // After a last line without '\n' this is one past the size, which ends the loop.
        lineStart = lineEnd + 1;
    }
    return std::string();
}

// The header fields of the last response of the transfer, through libcurl's
// header API, which reads HTTP/1.1 and HTTP/2 answers alike.
std::vector<std::pair<std::string, std::string>> headerFields(CURL* handle)
{
    std::vector<std::pair<std::string, std::string>> fields;
    curl_header* previous = nullptr;
    while (curl_header* field = curl_easy_nextheader(handle, CURLH_HEADER, -1, previous)) {
        // Copied, because the originals belong to the handle and the next transfer replaces them.
        fields.emplace_back(field->name ? field->name : "", field->value ? field->value : "");
        previous = field;
    }
    return fields;
}

// A relative redirect target made absolute against the address that answered it.
std::string resolveAgainst(const std::string& base, const std::string& target)
{
    CURLU* url = curl_url();
    if (!url)
        return target;
    std::string resolved = target;
    char* text = nullptr;
    if (curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, target.c_str(), 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK) {
        resolved = text;
    }
    curl_free(text);
    curl_url_cleanup(url);
    return resolved;
}

}

CeMutex* CeHttpClient::_curl_mutex = initialiseCurl();

// The libcurl callbacks; each runs on the worker thread inside curl_easy_perform.
struct CeHttpClient::Transfer {
    // False (and the transfer ends) once the body passes the query's bound.
    static bool takeBody(CeHttpClient* client, size_t bytes)
    {
        const CeHttpQuery* query = client->_current;
        // Counted before the bytes are stored, so what is kept never passes the bound. With a
        // bound of 100, a piece of 60 is taken and a following one of 41 makes 101 and is refused
        // whole. A negative bound means no limit.
        client->_bodyBytes += static_cast<long long>(bytes);
        if (query && query->maxBodySize >= 0 && client->_bodyBytes > query->maxBodySize) {
            client->_tooLarge = true;
            return false;
        }
        return true;
    }

    static size_t writeMemory(char* data, size_t size, size_t count, void* user)
    {
        auto* client = static_cast<CeHttpClient*>(user);
        // Returning another number than the bytes offered makes libcurl end the transfer with a
        // write error. runJob tells the reasons apart by _tooLarge.
        if (client->transferAborted() || !takeBody(client, size * count))
            return 0;
        client->_collected.append(data, size * count);
        return size * count;
    }

    static size_t writeFile(char* data, size_t size, size_t count, void* user)
    {
        auto* client = static_cast<CeHttpClient*>(user);
        FILE* file = client->_current ? client->_current->file : nullptr;
        if (client->transferAborted() || !file || !takeBody(client, size * count))
            return 0;
        // fwrite counts items, libcurl expects bytes. A short write, as on a full disk, gives a
        // smaller number and so fails the transfer.
        return std::fwrite(data, size, count, file) * size;
    }

    // Runs for every job: the header lines count against their own bound,
    // and are kept only when the query wants them.
    static size_t collectHeader(char* data, size_t size, size_t count, void* user)
    {
        auto* client = static_cast<CeHttpClient*>(user);
        if (client->transferAborted())
            return 0;
        // Set to zero once per job, not per response, so a long chain of redirects adds up here.
        client->_headerBytes += size * count;
        if (client->_headerBytes > maxHeaderBytes) {
            client->_tooLarge = true;
            return 0;
        }
        if (client->_current && client->_current->wantHeaders)
            client->_headerLines.emplace_back(data, size * count);
        return size * count;
    }

    // Also the place where pause and resume reach the transfer: libcurl wants
    // them on the thread that runs it.
    static int progress(void* user, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t, curl_off_t)
    {
        auto* client = static_cast<CeHttpClient*>(user);
        // A result other than 0 makes libcurl abort. This also ends a transfer that is receiving
        // nothing, since libcurl calls here even when no data comes.
        if (client->transferAborted())
            return 1;
        // Taking the request and clearing it in one step applies it once and loses none set
        // meanwhile. If pause and resume both came since the last call, the later one counts.
        int request = client->_pauseRequest.exchange(PAUSE_NONE);
        if (request == PAUSE_HOLD)
            curl_easy_pause(static_cast<CURL*>(client->_handle), CURLPAUSE_ALL);
        else if (request == PAUSE_CONTINUE)
            curl_easy_pause(static_cast<CURL*>(client->_handle), CURLPAUSE_CONT);
        CeHttpQuery* query = client->_current;
        if (!query || !query->wantProgress || client->_listeners.empty() || client->_blockListeners)
            return 0;
        // The total is 0 as long as libcurl does not know the size, so a listener must not divide
        // by it unchecked.
        for (CeHttpListener* listener : client->_listeners)
            listener->httpProgressMessage(query, static_cast<double>(downloaded), static_cast<double>(downloadTotal));
        return 0;
    }
};

CeHttpClient::CeHttpClient()
    : _current(nullptr)
    , _currentCancelled(false)
    , _pauseRequest(PAUSE_NONE)
    , _shuttingDown(false)
    , _blockListeners(false)
    , _workerState(WORKER_RUNNING)
    , _listener(nullptr)
    , _handle(nullptr)
    , _bodyBytes(0)
    , _headerBytes(0)
    , _tooLarge(false)
    , _errorBuffer(new char[CURL_ERROR_SIZE + 1]())
    , _retryTimer(nullptr)
{
    // Last, because run() works with the members set up above and may begin at once.
    start();
}

CeHttpClient::~CeHttpClient()
{
    {
        std::lock_guard<std::mutex> lock(_stateMutex);
        // From here on workerStop and workerStart return without doing anything, so no new worker
        // can be started during destruction.
        _workerState = WORKER_DESTROYED;
    }
    // A worker told to stop without waiting may still be finishing: always wait.
    _shuttingDown = true;
    wake();
    join();
    // Deleted before the queue lock is taken: timerExpired needs that lock on the timer's thread,
    // and a wait for that thread while holding it would block both.
    delete _retryTimer;
    _retryTimer = nullptr;
    std::lock_guard<std::mutex> lock(_queueMutex);
    for (CeHttpQuery* query : _retrying)
        delete query;
    _retrying.clear();
    // The worker empties the queue when it ends, but httpQuery accepts queries after that, and a
    // worker that got no handle leaves its queue as it is.
    for (CeHttpQuery* query : _queue)
        delete query;
    _queue.clear();
    delete[] _errorBuffer;
}

// Taking the lock for a moment closes a gap: a worker that has just found nothing to do, but does
// not sleep yet, still holds it. Without this the notification could come before the sleep and be
// lost. The other callers change their state under the lock and need no such step.
void CeHttpClient::wake()
{
    { std::lock_guard<std::mutex> lock(_queueMutex); }
    _workCondition.notify_all();
}

bool CeHttpClient::transferAborted() const
{
    // Both flags are atomic, so the callbacks can ask for every piece of data without taking the
    // queue lock.
    return _shuttingDown || _currentCancelled;
}

void CeHttpClient::workerStop(bool wait)
{
    {
        std::lock_guard<std::mutex> lock(_stateMutex);
        if (_workerState != WORKER_RUNNING)
            return;
        _workerState = WORKER_STOPPED;
    }
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Besides ending the worker's wait, the flag makes the callbacks abort a running transfer,
        // and finishJob then deletes its query without a callback.
        _shuttingDown = true;
    }
    _workCondition.notify_all();
    // Without waiting, the join is left to workerStart or the destructor.
    if (wait)
        join();
}

void CeHttpClient::workerStart()
{
    {
        std::lock_guard<std::mutex> lock(_stateMutex);
        if (_workerState != WORKER_STOPPED)
            return;
        _workerState = WORKER_RUNNING;
    }
    // The stopped worker may still be finishing its last transfer.
    join();
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Cleared only after the join. Cleared earlier, the old worker could miss the stop and go
        // on beside the new one, both using the same handle and buffers.
        _shuttingDown = false;
    }
    start();
}

// The worker state stays WORKER_RUNNING, so a workerStart after this alone does nothing and the
// flag remains set.
void CeHttpClient::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _shuttingDown = true;
    }
    _workCondition.notify_all();
}

bool CeHttpClient::setListener(CeHttpListener* listener)
{
    if (!listener)
        return false;
    // Replaces all listeners registered before, including those from addListener.
    _listeners.assign(1, listener);
    _listener = listener;
    return true;
}

bool CeHttpClient::addListener(CeHttpListener* listener)
{
    if (!listener)
        return false;
    // Duplicates are not looked for: a listener added twice is called twice for each event.
    _listeners.push_back(listener);
    return true;
}

void CeHttpClient::setBlockListeners(bool block)
{
    _blockListeners = block;
}

void CeHttpClient::enqueueByPriority(CeHttpQuery* query)
{
    // Priority 0 goes to the back without a search.
    if (query->priority == 0 || _queue.empty()) {
        _queue.push_back(query);
        return;
    }
    // Behind the last query of at least this priority: highest first, and
    // first come first served among equals.
    for (auto it = _queue.rbegin(); it != _queue.rend(); ++it) {
        if ((*it)->priority >= query->priority) {
            // base() of a reverse iterator is the place just behind the element it shows. With
            // priorities 5, 3, 3, 0 in the queue, a new 3 stops at the second 3 and goes in before
            // the 0.
            _queue.insert(it.base(), query);
            return;
        }
    }
    // Nothing queued has at least this priority, so the query runs next.
    _queue.push_front(query);
}

bool CeHttpClient::submitPlain(CeHttpQuery* query)
{
    // Marks the query as one the caller holds no pointer to: finishJob reports its address and
    // user data and deletes it, and cancelling or pausing by key or id passes it over.
    query->queryMode = false;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Checked under the lock that shutdown and workerStop hold when setting the flag, so a
        // request is either refused here or queued before the stop.
        if (_shuttingDown) {
            delete query;
            return false;
        }
        _queue.push_back(query);
    }
    _workCondition.notify_all();
    return true;
}

bool CeHttpClient::httpGet(std::string url, std::vector<std::string> headers, void* userData)
{
    auto* query = new CeHttpQuery();
    query->method = CeHttpQuery::METHOD_GET;
    query->url = std::move(url);
    query->headers = std::move(headers);
    query->userData = userData;
    return submitPlain(query);
}

bool CeHttpClient::httpPost(std::string url, std::vector<std::string> headers, std::string body, void* userData)
{
    auto* query = new CeHttpQuery();
    query->method = CeHttpQuery::METHOD_POST;
    query->url = std::move(url);
    query->headers = std::move(headers);
    query->postData = std::move(body);
    query->userData = userData;
    return submitPlain(query);
}

bool CeHttpClient::httpFormPost(std::string url, std::vector<std::string> headers, std::vector<std::string> formFields,
                                void* userData)
{
    auto* query = new CeHttpQuery();
    query->method = CeHttpQuery::METHOD_POST;
    query->url = std::move(url);
    query->headers = std::move(headers);
    // Names and values alternate. With an empty list runJob takes the other branch and sends a
    // plain POST with an empty body.
    query->formFields = std::move(formFields);
    query->userData = userData;
    return submitPlain(query);
}

bool CeHttpClient::httpQuery(CeHttpQuery* query)
{
    if (!query)
        return true;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Unlike submitPlain this does not look at the shut-down flag, so a query can wait in the
        // queue for workerStart. After this call the worker may already be running it, so the
        // caller should leave it alone until a listener gets it.
        enqueueByPriority(query);
    }
    _workCondition.notify_all();
    return true;
}

void CeHttpClient::resolveUrl(CeHttpQuery* query)
{
    if (!query)
        return;
    // HEAD asks each address without fetching its body. After success finishJob turns the query
    // back into a GET, so a listener can submit the same object for the download.
    query->method = CeHttpQuery::METHOD_HEAD;
    query->resolve = true;
    httpQuery(query);
}

void CeHttpClient::cancel(std::string key)
{
    std::lock_guard<std::mutex> lock(_queueMutex);
    if (_shuttingDown)
        return;
    if (_current && _current->queryMode && _current->key == key) {
        // Two marks, because they have different readers: finishJob reads the one in the query
        // under the lock, the libcurl callbacks read the atomic one without it.
        _current->cancelled = true;
        _currentCancelled = true;
    }
    // Queued queries are only marked. The worker deletes them without a callback when their turn
    // comes, and until then getQueueSize counts them.
    for (CeHttpQuery* query : _queue) {
        if (query->queryMode && query->key == key)
            query->cancelled = true;
    }
}

void CeHttpClient::cancel(unsigned int id)
{
    std::lock_guard<std::mutex> lock(_queueMutex);
    if (_shuttingDown)
        return;
    if (_current && _current->queryMode && _current->id == id) {
        _current->cancelled = true;
        _currentCancelled = true;
    }
    for (CeHttpQuery* query : _queue) {
        if (query->queryMode && query->id == id)
            query->cancelled = true;
    }
}

void CeHttpClient::cancel(void* userData)
{
    std::lock_guard<std::mutex> lock(_queueMutex);
    if (_shuttingDown)
        return;
    // Looks only at queued queries, plain ones included; a running transfer goes on. A null
    // userData matches every queued query that has none.
    for (CeHttpQuery* query : _queue) {
        if (query->userData == userData)
            query->cancelled = true;
    }
}

void CeHttpClient::cancelAll()
{
    std::set<CeHttpQuery*> dropped;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        if (_shuttingDown)
            return;
        // A transfer in hand is not aborted: it runs to its end and finishJob then deletes its
        // query without telling anyone.
        _blockListeners = true;
        for (CeHttpQuery* query : _queue)
            query->cancelled = true;
        // Once the set is empty, an expiry already waiting for the lock in timerExpired finds
        // nothing to erase and returns. The queries are deleted after the lock is released, as a
        // destructor may have a file to close.
        dropped.swap(_retrying);
        if (_retryTimer)
            _retryTimer->clear();
    }
    for (CeHttpQuery* query : dropped)
        delete query;
}

void CeHttpClient::pause()
{
    std::lock_guard<std::mutex> lock(_queueMutex);
    if (!_shuttingDown && _current && _current->queryMode)
        _pauseRequest = PAUSE_HOLD;
}

void CeHttpClient::resume()
{
    std::lock_guard<std::mutex> lock(_queueMutex);
    if (!_shuttingDown && _current && _current->queryMode)
        _pauseRequest = PAUSE_CONTINUE;
}

void CeHttpClient::pause(std::string key)
{
    std::lock_guard<std::mutex> lock(_queueMutex);
    if (_shuttingDown)
        return;
    if (_current && _current->queryMode && _current->key == key) {
        // The mark stays in the query, and run() reads it at each start, so a retry of this query
        // begins held too.
        _current->paused = true;
        _pauseRequest = PAUSE_HOLD;
    }
    for (CeHttpQuery* query : _queue) {
        if (query->queryMode && query->key == key)
            query->paused = true;
    }
}

void CeHttpClient::resume(std::string key)
{
    std::lock_guard<std::mutex> lock(_queueMutex);
    if (_shuttingDown)
        return;
    if (_current && _current->queryMode && _current->key == key) {
        _current->paused = false;
        // Replaces a hold the progress callback has not yet taken, so a quick pause and resume
        // leaves the transfer running.
        _pauseRequest = PAUSE_CONTINUE;
    }
    for (CeHttpQuery* query : _queue) {
        if (query->queryMode && query->key == key)
            query->paused = false;
    }
}

unsigned int CeHttpClient::getQueueSize()
{
    std::lock_guard<std::mutex> lock(_queueMutex);
    return static_cast<unsigned int>(_queue.size());
}

bool CeHttpClient::urlEncode(std::string& text)
{
    // The length is passed so that zero bytes inside the text are encoded too. Length 0 makes
    // libcurl measure the text itself, which gives 0 again for an empty string. "a b" becomes
    // "a%20b".
    char* encoded = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!encoded)
        return false;
    text = encoded;
    curl_free(encoded);
    return true;
}

bool CeHttpClient::urlDecode(std::string& text)
{
    int length = 0;
    char* decoded = curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length);
    if (!decoded)
        return false;
    // Assigned by length, because "%00" decodes to a zero byte that would otherwise cut the text.
    // A '+' stays a '+'.
    text.assign(decoded, static_cast<size_t>(length));
    curl_free(decoded);
    return true;
}

void CeHttpClient::encodeChars(std::string& text, std::string chars)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (char c : text) {
        // '%' itself is replaced only when chars lists it. With chars " /" the text "a b/c"
        // becomes "a%20b%2Fc".
        if (chars.find(c) == std::string::npos) {
            encoded += c;
            continue;
        }
        // As a signed char, a byte from 0x80 up could be negative and index outside the digit
        // table.
        auto byte = static_cast<unsigned char>(c);
        encoded += '%';
        encoded += hex[byte >> 4];
        encoded += hex[byte & 0x0F];
    }
    text.swap(encoded);
}

void CeHttpClient::run(void*)
{
    {
        CeMutexLocker lock(_curl_mutex);
        _errorBuffer[0] = '\0';
        _handle = curl_easy_init();
    }
    if (!_handle) {
        ruda_debug_log("engine: HTTP client %s cannot create a transfer handle; its requests are not run",
                       getName().c_str());
        // Queries already queued stay there until the destructor deletes them.
        return;
    }
    for (;;) {
        CeHttpQuery* query = nullptr;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            _workCondition.wait(lock, [this] { return _shuttingDown || !_queue.empty(); });
            // Tested before the queue, so a stop wins over waiting work.
            if (_shuttingDown)
                break;
            query = _queue.front();
            _queue.pop_front();
            if (query->cancelled) {
                delete query;
                continue;
            }
            // Leaving the queue and becoming current happen under one lock, so cancel and pause
            // find the query in one place or the other.
            _current = query;
            // Clears what a cancel of the job before left behind; otherwise this transfer would
            // abort at its first callback.
            _currentCancelled = false;
            _pauseRequest = query->paused ? PAUSE_HOLD : PAUSE_NONE;
        }
        std::string response;
        bool ok = runJob(_handle, query, &response);
        finishJob(query, ok, response);
        std::lock_guard<std::mutex> lock(_queueMutex);
        _current = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Queries submitted between the stop and this point are deleted too; later ones stay for
        // the next worker.
        for (CeHttpQuery* query : _queue)
            delete query;
        _queue.clear();
    }
    curl_easy_cleanup(static_cast<CURL*>(_handle));
    _handle = nullptr;
}

void CeHttpClient::finishJob(CeHttpQuery* query, bool ok, const std::string& response)
{
    bool cancelled;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        cancelled = query->cancelled;
    }
    // A client going away tells nobody: its listeners may be going away too.
    if (_listeners.empty() || _blockListeners || _shuttingDown) {
        delete query;
        return;
    }
    // A copy, so that a callback which registers a listener does not disturb the loops below.
    std::vector<CeHttpListener*> listeners = _listeners;
    if (!ok) {
        // The mark counts only for a failed transfer. A query cancelled after its transfer had
        // succeeded is still delivered below.
        if (cancelled) {
            delete query;
        } else if (query->retries > 0) {
            // Copied first, because scheduleRetry clears both in the query.
            std::string errorText = query->errorText;
            int errorCode = query->errorCode;
            scheduleRetry(query);
            for (CeHttpListener* listener : listeners)
                listener->notifyQueryRetry(query, errorText, errorCode);
        } else if (query->queryMode) {
            for (CeHttpListener* listener : listeners)
                listener->httpQueryError(query, " ", query->errorCode);
        } else {
            for (CeHttpListener* listener : listeners)
                listener->httpError(query->url, query->userData, query->errorText, query->errorCode);
            delete query;
        }
        return;
    }
    if (query->queryMode && query->resolve) {
        // Back to an unfinished GET, ready to be submitted again. The response given to the
        // listeners is the final address, not a body.
        query->method = CeHttpQuery::METHOD_GET;
        query->resolve = false;
        query->done = false;
        for (CeHttpListener* listener : listeners)
            listener->notifyResolveUrl(query, response);
    } else if (query->queryMode) {
        for (CeHttpListener* listener : listeners)
            listener->httpQueryResponse(query, response);
    } else {
        for (CeHttpListener* listener : listeners)
            listener->httpResponse(query->url, query->userData, response);
        delete query;
    }
}

void CeHttpClient::scheduleRetry(CeHttpQuery* query)
{
    query->retries -= 1;
    query->done = false;
    query->failed = false;
    query->errorCode = 0;
    query->errorText.clear();
    query->responseHeaders.clear();
    // Each retry may take longer. With timeout 10, step 5 and 2 retries, the attempts get 10, 15
    // and 20 seconds, and the next failure is reported as an error.
    query->timeout += query->timeoutStep;
    std::lock_guard<std::mutex> lock(_queueMutex);
    if (!_retryTimer) {
        _retryTimer = new CeTimer();
        _retryTimer->addTimerListener(this);
    }
    _retrying.insert(query);
    // At least one clock unit ahead, also for a delay of 0 or less. The query enters the set under
    // the same lock, so even an immediate expiry finds it there.
    _retryTimer->addTimeout(CeClock::now() + std::max(1, query->retryDelay), query);
}

void CeHttpClient::timerExpired(CeTimer*, void* cookie)
{
    auto* query = static_cast<CeHttpQuery*>(cookie);
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Dropped by cancelAll meanwhile: the cookie is only compared, never used.
        if (_retrying.erase(query) == 0)
            return;
        // Done under the same lock as the erase, so the query is never outside both containers
        // while cancelAll looks. It goes behind queued queries of its own priority.
        enqueueByPriority(query);
    }
    _workCondition.notify_all();
}

bool CeHttpClient::runJob(void* rawHandle, CeHttpQuery* query, std::string* response)
{
    CURL* handle = static_cast<CURL*>(rawHandle);
    // Drops every option of the last job but keeps open connections and the DNS cache, so requests
    // to the same host can reuse a connection. Everything a job needs must therefore be set again
    // below.
    curl_easy_reset(handle);
    // Keeps libcurl from using signals for its timeouts, which would affect the other threads of
    // the process.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, _errorBuffer);
    // Addresses come from content and servers: only HTTP(S), never local files.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Transfer::progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    _errorBuffer[0] = '\0';

    bool ok = true;
    // A query without an address makes no transfer and counts as a success with an empty response.
    if (!query->url.empty()) {
        _collected.clear();
        _headerLines.clear();
        _bodyBytes = 0;
        _headerBytes = 0;
        _tooLarge = false;
        // With a file the body goes only there, and the response handed to the listeners is empty.
        if (query->file)
            curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transfer::writeFile);
        else
            curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transfer::writeMemory);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Transfer::collectHeader);
        curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
        // An announced length above the bound is refused before the body
        // comes. A HEAD answer announces the length of a body it does not
        // send, so it is not held to it.
        if (query->maxBodySize >= 0 && query->method != CeHttpQuery::METHOD_HEAD)
            curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(query->maxBodySize));
        // The progress callback also carries cancel and pause, so it always runs;
        // listeners hear of progress only when the query asks for it.
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        // The limit is in engine-clock seconds, so tests can shorten it.
        long timeoutMs = query->timeout > 0 ? static_cast<long>(query->timeout) * CeClock::millisecondsPerSecond() : 0;
        // 0 means no limit on the whole transfer; the stall rule below then still applies.
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Ends a transfer that stays below 1 byte per second for 20 seconds.
        curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 20L);
        // Without this a redirect answer is itself the result, with its status in responseCode.
        if (query->followLocation) {
            curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 20L);
        }

        curl_mime* form = nullptr;
        switch (query->method) {
        case CeHttpQuery::METHOD_POST:
            // Form fields win: when there are any, postData is not sent.
            if (query->formFields.empty()) {
                curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(query->postData.size()));
                // libcurl does not copy this body, so the query must keep it unchanged until the
                // transfer ends. The size set before lets it contain zero bytes.
                curl_easy_setopt(handle, CURLOPT_POSTFIELDS, query->postData.c_str());
            } else {
                form = curl_mime_init(handle);
                // Two entries make one part: {"a", "1", "b"} sends a with "1" and b with an empty
                // value.
                for (size_t i = 0; i < query->formFields.size(); i += 2) {
                    curl_mimepart* part = curl_mime_addpart(form);
                    curl_mime_name(part, query->formFields[i].c_str());
                    // A trailing name without value is sent empty.
                    const std::string value = i + 1 < query->formFields.size() ? query->formFields[i + 1] : "";
                    // libcurl copies the data, so the value may go away at the end of each round.
                    curl_mime_data(part, value.data(), value.size());
                }
                curl_easy_setopt(handle, CURLOPT_MIMEPOST, form);
            }
            break;
        case CeHttpQuery::METHOD_HEAD:
            // Sends the header lines through the write callback as well, so they land in
            // _collected. performResolve looks for the redirect target there, and for a plain HEAD
            // they are the response.
            curl_easy_setopt(handle, CURLOPT_HEADER, 1L);
            curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
            break;
        default:
            curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
            break;
        }

        curl_easy_setopt(handle, CURLOPT_URL, query->url.c_str());
        curl_slist* headerList = nullptr;
        for (const std::string& line : query->headers)
            headerList = curl_slist_append(headerList, line.c_str());
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList);

        int result;
        if (!hasHttpScheme(query->url)) {
            // No request is made. The code and text are filled in as for a libcurl failure, so the
            // handling below is the same.
            result = CURLE_UNSUPPORTED_PROTOCOL;
            std::snprintf(_errorBuffer, CURL_ERROR_SIZE, "not an http or https address");
        } else if (query->resolve) {
            result = performResolve(handle, query, response);
        } else {
            result = curl_easy_perform(handle);
        }
        // Only now: the handle refers to the list and the form during the transfer.
        curl_slist_free_all(headerList);
        curl_mime_free(form);

        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        query->responseCode = status;
        // Stays -1 when the answer gave no length.
        curl_off_t length = -1;
        curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        query->contentLength = static_cast<double>(length);

        if (result != CURLE_OK && (_tooLarge || result == CURLE_FILESIZE_EXCEEDED)) {
            // A callback that refuses data shows up as a write error. Here it becomes the same
            // code that an announced length above the bound gives, so listeners see one code for
            // both.
            result = CURLE_FILESIZE_EXCEEDED;
            std::snprintf(_errorBuffer, CURL_ERROR_SIZE, "the answer is larger than the %lld bytes it may have",
                          query->maxBodySize);
            ruda_debug_log("engine: answer of %s refused: %s (%lld body bytes had come)",
                           loggableUrl(query->url).c_str(), _errorBuffer, _bodyBytes);
        }
        // Only transfer errors count as failures. An HTTP status such as 404 is a success here,
        // and the listener must look at responseCode.
        if (result != CURLE_OK) {
            ok = false;
            query->failed = true;
            query->errorCode = result;
            query->errorText = _errorBuffer[0] ? _errorBuffer : curl_easy_strerror(static_cast<CURLcode>(result));
        } else if (!query->resolve) {
            // A resolving query is left out because performResolve has already put the final
            // address into the response.
            response->swap(_collected);
        }
        if (query->wantHeaders) {
            // After redirects followed by libcurl these lines come from all the responses, while
            // the fields below come from the last one only. Both are filled after a failure too.
            query->responseHeaders.swap(_headerLines);
            query->responseHeaderFields = headerFields(handle);
        }
        // Released, not only cleared: a large answer leaves nothing held.
        std::string().swap(_collected);
        std::vector<std::string>().swap(_headerLines);
    }
    std::lock_guard<std::mutex> lock(_queueMutex);
    query->done = true;
    return ok;
}

// Follows redirects one request at a time, so that the address reached is known at each step.
int CeHttpClient::performResolve(void* rawHandle, CeHttpQuery* query, std::string* finalUrl)
{
    CURL* handle = static_cast<CURL*>(rawHandle);
    std::string current = query->url;
    int result = CURLE_OK;
    for (int requests = 0;;) {
        // Otherwise locationOf would find the target of an earlier answer first and the chain
        // would not move on.
        _collected.clear();
        if (query->wantHeaders)
            _headerLines.clear();
        curl_easy_setopt(handle, CURLOPT_URL, current.c_str());
        // The time limit holds for each request of the chain separately, while the body and header
        // counts run on over all of them.
        result = curl_easy_perform(handle);
        if (result != CURLE_OK)
            break;
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        // 19 redirects take 20 requests and pass. A 20th redirect leads to request 21, which fails
        // here whatever it answers; the message then says 21 - 2 = 19.
        if (++requests >= maxResolveRequests) {
            result = CURLE_TOO_MANY_REDIRECTS;
            std::snprintf(_errorBuffer, CURL_ERROR_SIZE, "more than %d redirects", maxResolveRequests - 2);
            break;
        }
        std::string location = isRedirect(status) ? locationOf(_collected) : std::string();
        // No redirect, or one without a target: the current address is the final one.
        if (location.empty())
            break;
        // Each target is resolved against the address that sent it, not against the first one.
        current = resolveAgainst(current, location);
    }
    *finalUrl = current;
    // After a failure finalUrl holds the address tried last, but finishJob passes it to listeners
    // only on success.
    return result;
}
