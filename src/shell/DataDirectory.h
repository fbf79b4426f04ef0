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
