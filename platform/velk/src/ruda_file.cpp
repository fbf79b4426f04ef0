/*
 * Wraps stdio streams, path handling and directory listing behind C functions that return RUDA_
 * codes. A stream lives in the caller's ruda_file_t from a successful open until close, and the
 * calls in between reject a null stream. A directory walk keeps its state in the entry's handle,
 * which moves from null to a DirectoryWalk to the address of g_walkEnded, and back to null on
 * close. Many system failures are also logged with the errno text, while expected ones, such as
 * removing a missing file, stay quiet.
 */
#include "ruda_file.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "ruda_debug.h"

namespace {

// Paths longer than this are refused before they reach the system.
constexpr size_t kMaxPathLength = 4095;

// Heap state kept behind an entry's handle between reads, freed when the walk reaches its end or
// when it is closed early. The path is a copy because later reads do not look at their directory
// argument.
struct DirectoryWalk {
    DIR* stream;
    std::string path;
};

// Marks a walk that reached its end; its stream is already closed.
char g_walkEnded;

// Translates the accepted modes to fopen modes, where "e" sets close-on-exec so that child
// processes do not inherit the file. Null means unknown; "rw" is absent because ruda_file_open
// handles it before calling here.
const char* systemMode(const char* mode)
{
    if (std::strcmp(mode, "r") == 0)
        return "rbe";
    if (std::strcmp(mode, "w") == 0)
        return "wbe";
    if (std::strcmp(mode, "w+") == 0)
        return "w+be";
    if (std::strcmp(mode, "a") == 0)
        return "abe";
    return nullptr;
}

bool pathAcceptable(const char* path, const char* call)
{
    if (!path || !*path) {
        ruda_debug_log("%s: empty path", call);
        return false;
    }
    if (std::strlen(path) > kMaxPathLength) {
        ruda_debug_log("%s: path too long (%zu characters)", call, std::strlen(path));
        return false;
    }
    return true;
}

bool forbiddenInName(unsigned char c, bool isPath)
{
    if (c < 0x20 || c == 0x7f)
        return true;
    if (c == '/')
        return !isPath;
    // A zero byte would match strchr's terminator, but the control character test above has
    // already caught it. Bytes from 0x80 up pass, which keeps UTF-8 text intact.
    return std::strchr("\\:*?\"<>|", c) != nullptr;
}

int entryType(const std::string& directory, const dirent* entry)
{
    if (entry->d_type == DT_DIR)
        return RUDA_FILE_ENTRY_DIRECTORY;
    if (entry->d_type == DT_REG)
        return RUDA_FILE_ENTRY_FILE;
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK)
        return RUDA_FILE_ENTRY_OTHER;
    // Only links and entries of unknown type cost a stat. It follows links, so a link to a
    // directory counts as a directory, and a dangling one as other.
    struct stat status {};
    std::string full = directory + "/" + entry->d_name;
    if (stat(full.c_str(), &status) != 0)
        return RUDA_FILE_ENTRY_OTHER;
    if (S_ISDIR(status.st_mode))
        return RUDA_FILE_ENTRY_DIRECTORY;
    if (S_ISREG(status.st_mode))
        return RUDA_FILE_ENTRY_FILE;
    return RUDA_FILE_ENTRY_OTHER;
}

}

extern "C" {

int ruda_file_exists(const char* path)
{
    if (!path || !*path)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // Any failure of access gives "not found", including a parent directory that may not be
    // searched.
    return access(path, F_OK) == 0 ? RUDA_OK : RUDA_ERROR_NOT_FOUND;
}

int ruda_file_open(ruda_file_t* file, const char* path, const char* mode)
{
    if (!file || !mode)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // Cleared before the path and mode checks, so that after a failure there the other calls see a
    // null stream and refuse the file.
    file->stream = nullptr;
    if (!pathAcceptable(path, "ruda_file_open"))
        return RUDA_ERROR_INVALID_ARGUMENT;

    // No fopen mode creates a missing file, keeps existing contents and allows writes at any
    // position: "r+" needs the file, "w+" empties it and "a+" writes at the end. Hence open with
    // O_CREAT and no O_TRUNC, then fdopen.
    if (std::strcmp(mode, "rw") == 0) {
        int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            file->stream = fdopen(fd, "r+b");
            if (!file->stream)
                close(fd);
        }
    } else {
        const char* native = systemMode(mode);
        if (!native) {
            ruda_debug_log("ruda_file_open: unknown mode \"%s\" for %s", mode, path);
            return RUDA_ERROR_INVALID_ARGUMENT;
        }
        file->stream = fopen(path, native);
    }
    if (!file->stream) {
        // A missing file opened for reading is an expected answer, not an error to report.
        if (!(errno == ENOENT && std::strcmp(mode, "r") == 0))
            ruda_debug_log("ruda_file_open: cannot open %s (mode %s): %s", path, mode, std::strerror(errno));
        return RUDA_ERROR;
    }
    return RUDA_OK;
}

