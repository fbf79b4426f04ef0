/*
 * Turns caption PES data into a screen of text that changes in step with the picture clock. take
 * parses a PES and either applies its management data, which settles the language, or queues
 * statements of the chosen language by time; advance runs those that are due on the screen, and
 * draw paints it over a picture. The public methods take the lock, which is not recursive, so the
 * private ones expect it held and must not call public ones.
 */
#include "CaptionDecoder.h"

#include <cmath>
#include <limits>

extern "C" {
#include <libavutil/log.h>
}

#include "CaptionRenderer.h"

namespace {

double orderOf(double time)
{
    // Any comparison with NaN is false, so a statement without a time would never come due. Minus
    // infinity puts it first in the queue and makes it due at once.
    return std::isnan(time) ? -std::numeric_limits<double>::infinity() : time;
}

bool sameLanguages(const std::vector<CaptionLanguage>& a, const std::vector<CaptionLanguage>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The display mode and condition are left out, so a change in them alone does not clear
        // the screen.
        if (a[i].tag != b[i].tag || a[i].code != b[i].code || a[i].format != b[i].format ||
            a[i].coding != b[i].coding || a[i].rollup != b[i].rollup)
            return false;
    }
    return true;
}

}

CaptionDecoder::CaptionDecoder() = default;

CaptionDecoder::~CaptionDecoder() = default;

void CaptionDecoder::setLanguage(const std::string& code)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _preferred = code;
    if (chosenTag() == _tag)
        return;
    CaptionDataGroup again;
    again.languages = _languages;
    _languages.clear(); // so that it counts as a change
    management(again);
}

void CaptionDecoder::take(const uint8_t* data, size_t size, double time)
{
    CaptionDataGroup group;
    std::string error;
    // Parsing uses no shared state and runs before the lock is taken, so it does not hold up the
    // picture thread.
    bool parsed = CaptionParser::parse(data, size, &group, &error);
    std::lock_guard<std::mutex> lock(_mutex);
    if (!parsed) {
        // A weak signal damages many: the first is news, the rest are counted.
        av_log(nullptr, _dropped == 0 ? AV_LOG_ERROR : AV_LOG_DEBUG, "captions: a PES of %zu bytes dropped: %s\n",
               size, error.c_str());
        ++_dropped;
        return;
    }
    if (group.isManagement()) {
        management(group);
        return;
    }
    // Tags count from 0 and the languages of statements from 1, so tag 0 takes the statements of
    // language 1.
    if (group.language() != _tag + 1)
        return;
    bool first = true;
    for (CaptionDataUnit& unit : group.units) {
        if (unit.parameter != 0x20) // only statement bodies are drawn (no DRCS, bitmaps, sound)
            continue;
        queue({time, std::make_shared<const std::vector<uint8_t>>(std::move(unit.data)), 0, first});
        first = false;
    }
}

void CaptionDecoder::management(const CaptionDataGroup& group)
{
    // Sent again and again; only a change starts the screen afresh.
    bool changed = !sameLanguages(group.languages, _languages);
    _languages = group.languages;
    int tag = chosenTag();
    if (!changed && tag == _tag)
        return;
    _tag = tag;
    const CaptionLanguage* chosen = nullptr;
    for (const CaptionLanguage& language : _languages) {
        if (language.tag == tag)
            chosen = &language;
    }
    if (chosen && chosen->coding != 0)
        av_log(nullptr, AV_LOG_ERROR, "captions: language %s is in UCS, which is not drawn\n", chosen->code.c_str());
    _screen.reset(chosen ? chosen->format : 7, chosen && chosen->rollup == 1);
    // What still waits was written for the old language or format, so it goes along with the
    // screen.
    _pending.clear();
    ++_version;
}

int CaptionDecoder::chosenTag() const
{
    if (_languages.empty())
        return 0;
    for (const CaptionLanguage& language : _languages) {
        if (!_preferred.empty() && language.code == _preferred)
            return language.tag;
    }
    return _languages.front().tag;
}

void CaptionDecoder::queue(Pending pending)
{
    auto at = _pending.end();
    // The search runs from the back and stops at an equal time, so units of one PES keep their
    // order.
    while (at != _pending.begin() && orderOf(std::prev(at)->time) > orderOf(pending.time))
        --at;
    _pending.insert(at, std::move(pending));
    while (_pending.size() > kMaxWaiting)
        _pending.pop_front();
}

void CaptionDecoder::reset()
{
    std::lock_guard<std::mutex> lock(_mutex);
    // The languages and the chosen tag stay, so later statements are taken without waiting for new
    // management data.
    _screen.clear();
    _pending.clear();
    ++_version;
}

void CaptionDecoder::advance(double time)
{
    std::lock_guard<std::mutex> lock(_mutex);
    while (!_pending.empty() && orderOf(_pending.front().time) <= time) {
        Pending pending = std::move(_pending.front());
        _pending.pop_front();
        if (pending.begins)
            _screen.beginStatement();
        double wait = 0;
        size_t stop = _screen.run(*pending.codes, pending.at, &wait);
        // The codes stopped at a wait, so the rest is queued again, sharing the same bytes. A
        // statement of time 10.0 that waits 2 s goes on at 12.0; if time is already 12.5, this
        // same loop runs the rest too.
        if (stop < pending.codes->size())
            queue({(std::isnan(pending.time) ? time : pending.time) + wait, pending.codes, stop, false});
        ++_version;
    }
}

void CaptionDecoder::draw(uint8_t* pixels, int width, int height, int stride, Pixels layout)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_screen.cells().empty())
        return;
    if (!_renderer)
        _renderer = std::make_unique<CaptionRenderer>();
    _renderer->draw(_screen, pixels, width, height, stride, layout);
}

uint64_t CaptionDecoder::version() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _version;
}

bool CaptionDecoder::empty() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _screen.cells().empty();
}

std::string CaptionDecoder::text() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _screen.text();
}

CaptionScreen CaptionDecoder::screen() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _screen;
}

uint64_t CaptionDecoder::dropped() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _dropped;
}
