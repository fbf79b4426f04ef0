/*
 * Sums what the social-media plug-ins recommend for the owner's items and, for a streaming owner,
 * turns recommended addresses into clips of one playlist. Notifications and
 * updateContentRecommendations append a job under the lock and raise the wake flag; run takes it
 * off the list, releases the lock and lets work choose refreshAll, countFetched or recount. A
 * refused address goes through addPending to the timer, which tries it once more. Stop clears the
 * running flag before it wakes the worker, and the loops over items test that flag, so a long job
 * ends early.
 */
#include "CeRecommendationUpdater.h"

#include <algorithm>

#include "BroadcastPlugin.h"
#include "CeClock.h"
#include "CeCondition.h"
#include "CeMutex.h"
#include "Clip.h"
#include "ContentEngine.h"
#include "Playlist.h"
#include "Program.h"
#include "Recommender.h"
#include "Service.h"
#include "SocialMediaPlugin.h"
#include "StreamingPlugin.h"
#include "ruda_time.h"

namespace {

const unsigned int contentPauseMs = 100;
const unsigned int recommenderPauseMs = 250;
const int fetchedRetrySeconds = 60;
const int refreshRetrySeconds = 30;

// Built anew on each call, so Stop, sumCounts and refreshAll work on the engine's list of that
// moment. A plug-in listed under the type but of another class is left out by the cast.
std::vector<SocialMediaPlugin*> socialPlugins()
{
    std::vector<SocialMediaPlugin*> plugins;
    for (Plugin* plugin : ContentEngine::getInstance()->getPluginsOfType(Plugin::SOCIAL_MEDIA_PLUGIN)) {
        if (auto* social = dynamic_cast<SocialMediaPlugin*>(plugin))
            plugins.push_back(social);
    }
    return plugins;
}

// Frees the entries from the given index on; those before it must already be freed, as the whole
// vector is emptied. With five entries and from at 2, entries 2, 3 and 4 are deleted. Deleting the
// null entries countFetched leaves behind does nothing.
void deleteRecommenders(std::vector<Recommender*>& recommenders, size_t from)
{
    for (size_t i = from; i < recommenders.size(); ++i)
        delete recommenders[i];
    recommenders.clear();
}

}

CeRecommendationUpdater::CeRecommendationUpdater(Plugin* owner, AvContent::AvType type)
    : CeThread(owner)
    , SocialMediaPluginListener(type)
    , _workCondition(new CeCondition())
    , _lock(new CeMutex())
    , _running(false)
    , _pendingTimer(new CeTimer())
    , _pendingArmed(false)
    , _workerEnded(true)
    , _owner(owner)
{
    _pendingTimer->addTimerListener(this);
}

CeRecommendationUpdater::~CeRecommendationUpdater()
{
    {
        // A start under way finishes first, so that its worker is joined.
        std::lock_guard<std::mutex> starting(_startMutex);
        // Stop must come before join: it clears the running flag and wakes the worker, which would
        // otherwise sleep on and never end.
        Stop();
        join();
    }
    {
        CeMutexLocker lock(_lock);
        // addPending does not test the running flag, so a worker finishing its last item may have
        // added a pending clip after Stop emptied the list. With the worker joined, this call
        // catches it.
        dropAll();
    }
    delete _pendingTimer;
    delete _workCondition;
    delete _lock;
}

// Frees a job together with the recommenders still in it. With giveBackClips set, for jobs dropped
// before they ran, it also returns the reference updateContentRecommendations took on each clip.
void CeRecommendationUpdater::freeJob(threadJob* job, bool giveBackClips)
{
    if (giveBackClips) {
        for (AvContent* content : job->contents) {
            if (content && content->getAvType() == AvContent::AV_TYPE_CLIP)
                static_cast<Clip*>(content)->referenceRemove(std::vector<Playlist*>());
        }
    }
    deleteRecommenders(job->recommenders, 0);
    delete job;
}

void CeRecommendationUpdater::dropAll()
{
    _pendingTimer->clear();
    // The flag falls together with the timer: left true, addPending would collect addresses
    // without ever setting a timeout.
    _pendingArmed = false;
    for (UnclearClipUrl* pending : _pending)
        delete pending;
    _pending.clear();
    for (threadJob* job : _jobs)
        freeJob(job, true);
    _jobs.clear();
}

