#include "LocationNames.h"

namespace {

// The locations every installation has: the scan of the whole band and the
// sample multiplexes of the virtual tuner stick.
const char* const kProgramLocations[] = {
    QT_TRANSLATE_NOOP("LocationNames", "Full Scan"),
    QT_TRANSLATE_NOOP("LocationNames", "Sample multiplexes"),
};

} // namespace

QString LocationNames::displayName(const QString& location)
{
    for (const char* name : kProgramLocations) {
        if (location == QLatin1String(name))
            return tr(name);
    }
    return location;
}

QString LocationNames::folded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            result.append(c);
    }
    return result.toCaseFolded();
}
