/*
 * Answers guide queries for Brazilian broadcasts by wrapping the general MPEG-2 getters: stored
 * local times are shifted to UTC, and rating bytes become text. The time getters each hand an
 * MPEG-2 getter to a shared helper, which reads the stored value and adds the offset toUtc finds
 * for that event. _init_esg_interface puts these wrappers and the unchanged MPEG-2 functions into
 * one table of function pointers and registers it, after which callers reach them by object group
 * and attribute. The time and rating getters defined here return 0 with the value written, or 1
 * with it untouched.
 */
#include "sbtvd_metadata.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "mpeg2_si_events_state.h"
#include "mpeg2_si_metadata.h"
#include "mpeg2_si_sql.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_string.h"
#include "ruda_time.h"
#include "sbtvd_schema.h"
#include "velk_attribute.h"

using namespace mpeg2_si;

namespace {

// Both the allocation and the formatter's limit use this size, so the text cannot outgrow its
// buffer.
constexpr size_t kTimeStringSize = 22;
const char* const kProviderName = "SBTVD";

// Seconds from the broadcast's local times to UTC: the TOT's offset where the
// multiplex sent one, else Brasília's.
int toUtc(ruda_db_t* database, int id)
{
    int offset = 0;
    // The stored offset is local time minus UTC, hence the sign change: -10800 (UTC-3) gives
    // +10800, the same as the default.
    return ruda_mpeg2_program_event_local_offset_get(database, id, &offset) == 0 ? -offset : SBTVD_TIME_OFFSET;
}

// The value must point to an int. With a stored time of 36000 and an event offset of -7200, it
// receives 43200.
int shiftedTime(int (*get)(ruda_db_t*, int, void*), ruda_db_t* database, int id, void* value)
{
    int stored = 0;
    if (!value || get(database, id, &stored) != 0)
        return 1;
    *static_cast<int*>(value) = stored + toUtc(database, id);
    return 0;
}

// The value must point to a char pointer. It receives newly allocated text that the caller then
// owns.
int shiftedTimeString(int (*get)(ruda_db_t*, int, void*), ruda_db_t* database, int id, void* value)
{
    int stored = 0;
    if (!value || get(database, id, &stored) != 0)
        return 1;
    auto* text = static_cast<char*>(ruda_mem_calloc(kTimeStringSize));
    if (!text)
        return 1;
    // The cast comes before the addition, so the sum is formed as a time_t and not as an int.
    if (ruda_time_to_date_time_str(static_cast<time_t>(stored) + toUtc(database, id), text, kTimeStringSize) != 0) {
        ruda_mem_free(text);
        return 1;
    }
    *static_cast<char**>(value) = text;
    return 0;
}

// The Brazilian rating byte: the age in the low nibble (1 "L", 2 to 6 the
// ages 10 to 18), content flags in the high one (drugs, violence, sex), given
// as letters after the age ("14 DV"). Any other age is no rating: nothing is
// answered, so that it cannot be taken for "L".
int sbtvdRating(ruda_db_t* database, const char* table, int id, void* value)
{
    Rows rows;
    // The table name goes into the query as it is, so it must name a table with the columns id and
    // parental_rating; the callers pass "events" and "program".
    if (!value || !database || !rows.run(database, format("SELECT * FROM %s WHERE %s.id = '%d';", table, table, id)) ||
        !rows.next())
        return 1;
    int rating = rows.integer("parental_rating");
    int age = rating & 0x0F;
    if (age < 1 || age > 6)
        return 1;
    // Class 2 gives 2 * 2 + 6 = 10, class 4 gives 14 and class 6 gives 18; class 1 has no number
    // and becomes "L".
    std::string text = age == 1 ? "L" : std::to_string(age * 2 + 6);
    std::string flags;
    // The flags are tested separately and can combine, in this fixed order: 0x35 has class 5 with
    // 0x10 and 0x20 set and reads "16 DV". The bit 0x80 is not looked at.
    if (rating & 0x10)
        flags += "D";
    if (rating & 0x20)
        flags += "V";
    if (rating & 0x40)
        flags += "S";
    if (!flags.empty())
        text += " " + flags;
    char* copy = nullptr;
    // The std::string ends with this function, so the caller is given a copy of its own.
    if (ruda_string_duplicate(&copy, text.c_str()) != RUDA_OK || !copy)
        return 1;
    *static_cast<char**>(value) = copy;
    return 0;
}

}

