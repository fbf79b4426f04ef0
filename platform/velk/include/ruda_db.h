/* SQL databases, one handle per file. */
#ifndef RUDA_DB_H
#define RUDA_DB_H

#include <stdarg.h>

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

typedef struct ruda_db ruda_db_t;
typedef struct ruda_db_result ruda_db_result_t;

/* Opens the database file. With create 0 the file must exist; with 1 it is
 * created when missing. A file that is not a sound database is refused
 * (RUDA_ERROR) and left untouched. One handle may be used by several threads. */
int ruda_db_open(const char* path, ruda_db_t** db, int create);
/* Opens the database file, creating it when missing. A file that does not
 * open as a sound database is kept beside it under its name followed by
 * ".damaged" (its log files too), logged, and replaced by an empty database.
 * *fresh (may be null) is 1 when the database holds no table yet: missing,
 * empty or replaced. RUDA_ERROR for a path that is no regular file or a
 * damaged file that cannot be moved aside. */
int ruda_db_open_recovering(const char* path, ruda_db_t** db, int* fresh);
int ruda_db_close(ruda_db_t* db);

/* Runs one statement. A SELECT's rows are read completely before the call
 * returns; *result (when result is not null) must be freed with
 * ruda_db_result_free, also after a failure. In CREATE TABLE the column types
 * "UNSIGNED INTEGER AUTOINCREMENT" and "INTEGER AUTOINCREMENT" make the column
 * the table's auto-numbered key. */
int ruda_db_execute(ruda_db_t* db, const char* sql, ruda_db_result_t** result);
/* The same with the statement made by printf formatting. Text values must have
 * been escaped with ruda_db_escape_string. Values never reach the statement's
 * text: a quoted literal that holds conversions, and a %s whose value is one
 * whole quoted literal, become bound parameters (see ruda_db_format_values). */
int ruda_db_executef(ruda_db_t* db, const char* format, ruda_db_result_t** result, ...)
    RUDA_PRINTF(2, 4);

enum { RUDA_DB_NULL = 0, RUDA_DB_INTEGER = 1, RUDA_DB_TEXT = 2 };

/* A value bound to a "?" of a statement; text is used as given (no escaping). */
typedef struct ruda_db_value {
    int type;
    long long number;
    const char* text;
} ruda_db_value_t;

/* Runs one statement whose "?" parameters take the values in order. The
 * statement is prepared once per handle and kept for the next call with the
 * same text. */
int ruda_db_execute_values(ruda_db_t* db, const char* sql, const ruda_db_value_t* values, int count,
                           ruda_db_result_t** result);

/* A statement made by printf formatting, split into its text and the values
 * of its parameters: every quoted literal of the format that holds a
 * conversion becomes a "?" whose value is the literal's text with escaped
 * quotes undone, and so does a %s outside quotes whose value is one whole
 * quoted literal. With RUDA_DB_FORMAT_NUMBERS in flags, a literal that is a
 * single %d, %i or %u conversion (of any length) gives a whole number instead
 * of a text; with RUDA_DB_FORMAT_RAW_TEXT, %s values in literals are taken as
 * they are (not escaped, so no quote is undone). Other
 * conversions, and every conversion of a statement that is not a query or a
 * change of rows (CREATE, PRAGMA...), are written into the text as printf
 * would. Free with ruda_db_formatted_free. */
typedef struct ruda_db_formatted {
    char* sql;
    ruda_db_value_t* values;
    int count;
} ruda_db_formatted_t;
enum { RUDA_DB_FORMAT_NUMBERS = 1, RUDA_DB_FORMAT_RAW_TEXT = 2 };
int ruda_db_format_values(ruda_db_formatted_t* formatted, int flags, const char* format, va_list args);
void ruda_db_formatted_free(ruda_db_formatted_t* formatted);

/* Doubles every single quote of the text in place; the buffer must have room
 * for the longer text. */
int ruda_db_escape_string(char* text);
/* The number of bytes that ruda_db_escape_string needs for text, with its zero. */
size_t ruda_db_escaped_size(const char* text);

/* *value gets the id of the last row inserted into the table; a caller that
 * needs the next id adds one. */
int ruda_db_get_autoincrement_value(ruda_db_t* db, const char* table, unsigned* value);

/* Makes every change so far durable in the file. */
int ruda_db_save(ruda_db_t* db);

int ruda_db_result_num_rows(ruda_db_result_t* result, int* rows);
int ruda_db_result_num_columns(ruda_db_result_t* result, int* columns);
/* 0 while it steps onto a row (the first call onto the first row), RUDA_ERROR_END after the last. */
int ruda_db_result_next_row(ruda_db_result_t* result);
/* Values of the current row by column name. Texts stay valid until the result
 * is freed; a NULL value reads as "" or 0. RUDA_ERROR_NOT_FOUND for an unknown
 * column, RUDA_ERROR when no row is current. */
int ruda_db_result_get_str(ruda_db_result_t* result, const char* column, const char** value);
int ruda_db_result_get_int(ruda_db_result_t* result, const char* column, int* value);
int ruda_db_result_get_uint(ruda_db_result_t* result, const char* column, unsigned* value);
/* The same by column index, from 0. */
int ruda_db_result_get_str_at(ruda_db_result_t* result, int column, const char** value);
int ruda_db_result_get_int_at(ruda_db_result_t* result, int column, int* value);
int ruda_db_result_get_uint_at(ruda_db_result_t* result, int column, unsigned* value);
/* Null is ignored. */
void ruda_db_result_free(ruda_db_result_t* result);

RUDA_EXTERN_C_END

#endif
