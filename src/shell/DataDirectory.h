#pragma once

#include <QString>

// The folder where the engine, the plug-ins and the middleware keep their
// databases. It must exist and take files before anything opens a database
// there, or every store of the program fails one by one.
class DataDirectory {
public:
    // Makes the folder with its parents when it is missing and checks that a
    // file can be written in it. Empty when it is ready; otherwise what is
    // wrong, in a sentence for the user.
    static QString prepare(const QString& path);
};

// The running instance's hold on its data directory: an advisory lock
// (flock) on "instance.lock" there, which the system drops when the process
// ends however it ends. The file names the holder's instance channel, so
// that a later start on the same directory can hand its message over even
// under other organisation and application names. One engine per data
// directory: a start that cannot take the lock does not run one.
class DataDirectoryLock {
public:
    explicit DataDirectoryLock(const QString& directory);
    // Releases the lock.
    ~DataDirectoryLock();

    // Takes the lock without waiting and writes the holder's channel name
    // (may be empty) into the file. False when another process holds it, or
    // the file cannot be opened (logged).
    bool tryLock(const QString& channelName);
    bool isLocked() const { return _fd >= 0; }
    // The channel name the holder wrote; empty when it wrote none (yet).
    QString holderChannel() const;
    QString filePath() const { return _path; }

    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

private:
    QString _path;
    int _fd = -1;
};