int ruda_file_read(ruda_file_t* file, void* buffer, size_t size, size_t* length)
{
    if (length)
        *length = 0;
    if (!file || !file->stream || (!buffer && size > 0))
        return RUDA_ERROR_INVALID_ARGUMENT;
    size_t count = fread(buffer, 1, size, file->stream);
    if (length)
        *length = count;
    // A short read still succeeds, so callers must use the length: asking for 100 bytes with 30
    // left gives RUDA_OK and 30, and the next read gives RUDA_ERROR_END.
    if (count > 0 || size == 0)
        return RUDA_OK;
    return ferror(file->stream) ? RUDA_ERROR : RUDA_ERROR_END;
}

int ruda_file_write(ruda_file_t* file, const void* bytes, size_t length)
{
    if (!file || !file->stream || (!bytes && length > 0))
        return RUDA_ERROR_INVALID_ARGUMENT;
    if (length == 0)
        return RUDA_OK;
    if (fwrite(bytes, 1, length, file->stream) != length) {
        ruda_debug_log("ruda_file_write: %s", std::strerror(errno));
        return RUDA_ERROR;
    }
    return RUDA_OK;
}

int ruda_file_seek(ruda_file_t* file, int64_t offset)
{
    if (!file || !file->stream || offset < 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    return fseeko(file->stream, static_cast<off_t>(offset), SEEK_SET) == 0 ? RUDA_OK : RUDA_ERROR;
}

int ruda_file_size(ruda_file_t* file, int64_t* size)
{
    if (!file || !file->stream || !size)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // Pushes buffered writes to the system first, as fstat would not count them.
    fflush(file->stream);
    struct stat status {};
    if (fstat(fileno(file->stream), &status) != 0)
        return RUDA_ERROR;
    *size = status.st_size;
    return RUDA_OK;
}

int ruda_file_close(ruda_file_t* file)
{
    if (!file || !file->stream)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // Closing flushes what is still buffered, so a failed write may surface only here. The stream
    // is gone even on error, which is why the pointer is cleared either way.
    int error = fclose(file->stream);
    file->stream = nullptr;
    if (error != 0) {
        ruda_debug_log("ruda_file_close: %s", std::strerror(errno));
        return RUDA_ERROR;
    }
    return RUDA_OK;
}

int ruda_file_remove(const char* path)
{
    if (!pathAcceptable(path, "ruda_file_remove"))
        return RUDA_ERROR_INVALID_ARGUMENT;
    if (remove(path) != 0) {
        if (errno != ENOENT)
            ruda_debug_log("ruda_file_remove: cannot remove %s: %s", path, std::strerror(errno));
        return RUDA_ERROR;
    }
    return RUDA_OK;
}

// Creates the directories leading up to the last slash, not the final component: "a/b/c.txt" makes
// "a" and then "a/b", while "a/b/" makes both as well. A path with no slash, or only a leading
// one, needs nothing.
int ruda_file_path_create(const char* path)
{
    if (!pathAcceptable(path, "ruda_file_path_create"))
        return RUDA_ERROR_INVALID_ARGUMENT;
    std::string text(path);
    size_t last = text.rfind('/');
    if (last == std::string::npos || last == 0)
        return RUDA_OK;
    // Starting at index 1 skips the root slash of an absolute path, which would otherwise give an
    // empty directory name.
    for (size_t slash = text.find('/', 1); slash != std::string::npos && slash <= last;
         slash = text.find('/', slash + 1)) {
        std::string directory = text.substr(0, slash);
        if (mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) {
            ruda_debug_log("ruda_file_path_create: cannot create %s: %s", directory.c_str(), std::strerror(errno));
            return RUDA_ERROR;
        }
    }
    // EEXIST is also what mkdir reports when a plain file has the name, so the parent is checked
    // to be a directory.
    struct stat status {};
    std::string parent = text.substr(0, last);
    if (stat(parent.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        ruda_debug_log("ruda_file_path_create: %s is not a directory", parent.c_str());
        return RUDA_ERROR;
    }
    return RUDA_OK;
}

int ruda_file_path_join(char* out, size_t size, const char* directory, const char* name, int flags)
{
    if (!out || size == 0 || !directory || !name)
        return RUDA_ERROR_INVALID_ARGUMENT;
    out[0] = '\0';
    std::string joined(directory);
    // Leading slashes are dropped so that the name is appended below the directory instead of
    // doubling the separator.
    while (*name == '/')
        name++;
    if (!joined.empty() && joined.back() != '/')
        joined += '/';
    joined += name;
    // The extra one is for the terminator: "a" and "b" join to "a/b", which needs 4 bytes. When it
    // does not fit, out stays an empty string, never a cut path.
    if (joined.size() + 1 > size) {
        ruda_debug_log("ruda_file_path_join: %s/%s does not fit %zu bytes", directory, name, size);
        return RUDA_ERROR_TOO_LONG;
    }
    std::memcpy(out, joined.c_str(), joined.size() + 1);
    return RUDA_OK;
}

int ruda_file_legalize_filename(char* name, size_t size, int is_path)
{
    if (!name || size == 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    size_t length = strnlen(name, size);
    if (length >= size) {
        // Cut at a character boundary so that UTF-8 text stays valid.
        length = size - 1;
        // Steps back while the first byte cut off is a continuation byte. With size 5 and "abc"
        // followed by a two-byte character, length goes from 4 to 3, and the whole character is
        // dropped.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
            length--;
        name[length] = '\0';
    }
    for (size_t i = 0; i < length; ++i) {
        if (forbiddenInName(static_cast<unsigned char>(name[i]), is_path != 0))
            name[i] = '_';
    }
    // Both names have special meaning as directory entries, so they become "_" and "__"; in a path
    // they are left alone.
    if (!is_path && (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0))
        std::memset(name, '_', length);
    return RUDA_OK;
}

// Delivers one entry per call. The handle must be null before the first call, which opens the
// directory; later calls continue from the handle.
int ruda_file_directory_read(const char* directory, ruda_file_directory_entry_t* entry)
{
    if (!entry)
        return RUDA_ERROR_INVALID_ARGUMENT;
    if (entry->handle == &g_walkEnded)
        return RUDA_ERROR_END;
    auto* walk = static_cast<DirectoryWalk*>(entry->handle);
    if (!walk) {
        if (!pathAcceptable(directory, "ruda_file_directory_read"))
            return RUDA_ERROR_INVALID_ARGUMENT;
        DIR* stream = opendir(directory);
        if (!stream) {
            ruda_debug_log("ruda_file_directory_read: cannot read %s: %s", directory, std::strerror(errno));
            return RUDA_ERROR;
        }
        walk = new DirectoryWalk{stream, directory};
        entry->handle = walk;
    }
    while (const dirent* next = readdir(walk->stream)) {
        if (std::strcmp(next->d_name, ".") == 0 || std::strcmp(next->d_name, "..") == 0)
            continue;
        std::snprintf(entry->name, sizeof entry->name, "%s", next->d_name);
        std::snprintf(entry->path, sizeof entry->path, "%s", walk->path.c_str());
        entry->type = entryType(walk->path, next);
        return RUDA_OK;
    }
    closedir(walk->stream);
    delete walk;
    // The marker makes further reads return RUDA_ERROR_END without touching the freed walk or
    // starting again. Closing the entry resets it for a new walk.
    entry->handle = &g_walkEnded;
    entry->name[0] = '\0';
    entry->type = RUDA_FILE_ENTRY_OTHER;
    return RUDA_ERROR_END;
}

int ruda_file_directory_close(ruda_file_directory_entry_t* entry)
{
    if (!entry)
        return RUDA_ERROR_INVALID_ARGUMENT;
    // Only an unfinished walk still owns a stream; a finished one was released by the last read,
    // so closing after the end, or twice, is harmless.
    if (entry->handle && entry->handle != &g_walkEnded) {
        auto* walk = static_cast<DirectoryWalk*>(entry->handle);
        closedir(walk->stream);
        delete walk;
    }
    entry->handle = nullptr;
    return RUDA_OK;
}

}