void CeRecommendationUpdater::queue(threadJob* job)
{
    _jobs.push_back(job);
    wakeWorker();
}

void CeRecommendationUpdater::wakeWorker()
{
    {
        // The flag changes under the mutex the worker holds while testing it, so the notify cannot
        // fall between that test and the sleep and be lost.
        std::lock_guard<std::mutex> lock(_wakeMutex);
        _wakePending = true;
    }
    _wake.notify_all();
    _workCondition->signal();
}

bool CeRecommendationUpdater::Start()
{
    // A worker of an earlier Start ends once woken by the stop.
    std::lock_guard<std::mutex> starting(_startMutex);
    if (_running)
        return true;
    // Waits for the earlier worker before the flag is set again; otherwise that worker could see
    // it true and run on beside the new one.
    join();
    std::vector<SocialMediaPlugin*> plugins = socialPlugins();
    {
        CeMutexLocker lock(_lock);
        for (SocialMediaPlugin* plugin : plugins)
            plugin->addSocialMediaPluginListener(this);
        // Set before the login calls below, because notifyUserLoggedIn ignores events while the
        // updater is not running.
        _running = true;
    }
    for (SocialMediaPlugin* plugin : plugins) {
        // A plug-in already logged in gets the refresh a login event would bring. Each call drops
        // the job of the one before, so three logged-in plug-ins leave one job, which is enough
        // because refreshAll asks them all.
        if (plugin->isLoggedIn())
            notifyUserLoggedIn(plugin, std::string(), std::string());
    }
    _workerEnded = false;
    start();
    return true;
}

bool CeRecommendationUpdater::Stop()
{
    {
        CeMutexLocker lock(_lock);
        if (!_running)
            return true;
        // Cleared under the lock before the queue is emptied, so no notification can add a job
        // afterwards.
        _running = false;
    }
    for (SocialMediaPlugin* plugin : socialPlugins())
        plugin->removeSocialMediaPluginListener(this);
    {
        CeMutexLocker lock(_lock);
        dropAll();
    }
    wakeWorker();
    return true;
}

bool CeRecommendationUpdater::IsStarted()
{
    return _running;
}

bool CeRecommendationUpdater::updateContentRecommendations(std::vector<AvContent*> contents, Playlist* playlist)
{
    CeMutexLocker lock(_lock);
    if (!_running)
        return false;
    // The new request replaces whatever waits, pending clips included; a job the worker has
    // already taken runs on.
    dropAll();
    auto* job = new threadJob();
    job->playlist = playlist;
    if (contents.empty()) {
        job->kind = JOB_UPDATE_ALL;
    } else {
        job->kind = JOB_UPDATE_CONTENTS;
        for (AvContent* content : contents) {
            // Each clip holds a reference while its job waits. freeJob gives it back if the job is
            // dropped unrun, recount once the recommended playlist has taken the clip.
            if (content && content->getAvType() == AvContent::AV_TYPE_CLIP)
                static_cast<Clip*>(content)->referenceAdd();
        }
        job->contents = std::move(contents);
    }
    queue(job);
    return true;
}

// Takes ownership of the recommenders on both paths: they are deleted here when the updater is
// stopped or the plug-in is null, and otherwise pass to the job. Unlike a login, a fetch leaves
// earlier jobs in the queue.
void CeRecommendationUpdater::notifyRecommendationsFetched(Plugin* plugin, std::vector<Recommender*> recommenders)
{
    CeMutexLocker lock(_lock);
    if (!_running || !plugin) {
        deleteRecommenders(recommenders, 0);
        return;
    }
    auto* job = new threadJob();
    job->plugin = plugin;
    job->kind = JOB_RECOMMENDATIONS_FETCHED;
    job->recommenders = std::move(recommenders);
    queue(job);
}

void CeRecommendationUpdater::notifyUserLoggedIn(Plugin* plugin, std::string, std::string)
{
    CeMutexLocker lock(_lock);
    if (!_running || !plugin)
        return;
    dropAll();
    auto* job = new threadJob();
    job->plugin = plugin;
    job->kind = JOB_USER_LOGGED_IN;
    queue(job);
}

