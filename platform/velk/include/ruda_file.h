/* Files, paths and directory walks. */
#ifndef RUDA_FILE_H
#define RUDA_FILE_H

#include <stdio.h>

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

/* The size of the path buffers that callers pass around. */
#define RUDA_FILE_PATH_SIZE 256

/* An open file; the record belongs to the caller and may be allocated zeroed. */
typedef struct ruda_file {
    FILE* stream;
} ruda_file_t;

/* 0 when the path exists, non-zero otherwise. */
int ruda_file_exists(const char* path);

/* Modes: "r" read; "w" write, created or truncated; "w+" read and write,
 * created or truncated; "a" append, created when missing; "rw" read and write,
 * created when missing and never truncated. */
int ruda_file_open(ruda_file_t* file, const char* path, const char* mode);
/* Reads up to size bytes; *length gets the count. Answers RUDA_ERROR_END when
 * nothing could be read (end of file) and RUDA_ERROR on a read error. */
int ruda_file_read(ruda_file_t* file, void* buffer, size_t size, size_t* length);
/* Writes all bytes or answers RUDA_ERROR. */
int ruda_file_write(ruda_file_t* file, const void* bytes, size_t length);
/* Moves to the absolute offset from the start of the file. */
int ruda_file_seek(ruda_file_t* file, int64_t offset);
/* *size gets the file's length in bytes; the position is kept. */
int ruda_file_size(ruda_file_t* file, int64_t* size);
int ruda_file_close(ruda_file_t* file);
int ruda_file_remove(const char* path);

/* Creates every directory named in path before its last '/', so a file path
 * gets its parent directories and a path ending in '/' is created whole.
 * 0 when they exist afterwards. */
int ruda_file_path_create(const char* path);
/* out = directory + '/' + name (no doubled '/'); RUDA_ERROR_TOO_LONG when the
 * result does not fit size bytes. flags is reserved and must be 0. */
int ruda_file_path_join(char* out, size_t size, const char* directory, const char* name, int flags);

/* Replaces, in place, the characters that must not stand in a file name:
 * control characters and \ : * ? " < > |. With is_path 0 the text is one name,
 * so '/' is replaced too, as are the names "." and "..". The text is cut to
 * size - 1 bytes. */
int ruda_file_legalize_filename(char* name, size_t size, int is_path);

enum ruda_file_entry_type {
    RUDA_FILE_ENTRY_OTHER = 0,
    RUDA_FILE_ENTRY_DIRECTORY = 1,
    RUDA_FILE_ENTRY_FILE = 2
};

/* State of one directory walk; the caller zeroes it before the first read. */
typedef struct ruda_file_directory_entry {
    void* handle;
    char path[RUDA_FILE_PATH_SIZE];
    char name[RUDA_FILE_PATH_SIZE];
    int type; /* enum ruda_file_entry_type */
} ruda_file_directory_entry_t;

/* Fills the entry with the next name of the directory ("." and ".." are left
 * out) and answers 0; RUDA_ERROR_END after the last one, RUDA_ERROR when the
 * directory cannot be read. */
int ruda_file_directory_read(const char* directory, ruda_file_directory_entry_t* entry);
/* Ends the walk; the entry may be read again from the start afterwards. */
int ruda_file_directory_close(ruda_file_directory_entry_t* entry);

RUDA_EXTERN_C_END

#endif
