/*
 * Builds small catalogues in memory for the card tests: engine items filled in by their
 * constructors, and GUI objects bound to them through init(). Channel and ClipList pair the two
 * layers. Each add call creates an engine item, keeps it in a vector, wraps it in a new GUI
 * object, inserts that into the list and returns it, so a test can point a card at it. The engine
 * items receive the plug-in by pointer, so a holder declares the plug-in ahead of them.
 */
#pragma once

#include "ClipObject.h"
#include "FFProgram.h"
#include "FFService.h"
#include "FFServices.h"
#include "PlaylistGroup.h"
#include "PlaylistObject.h"

#include "Clip.h"
#include "Playlist.h"
#include "Plugin.h"
#include "Program.h"
#include "Recording.h"
#include "Scheduling.h"
#include "Service.h"

#include <QPixmap>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

// Engine content and the GUI model over it, for the card tests: channels
// with programmes, clip playlists, recordings and schedulings. The engine
// items stay the fixture's; the model lists delete their own objects.

namespace cardtest {

class ContentPlugin : public Plugin {
public:
    void close() override {}
    PluginType getType() override { return STREAMING_PLUGIN; }
    std::string getName() override { return "cards"; }
    std::string getId() override { return "CARDS"; }
    bool init() override { return true; }
    bool init(const char*, const char*) override { return true; }
    void update() override {}
    void flush() override {}
};

class ChannelContent : public Service {
public:
    ChannelContent(Plugin* plugin, std::string name, int channel, bool playable = true)
        : Service(0, plugin)
    {
        _name = std::move(name);
        _channelNumber = channel;
        _streamType = STREAM_TYPE_VIDEO;
        _playable = playable;
    }
    // Returns nothing whatever the flag, so programmes enter the model through
    // Channel::addProgram() and not by way of the engine service.
    std::vector<Program*> getPrograms(bool) override { return {}; }
};

class ProgramContent : public Program {
public:
    // As the broadcast plug-in writes times.
    static std::string utcText(std::time_t time)
    {
        // gmtime_r keeps the text independent of the machine's time zone. For 1700072000 it is
        // 2023-11-15T18:13:20Z, 20 characters plus the terminator, which fits the 32 bytes.
        std::tm parts{};
        gmtime_r(&time, &parts);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
        return text;
    }

    ProgramContent(Plugin* plugin, Service* service, std::string title, std::string description, std::time_t start)
        : Program(0, plugin)
    {
        _service = service;
        _name = std::move(title);
        _description = std::move(description);
        _startTime = start;
        // Every programme lasts one hour; the end time, its text and _duration depend on the same
        // 3600 and have to change together.
        _endTime = start + 3600;
        _startTimeText = utcText(_startTime);
        _endTimeText = utcText(_endTime);
        _duration = 3600;
        _playable = true;
    }
};

// A clip, a recording or a recording timer, as the engine makes them.
class ClipContent : public Clip {
public:
    ClipContent(Plugin* plugin, std::string title, std::string description, std::string uploader, int views,
                int seconds)
        : Clip(0, plugin, AV_TYPE_CLIP)
    {
        _name = std::move(title);
        _description = std::move(description);
        _uploader = std::move(uploader);
        _viewCount = views;
        _duration = seconds;
        _playable = true;
    }
};

class RecordingContent : public Recording {
public:
    RecordingContent(Plugin* plugin, std::string title, std::string description, int seconds)
        : Recording(plugin, 0, AV_TYPE_RECORDING)
    {
        _name = std::move(title);
        _description = std::move(description);
        _duration = seconds;
        _viewCount = 12;
        _playable = true;
    }
    // Stays false even after setScheduled(true), which drops its argument.
    bool isScheduled() override { return false; }
    void setScheduled(bool) override {}
    void fillMetadata() override {}
};

class SchedulingContent : public Scheduling {
public:
    SchedulingContent(Plugin* plugin, std::string title)
        : Scheduling(plugin, 0, AV_TYPE_SCHEDULING)
    {
        _name = std::move(title);
        _viewCount = 3;
    }
    void fillMetadata() override {}
};

class PlaylistContent : public Playlist {
public:
    PlaylistContent(Plugin* plugin, std::string name, int order)
        : Playlist(0, plugin, 0)
    {
        _name = std::move(name);
        _channelNumber = order;
    }
};

// One channel and its programmes in the GUI model.
struct Channel {
    Channel(Plugin* plugin, const std::string& name, int number, bool playable = true)
        : content(plugin, name, number, playable)
    {
        list.init(&content, 0);
    }
    // The programme's model object, owned by the list.
    FFProgram* addProgram(Plugin* plugin, const std::string& title, const std::string& description, int hour)
    {
        // The hour counts from 1700000000, which is 22:13:20 UTC and not the start of a day: hour
        // 20 gives 1700072000, or 18:13:20 on the next day. The programme keeps the address of
        // content, so a Channel must stay where it was built.
        programs.push_back(std::make_unique<ProgramContent>(plugin, &content, title, description,
                                                            std::time_t(1700000000) + hour * 3600));
        auto* program = new FFProgram();
        program->init(programs.back().get(), 0);
        list.insertObject(program);
        return program;
    }

    ChannelContent content;
    // Held through unique_ptr so that the items keep their addresses when the vector grows; the
    // GUI objects were initialised with those raw pointers.
    std::vector<std::unique_ptr<ProgramContent>> programs;
    // Declared after the engine items: it goes first.
    FFService list;
};

// A playlist of clips (and anything else the engine lists) in the GUI model.
struct ClipList {
    ClipList(Plugin* plugin, const std::string& name, int order, PlaylistObject::PlaylistRole role)
        : content(plugin, name, order)
    {
        list.role = role;
        list.init(&content, 0);
    }
    // Content names the engine class to build and args go to its constructor, so one list can mix
    // kinds. It must derive from AvContent, the type under which items stores it. The returned
    // object belongs to the list, so callers must not delete it.
    template <typename Content, typename... Args>
    ClipObject* add(Args&&... args)
    {
        items.push_back(std::make_unique<Content>(std::forward<Args>(args)...));
        auto* object = new ClipObject();
        object->init(items.back().get(), 0);
        list.insertObject(object);
        return object;
    }

    PlaylistContent content;
    std::vector<std::unique_ptr<AvContent>> items;
    // Last member, hence destroyed first, while the engine items behind its objects still exist.
    PlaylistObject list;
};

} // namespace cardtest
