/*
 * Builds, routes and tears down the media pipelines of a controller. Opening turns a text into
 * parameters, makes a source of the asked kind, links consumers for its output types and then
 * starts it. Running elements come back through the pipeline's callbacks to route a new data type,
 * add an input or open a further pipeline. Routing searches capability records that a controller
 * copies from the process-wide module table when it is created, so a plug-in must be registered
 * before that. The stopping flag, checked again under the controller mutex, keeps the element
 * lists from growing once a stop has read them.
 */
#include "ruda_mhcontrol.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "mh_faults.h"
#include "mh_rtp_stream.h"
#include "ruda_debug.h"
#include "ruda_mem.h"
#include "ruda_mh_elements.h"
#include "ruda_time.h"

// Shared by all controllers of the process. The slots below MH_MODULE_FIRST_PLUGIN are refilled
// with the built-in modules at each create; plug-ins take the slots from there on, and an empty
// slot has a null function.
mh_module modules[MH_MODULE_SLOTS];

namespace {

// Guards the module table, and the element libraries' capability arrays that
// every capability call rewrites.
std::mutex g_modulesMutex;

// Routing that cannot link a consumer, asked for again with every packet:
// counted per controller, so that each playback logs its own first ones.
std::mutex g_routingFaultsMutex;
// Keyed by address, so the entry has to go when its controller is deleted; otherwise a new
// controller at the same address would inherit the old counts.
std::map<const mh_controller*, mh::FaultLog> g_routingFaults;

// The reference outlives the lock: inserting or erasing other map entries does not move this one.
// The lock covers only the lookup; the callers hold the controller mutex while they use the log.
mh::FaultLog& routingFaults(const mh_controller* controller)
{
    std::lock_guard<std::mutex> lock(g_routingFaultsMutex);
    return g_routingFaults[controller];
}

void forgetRoutingFaults(const mh_controller* controller)
{
    std::lock_guard<std::mutex> lock(g_routingFaultsMutex);
    g_routingFaults.erase(controller);
}

// Open parameters made for an extra input of a pipeline; freed with it.
struct OwnedParams {
    // Has to stay the first member: freeRecords hands the link's address to ruda_mem_free, which
    // must be the start of the allocation.
    mh_link link;
    mh_open_params params;
};

// Despite its name this compares data types: true when the module lists the type among its inputs.
// A null type array matches nothing.
bool isPipelineKind(const mh_capabilities* capabilities, uint32_t datatype)
{
    for (uint32_t i = 0; i < capabilities->input_count; ++i) {
        if (capabilities->input_types && capabilities->input_types[i] == datatype)
            return true;
    }
    return false;
}

// Splits at white space and reads at most limit characters, so the text may be longer than that.
// Leading, trailing and repeated blanks yield no empty words: "  host  5004 " gives "host" and
// "5004".
std::vector<std::string> words(const char* text, size_t limit)
{
    std::vector<std::string> found;
    std::string all(text, strnlen(text, limit));
    size_t at = 0;
    while (at < all.size()) {
        // The cast matters: isspace is undefined for negative values, which a plain char can hold
        // for bytes above 127.
        while (at < all.size() && std::isspace(static_cast<unsigned char>(all[at])))
            at++;
        size_t end = at;
        while (end < all.size() && !std::isspace(static_cast<unsigned char>(all[end])))
            end++;
        if (end > at)
            found.push_back(all.substr(at, end - at));
        at = end;
    }
    return found;
}

// "address port": false when either word is missing or too long.
bool splitAddress(const char* text, mh_open_params* params)
{
    std::vector<std::string> parts = words(text, 255);
    // The sizes include the terminator, hence >=. Words after the second are ignored, so "host
    // 5004 extra" is accepted as host and 5004.
    if (parts.size() < 2 || parts[0].size() >= sizeof params->address || parts[1].size() >= sizeof params->port) {
        ruda_debug_log("mhcontrol: \"%.255s\" is not an \"address port\" text", text);
        return false;
    }
    std::snprintf(params->address, sizeof params->address, "%s", parts[0].c_str());
    std::snprintf(params->port, sizeof params->port, "%s", parts[1].c_str());
    return true;
}

// Refuses a text that does not fit instead of cutting it, since a shortened path would name
// another file.
bool copyText(const char* text, mh_open_params* params)
{
    if (std::strlen(text) >= sizeof params->text) {
        ruda_debug_log("mhcontrol: a text of %zu characters is too long", std::strlen(text));
        return false;
    }
    std::snprintf(params->text, sizeof params->text, "%s", text);
    return true;
}

// Returns zeroed parameters that the caller owns, or null when the text is missing or does not
// suit the kind. The data type decides how an SDP source takes its text: as a path with
// MH_DATATYPE_FILE, as the description itself with MH_DATATYPE_BYTESTREAM. A file source takes a
// path whatever the data type.
mh_open_params* buildParams(uint32_t kind, const char* text, uint32_t datatype)
{
    if (!text)
        return nullptr;
    auto* params = static_cast<mh_open_params*>(ruda_mem_calloc(sizeof(mh_open_params)));
    if (!params)
        return nullptr;
    bool ok = false;
    if (kind == MH_KIND_UDP_SOURCE) {
        ok = splitAddress(text, params);
    } else if ((kind == MH_KIND_SDP_SOURCE && datatype == MH_DATATYPE_FILE) || kind == MH_KIND_FILE_SOURCE) {
        ok = copyText(text, params);
    } else if (kind == MH_KIND_SDP_SOURCE && datatype == MH_DATATYPE_BYTESTREAM) {
        // Borrowed, not copied: the caller's text has to stay valid until the source has read it,
        // which the SDP element does in its start, within the open call.
        params->sdp_text = text;
        params->sdp_length = std::strlen(text);
        ok = true;
    } else {
        ruda_debug_log("mhcontrol: no input of kind 0x%x from data type 0x%x", kind, datatype);
    }
    if (!ok) {
        ruda_mem_free(params);
        return nullptr;
    }
    return params;
}

// The cast is valid only for records whose mh_link is their first member; next relies on the same
// layout.
template <typename Record> Record* first(const mh_list& list)
{
    return reinterpret_cast<Record*>(list.first);
}

template <typename Record> Record* next(Record* record)
{
    return reinterpret_cast<Record*>(record->link.next);
}

// A snapshot in list order. Callers can drop the lock, or unlink elements, while they walk it. The
// pipeline's source is at the front, because openPipeline appends it before anything is routed.
std::vector<mh_element*> elementsOf(mh_pipeline* pipeline)
{
    std::vector<mh_element*> found;
    for (auto* element = first<mh_element>(pipeline->elements); element; element = next(element))
        found.push_back(element);
    return found;
}

std::vector<mh_pipeline*> pipelinesOf(mh_controller* controller)
{
    std::vector<mh_pipeline*> found;
    for (auto* pipeline = first<mh_pipeline>(controller->pipelines); pipeline; pipeline = next(pipeline))
        found.push_back(pipeline);
    return found;
}

// Stops the elements of a pipeline, the source first: each stop closes the
// streams the element feeds, which ends the threads of the elements behind it.
void stopElements(const std::vector<mh_element*>& elements)
{
    if (elements.empty())
        return;
    elements.front()->stop(elements.front());
    // The rest go from the back to the front; four elements stop in the order 0, 3, 2, 1. The loop
    // ends at index 1, so the source is not stopped twice and the unsigned index cannot wrap.
    for (size_t i = elements.size() - 1; i >= 1; --i)
        elements[i]->stop(elements[i]);
}

// Makes an element of the kind and links a new input stream of it (data type)
// as an output of the asking element; on the asking element's thread, with
// the controller and pipeline locks held.
mh_element* attach(mh_capabilities* capabilities, mh_pipeline* pipeline, mh_element* element, uint32_t datatype,
                   bool remember)
{
    mh_element* made = nullptr;
    // An init that reports success but hands back no element counts as a failure too.
    if (!capabilities->init || capabilities->init(&made, pipeline->params, &pipeline->callbacks) != 0 || !made) {
        routingFaults(pipeline->controller)
            .note("mhcontrol: element of kind 0x%x for data type 0x%x could not be made", capabilities->kind,
                  datatype);
        return nullptr;
    }
    // The record keeps the element for later streams, but handleNewStream reuses it only when the
    // module is single_instance. For other sinks the newest element simply replaces the one noted
    // before.
    if (remember)
        capabilities->instance = made;
    mh_inputstream* stream = nullptr;
    if (made->create_inputstream(made, &stream, datatype) == 0)
        element->add_outputstream(element, stream);
    // In the pipeline before it starts: what its start adds comes after it.
    mh_list_append(&pipeline->elements, &made->link);
    made->start(made);
    return made;
}

// Gives an existing element one more input stream. The element may belong to another pipeline; it
// is not appended to this one's list, so it is deleted just once, with the pipeline that made it.
bool linkShared(mh_capabilities* capabilities, mh_element* element, uint32_t datatype)
{
    mh_element* shared = capabilities->instance;
    mh_inputstream* stream = nullptr;
    if (shared->create_inputstream(shared, &stream, datatype) != 0)
        return false;
    element->add_outputstream(element, stream);
    return true;
}

// Finds a consumer for a data type that an element puts out and links it; 0 means linked. Called
// by linkConsumers before a source starts, and through the callbacks afterwards.
int handleNewStream(mh_control_callbacks* callbacks, mh_element* element, uint32_t datatype)
{
    mh_pipeline* pipeline = callbacks ? callbacks->pipeline : nullptr;
    if (!pipeline || !element)
        return 1;
    mh_controller* controller = pipeline->controller;
    // A cheap way out without waiting for the locks. The check that counts is the one under the
    // controller mutex below, as the flag may be set while this thread waits.
    if (controller->stopping)
        return 1;
    // The order is controller first, then pipeline, here and in requestNewInput; taking them the
    // other way round elsewhere could deadlock.
    ruda_mutex_lock(&controller->mutex);
    ruda_mutex_lock(&pipeline->mutex);
    int result = 1;
    if (controller->stopping) {
        result = 1;
    } else {
        mh_capabilities* chosen = nullptr;
        bool sink = false;
        // Sinks are asked before filters, and within a list the first match wins. A type that both
        // a sink and a filter accept therefore goes to the sink and is not processed further by
        // the filter.
        for (auto* capabilities = first<mh_capabilities>(controller->sinks); capabilities && !chosen;
             capabilities = next(capabilities)) {
            if (isPipelineKind(capabilities, datatype)) {
                chosen = capabilities;
                sink = true;
            }
        }
        for (auto* capabilities = first<mh_capabilities>(controller->filters); capabilities && !chosen;
             capabilities = next(capabilities)) {
            if (isPipelineKind(capabilities, datatype))
                chosen = capabilities;
        }
        if (chosen) {
            bool linked;
            // Only a single_instance module that already has an element is shared; otherwise each
            // new stream gets an element of its own.
            if (chosen->single_instance && chosen->instance) {
                linked = linkShared(chosen, element, datatype);
            } else {
                chosen->instance_created = 1;
                linked = attach(chosen, pipeline, element, datatype, sink || chosen->single_instance) != nullptr;
            }
            if (linked && sink)
                pipeline->sink_attached = 1;
            result = linked ? 0 : 1;
        } else {
            // Only the packets of that type are lost; the pipelines go on.
            routingFaults(controller).note("mhcontrol: no element takes data type 0x%x; its packets are dropped",
                                           datatype);
        }
    }
    ruda_mutex_unlock(&pipeline->mutex);
    ruda_mutex_unlock(&controller->mutex);
    return result;
}

// Fills the new_datatype_found callback, so that elements can call it without a check; routing
// itself happens in handleNewStream.
int newDatatypeFound(mh_control_callbacks*, mh_element*, uint32_t)
{
    return 0;
}

// Adds a further source to the asking element's own pipeline, bound to an "address port" text, and
// feeds its packets into that element. In contrast, requestNewStream opens a separate pipeline.
int requestNewInput(mh_control_callbacks* callbacks, mh_element* element, uint32_t kind, const char* text)
{
    mh_pipeline* pipeline = callbacks ? callbacks->pipeline : nullptr;
    if (!pipeline || !element || !text)
        return 1;
    mh_controller* controller = pipeline->controller;
    if (controller->stopping)
        return 1;
    ruda_mutex_lock(&controller->mutex);
    ruda_mutex_lock(&pipeline->mutex);
    auto* owned = static_cast<OwnedParams*>(ruda_mem_calloc(sizeof(OwnedParams)));
    bool used = false;
    // Fills both the whole text and the split address and port. If either does not fit, no source
    // is made and the record is freed below.
    if (owned && !controller->stopping && copyText(text, &owned->params) && splitAddress(text, &owned->params)) {
        // The search does not end at the first hit: each source module of this kind that can be
        // made is linked, and they all share the one parameter record.
        for (auto* capabilities = first<mh_capabilities>(controller->sources); capabilities;
             capabilities = next(capabilities)) {
            if (capabilities->kind != kind || !capabilities->init)
                continue;
            mh_element* made = nullptr;
            if (capabilities->init(&made, &owned->params, &pipeline->callbacks) != 0 || !made) {
                ruda_debug_log("mhcontrol: input of kind 0x%x on \"%s\" could not be made", kind, text);
                continue;
            }
            used = true;
            mh_inputstream* stream = nullptr;
            // The direction is the reverse of attach: the asking element creates the input stream,
            // and the new source writes into it.
            if (element->create_inputstream(element, &stream, MH_DATATYPE_UDP_PACKET) == 0)
                made->add_outputstream(made, stream);
            mh_list_append(&pipeline->elements, &made->link);
            made->start(made);
        }
    }
    // Init was given a pointer to these parameters, so they stay with the pipeline until
    // ruda_mhcontrol_delete has deleted its elements.
    if (used)
        mh_list_append(&pipeline->input_params, &owned->link);
    else
        ruda_mem_free(owned);
    ruda_mutex_unlock(&pipeline->mutex);
    ruda_mutex_unlock(&controller->mutex);
    return 0;
}

// Declared ahead because the two depend on each other: requestNewStream opens a pipeline, and
// openPipeline installs requestNewStream as a callback.
int openPipeline(mh_controller* controller, uint32_t kind, uint32_t datatype, mh_open_params* params);

// Links what takes the source's output before the source starts, so that its
// first packets do not wait for routing (and an RTP parser opens its RTCP
// input with the pipeline, before any report is sent).
void linkConsumers(mh_pipeline* pipeline, mh_element* source)
{
    uint32_t* types = nullptr;
    int count = 0;
    if (source->get_outputdatatypes(source, &types, &count) != 0)
        return;
    // Copied first, so that the loop does not depend on the element's array while routing makes
    // and starts other elements.
    std::vector<uint32_t> outputs(types, types + count);
    for (uint32_t datatype : outputs)
        handleNewStream(&pipeline->callbacks, source, datatype);
}

// Opens a new pipeline on behalf of an element, as the SDP source does once per medium. The result
// is that of openPipeline, so a source that fails to start is reported to the asking element.
int requestNewStream(mh_control_callbacks* callbacks, mh_element* element, uint32_t kind, const char* text,
                     uint32_t datatype)
{
    mh_pipeline* pipeline = callbacks ? callbacks->pipeline : nullptr;
    if (!pipeline || !element || pipeline->controller->stopping)
        return 1;
    mh_open_params* params = buildParams(kind, text, datatype);
    if (!params)
        return 1;
    // The values are copied as they are at this moment, so the asking element can change its own
    // for the next request. With audio at 48000 and then video at 90000, the first pipeline keeps
    // 48000.
    if (const mh_open_params* from = element->open_params) {
        std::memcpy(params->audio_fmtp, from->audio_fmtp, sizeof params->audio_fmtp);
        std::memcpy(params->video_fmtp, from->video_fmtp, sizeof params->video_fmtp);
        params->clock_rate = from->clock_rate;
        // Takes a reference for the new pipeline, which freeParams gives back; the asking element
        // may release its own right after the request.
        params->timeline = mh_session_timeline::acquire(from->timeline);
    }
    return openPipeline(pipeline->controller, kind, datatype, params);
}

// For parameters from buildParams, which may hold a timeline reference. Those of extra inputs are
// freed by freeRecords instead, which suffices because requestNewInput never sets a timeline.
void freeParams(mh_open_params* params)
{
    if (params)
        mh_session_timeline::release(params->timeline);
    ruda_mem_free(params);
}

// Takes the parameters whatever happens.
int openPipeline(mh_controller* controller, uint32_t kind, uint32_t datatype, mh_open_params* params)
{
    if (controller->stopping) {
        freeParams(params);
        return 1;
    }
    mh_capabilities* source = nullptr;
    for (auto* capabilities = first<mh_capabilities>(controller->sources); capabilities && !source;
         capabilities = next(capabilities)) {
        if (capabilities->kind == kind)
            source = capabilities;
    }
    if (!source || !source->init) {
        ruda_debug_log("mhcontrol: no source of kind 0x%x", kind);
        freeParams(params);
        return 1;
    }
    // Set before init, because a source may read it there: the SDP element stores it to choose
    // between loading a string and loading a file.
    params->input_datatype = datatype;
    auto* pipeline = static_cast<mh_pipeline*>(ruda_mem_calloc(sizeof(mh_pipeline)));
    if (!pipeline || ruda_mutex_init(&pipeline->mutex) != RUDA_OK) {
        ruda_debug_log("mhcontrol: no pipeline mutex");
        ruda_mem_free(pipeline);
        freeParams(params);
        return 1;
    }
    // The callbacks have to be complete before init, which receives their address. The pipeline
    // pointer among them is how a callback finds its controller and lists again.
    pipeline->callbacks.handle_new_stream = handleNewStream;
    pipeline->callbacks.new_datatype_found = newDatatypeFound;
    pipeline->callbacks.request_new_input = requestNewInput;
    pipeline->callbacks.request_new_stream = requestNewStream;
    pipeline->callbacks.pipeline = pipeline;
    pipeline->controller = controller;
    pipeline->params = params;
    pipeline->sink_attached = 0;
    ruda_mutex_lock(&controller->mutex);
    // The counter starts at -1, so the first pipeline gets number 0. A number is used up even if
    // the source then cannot be made.
    pipeline->number = ++controller->pipeline_counter;
    mh_list_append(&controller->pipelines, &pipeline->link);
    ruda_mutex_unlock(&controller->mutex);

    mh_element* element = nullptr;
    if (source->init(&element, params, &pipeline->callbacks) != 0 || !element) {
        ruda_debug_log("mhcontrol: source of kind 0x%x could not be made", kind);
        // Unlinked under the lock before it is freed, so that a stop reading the list meets no
        // freed pipeline.
        ruda_mutex_lock(&controller->mutex);
        mh_list_remove(&controller->pipelines, &pipeline->link);
        ruda_mutex_unlock(&controller->mutex);
        ruda_mutex_destroy(&pipeline->mutex);
        ruda_mem_free(pipeline);
        freeParams(params);
        return 1;
    }
    ruda_mutex_lock(&controller->mutex);
    // The source has to be the first element in the list, because stopElements treats the front
    // one as the source.
    mh_list_append(&pipeline->elements, &element->link);
    ruda_mutex_unlock(&controller->mutex);
    linkConsumers(pipeline, element);
    // No lock is held during this start: an SDP source opens further pipelines from within it, and
    // those take the controller mutex themselves.
    int started = element->start(element);
    // An input that cannot start leaves nothing of it running (its RTCP
    // input, say).
    if (started != 0) {
        // Only the snapshot is taken under the lock; a thread waiting for the mutex in routing can
        // go on while the elements are stopped. The pipeline stays in the controller's list and is
        // freed by ruda_mhcontrol_delete.
        ruda_mutex_lock(&controller->mutex);
        std::vector<mh_element*> elements = elementsOf(pipeline);
        ruda_mutex_unlock(&controller->mutex);
        stopElements(elements);
    }
    return started;
}

// Empties a list and frees its records. It suits only records that start with their link and own
// nothing else, such as capabilities and OwnedParams.
void freeRecords(mh_list* list)
{
    while (list->first) {
        mh_link* link = list->first;
        mh_list_remove(list, link);
        ruda_mem_free(link);
    }
}

}

