/*
 * Walks a directory with readdir. The constructor already loads the first entry, so a caller tests
 * hasMore, uses the entry and then calls next. Each step also stores the entry's stat result, from
 * which isDirectory and isRegular answer.
 */
#include "CeDirectory.h"

#include <dirent.h>
#include <sys/stat.h>

const std::string CeDirectory::pathSeparator = "/";
const std::string CeDirectory::libraryExtension = ".so";

struct CeDirectory::Record {
    DIR* stream = nullptr;
    struct stat status {};
    bool statusValid = false;
};

CeDirectory::CeDirectory(std::string path)
    : _path(std::move(path))
    , _hasMore(true)
    , _record(new Record)
{
    _record->stream = opendir(_path.c_str());
    if (!_record->stream) {
        _hasMore = false;
        return;
    }
    next();
}

CeDirectory::~CeDirectory()
{
    close();
    delete _record;
}

void CeDirectory::next()
{
    if (!_record->stream) {
        _hasMore = false;
        return;
    }
    struct dirent* entry = readdir(_record->stream);
    if (!entry) {
        _hasMore = false;
        _name.clear();
        _fullPath.clear();
        _record->statusValid = false;
        return;
    }
    // The entries "." and ".." are not filtered out.
    _name = entry->d_name;
    _fullPath = _path + pathSeparator + _name;
    // stat follows symbolic links; for a dangling link it fails and both type tests answer false.
    _record->statusValid = stat(_fullPath.c_str(), &_record->status) == 0;
}

bool CeDirectory::isDll()
{
    // Only the last suffix counts: "libx.so.1" ends in ".1" and does not match.
    size_t dot = _name.rfind('.');
    return dot != std::string::npos && _name.compare(dot, std::string::npos, libraryExtension) == 0;
}

bool CeDirectory::isDirectory()
{
    return _record->statusValid && S_ISDIR(_record->status.st_mode);
}

bool CeDirectory::isRegular()
{
    return _record->statusValid && S_ISREG(_record->status.st_mode);
}

void CeDirectory::close()
{
    if (_record->stream) {
        closedir(_record->stream);
        // Lets close run twice, and makes a later next end the walk.
        _record->stream = nullptr;
    }
}
