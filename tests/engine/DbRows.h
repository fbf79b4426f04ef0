#pragma once

#include <string>
#include <vector>

#include "ruda_db.h"

// The rows a statement gives on a database file, read through a handle of the
// test's own; the columns of a row joined with '|'.
inline std::vector<std::string> dbRows(const std::string& path, const std::string& sql)
{
    std::vector<std::string> rows;
    ruda_db_t* db = nullptr;
    if (ruda_db_open(path.c_str(), &db, 0) != RUDA_OK)
        return rows;
    ruda_db_result_t* result = nullptr;
    if (ruda_db_execute(db, sql.c_str(), &result) == RUDA_OK) {
        int columns = 0;
        ruda_db_result_num_columns(result, &columns);
        while (ruda_db_result_next_row(result) == RUDA_OK) {
            std::string row;
            for (int i = 0; i < columns; ++i) {
                const char* value = nullptr;
                ruda_db_result_get_str_at(result, i, &value);
                row += (i ? "|" : "") + std::string(value ? value : "");
            }
            rows.push_back(row);
        }
    }
    ruda_db_result_free(result);
    ruda_db_close(db);
    return rows;
}
