#pragma once

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "AvContent.h"
#include "CeThread.h"
#include "CeTimer.h"
#include "SocialMediaPluginListener.h"

class CeCondition;
class CeMutex;
class Playlist;
class Plugin;
class Recommender;
class StreamingPlugin;

// A clip address that its streaming plug-in could not turn into a clip yet.
struct UnclearClipUrl {
    UnclearClipUrl(StreamingPlugin* plugin, Playlist* playlist, std::string url)
        : plugin(plugin), playlist(playlist), url(std::move(url)) {}
    StreamingPlugin* plugin;
    Playlist* playlist;
    std::string url;
};

// Keeps the recommendation counts of one content plug-in's items in step with
// what the social-media plug-ins report. Events and requests become jobs that
// run one at a time on the updater's own thread; pauses between items are in
// engine-clock time. Addresses the streaming owner refuses are tried again from
// a timer.
//
// The lock (re-entrant) guards the jobs, the pending clips, the running and
// armed flags; the worker does its work without it.
class CeRecommendationUpdater : public CeThread, public SocialMediaPluginListener, public TimerListener {
public:
    enum JobKind {
        JOB_RECOMMENDATIONS_FETCHED = 0,
        JOB_USER_LOGGED_IN = 1,
        JOB_UPDATE_CONTENTS = 2,
        JOB_UPDATE_ALL = 3
    };

    struct threadJob {
        Plugin* plugin = nullptr;
        int kind = JOB_UPDATE_ALL;
        std::vector<Recommender*> recommenders;
        std::vector<AvContent*> contents;
        Playlist* playlist = nullptr;
    };

    CeRecommendationUpdater(Plugin* owner, AvContent::AvType type);
    // Stops, joins the thread and frees every job and pending clip.
    virtual ~CeRecommendationUpdater();

    // The worker, with the owner plug-in as argument.
    void run(void* argument) override;
    // On the social-media plug-ins' threads.
    void notifyRecommendationsFetched(Plugin* plugin, std::vector<Recommender*> recommenders) override;
    void notifyUserLoggedIn(Plugin* plugin, std::string first, std::string second) override;
    void notifyUserLoggedOut(Plugin* plugin, std::string text) override;
    // The pending-clip timer's thread.
    void timerExpired(CeTimer* timer, void* cookie) override;

    bool Start();
    bool Stop();
    bool IsStarted();
    // An empty list asks for a full refresh. False when not started.
    bool updateContentRecommendations(std::vector<AvContent*> contents, Playlist* playlist);
    // Drops every queued job and pending clip, of whichever plug-in.
    bool cancelJobsForPlugin();

    CeRecommendationUpdater(const CeRecommendationUpdater&) = delete;
    CeRecommendationUpdater& operator=(const CeRecommendationUpdater&) = delete;

private:
    // Lock held.
    void queue(threadJob* job);
    void dropAll();
    void addPending(StreamingPlugin* plugin, Playlist* playlist, const std::string& url, int delaySeconds);
    static void freeJob(threadJob* job, bool giveBackClips);

    // Worker thread.
    void work(Plugin* owner, threadJob* job);
    void refreshAll(Plugin* owner);
    void countFetched(Plugin* owner, threadJob* job);
    void recount(threadJob* job);
    int sumCounts(AvContent* content);
    void pause(unsigned int milliseconds);

    // Wakes the worker for a job or a stop; the flag keeps a wake-up that
    // comes while the worker is busy, so that no job waits for the next one.
    void wakeWorker();

    std::list<threadJob*> _jobs;
    CeCondition* _workCondition;
    // Start's check, join and start as one step: two callers that both saw
    // it stopped would otherwise both join, one of them the other's worker.
    std::mutex _startMutex;
    std::mutex _wakeMutex;
    std::condition_variable _wake;
    bool _wakePending = false;
    CeMutex* _lock;
    std::atomic<bool> _running;
    std::list<UnclearClipUrl*> _pending;
    CeTimer* _pendingTimer;
    bool _pendingArmed;
    std::atomic<bool> _workerEnded;
    Plugin* _owner;
};
