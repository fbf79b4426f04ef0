/*
 * Runs a session over a file and gathers what it reported and played into one Played value, which
 * a test can check after the session is gone. playFile gets its session from makeSession, starts
 * it, waits for the end and has readOut copy the results before it deletes the session.
 */
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UmcReports.h"
#include "umc_probe.h"
#include "umc_session.h"

// What a file session played, read once it ended.
struct Played {
    std::vector<int> statuses;
    int firstPictures = 0;
    umc_probe_playback counts{};
    std::vector<uint8_t> rgb; // the last picture shown
    int width = 0;
    int height = 0;
    std::vector<int16_t> sound;
    int duration = -1;
};

// The session keeps a bare pointer to reports, so the caller must keep that object alive until the
// session is deleted.
inline umc_session* makeSession(int mode, Reports* reports)
{
    umc_session* session = nullptr;
    umc_session_create(&session);
    session->mode = mode;
    session->status_report = Reports::record;
    session->status_user = reports;
    return session;
}

inline Played readOut(umc_session* session, Reports& reports)
{
    Played played;
    played.statuses = reports.all();
    {
        std::lock_guard<std::mutex> lock(reports.mutex);
        played.firstPictures = reports.firstPictures;
    }
    umc_probe_get_playback(session, &played.counts);
    // Asked without a buffer, the probe returns the size needed; the second call fills it. The
    // sound below is read likewise.
    played.rgb.resize(umc_probe_picture(session, nullptr, 0, nullptr, nullptr));
    umc_probe_picture(session, played.rgb.data(), played.rgb.size(), &played.width, &played.height);
    played.sound.resize(umc_probe_sound(session, nullptr, 0));
    umc_probe_sound(session, played.sound.data(), played.sound.size());
    umc_session_getduration(session, &played.duration);
    return played;
}

// Plays a file to its end; setUp may fill the record before the start.
inline Played playFile(const std::string& path, const std::function<void(umc_session*)>& setUp = {},
                       int milliseconds = 30000)
{
    Reports reports;
    umc_session* session = makeSession(UMC_MODE_FILE, &reports);
    session->file_path = path.c_str();
    if (setUp)
        setUp(session);
    umc_session_start(session);
    // A timeout records a failure but does not return, so the session is still read and deleted.
    EXPECT_TRUE(reports.waitForEnd(milliseconds)) << path;
    Played played = readOut(session, reports);
    umc_session_delete(session);
    return played;
}
