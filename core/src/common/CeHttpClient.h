#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CeHttpListener.h"
#include "CeHttpQuery.h"
#include "CeThread.h"
#include "CeTimer.h"

class CeMutex;

// The engine's HTTP client: one worker thread and one libcurl easy handle
// running the queued requests one after the other, highest priority first.
// Outcomes reach the registered CeHttpListener objects on the worker thread.
//
// Locks: the queue lock guards the queue, the current query, the shutting-down
// flag, cancel and pause marks and pending retries; the state lock guards the
// worker state. Callers that hold a lock of their own while submitting (the
// resource cache) take it before the queue lock; no client lock is held while
// a listener runs.
class CeHttpClient : public CeThread, public TimerListener {
public:
    CeHttpClient();
    // Stops the worker and waits for it; listeners are not told. Not from
    // inside a callback of this client.
    virtual ~CeHttpClient();

    // The worker loop.
    void run(void* argument) override;
    // Runs on the retry timer's thread: submits the query again.
    void timerExpired(CeTimer* timer, void* cookie) override;

    // From running: the worker finishes the transfer in hand, drops the queue and ends.
    void workerStop(bool wait);
    // From stopped: a new worker runs what was queued meanwhile.
    void workerStart();
    // For good: later plain requests are refused.
    void shutdown();

    // Listeners are registered before the first request; no lock is taken.
    bool setListener(CeHttpListener* listener);
    bool addListener(CeHttpListener* listener);
    // While set, finished jobs are deleted without any callback.
    void setBlockListeners(bool block);

    // Plain requests: false (and nothing queued) once the client shuts down.
    bool httpGet(std::string url, std::vector<std::string> headers, void* userData);
    bool httpPost(std::string url, std::vector<std::string> headers, std::string body, void* userData);
    bool httpFormPost(std::string url, std::vector<std::string> headers, std::vector<std::string> formFields,
                      void* userData);
    // Query requests: the client owns the query until it hands it back.
    bool httpQuery(CeHttpQuery* query);
    void resolveUrl(CeHttpQuery* query);

    void cancel(std::string key);
    void cancel(unsigned int id);
    void cancel(void* userData);
    // Blocks every later callback for good and drops queued and waiting requests.
    void cancelAll();
    // Hold and continue the current query-mode transfer, whichever it is.
    void pause();
    void resume();
    // Hold and continue only the transfer of the query with this key (queued
    // ones start held); other transfers are not touched.
    void pause(std::string key);
    void resume(std::string key);
    // Queued jobs, the current one not counted.
    unsigned int getQueueSize();

    bool urlEncode(std::string& text);
    bool urlDecode(std::string& text);
    // Replaces every character listed in chars by '%' and two upper-case hex digits.
    static void encodeChars(std::string& text, std::string chars);

    // Serialises the creation of easy handles across all clients.
    static CeMutex* _curl_mutex;

    CeHttpClient(const CeHttpClient&) = delete;
    CeHttpClient& operator=(const CeHttpClient&) = delete;

private:
    enum WorkerState { WORKER_DESTROYED = 0, WORKER_RUNNING = 1, WORKER_STOPPED = 2 };
    enum PauseRequest { PAUSE_NONE = 0, PAUSE_HOLD = 1, PAUSE_CONTINUE = 2 };

    // Queue lock held.
    void enqueueByPriority(CeHttpQuery* query);
    bool submitPlain(CeHttpQuery* query);
    void wake();

    // Worker thread only.
    bool runJob(void* handle, CeHttpQuery* query, std::string* response);
    int performResolve(void* handle, CeHttpQuery* query, std::string* finalUrl);
    void finishJob(CeHttpQuery* query, bool ok, const std::string& response);
    void scheduleRetry(CeHttpQuery* query);

    // The libcurl callbacks, on the worker thread.
    struct Transfer;
    friend struct Transfer;
    bool transferAborted() const;

    std::mutex _queueMutex;
    std::condition_variable _workCondition;
    std::deque<CeHttpQuery*> _queue;
    CeHttpQuery* _current;
    // Cancel and pause marks of the current query, read by the transfer callbacks.
    std::atomic<bool> _currentCancelled;
    std::atomic<int> _pauseRequest;
    std::atomic<bool> _shuttingDown;
    std::atomic<bool> _blockListeners;

    std::mutex _stateMutex;
    int _workerState;

    std::vector<CeHttpListener*> _listeners;
    CeHttpListener* _listener;

    // Worker thread only. The texts are released after every job, so that
    // nothing of an answer stays held.
    void* _handle;
    std::string _collected;
    std::vector<std::string> _headerLines;
    // Body and header bytes of the current job, against its bounds.
    long long _bodyBytes;
    size_t _headerBytes;
    bool _tooLarge;
    char* _errorBuffer;

    CeTimer* _retryTimer;
    // Queries waiting in the retry timer (owned until resubmitted).
    std::set<CeHttpQuery*> _retrying;
};
