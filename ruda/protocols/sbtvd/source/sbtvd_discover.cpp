// Channel scans: one receiver walks a list of UHF frequencies, the table
// handlers store what each multiplex describes, and the manager hears of
// every finished frequency and of the end.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "mpeg2_si_maintenance.h"
#include "mpeg2_si_metadata.h"
#include "mpeg2_si_schema.h"
#include "mpeg2_si_sql.h"
#include "ruda_debug.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "sbtvd_task.h"
#include "velk_property.h"

using namespace mpeg2_si;

namespace {

// Both the step of the full-band scan and the one bandwidth a request may ask for.
constexpr uint32_t kBandwidth = 6000000;
constexpr uint32_t kLowestFrequency = 470000000;
// Exclusive for the full band but inclusive for a requested frequency: the band ends at 881 MHz,
// while a request for exactly 884 MHz is accepted.
constexpr uint32_t kHighestFrequency = 884000000;
// The full band: channel 14 (473 MHz) upwards in 6 MHz steps, below 884 MHz.
constexpr uint32_t kFirstChannel = 473000000;

// The count rises only when the entry is really in the list, because the percentage and the end of
// the scan are worked out from it.
void appendFrequency(sbtvd_receiver* receiver, uint32_t frequency, uint32_t bandwidth)
{
    sbtvd_frequency entry{};
    entry.frequency = frequency;
    entry.bandwidth = bandwidth;
    if (ruda_list_add(&receiver->frequencies, &entry, sizeof entry, 0, 1) == RUDA_OK)
        receiver->frequency_count++;
}

// The head is the frequency being scanned now; it is removed only once it is finished. A null
// answer means this receiver has nothing to scan, which the handlers below use to ignore late
// messages.
sbtvd_frequency* head(sbtvd_receiver* receiver)
{
    return static_cast<sbtvd_frequency*>(ruda_list_first(&receiver->frequencies));
}

// A message that could not be posted still belongs to this function, so it is freed here; after a
// successful post it must not be touched.
void postScanEvent(int id)
{
    auto* event = static_cast<ruda_message*>(ruda_msg_alloc(id, sizeof(ruda_message) + sizeof(int32_t)));
    if (event && ruda_msg_post(VELK_TASK_MANAGER, event) != RUDA_OK)
        ruda_mem_free(event);
}

void markEncoding(sbtvd_task_context* context)
{
    ruda_manager_set_provider_attribute(context->provider_id, VELK_PROPERTY_CHAR_ENCODING, "UTF-8", 0);
}

// Tunes the receiver to the frequency at the head of its list. A tune the
// receiver refuses counts as a frequency without signal, so the scan goes
// on; answers the next state.
int tuneHead(sbtvd_task_context* context, sbtvd_receiver* receiver)
{
    sbtvd_frequency* frequency = head(receiver);
    // The multiplex is reset first, since its frequency and bandwidth are filled in again right
    // after.
    if (!frequency)
        return SBTVD_STATE_IDLE;
    sbtvd_reset_multiplex(context, receiver);
    receiver->multiplex.frequency = static_cast<int32_t>(frequency->frequency);
    receiver->multiplex.bandwidth = static_cast<int32_t>(frequency->bandwidth);
    receiver->multiplex.locked = 0;
    velk_receiver_interface* driver = receiver->receiver;
    // The offset goes to the receiver only. The multiplex keeps the nominal frequency, which is
    // what the database and the progress event get.
    velk_tune_params params{frequency->frequency + static_cast<uint32_t>(context->tune_offset), frequency->bandwidth,
                            {0, 0}, 1};
    if (driver && driver->tune_to_frequency &&
        driver->tune_to_frequency(receiver->handle, driver->context, &params) == 0) {
        // The serial is raised before the timer starts and is handed to it, so a time-out of an
        // earlier tune no longer matches.
        receiver->tune_serial++;
        _start_timer(context, VELK_MSG_SBTVD_TUNE_TIMEOUT, receiver->handle, receiver->tune_serial,
                     context->tune_timeout, &receiver->tune_timer);
        return SBTVD_STATE_DISCOVER;
    }
    ruda_debug_log("sitables: the receiver refused the tune to %u Hz; the scan goes on", params.frequency);
    return _discover_continue(context, receiver);
}

// Looks for the existing provider by name and puts its id and database into the context. A match
// whose database cannot be had is passed over; when none is left the answer is false, the context
// is unchanged and the caller makes a new provider.
bool readProvider(sbtvd_task_context* context)
{
    ruda_manager_provider* providers = nullptr;
    int count = 0;
    bool found = false;
    if (ruda_manager_get_providers(&providers, &count) == RUDA_OK) {
        for (int i = 0; i < count && !found; ++i) {
            if (std::strncmp(providers[i].name, SBTVD_PROVIDER_NAME, RUDA_MANAGER_PROVIDER_NAME_SIZE) != 0)
                continue;
            ruda_db_t* database = nullptr;
            if (ruda_manager_get_provider(providers[i].id, nullptr, &database) == RUDA_OK && database) {
                context->provider_id = providers[i].id;
                context->database = database;
                // Done for an existing database too, so the scan does not depend on who made the
                // tables.
                mpeg2_si_add_tables(database);
                found = true;
            }
        }
    }
    ruda_mem_free(providers);
    return found;
}

// The count covers all services found, while the names stop at VELK_DISCOVER_MAX_NAMES, so the
// count can be larger than the number of names.
struct ServiceNames {
    int count = 0;
    std::vector<std::string> names;
};

// The present TV and radio services of the multiplex, in row order.
ServiceNames servicesOf(ruda_db_t* database, int multiplexId)
{
    ServiceNames found;
    Rows programs;
    if (!database || multiplexId == -1 ||
        !programs.run(database, format("SELECT * FROM program WHERE program.fk_multiplex_id = '%d' AND "
                                       "program.present = '1';",
                                       multiplexId)))
        return found;
    while (programs.next()) {
        int id = programs.integer("id");
        if (!ruda_mpeg2_service_is_tv_or_radio(database, id))
            continue;
        found.count++;
        if (found.names.size() >= VELK_DISCOVER_MAX_NAMES)
            continue;
        Rows texts;
        std::string name;
        if (texts.run(database, format("SELECT * FROM program_text WHERE program_text.fk_program_id = '%d';", id)) &&
            texts.next())
            name = texts.text("name");
        // A service without a text row adds an empty name, which keeps the names in step with the
        // services counted.
        found.names.push_back(name);
    }
    return found;
}

}

