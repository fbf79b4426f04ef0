// PAT and PMT: the multiplex, its services and their elementary streams.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "mpeg2_si_descriptors.h"
#include "mpeg2_si_events_state.h"
#include "mpeg2_si_metadata.h"
#include "mpeg2_si_rows.h"
#include "mpeg2_si_section.h"
#include "mpeg2_si_sql.h"
#include "mpeg2_si_tables.h"
#include "ruda_debug.h"
#include "ruda_manager.h"
#include "ruda_mem.h"
#include "ruda_msg.h"
#include "ruda_time.h"
#include "velk_event.h"
#include "velk_msg.h"

using namespace mpeg2_si;

namespace {

// Stream types that carry sound.
bool isAudio(int streamType)
{
    // Type 0x06 is not in the list, so such a stream leaves the service type worked out in
    // ruda_mpeg2_handle_pmt as it was.
    return streamType == 0x03 || streamType == 0x04 || streamType == 0x0F || streamType == 0x11 || streamType == 0x81;
}

// The PMT handler calls this before it compares versions, so a repeated, unchanged PMT still
// renews the stamp.
void refreshPsiTimestamp(ruda_db_t* database, int multiplexId)
{
    // ruda_mpeg2_handle_pat assigns info->multiplex_id before it rejects 0 and -1, so such an id
    // can arrive here and must not reach the UPDATE.
    if (multiplexId <= 0)
        return;
    time_t now = 0;
    ruda_time_get_system_time(&now);
    execute(database, RowValues().number("psi_timestamp", now).update("multiplex", multiplexId));
}

// What the PMT says of one elementary stream.
struct StreamInfo {
    int type = 0;
    int pid = 0;
    // Stays -1 when the stream has no stream identifier descriptor; _search_component then goes by
    // PID instead of by tag.
    int tag = -1;
    // At most three letters are copied in, so the zeroed fourth byte keeps the string terminated.
    char language[4] = {};
    int audioType = 0;
    // This object owns both lists and its destructor clears them, so a StreamInfo must not be
    // copied: two objects would then clear the same elements.
    ruda_list_t subtitlings{};
    ruda_list_t teletexts{};

    ~StreamInfo()
    {
        ruda_list_clear(&subtitlings);
        ruda_list_clear(&teletexts);
    }
};

// Reads one stream's descriptor loop; false when it is malformed.
bool readStreamDescriptors(SiReader loop, StreamInfo& stream, bool& scrambled)
{
    // A descriptor is a tag byte, a size byte and size bytes of payload, so fewer than two bytes
    // cannot start another and a single trailing byte is ignored.
    while (loop.left() >= 2) {
        uint8_t tag = loop.u8();
        uint8_t size = loop.u8();
        // The loop moves past the whole payload whatever the tag, so unknown descriptors are
        // skipped and a case may read less than size. A size of 10 with 6 bytes left gives null,
        // and the stream counts as malformed.
        const uint8_t* payload = loop.bytes(size);
        if (!payload)
            return false;
        switch (tag) {
        case 0x0A: // ISO 639 language: the first entry
            // One entry is three language letters and an audio type byte; a shorter payload leaves
            // the defaults in place.
            if (size >= 4) {
                std::memcpy(stream.language, payload, 3);
                stream.audioType = payload[3];
            }
            break;
        case 0x52: // stream identifier
            if (size >= 1)
                stream.tag = payload[0];
            break;
        case 0x09: // conditional access
            // The flag is shared by the whole program and is never set back, so one such stream is
            // enough to mark the program as scrambled.
            scrambled = true;
            break;
        case 0x56:
            _handle_teletext_descriptor(payload, size, &stream.teletexts);
            break;
        case 0x59:
            _handle_subtitling_descriptor(payload, size, &stream.subtitlings);
            break;
        default:
            break;
        }
    }
    return true;
}

// Stores one stream as a component; false on a database failure.
bool storeStream(ruda_db_t* database, int programId, StreamInfo& stream)
{
    // For type 0x06 the language comes from the first subtitling entry, else the first teletext
    // entry, else the ISO 639 descriptor. The pointer may lead into the stream's own lists, so it
    // is valid only while the stream lives.
    const char* language = stream.language;
    if (stream.type == 0x06) {
        auto* subtitling = static_cast<mpeg2_subtitling_element*>(ruda_list_first(&stream.subtitlings));
        auto* teletext = static_cast<mpeg2_teletext_element*>(ruda_list_first(&stream.teletexts));
        language = subtitling ? subtitling->language : teletext ? teletext->language : stream.language;
    }
    int id = -1;
    bool found = _search_component(database, programId, stream.type, stream.pid, stream.tag, language,
                                   stream.audioType, -1, &id) == 0;
    int changedId = -1;
    // A stream whose tag is now on another PID gets a new row instead of a rewritten one. With tag
    // 5 stored on PID 0x101 and now sent on 0x102, the search still finds the row by tag and type,
    // but _component_changed answers 1. Untagged streams never count as changed, since a tag of -1
    // makes it answer 0.
    if (!found || _component_changed(database, programId, stream.type, stream.tag, stream.pid, &changedId) == 1)
        return _insert_component(database, programId, stream.type, stream.pid, stream.tag, language, stream.audioType,
                                 &stream.subtitlings, nullptr) == 0;
    return _update_component(database, id, stream.type, stream.pid, stream.tag, language, stream.audioType,
                             &stream.subtitlings, 1) == 0;
}

}

