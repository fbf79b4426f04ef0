#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CaptionParser.h"
#include "CaptionScreen.h"
#include "PictureOverlay.h"

class CaptionRenderer;

// The closed captions of one session: caption PES data in, the screen of
// the chosen language out, at the times of the pictures it is drawn over.
// The language is the one of the caption management data whose code is the
// preferred one, else its first; until management data comes, language 1.
// Statements wait for their presentation time (the PES's, on the session's
// timeline); a processing wait within one delays the rest of it.
//
// Threads: take and reset come from the session's input (pushing or file
// reading), advance and draw from the picture thread and the probe; one
// lock inside guards everything.
class CaptionDecoder : public PictureOverlay {
public:
    // Statements waiting to be shown, at most; the oldest go first.
    static const size_t kMaxWaiting = 64;

    CaptionDecoder();
    ~CaptionDecoder() override;
    CaptionDecoder(const CaptionDecoder&) = delete;
    CaptionDecoder& operator=(const CaptionDecoder&) = delete;

    // The preferred language (ISO 639-2); "" takes the first.
    void setLanguage(const std::string& code);
    // One caption PES's data (after its PES header), presented at time
    // (seconds on the session's timeline; NaN: at once).
    void take(const uint8_t* data, size_t size, double time);
    // Forgets what is shown and waits (subtitles off, a seek).
    void reset();
    // Runs what is due by time.
    void advance(double time) override;
    // Draws the screen over the pixels of a picture as shown.
    void draw(uint8_t* pixels, int width, int height, int stride, Pixels layout) override;
    uint64_t version() const override;
    bool empty() const override;
    // What is on the screen (CaptionScreen::text).
    std::string text() const;
    // The screen as it is now: its cells with their places, sizes and
    // colours, and its plane.
    CaptionScreen screen() const;
    // Data groups dropped as damaged or of no caption.
    uint64_t dropped() const;

private:
    struct Pending {
        double time;
        std::shared_ptr<const std::vector<uint8_t>> codes;
        size_t at;
        bool begins; // the statement's first bytes
    };
    void management(const CaptionDataGroup& group);
    void queue(Pending pending);
    int chosenTag() const;

    mutable std::mutex _mutex;
    std::string _preferred;
    std::vector<CaptionLanguage> _languages;
    int _tag = 0; // of the language shown
    CaptionScreen _screen;
    std::deque<Pending> _pending;
    std::unique_ptr<CaptionRenderer> _renderer;
    uint64_t _dropped = 0;
    uint64_t _version = 0;
};