void CeRecommendationUpdater::notifyUserLoggedOut(Plugin* plugin, std::string)
{
    CeMutexLocker lock(_lock);
    if (!_running || !plugin)
        return;
    for (auto it = _jobs.begin(); it != _jobs.end();) {
        // Jobs made by updateContentRecommendations carry a null plug-in and so survive a logout.
        if ((*it)->plugin == plugin) {
            freeJob(*it, true);
            it = _jobs.erase(it);
        } else {
            ++it;
        }
    }
}

bool CeRecommendationUpdater::cancelJobsForPlugin()
{
    CeMutexLocker lock(_lock);
    if (!_running)
        return false;
    dropAll();
    return true;
}

void CeRecommendationUpdater::addPending(StreamingPlugin* plugin, Playlist* playlist, const std::string& url,
                                         int delaySeconds)
{
    CeMutexLocker lock(_lock);
    _pending.push_back(new UnclearClipUrl(plugin, playlist, url));
    // One timeout serves the whole list: the first address arms it and later ones join without
    // extending it. With a delay of 30 seconds, an address refused 20 seconds after the first is
    // retried 10 seconds later.
    if (!_pendingArmed) {
        _pendingTimer->addTimeout(CeClock::now() + delaySeconds, nullptr);
        _pendingArmed = true;
    }
}

void CeRecommendationUpdater::timerExpired(CeTimer*, void*)
{
    CeMutexLocker lock(_lock);
    // Each address gets one more try and its entry is freed whatever createClip answers. Holding
    // the lock keeps dropAll on another thread from freeing an entry in use.
    while (!_pending.empty()) {
        UnclearClipUrl* pending = _pending.front();
        _pending.pop_front();
        if (pending->plugin)
            pending->plugin->createClip(pending->url, pending->playlist);
        delete pending;
    }
    _pendingArmed = false;
}

void CeRecommendationUpdater::pause(unsigned int milliseconds)
{
    // Engine-clock milliseconds, so tests run the pacing on a faster clock.
    unsigned int real = milliseconds * CeClock::millisecondsPerSecond() / 1000;
    // With 1000 real milliseconds to the engine second, 100 stays 100; with 10 it becomes 100 * 10
    // / 1000 = 1. With 5 the integer division gives 0, which is raised to 1 so that the loop still
    // sleeps.
    ruda_time_sleep(real > 0 ? real : 1);
}

int CeRecommendationUpdater::sumCounts(AvContent* content)
{
    int sum = 0;
    for (SocialMediaPlugin* plugin : socialPlugins())
        sum += plugin->getRecommendationsCount(content, 0, std::string());
    return sum;
}

void CeRecommendationUpdater::run(void* argument)
{
    auto* owner = static_cast<Plugin*>(argument);
    _workerEnded = false;
    while (_running && owner) {
        threadJob* job = nullptr;
        {
            CeMutexLocker lock(_lock);
            if (!_jobs.empty()) {
                job = _jobs.front();
                _jobs.pop_front();
            }
        }
        if (!job) {
            // Until the next job or stop: no polling while idle.
            std::unique_lock<std::mutex> lock(_wakeMutex);
            _wake.wait(lock, [this] { return _wakePending; });
            // The flag may be left from a job already taken; then the loop looks once more at an
            // empty list and goes to sleep.
            _wakePending = false;
            continue;
        }
        // The job is off the list by now, so dropAll and notifyUserLoggedOut cannot free it while
        // it is worked on.
        work(owner, job);
        freeJob(job, false);
    }
    _workerEnded = true;
}

void CeRecommendationUpdater::work(Plugin* owner, threadJob* job)
{
    switch (job->kind) {
    case JOB_RECOMMENDATIONS_FETCHED:
        countFetched(owner, job);
        break;
    case JOB_USER_LOGGED_IN:
    case JOB_UPDATE_ALL:
        refreshAll(owner);
        break;
    case JOB_UPDATE_CONTENTS:
        recount(job);
        break;
    default:
        break;
    }
}