extern "C" {

// The context is changed only after the database has been made; on failure the answer is 1 and the
// scan must not start.
int _add_provider(sbtvd_task_context* context)
{
    int id = -1;
    ruda_db_t* database = nullptr;
    if (ruda_manager_add_provider(VELK_PROVIDER_TYPE_SBTVD, SBTVD_PROVIDER_NAME, &id, &database) != RUDA_OK) {
        ruda_debug_log("sitables: the provider's database cannot be made");
        return 1;
    }
    context->provider_id = id;
    context->database = database;
    mpeg2_si_add_tables(database);
    return 0;
}

// Turns the request into the receiver's frequency list; 0 when there is something to scan, 1 when
// the request is refused. The old list and both counters are cleared first, so a refused request
// also leaves the receiver without the earlier list.
int _check_discover_start_params(sbtvd_receiver* receiver, const velk_msg_discover_start_request* request)
{
    receiver->frequency_count = 0;
    receiver->frequencies_done = 0;
    ruda_list_clear(&receiver->frequencies);
    int count = request->count;
    bool fullBand = count == 0;
    // Two requests mean the full band: no entries at all, or a single entry with frequency 0 and
    // the normal bandwidth.
    if (count == 1 && request->entries[0].frequency == 0) {
        if (request->entries[0].bandwidth != kBandwidth)
            return 1;
        fullBand = true;
    }
    if (fullBand) {
        // Runs from 473 to 881 MHz, which is 69 frequencies.
        for (uint32_t frequency = kFirstChannel; frequency < kHighestFrequency; frequency += kBandwidth)
            appendFrequency(receiver, frequency, kBandwidth);
        return 0;
    }
    if (count < 0 || count > VELK_SCAN_MAX_ENTRIES)
        return 1;
    for (int i = 0; i < count; ++i) {
        // An entry outside the limits is dropped without refusing the others; the request fails
        // only when nothing remains.
        const velk_msg_scan_entry& entry = request->entries[i];
        if (entry.frequency >= kLowestFrequency && entry.frequency <= kHighestFrequency &&
            entry.bandwidth == kBandwidth)
            appendFrequency(receiver, entry.frequency, entry.bandwidth);
    }
    return receiver->frequency_count > 0 ? 0 : 1;
}

// Checks the request, finds a receiver and the database, answers the sender and tunes to the first
// frequency. Each way out before the tune answers with failure and stays idle.
int sbtvd_discover_start(sbtvd_task_context* context, ruda_message* message)
{
    auto* answer = static_cast<velk_msg_discover_start_response*>(
        ruda_msg_alloc(VELK_MSG_PROVIDER_DISCOVER_START_RESPONSE, sizeof(velk_msg_discover_start_response)));
    if (answer)
        answer->provider_type = context->provider_type;
    // Sends the one answer of this request. The pointer is cleared afterwards, so a second call
    // does nothing, and without memory for the answer the scan still runs, just unanswered.
    auto respond = [&](int failed) {
        if (!answer)
            return;
        answer->failed = failed;
        if (ruda_msg_post(message->sender, &answer->header) != RUDA_OK)
            ruda_mem_free(answer);
        answer = nullptr;
    };

    // The entries a request carries: a short request is read up to its end.
    auto* request = reinterpret_cast<velk_msg_discover_start_request*>(message);
    size_t header = offsetof(velk_msg_discover_start_request, entries);
    if (message->size < header) {
        respond(1);
        return SBTVD_STATE_IDLE;
    }
    velk_msg_discover_start_request bounded{};
    std::memcpy(&bounded, request, std::min<size_t>(message->size, sizeof bounded));
    // Only whole entries that lie within the message count: a request that claims five but carries
    // two is scanned with two. A negative count passes here and is refused by the parameter check.
    int room = static_cast<int>((std::min<size_t>(message->size, sizeof bounded) - header) / sizeof(velk_msg_scan_entry));
    if (bounded.count > room)
        bounded.count = room;

    sbtvd_receiver* receiver = sbtvd_free_receiver(context);
    if (!receiver || _check_discover_start_params(receiver, &bounded) != 0) {
        ruda_debug_log("sitables: a scan was refused (%s)", receiver ? "no valid frequency" : "no free receiver");
        respond(1);
        return SBTVD_STATE_IDLE;
    }
    if (!readProvider(context) && _add_provider(context) != 0) {
        respond(1);
        return SBTVD_STATE_IDLE;
    }
    // The database work comes before the first tune, so that no section can be stored ahead of the
    // scan's beginning.
    ruda_mpeg2_cleanup_database(context->database);
    ruda_mpeg2_scan_begin(context->database);
    // Answered before tuning, because a refused tune may post progress events, or even the end of
    // the scan, from within tuneHead.
    respond(0);
    return tuneHead(context, receiver);
}

// Compares in whole megahertz, since the receiver was tuned with the offset added: 473142857 and
// 473000000 Hz both give 473. An offset that leads into another megahertz would make every answer
// look foreign.
int sbtvd_discover_tune_response(sbtvd_task_context* context, velk_msg_tune_response* response)
{
    sbtvd_receiver* receiver = sbtvd_receiver_by_handle(context, response->receiver_handle);
    if (!receiver || !head(receiver) ||
        static_cast<int>(response->frequency / 1000000) != receiver->multiplex.frequency / 1000000)
        return SBTVD_STATE_DISCOVER; // another receiver's or another frequency's
    receiver->multiplex.locked = response->locked;
    // Section filters are already running, so a repeated lock report must not start the monitor
    // and its timer again.
    if (ruda_list_len(&receiver->active_filters) > 0)
        return SBTVD_STATE_DISCOVER;
    if (response->locked == 1) {
        sbtvd_cancel_timer(context, &receiver->tune_timer);
        // Raising the serial also disarms a tune time-out that is already on its way as a message
        // and can no longer be cancelled.
        receiver->tune_serial++;
        _start_si_monitor(context, receiver);
        receiver->section_serial++;
        _start_timer(context, VELK_MSG_SBTVD_SECTION_TIMEOUT, receiver->handle, receiver->section_serial,
                     context->section_timeout, &receiver->section_timer);
        return SBTVD_STATE_DISCOVER;
    }
    // No lock and no further attempt to come: the frequency is given up at once. Otherwise the
    // tune timer is left running and decides.
    if (response->locked_again == 0) {
        sbtvd_cancel_timer(context, &receiver->tune_timer);
        receiver->tune_serial++;
        return _discover_continue(context, receiver);
    }
    return SBTVD_STATE_DISCOVER;
}

// Serves both timers. The tune time-out ends a frequency that got no lock, the section time-out
// one whose tables did not complete in time; either way the scan moves on.
int sbtvd_discover_timeout(sbtvd_task_context* context, sbtvd_timer_message* timer)
{
    sbtvd_receiver* receiver = sbtvd_receiver_for(context, timer->value);
    if (!receiver || !head(receiver))
        return SBTVD_STATE_DISCOVER;
    bool sectionTimeout = timer->header.id == VELK_MSG_SBTVD_SECTION_TIMEOUT;
    // A time-out that fired while its timer was being cancelled is stale.
    if (timer->serial != (sectionTimeout ? receiver->section_serial : receiver->tune_serial))
        return SBTVD_STATE_DISCOVER;
    // The timer has fired, so its id is forgotten before anything later tries to cancel it.
    if (sectionTimeout)
        receiver->section_timer = 0;
    else
        receiver->tune_timer = 0;
    receiver->multiplex.locked = 0;
    if (sectionTimeout)
        _remove_section_filters(context, receiver);
    // What was stored before a section time-out is not thrown away here; the database check in
    // _discover_continue decides whether the multiplex stays.
    return _discover_continue(context, receiver);
}

// Stores one section and ends the frequency as soon as the mandatory information is there, without
// waiting for the section timer.
int sbtvd_discover_section(sbtvd_task_context* context, velk_msg_section_event* section)
{
    // 8 bytes are the header of a long section; anything shorter cannot be read as one.
    if (!section->filter || section->length < 8)
        return SBTVD_STATE_DISCOVER;
    sbtvd_receiver* receiver = sbtvd_active_filter_owner(context, section->filter);
    if (!receiver || !context->database)
        return SBTVD_STATE_DISCOVER;
    // Storing comes first, because the check that follows reads the database and not the section.
    _all_sections_received(context, receiver, section);
    if (head(receiver) && _discover_mandatory_info_received(context, receiver)) {
        _remove_section_filters(context, receiver);
        return _discover_continue(context, receiver);
    }
    return SBTVD_STATE_DISCOVER;
}

// Answers 1 once a single present service has both a logical channel number and a name; the other
// services need not be complete. A failed query counts as not yet received.
int _discover_mandatory_info_received(sbtvd_task_context* context, sbtvd_receiver* receiver)
{
    // The PAT first: a search reads it anew (the scan's beginning forgot its
    // version), and only it says which services are there now; a PMT that
    // came before it must not end the frequency with the rest uncounted.
    Rows multiplex;
    if (!context->database || receiver->multiplex.multiplex_id == -1 ||
        !multiplex.run(context->database, format("SELECT pat_version FROM multiplex WHERE multiplex.id = '%d';",
                                                 receiver->multiplex.multiplex_id)) ||
        !multiplex.next() || multiplex.integer("pat_version") == -1)
        return 0;
    Rows programs;
    if (!programs.run(context->database, format("SELECT * FROM program WHERE program.fk_multiplex_id = '%d';",
                                                receiver->multiplex.multiplex_id)))
        return 0;
    while (programs.next()) {
        // Services that the PAT no longer lists, or that have no channel number yet, cannot end
        // the frequency.
        if (programs.integer("present") != 1 || programs.integer("logical_channel_number") == 0)
            continue;
        Rows texts;
        if (texts.run(context->database, format("SELECT * FROM program_text WHERE program_text.fk_program_id = '%d';",
                                                programs.integer("id"))) &&
            texts.next() && !texts.isEmpty("name"))
            return 1;
    }
    return 0;
}

// Closes the current frequency, reports it and tunes to the next; answers the state to go to. The
// tune is made here and not through tuneHead, which calls this function on a refusal and would
// nest one call deeper for each refused frequency.
int _discover_continue(sbtvd_task_context* context, sbtvd_receiver* receiver)
{
    // Refused tunes finish their frequency here and try the next one, so this
    // walks on until a tune is accepted or the list ends.
    for (;;) {
        ruda_db_t* database = context->database;
        // Taken before the reset further down, as the repair, the removal and the service list all
        // need the id of the multiplex just scanned.
        int multiplexId = receiver->multiplex.multiplex_id;
        if (ruda_mpeg2_fix_database(database, multiplexId) == 0)
            execute(database, format("UPDATE multiplex SET is_valid = '1' WHERE multiplex.frequency = '%d';",
                                     sbtvd_tuned_frequency(receiver)));
        else
            ruda_mpeg2_remove_multiplex(database, multiplexId);

        // Read after the repair or removal, so the event reports what the database holds now.
        ServiceNames services = servicesOf(database, multiplexId);
        _remove_section_filters(context, receiver);
        // Kept for the progress event, since the reset comes before the event is posted.
        int finished = receiver->multiplex.frequency;
        if (auto* done = head(receiver))
            ruda_list_remove(&receiver->frequencies, done);
        receiver->frequencies_done++;

        auto* progress = static_cast<velk_msg_discover_progress*>(
            ruda_msg_alloc(VELK_MSG_PROVIDER_DISCOVER_PROGRESS_EVENT, sizeof(velk_msg_discover_progress)));
        if (progress) {
            int total = receiver->frequency_count > 0 ? receiver->frequency_count : 1;
            // Rounded down: 35 of 69 frequencies give 50, and 100 is reached only with the last
            // one. The total of at least 1 keeps the division valid.
            progress->percent = static_cast<uint8_t>(receiver->frequencies_done * 100 / total);
            progress->frequency = static_cast<uint32_t>(finished);
            progress->one = 1;
            progress->count = services.count;
            // Needs no limit of its own, as servicesOf stops collecting at
            // VELK_DISCOVER_MAX_NAMES.
            for (size_t i = 0; i < services.names.size(); ++i)
                std::strncpy(progress->names[i], services.names[i].c_str(), VELK_DISCOVER_NAME_SIZE - 1);
        }
        sbtvd_reset_multiplex(context, receiver);
        if (progress && ruda_msg_post(VELK_TASK_MANAGER, &progress->header) != RUDA_OK)
            ruda_mem_free(progress);

        // Either condition ends the scan, so an empty list is not tuned even if the counters
        // disagree.
        if (receiver->frequencies_done >= receiver->frequency_count || !head(receiver)) {
            markEncoding(context);
            ruda_mpeg2_scan_end(database);
            // From here on sbtvd_discover_section drops sections, as it requires a database. The
            // local copy was needed because the scan's end is written just before.
            context->database = nullptr;
            postScanEvent(VELK_MSG_PROVIDER_DISCOVER_FINISHED_EVENT);
            return SBTVD_STATE_IDLE;
        }
        sbtvd_frequency* next = head(receiver);
        // Set before the tune, because the tune response is matched against this frequency.
        receiver->multiplex.frequency = static_cast<int32_t>(next->frequency);
        receiver->multiplex.bandwidth = static_cast<int32_t>(next->bandwidth);
        velk_receiver_interface* driver = receiver->receiver;
        velk_tune_params params{next->frequency + static_cast<uint32_t>(context->tune_offset), next->bandwidth, {0, 0},
                                1};
        if (driver && driver->tune_to_frequency &&
            driver->tune_to_frequency(receiver->handle, driver->context, &params) == 0) {
            receiver->tune_serial++;
            _start_timer(context, VELK_MSG_SBTVD_TUNE_TIMEOUT, receiver->handle, receiver->tune_serial,
                         context->tune_timeout, &receiver->tune_timer);
            return SBTVD_STATE_DISCOVER;
        }
        ruda_debug_log("sitables: the receiver refused the tune to %u Hz; the scan goes on", params.frequency);
    }
}

// Stops the scan without a progress event for the unfinished frequency. The two closing events are
// posted even when no receiver was scanning, so the manager gets its answer in any case.
int sbtvd_discover_cancel(sbtvd_task_context* context)
{
    auto* receiver = static_cast<sbtvd_receiver*>(ruda_list_first(&context->receivers));
    if (receiver && head(receiver)) {
        _remove_section_filters(context, receiver);
        sbtvd_reset_multiplex(context, receiver);
        sbtvd_cancel_timer(context, &receiver->tune_timer);
        sbtvd_cancel_timer(context, &receiver->section_timer);
        // Both serials move on, so time-outs already posted when the timers were cancelled are
        // taken as stale.
        receiver->tune_serial++;
        receiver->section_serial++;
    }
    markEncoding(context);
    ruda_mpeg2_scan_end(context->database);
    // The end of the scan is posted ahead of the answer to the cancel request.
    postScanEvent(VELK_MSG_PROVIDER_DISCOVER_FINISHED_EVENT);
    postScanEvent(VELK_MSG_PROVIDER_DISCOVER_CANCEL_RESPONSE);
    return SBTVD_STATE_IDLE;
}

}
