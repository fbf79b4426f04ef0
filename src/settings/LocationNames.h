#pragma once

#include <QCoreApplication>
#include <QString>

// The names of the scan locations as the user reads them. A location is
// named by its file; the names the program brings itself are translated,
// a town's name is shown as it is. The value chosen stays the file's name.
class LocationNames {
    Q_DECLARE_TR_FUNCTIONS(LocationNames)

public:
    static QString displayName(const QString& location);
    // Lower case without accents, so that typed letters find a name however
    // either is written: "São" and "sao" both give "sao".
    static QString folded(const QString& text);
};