void CeRecommendationUpdater::refreshAll(Plugin* owner)
{
    if (owner->getType() == Plugin::BROADCAST_PLUGIN) {
        if (owner->getState() != Plugin::PLUGIN_ACTIVE)
            return;
        for (Program* program : static_cast<BroadcastPlugin*>(owner)->getPrograms()) {
            if (!_running)
                return;
            // Reset first, so that a programme no longer recommended ends at 0 and not at its old
            // count.
            program->setRecommendationsCount(0);
            int sum = sumCounts(program);
            if (sum > 0)
                program->setRecommendationsCount(sum);
            pause(contentPauseMs);
        }
        return;
    }
    if (owner->getType() != Plugin::STREAMING_PLUGIN)
        return;
    auto* streaming = static_cast<StreamingPlugin*>(owner);
    Playlist* target = ContentEngine::getInstance()->getPlaylist("ce_playlist_recommended");
    for (SocialMediaPlugin* plugin : socialPlugins()) {
        std::vector<Recommender*> recommenders =
            plugin->getRecommendationsByType(AvContent::AV_TYPE_CLIP, 0, std::string());
        for (size_t i = 0; i < recommenders.size(); ++i) {
            if (!_running) {
                // Entries before i are deleted already. The rest belong to this loop and not to
                // the job, so freeJob would not reach them.
                deleteRecommenders(recommenders, i);
                return;
            }
            Recommender* recommender = recommenders[i];
            if (!streaming->createClip(recommender->contentUri, target))
                addPending(streaming, target, recommender->contentUri, refreshRetrySeconds);
            delete recommender;
        }
    }
}

void CeRecommendationUpdater::countFetched(Plugin* owner, threadJob* job)
{
    std::vector<Recommender*>& recommenders = job->recommenders;
    if (owner->getType() == Plugin::BROADCAST_PLUGIN) {
        std::vector<Program*> programs = static_cast<BroadcastPlugin*>(owner)->getPrograms();
        if (programs.empty())
            return;
        for (size_t i = 0; i < recommenders.size(); ++i) {
            if (!_running)
                return;
            Recommender* recommender = recommenders[i];
            const std::string& title = recommender->contentTitle;
            const std::string& channel = recommender->serviceName;
            for (Program* program : programs) {
                Service* service = program->getService();
                bool gains;
                // With a title, the titles must be equal, and the channel is compared only if the
                // recommendation names one and the programme has a service. Without a title the
                // channel alone decides. "News" with no channel thus adds 1 to each programme
                // titled "News".
                if (!title.empty())
                    gains = program->getTitle() == title &&
                            (channel.empty() || !service || service->getTitle() == channel);
                else
                    gains = !channel.empty() && service && service->getTitle() == channel;
                if (gains)
                    program->setRecommendationsCount(program->getRecommendationsCount() + 1);
            }
            delete recommender;
            // The job still owns the vector, and after an early return freeJob deletes what is in
            // it; null keeps this entry from being deleted twice.
            recommenders[i] = nullptr;
            pause(recommenderPauseMs);
        }
        return;
    }
    if (owner->getType() != Plugin::STREAMING_PLUGIN)
        return;
    auto* streaming = static_cast<StreamingPlugin*>(owner);
    Playlist* target = ContentEngine::getInstance()->getPlaylist("ce_playlist_recommended");
    for (size_t i = 0; i < recommenders.size(); ++i) {
        if (!_running)
            return;
        Recommender* recommender = recommenders[i];
        if (!recommender->contentUri.empty() && !streaming->createClip(recommender->contentUri, target))
            addPending(streaming, target, recommender->contentUri, fetchedRetrySeconds);
        delete recommender;
        recommenders[i] = nullptr;
    }
}

void CeRecommendationUpdater::recount(threadJob* job)
{
    // With no playlist or no social-media plug-in the old counts stay, instead of falling to 0.
    if (!job->playlist || socialPlugins().empty())
        return;
    Playlist* recommended = ContentEngine::getInstance()->getPlaylist("ce_playlist_recommended");
    for (AvContent* content : job->contents) {
        if (!_running)
            return;
        if (!content)
            continue;
        content->setRecommendationsCount(0);
        int sum = sumCounts(content);
        if (sum > 0) {
            content->setRecommendationsCount(sum);
            if (recommended && job->playlist->getId() == recommended->getId() &&
                content->getAvType() == AvContent::AV_TYPE_CLIP) {
                auto* clip = static_cast<Clip*>(content);
                if (recommended->addClipToFront(clip))
                    clip->referenceRemove(std::vector<Playlist*>());
            }
        }
        pause(contentPauseMs);
    }
}
