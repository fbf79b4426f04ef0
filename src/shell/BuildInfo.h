#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QString>

// What the About page says of this build: the program's version and the day
// it was built (the build writes the day; SOURCE_DATE_EPOCH fixes it).
class BuildInfo {
    Q_DECLARE_TR_FUNCTIONS(BuildInfo)

public:
    static QString version();
    static QDate buildDate();
    // "Orvik TV 1.0.0, built on December 17, 2025" in the interface language.
    static QString releaseLine();
};
