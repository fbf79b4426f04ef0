#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "TsBuilder.h"
#include "mpeg2_si_sql.h"
#include "mpeg2_si_tables.h"
#include "ruda_db.h"
#include "sbtvd_schema.h"
#include "sbtvd_section.h"

// A fresh SBTVD service database in a temporary directory, with the reads
// the tests make of it.
class SiDatabase {
public:
    SiDatabase()
    {
        EXPECT_EQ(ruda_db_open(m_dir.file("provider.dat").c_str(), &m_db, 1), RUDA_OK);
        ruda_sbtvd_create_db(m_db);
    }
    ~SiDatabase() { ruda_db_close(m_db); }
    SiDatabase(const SiDatabase&) = delete;
    SiDatabase& operator=(const SiDatabase&) = delete;

    ruda_db_t* db() const { return m_db; }

    // The column of every row of the statement, as text.
    std::vector<std::string> texts(const mpeg2_si::Statement& sql, const char* column) const
    {
        std::vector<std::string> values;
        mpeg2_si::Rows rows;
        EXPECT_TRUE(rows.run(m_db, sql)) << sql.sql;
        while (rows.next())
            values.push_back(rows.text(column));
        return values;
    }
    std::vector<int> numbers(const mpeg2_si::Statement& sql, const char* column) const
    {
        std::vector<int> values;
        for (const std::string& text : texts(sql, column))
            values.push_back(text.empty() ? 0 : std::stoi(text));
        return values;
    }
    std::string text(const mpeg2_si::Statement& sql, const char* column) const
    {
        auto all = texts(sql, column);
        return all.empty() ? "<no row>" : all.front();
    }
    int number(const mpeg2_si::Statement& sql, const char* column) const
    {
        auto all = numbers(sql, column);
        return all.empty() ? -999 : all.front();
    }
    int rows(const std::string& table) const { return static_cast<int>(texts("SELECT * FROM " + table + ";", "id").size()); }

private:
    TempDir m_dir;
    ruda_db_t* m_db = nullptr;
};

// What a receiver tuned to a listed frequency tells the handlers.
inline mpeg2_multiplex_info tunedTo(int listedFrequency, int taskId = 0)
{
    mpeg2_multiplex_info info{};
    info.frequency = listedFrequency;
    info.tune_offset = 142857;
    info.bandwidth = 6000000;
    info.multiplex_id = -1;
    info.network_id = -1;
    info.cell_id = -1;
    info.ts_id = -1;
    info.on_id = -1;
    info.task_id = taskId;
    return info;
}

// Hands a section to the provider the way its task does.
inline int store(ruda_db_t* db, mpeg2_multiplex_info& info, const tsbuilder::Bytes& section,
                 velk_section_filter* filter = nullptr, int receiverWord = 0)
{
    return ruda_sbtvd_store_section(db, &info, section.data(), static_cast<int>(section.size()), receiverWord, filter);
}

// The same for a section that came on a PID (the PMT handler takes it from
// the filter the task hands over).
inline int storeOnPid(ruda_db_t* db, mpeg2_multiplex_info& info, const tsbuilder::Bytes& section, uint16_t pid)
{
    velk_section_filter filter{};
    filter.pid = pid;
    return store(db, info, section, &filter);
}
