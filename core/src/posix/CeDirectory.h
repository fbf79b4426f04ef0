#pragma once

#include <string>

// A walk over the entries of one directory, in the order the system gives them.
class CeDirectory {
public:
    // Opens the directory and reads its first entry; a directory that does not
    // open gives an empty walk.
    explicit CeDirectory(std::string path);
    virtual ~CeDirectory();

    // Reads the following entry; at the end clears hasMore.
    void next();
    bool hasMore() const { return _hasMore; }
    std::string getName() const { return _name; }
    std::string getFullPath() const { return _fullPath; }
    // The name ends in this system's shared-library suffix, exactly.
    bool isDll();
    bool isDirectory();
    bool isRegular();
    void close();

    static const std::string pathSeparator;
    static const std::string libraryExtension;

    CeDirectory(const CeDirectory&) = delete;
    CeDirectory& operator=(const CeDirectory&) = delete;

private:
    struct Record;

    std::string _path;
    std::string _name;
    std::string _fullPath;
    bool _hasMore;
    Record* _record;
};