extern "C" {

// Puts a plug-in into the module table. Controllers that already exist do not see it, since they
// copied their records at creation. Returns 0 also when the function is registered already, and 1
// when the table is full.
int ruda_mhcontrol_register_plugin(mh_capabilities_function get_capabilities)
{
    std::lock_guard<std::mutex> lock(g_modulesMutex);
    // A plug-in's ruda_init runs again at every start of the middleware.
    for (int slot = MH_MODULE_FIRST_PLUGIN; slot < MH_MODULE_SLOTS; ++slot) {
        if (modules[slot].get_capabilities == get_capabilities)
            return 0;
    }
    // A second pass, so that a free slot is used only after the whole plug-in range has been
    // searched for the same function.
    for (int slot = MH_MODULE_FIRST_PLUGIN; slot < MH_MODULE_SLOTS; ++slot) {
        if (!modules[slot].get_capabilities) {
            modules[slot].get_capabilities = get_capabilities;
            return 0;
        }
    }
    ruda_debug_log("mhcontrol: module table full; plug-in not registered");
    return 1;
}

// Makes a controller with its own capability records, sorted into sources, sinks and filters. The
// caller gives it back with ruda_mhcontrol_delete.
int ruda_mhcontrol_create(mh_controller** out)
{
    if (!out)
        return 1;
    auto* controller = static_cast<mh_controller*>(ruda_mem_calloc(sizeof(mh_controller)));
    if (!controller)
        return 1;
    if (ruda_mutex_init(&controller->mutex) != RUDA_OK) {
        ruda_debug_log("mhcontrol: no controller mutex");
        ruda_mem_free(controller);
        return 1;
    }
    {
        std::lock_guard<std::mutex> lock(g_modulesMutex);
        // The order has meaning: records are appended in slot order and routing takes the first
        // match. Built-in filters thus come before plug-in filters for the same data type, while a
        // plug-in sink still comes before any filter.
        const mh_capabilities_function builtIn[MH_MODULE_FIRST_PLUGIN] = {
            ruda_mh_udpsockethandler_get_capabilities, ruda_mh_rtpparser_get_capabilities,
            ruda_mh_rtpp_mpeg2_get_capabilities,       ruda_mh_rtpp_h264_get_capabilities,
            ruda_mh_sdpparser_get_capabilities,        ruda_mh_filereader_get_capabilities,
            ruda_mh_rtpp_mpeg4_get_capabilities,       ruda_mh_rtpp_mp4latm_get_capabilities,
        };
        for (int slot = 0; slot < MH_MODULE_FIRST_PLUGIN; ++slot)
            modules[slot].get_capabilities = builtIn[slot];
        for (const mh_module& module : modules) {
            if (!module.get_capabilities)
                continue;
            // One record per controller, because its link and the noted instance belong to that
            // controller alone.
            auto* capabilities = static_cast<mh_capabilities*>(ruda_mem_calloc(sizeof(mh_capabilities)));
            if (!capabilities)
                continue;
            module.get_capabilities(capabilities);
            // Cleared after the module has filled the record, so that a new controller starts
            // without an element to share.
            capabilities->instance_created = 0;
            capabilities->instance = nullptr;
            // The class bits are tested in this order and a record joins one list only, since it
            // has a single link. A kind without any class bit is dropped.
            if (capabilities->kind & MH_KIND_CLASS_SOURCE)
                mh_list_append(&controller->sources, &capabilities->link);
            else if (capabilities->kind & MH_KIND_CLASS_SINK)
                mh_list_append(&controller->sinks, &capabilities->link);
            else if (capabilities->kind & MH_KIND_CLASS_FILTER)
                mh_list_append(&controller->filters, &capabilities->link);
            else
                ruda_mem_free(capabilities);
        }
    }
    controller->pipeline_counter = -1;
    *out = controller;
    return 0;
}

// Opens one pipeline and returns the result of its source's start. It can be called repeatedly on
// one controller, until that is stopped.
int ruda_mhcontrol_open(mh_controller* controller, uint32_t kind, const char* text, uint32_t datatype)
{
    if (!controller)
        return 1;
    mh_open_params* params = buildParams(kind, text, datatype);
    if (!params)
        return 1;
    return openPipeline(controller, kind, datatype, params);
}

int ruda_mhcontrol_open_mediafile(mh_controller* controller, const char* path)
{
    // buildParams does not look at the data type for a file source; it only reaches the source as
    // input_datatype.
    return ruda_mhcontrol_open(controller, MH_KIND_FILE_SOURCE, path, MH_DATATYPE_BYTESTREAM);
}

int ruda_mhcontrol_open_udp(mh_controller* controller, const char* text)
{
    return ruda_mhcontrol_open(controller, MH_KIND_UDP_SOURCE, text, MH_DATATYPE_BYTESTREAM);
}

// The text is the description itself; ruda_mhcontrol_open_sdpfile takes a path to one. The data
// type alone tells the two apart further on.
int ruda_mhcontrol_open_sdpstring(mh_controller* controller, const char* text)
{
    return ruda_mhcontrol_open(controller, MH_KIND_SDP_SOURCE, text, MH_DATATYPE_BYTESTREAM);
}

int ruda_mhcontrol_open_sdpfile(mh_controller* controller, const char* path)
{
    return ruda_mhcontrol_open(controller, MH_KIND_SDP_SOURCE, path, MH_DATATYPE_FILE);
}

// Stops all elements but frees nothing; ruda_mhcontrol_delete is still needed. The flag stays set,
// so later opens on this controller are refused.
int ruda_mhcontrol_stop(mh_controller* controller)
{
    if (!controller)
        return 1;
    controller->stopping = 1;
    // Routing re-checks the flag under the controller's lock, so the lists
    // read here do not grow any more.
    ruda_mutex_lock(&controller->mutex);
    std::vector<std::vector<mh_element*>> pipelines;
    for (mh_pipeline* pipeline : pipelinesOf(controller))
        pipelines.push_back(elementsOf(pipeline));
    ruda_mutex_unlock(&controller->mutex);
    // Runs without the mutex, so that an element thread waiting for it in routing can get it, see
    // the flag and leave.
    for (const std::vector<mh_element*>& elements : pipelines)
        stopElements(elements);
    return 0;
}

// Stops and frees everything the controller owns. It may follow ruda_mhcontrol_stop or be called
// directly, so an element's stop has to bear being called twice.
int ruda_mhcontrol_delete(mh_controller* controller)
{
    if (!controller)
        return 1;
    controller->stopping = 1;
    // Routing re-checks the flag under the controller's lock, so the lists
    // read here do not grow any more.
    ruda_mutex_lock(&controller->mutex);
    std::vector<mh_pipeline*> pipelines = pipelinesOf(controller);
    ruda_mutex_unlock(&controller->mutex);
    // All pipelines are stopped before any element is deleted, because a shared element can be fed
    // from several pipelines.
    for (mh_pipeline* pipeline : pipelines) {
        for (mh_element* element : elementsOf(pipeline))
            element->stop(element);
    }
    for (mh_pipeline* pipeline : pipelines) {
        std::vector<mh_element*> elements = elementsOf(pipeline);
        // Backwards, so that the source, which was added first, is deleted last.
        for (auto element = elements.rbegin(); element != elements.rend(); ++element) {
            ruda_time_sleep(10);
            // The link lies inside the element, so it has to leave the list before the element is
            // deleted.
            mh_list_remove(&pipeline->elements, &(*element)->link);
            mediahandler_delete(*element);
        }
        mh_list_remove(&controller->pipelines, &pipeline->link);
        // Elements were made with pointers to these parameters and to the pipeline's callbacks, so
        // both go only after the last element.
        freeParams(pipeline->params);
        freeRecords(&pipeline->input_params);
        ruda_mutex_destroy(&pipeline->mutex);
        ruda_mem_free(pipeline);
    }
    // One hook may serve both size and volume. Then the two pointers are equal, and it is freed
    // once, by the call below.
    if (controller->output.size_hook != controller->output.volume_hook)
        ruda_mem_free(controller->output.size_hook);
    ruda_mem_free(controller->output.volume_hook);
    freeRecords(&controller->sources);
    freeRecords(&controller->sinks);
    freeRecords(&controller->filters);
    forgetRoutingFaults(controller);
    ruda_mutex_destroy(&controller->mutex);
    ruda_mem_free(controller);
    return 0;
}

int ruda_mhcontrol_volume_set(mh_controller* controller, int volume)
{
    if (!controller)
        return 0;
    // Only the low eight bits count: 255 stays 255, 256 becomes 0 and 300 becomes 44. The value is
    // stored even when no hook is set.
    controller->output.volume = volume & 0xFF;
    if (mh_hook* hook = controller->output.volume_hook; hook && hook->volume_set)
        hook->volume_set(hook, volume & 0xFF);
    return 0;
}

int ruda_mhcontrol_size_set(mh_controller* controller, int width, int height)
{
    if (!controller)
        return 0;
    // Stored first and then passed on unchanged, with no range check; without a hook the stored
    // size is the only effect.
    controller->output.width = width;
    controller->output.height = height;
    if (mh_hook* hook = controller->output.size_hook; hook && hook->size_set)
        hook->size_set(hook, width, height);
    return 0;
}

}