extern "C" {

int ruda_sbtvd_program_event_start_time_get(ruda_db_t* database, int id, void* value)
{
    return shiftedTime(ruda_mpeg2_program_event_start_time_get, database, id, value);
}

int ruda_sbtvd_program_event_end_time_get(ruda_db_t* database, int id, void* value)
{
    return shiftedTime(ruda_mpeg2_program_event_end_time_get, database, id, value);
}

int ruda_sbtvd_program_event_start_time_string_get(ruda_db_t* database, int id, void* value)
{
    return shiftedTimeString(ruda_mpeg2_program_event_start_time_get, database, id, value);
}

int ruda_sbtvd_program_event_end_time_string_get(ruda_db_t* database, int id, void* value)
{
    return shiftedTimeString(ruda_mpeg2_program_event_end_time_get, database, id, value);
}

int ruda_sbtvd_program_event_parental_rating_get(ruda_db_t* database, int id, void* value)
{
    return sbtvdRating(database, "events", id, value);
}

int ruda_sbtvd_service_parental_rating_get(ruda_db_t* database, int id, void* value)
{
    return sbtvdRating(database, "program", id, value);
}

// The bounds are in UTC while the table holds local times, so the shift of -10800 is passed along:
// a UTC bound of 100000 corresponds to a stored 89200.
int ruda_sbtvd_program_events_window_get(ruda_db_t* database, const int* program_ids, int program_count, int from,
                                         int to, int** ids, int* per_program, int* count)
{
    // Stored local times are UTC minus the offset the getters add.
    return ruda_mpeg2_program_events_window_get(database, program_ids, program_count, from, to, 1, -SBTVD_TIME_OFFSET,
                                                ids, per_program, count);
}

int _init_esg_interface(velk_esg_interface** record)
{
    if (!record)
        return 1;
    auto* esg = static_cast<velk_esg_interface*>(ruda_mem_calloc(sizeof(velk_esg_interface)));
    *record = esg;
    // The output has already been set to null at this point, so the caller never holds an
    // undefined pointer.
    if (!esg)
        return 5;
    esg->name = kProviderName;
    esg->task_id = VELK_TASK_SBTVD;
    esg->provider_type = VELK_PROVIDER_TYPE_SBTVD;
    esg->create_db = ruda_sbtvd_create_db;
    esg->esg_languages_get = ruda_mpeg2_available_esg_languages_get;
    esg->audio_languages_get = ruda_mpeg2_available_audio_languages_get;
    esg->subtitle_languages_get = ruda_mpeg2_available_subtitle_languages_get;
    esg->services_get = ruda_mpeg2_services_get;
    esg->program_events_get = ruda_mpeg2_program_events_get;
    esg->program_events_window_get = ruda_sbtvd_program_events_window_get;
    esg->program_events_versions_get = ruda_mpeg2_program_events_versions_get;
    esg->feeds_get = ruda_mpeg2_feeds_get;
    esg->check_services_for_conflicts = ruda_mpeg2_check_services_for_conflicts;

    // Getters are indexed by object group, then by attribute. The record was allocated zeroed, so
    // an attribute not assigned below stays null.
    velk_attribute_getter* services = esg->attribute_getters[velk_esg_attribute_group(VELK_OBJECT_SERVICE)].get;
    services[VELK_ATTRIBUTE_LOGO] = ruda_mpeg2_service_logo_filename_get;
    services[VELK_ATTRIBUTE_IS_FREE] = ruda_mpeg2_service_is_free;
    services[VELK_ATTRIBUTE_IS_PROTECTED] = ruda_mpeg2_service_is_protected;
    services[VELK_ATTRIBUTE_NAME] = ruda_mpeg2_service_name_get;
    services[VELK_ATTRIBUTE_SERVICE_TYPES] = ruda_mpeg2_service_type_get;
    services[VELK_ATTRIBUTE_SOURCE_ID] = ruda_mpeg2_service_source_get;
    services[VELK_ATTRIBUTE_CHANNEL_NUMBER] = ruda_mpeg2_logical_channel_number_get;
    services[VELK_ATTRIBUTE_STREAM_ID] = ruda_mpeg2_service_id_get;
    services[VELK_ATTRIBUTE_QUALITY] = ruda_mpeg2_service_signal_quality_get;
    services[VELK_ATTRIBUTE_ORIGINAL_NETWORK] = ruda_mpeg2_service_network_get;
    services[VELK_ATTRIBUTE_PARTIAL_RECEPTION] = ruda_mpeg2_service_partial_reception_get;

    velk_attribute_getter* events = esg->attribute_getters[velk_esg_attribute_group(VELK_OBJECT_PROGRAM_EVENT)].get;
    // All four time entries must be the shifting wrappers, or the numbers and the texts of one
    // event would disagree.
    events[VELK_ATTRIBUTE_END_TIME] = ruda_sbtvd_program_event_end_time_get;
    events[VELK_ATTRIBUTE_START_TIME] = ruda_sbtvd_program_event_start_time_get;
    events[VELK_ATTRIBUTE_END_TIME_STRING] = ruda_sbtvd_program_event_end_time_string_get;
    events[VELK_ATTRIBUTE_START_TIME_STRING] = ruda_sbtvd_program_event_start_time_string_get;
    events[VELK_ATTRIBUTE_DESCRIPTION] = ruda_mpeg2_program_event_description_get;
    events[VELK_ATTRIBUTE_NAME] = ruda_mpeg2_program_event_name_get;
    events[VELK_ATTRIBUTE_LANGUAGE] = ruda_mpeg2_program_event_language_get;
    events[VELK_ATTRIBUTE_PARENTAL_RATING] = ruda_sbtvd_program_event_parental_rating_get;
    // Uses the same getter as the plain description: the events_text table has a single
    // description column.
    events[VELK_ATTRIBUTE_EXTENDED_DESCRIPTION] = ruda_mpeg2_program_event_description_get;

    velk_attribute_getter* feeds = esg->attribute_getters[velk_esg_attribute_group(VELK_OBJECT_FEED)].get;
    feeds[VELK_ATTRIBUTE_LANGUAGE] = ruda_mpeg2_feed_language_get;
    feeds[VELK_ATTRIBUTE_FEED_TYPE] = ruda_mpeg2_feed_type_get;
    feeds[VELK_ATTRIBUTE_STREAM_ID] = ruda_mpeg2_feed_pid_get;

    // Registered last, because others can find the record from then on and need its table
    // complete. On failure it is freed and the output cleared, so no pointer to it remains.
    if (ruda_manager_register_interface(VELK_INTERFACE_ESG, esg) != RUDA_OK) {
        ruda_mem_free(esg);
        *record = nullptr;
        return 1;
    }
    return 0;
}

}
