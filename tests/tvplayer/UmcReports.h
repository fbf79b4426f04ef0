/*
 * Collects the status codes one session sends and lets a test wait on them. The session gets
 * record as its callback and the object's address as the user pointer, so the object must outlive
 * the reporting. Each report is stored under the mutex before the waits are woken, and they test
 * the stored values under the same mutex, so a report that came before the wait began still
 * counts.
 */
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "umc_session.h"

// Status reports of one session.
struct Reports {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> statuses;

    int firstPictures = 0;

    // The first picture is kept apart: it comes when decoding gets there.
    static void record(umc_session*, int status, void* user)
    {
        auto* self = static_cast<Reports*>(user);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            if (status == UMC_STATUS_FIRST_PICTURE)
                self->firstPictures++;
            else
                self->statuses.push_back(status);
        }
        self->changed.notify_all();
    }
    bool waitForFirstPicture(int milliseconds = 20000)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return firstPictures > 0; });
    }
    // Only the newest status decides: an error followed by a new start is no end. Returns false
    // when the time runs out.
    bool waitForEnd(int milliseconds = 20000)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] {
            return !statuses.empty() && (statuses.back() == UMC_STATUS_STOPPED || statuses.back() == UMC_STATUS_ERROR);
        });
    }
    std::vector<int> all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return statuses;
    }
};