extern "C" {

// Finds or creates the multiplex row, stops if the stored version equals this one, and otherwise
// resets the programs and stores each one listed. It also fills in ts_id and multiplex_id of info,
// which the PMT handler uses later.
int ruda_mpeg2_handle_pat(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section, int length)
{
    LongSection pat;
    if (!database || !info || !readLongSection(section, length, &pat))
        return -1;
    int tuned = mpeg2_multiplex_info_tuned_frequency(info);
    info->ts_id = pat.extension;
    int multiplexId = -1;
    // Both the frequency and the transport stream id must match, so a different id on the same
    // frequency gets a row of its own.
    if (_search_multiplex(database, -1, -1, info->ts_id, -1, tuned, &multiplexId) != 0) {
        if (_insert_multiplex(database, -1, -1, info->ts_id, -1, tuned, info->bandwidth, info->modulation,
                              info->symbol_rate, nullptr, 0, -1, &multiplexId) != 0)
            return -1;
    }
    info->multiplex_id = multiplexId;
    if (multiplexId == 0 || multiplexId == -1)
        return -1;
    Rows multiplex;
    // A PAT is repeated constantly, so one with the stored version ends here. A row just inserted
    // holds version -1 and therefore lets its first PAT through.
    if (!multiplex.run(database, format("SELECT * FROM multiplex WHERE multiplex.id = '%d';", multiplexId)) ||
        !multiplex.next() || multiplex.integer("pat_version") == pat.version)
        return -1;

    if (_update_multiplex(database, multiplexId, -1, -1, -1, -1, -1, nullptr, 0, pat.version) != 0 ||
        _reset_programs(database, multiplexId) != 0)
        return -1;
    bool inserted = false;
    SiReader entries = pat.body;
    while (entries.left() >= 4) {
        uint16_t programNumber = entries.u16();
        // The PID is the low 13 bits; the three above it are reserved. For example, 0xE101 gives
        // 0x0101.
        uint16_t pid = entries.u16() & 0x1FFF;
        if (programNumber == 0)
            continue; // the network PID
        int programId = -1;
        // A program the PAT lists is present, known before or not: a search
        // counts it without waiting for its PMT.
        if (ruda_mpeg2_search_program(database, multiplexId, programNumber, &programId) == 0) {
            if (ruda_mpeg2_update_program(database, programId, multiplexId, programNumber, pid, -1, nullptr, -1, -1,
                                          1, 0) != 0)
                return -1;
        } else {
            if (_insert_program(database, multiplexId, programNumber, pid, nullptr, 0, 1, &programId) != 0)
                return -1;
            inserted = true;
        }
    }
    ruda_mpeg2_metadata_drop_caches();
    // Rewriting programs that were already known is no reason for an event; only an added or a
    // removed one is.
    if (inserted || _programs_removed(database)) {
        velk_event_data event{};
        event.id = VELK_EVENT_SERVICES_CHANGED;
        event.u.services_changed.provider_id = info->owner;
        ruda_manager_dispatch_client_event(&event, sizeof event);
    }
    return -1;
}

// Finds the program by multiplex and program number, adding it if unknown, then parses the section
// into memory, stores the components and finally updates the program row.
int ruda_mpeg2_handle_pmt(ruda_db_t* database, mpeg2_multiplex_info* info, const uint8_t* section, int length,
                          int pid)
{
    LongSection pmt;
    if (!database || !info || !readLongSection(section, length, &pmt))
        return -1;
    int multiplexId = -1;
    if (_search_multiplex(database, -1, -1, -1, -1, mpeg2_multiplex_info_tuned_frequency(info), &multiplexId) != 0)
        return -1; // no PAT stored yet for this multiplex
    int programId = -1;
    bool known = ruda_mpeg2_search_program(database, multiplexId, pmt.extension, &programId) == 0;
    if (!known && _insert_program(database, multiplexId, pmt.extension, pid, nullptr, 0, 1, &programId) != 0)
        return -1;
    refreshPsiTimestamp(database, info->multiplex_id);
    if (known) {
        Rows program;
        if (!program.run(database, format("SELECT * FROM program WHERE program.id = '%d';", programId)) ||
            !program.next() || program.integer("pmt_version") == pmt.version)
            return -1;
    }
    // The whole section is read before anything is written, so that a
    // malformed one changes nothing.
    SiReader in = pmt.body;
    int pcrPid = in.u16() & 0x1FFF;
    SiReader programInfo = in.sub(in.length12());
    bool scrambled = false;
    int rating = 0;
    bool ratingSeen = false;
    while (programInfo.left() >= 2) {
        uint8_t tag = programInfo.u8();
        uint8_t size = programInfo.u8();
        const uint8_t* payload = programInfo.bytes(size);
        if (!payload)
            break;
        if (tag == 0x09)
            scrambled = true;
        else if (tag == 0x55 && size >= 4 && !ratingSeen) {
            rating = payload[3];
            ratingSeen = true;
        }
    }
    std::vector<std::unique_ptr<StreamInfo>> streams;
    // A stream entry takes at least five bytes: one for the type, two for the PID and two for the
    // loop length.
    while (!in.failed() && in.left() > 4) {
        auto stream = std::make_unique<StreamInfo>();
        stream->type = in.u8();
        stream->pid = in.u16() & 0x1FFF;
        SiReader loop = in.sub(in.length12());
        if (in.failed() || !readStreamDescriptors(loop, *stream, scrambled)) {
            // Skipping one byte more than is left marks the reader failed on purpose, so that the
            // check after the loop also catches a malformed descriptor loop.
            in.skip(in.left() + 1);
            break;
        }
        streams.push_back(std::move(stream));
    }
    if (in.failed() || programInfo.failed()) {
        ruda_debug_log_category(RUDA_DEBUG_WARNING, "sitables: PMT of program %u: descriptors run past their loop",
                                pmt.extension);
        return -1;
    }

    if (_reset_components(database, programId) != 0)
        return -1;
    int serviceType = 0;
    for (auto& stream : streams) {
        if (stream->type == 0x06 && !ruda_list_first(&stream->subtitlings) && ruda_list_first(&stream->teletexts))
            continue; // teletext alone is not offered as a feed
        if (!storeStream(database, programId, *stream))
            return -1;
        // Video wins over audio in either order: 0x0F followed by 0x1B gives 1 and then 4, while
        // 0x1B followed by 0x0F stays 4. Between the two video types the later stream decides.
        if (stream->type == 0x1B)
            serviceType = 4;
        else if (stream->type == 0x02)
            serviceType = 2;
        else if (isAudio(stream->type) && serviceType == 0)
            serviceType = 1;
    }

    // A clock on a PID of its own is a feed too, so that players and
    // recordings of the service take it with its streams.
    bool clockAlone = pcrPid != 0x1FFF && !streams.empty() &&
                      std::none_of(streams.begin(), streams.end(), [pcrPid](const std::unique_ptr<StreamInfo>& stream) {
                          return stream->pid == pcrPid;
                      });
    if (clockAlone) {
        StreamInfo clock;
        clock.type = MPEG2_SI_PCR_STREAM_TYPE;
        clock.pid = pcrPid;
        if (!storeStream(database, programId, clock))
            return -1;
    }

    ruda_list_t record{};
    auto* element = static_cast<mpeg2_name_element*>(ruda_mem_calloc(sizeof(mpeg2_name_element)));
    if (!element)
        return -1;
    element->service_type = serviceType;
    // The record is zeroed, and 0 would be stored as a channel number, so -1 is needed to keep the
    // stored one. The zero name length means that no name is added.
    element->logical_channel_number = -1;
    ruda_list_add(&record, element, sizeof *element, 0, 0);
    // The version is written last, after all components. If storing one fails, the old version
    // remains and the next repeat of this PMT is processed again.
    int updated = ruda_mpeg2_update_program(database, programId, -1, -1, pid, pcrPid, &record, scrambled ? 1 : 0,
                                            pmt.version, 1, rating);
    ruda_list_clear(&record);
    ruda_mpeg2_metadata_drop_caches();
    if (updated != 0)
        return -1;

    if (info->task_id > 0) {
        auto* report =
            static_cast<velk_msg_pmt_updated*>(ruda_msg_alloc(VELK_MSG_PROVIDER_PMT_UPDATED_EVENT, sizeof(velk_msg_pmt_updated)));
        if (report) {
            report->owner = info->owner;
            report->one = 1;
            report->program_id = programId;
            // The report is freed here only when posting fails; after a successful post this
            // function must not touch it.
            if (ruda_msg_post(info->task_id, &report->header) != RUDA_OK)
                ruda_mem_free(report);
        }
    }
    return -1;
}

}
