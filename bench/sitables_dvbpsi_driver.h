// The guide's ingest built from outside parts, as a yardstick for the
// provider's: libdvbpsi reassembles the EIT's sections from the packets and
// decodes each (its table decoder would wait for whole tables, which a
// segmented schedule never completes), SQLite's prepared statements store
// each event (found by service and event id, then updated or inserted) and
// its name and description in the provider's schema, one transaction per
// section, in write-ahead-log mode as the provider's database runs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <sqlite3.h>

extern "C" {
#include <dvbpsi/dvbpsi.h>
#include <dvbpsi/descriptor.h>
#include <dvbpsi/dr_4d.h>
#include <dvbpsi/dr_55.h>
#include <dvbpsi/eit.h>
#include <dvbpsi/psi.h>

// Exported by libdvbpsi beside its table decoder; not in its public headers.
void dvbpsi_eit_sections_decode(dvbpsi_eit_t* p_eit, dvbpsi_psi_section_t* p_section);
}

// Turns transport packets into guide rows without threads of its own: push hands a packet to
// libdvbpsi, which calls onSection from inside that call when a section is complete, and store
// writes the events before push returns. The handle's p_sys leads the static callback back to the
// object. The database must already hold the program, events and events_text tables, which the
// constructor uses but does not create. Services are fixed at construction, and sections for
// others are dropped.
class DvbpsiSqliteDriver {
public:
    DvbpsiSqliteDriver(const std::string& path, const std::vector<uint16_t>& serviceIds)
    {
        sqlite3_open(path.c_str(), &m_db);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        exec("BEGIN");
        for (uint16_t id : serviceIds) {
            exec("INSERT INTO program (program_number, present) VALUES (" + std::to_string(id) + ", 1)");
            // Read before the next insert replaces it; store uses it as fk_program_id.
            m_programs[id] = static_cast<int>(sqlite3_last_insert_rowid(m_db));
        }
        exec("COMMIT");
        prepare(&m_find, "SELECT id FROM events WHERE fk_program_id = ? AND event_id = ?");
        prepare(&m_insert, "INSERT INTO events (fk_program_id, event_id, start_time, end_time, parental_rating, "
                           "running_status, eit_version, table_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        prepare(&m_update, "UPDATE events SET start_time = ?, end_time = ?, parental_rating = ?, running_status = ?, "
                           "eit_version = ? WHERE id = ?");
        prepare(&m_dropTexts, "DELETE FROM events_text WHERE fk_events_id = ?");
        prepare(&m_text, "INSERT INTO events_text (fk_events_id, language_code, name, description) VALUES (?, ?, ?, ?)");
        m_handle = dvbpsi_new(quiet, DVBPSI_MSG_NONE);
        m_handle->p_sys = this;
        // A bare section decoder, so onSection gets each section as soon as it is whole. 4096
        // bytes is the longest an EIT section may be, and the plain structure's size suffices as
        // no further state is kept.
        m_handle->p_decoder =
            static_cast<dvbpsi_decoder_t*>(dvbpsi_decoder_new(onSection, 4096, true, sizeof(dvbpsi_decoder_t)));
    }
    ~DvbpsiSqliteDriver()
    {
        // The decoder is freed first and its pointer cleared, because dvbpsi_delete expects a
        // handle without one.
        dvbpsi_decoder_delete(m_handle->p_decoder);
        m_handle->p_decoder = nullptr;
        dvbpsi_delete(m_handle);
        // sqlite3_close refuses to close a connection that still has unfinalized statements.
        for (sqlite3_stmt* statement : {m_find, m_insert, m_update, m_dropTexts, m_text})
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    DvbpsiSqliteDriver(const DvbpsiSqliteDriver&) = delete;
    DvbpsiSqliteDriver& operator=(const DvbpsiSqliteDriver&) = delete;

    void push(const uint8_t* packet) { dvbpsi_packet_push(m_handle, const_cast<uint8_t*>(packet)); }
    // Counts writes, not rows: an event received three times adds three.
    size_t eventsStored() const { return m_stored; }

private:
    static void quiet(dvbpsi_t*, const dvbpsi_msg_level_t, const char*) {}

    static void onSection(dvbpsi_t* handle, dvbpsi_psi_section_t* section)
    {
        auto* self = static_cast<DvbpsiSqliteDriver*>(handle->p_sys);
        // 0x50 to 0x5F are the schedule tables of the actual transport stream; present/following
        // (0x4E) and other streams' schedules (from 0x60) are not stored.
        if (section->i_table_id >= 0x50 && section->i_table_id <= 0x5F) {
            dvbpsi_eit_t table;
            dvbpsi_eit_init(&table, section->i_table_id, section->i_extension, section->i_version,
                            section->b_current_next, 0, 0, 0, 0);
            dvbpsi_eit_sections_decode(&table, section);
            self->store(&table);
            // Frees the events and their descriptors, decoded forms included, so store must be
            // done with them by now.
            dvbpsi_eit_empty(&table);
        }
        // The callback owns the section, so skipped table ids release theirs here too.
        dvbpsi_DeletePSISections(section);
    }

    // Takes one byte with a decimal digit in each half: 0x45 gives 4 * 10 + 5 = 45.
    static int bcd(uint32_t value) { return static_cast<int>((value >> 4) * 10 + (value & 0x0F)); }

    // MJD and BCD time (40 bits) to seconds since the epoch.
    static int64_t seconds(uint64_t mjdTime)
    {
        auto mjd = static_cast<int64_t>(mjdTime >> 24);
        // Day 40587 is 1 January 1970. For 0x9E8C010203 the day is 40588 and the time 01:02:03, so
        // 86400 + 3723 = 90123.
        return (mjd - 40587) * 86400 + bcd((mjdTime >> 16) & 0xFF) * 3600 + bcd((mjdTime >> 8) & 0xFF) * 60 +
               bcd(mjdTime & 0xFF);
    }

    static int duration(uint32_t bcdTime)
    {
        return bcd((bcdTime >> 16) & 0xFF) * 3600 + bcd((bcdTime >> 8) & 0xFF) * 60 + bcd(bcdTime & 0xFF);
    }

    // Latin-1 broadcast text to UTF-8.
    static std::string utf8(const uint8_t* text, int length)
    {
        std::string out;
        out.reserve(static_cast<size_t>(length) * 2);
        for (int i = 0; i < length; ++i) {
            uint8_t c = text[i];
            // Control codes are dropped, among them the leading bytes by which DVB text names its
            // character table.
            if (c < 0x20)
                continue;
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                // The first byte carries the top two bits, the second the low six: 0xE7 becomes
                // 0xC3 0xA7.
                out += static_cast<char>(0xC0 | c >> 6);
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }

    void store(const dvbpsi_eit_t* table)
    {
        auto program = m_programs.find(table->i_extension);
        if (program == m_programs.end())
            return;
        exec("BEGIN");
        for (const dvbpsi_eit_event_t* event = table->p_first_event; event; event = event->p_next) {
            // Fresh for each event, so one without a short event descriptor gets empty texts, not
            // the previous event's. With several such descriptors the last one decoded wins.
            std::string language, name, description;
            int rating = 0;
            for (dvbpsi_descriptor_t* d = event->p_first_descriptor; d; d = d->p_next) {
                if (d->i_tag == 0x4D) {
                    if (const dvbpsi_short_event_dr_t* text = dvbpsi_DecodeShortEventDr(d)) {
                        language.assign(reinterpret_cast<const char*>(text->i_iso_639_code), 3);
                        name = utf8(text->i_event_name, text->i_event_name_length);
                        description = utf8(text->i_text, text->i_text_length);
                    }
                } else if (d->i_tag == 0x55) {
                    if (const dvbpsi_parental_rating_dr_t* ratings = dvbpsi_DecodeParentalRatingDr(d))
                        rating = ratings->i_ratings_number ? ratings->p_parental_rating[0].i_rating : 0;
                }
            }
            int64_t start = seconds(event->i_start_time);
            int64_t end = start + duration(event->i_duration);
            sqlite3_bind_int(m_find, 1, program->second);
            sqlite3_bind_int(m_find, 2, event->i_event_id);
            // The id is read before the reset, which ends the row. Zero can mean "not found"
            // because SQLite numbers rows from 1 by default.
            sqlite3_int64 id = sqlite3_step(m_find) == SQLITE_ROW ? sqlite3_column_int64(m_find, 0) : 0;
            sqlite3_reset(m_find);
            if (id) {
                sqlite3_bind_int64(m_update, 1, start);
                sqlite3_bind_int64(m_update, 2, end);
                sqlite3_bind_int(m_update, 3, rating);
                sqlite3_bind_int(m_update, 4, event->i_running_status);
                sqlite3_bind_int(m_update, 5, table->i_version);
                sqlite3_bind_int64(m_update, 6, id);
                sqlite3_step(m_update);
                sqlite3_reset(m_update);
                // The old text goes because the shared code below inserts a new one on either
                // path; otherwise each repeat would add a row.
                sqlite3_bind_int64(m_dropTexts, 1, id);
                sqlite3_step(m_dropTexts);
                sqlite3_reset(m_dropTexts);
            } else {
                sqlite3_bind_int(m_insert, 1, program->second);
                sqlite3_bind_int(m_insert, 2, event->i_event_id);
                sqlite3_bind_int64(m_insert, 3, start);
                sqlite3_bind_int64(m_insert, 4, end);
                sqlite3_bind_int(m_insert, 5, rating);
                sqlite3_bind_int(m_insert, 6, event->i_running_status);
                sqlite3_bind_int(m_insert, 7, table->i_version);
                sqlite3_bind_int(m_insert, 8, table->i_table_id);
                sqlite3_step(m_insert);
                sqlite3_reset(m_insert);
                // Read before the text insert, which would change the last row id.
                id = sqlite3_last_insert_rowid(m_db);
            }
            sqlite3_bind_int64(m_text, 1, id);
            // SQLITE_STATIC makes SQLite keep the pointers without copying; the strings outlive
            // the step, and the next event binds its own before stepping again.
            sqlite3_bind_text(m_text, 2, language.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(m_text, 3, name.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(m_text, 4, description.c_str(), -1, SQLITE_STATIC);
            sqlite3_step(m_text);
            sqlite3_reset(m_text);
            m_stored++;
        }
        exec("COMMIT");
    }

    void exec(const std::string& sql) { sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr); }
    void prepare(sqlite3_stmt** statement, const char* sql) { sqlite3_prepare_v2(m_db, sql, -1, statement, nullptr); }

    sqlite3* m_db = nullptr;
    dvbpsi_t* m_handle = nullptr;
    std::map<uint16_t, int> m_programs;
    sqlite3_stmt* m_find = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    sqlite3_stmt* m_update = nullptr;
    sqlite3_stmt* m_dropTexts = nullptr;
    sqlite3_stmt* m_text = nullptr;
    size_t m_stored = 0;
};
