/*
 * Computes the widths shared by the intro pages and finds and reads their text files. The
 * constructor derives both widths from the screen units and puts fixed values in place of unusable
 * ones. A derived page first asks for the path of its file and then loads it; a failed load yields
 * a message in place of the text.
 */
#include "ContentPage.h"

#include "Logging.h"
#include "ScreenGeometryUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>

#include <algorithm>

namespace {

const char* const kSource = "src/settings/ContentPage";

} // namespace

int ContentPage::textWidth()
{
    // With a unit of 200, a spacer of 10 and 6 units on screen this gives 3 units, 200 * 3 + 10 *
    // 2 = 620. With a single unit on screen the result is negative, which the constructor replaces
    // for its own fields only.
    const int unit = ScreenGeometryUtils::getDefaultUnitWidth();
    const int spacer = ScreenGeometryUtils::getSpacerWidth();
    const int units = std::min(ScreenGeometryUtils::getDefaultUnitCount() - 1, 3);
    return unit * units + spacer * (units - 1);
}

ContentPage::ContentPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ContentPage"));
    const int unit = ScreenGeometryUtils::getDefaultUnitWidth();
    const int spacer = ScreenGeometryUtils::getSpacerWidth();
    _contentWidth = textWidth();
    // Each unit beyond the fourth adds its width and a spacer: in the example of 6 units, 620 +
    // 210 * 2 = 1040. With four or fewer both widths are equal.
    _contentTotalWidth = _contentWidth + (unit + spacer) * std::max(ScreenGeometryUtils::getDefaultUnitCount() - 4, 0);
    if (_contentTotalWidth <= 0) {
        _contentTotalWidth = 800;
        errPrintfStyle(msSinceStart(), kSource, __LINE__,
                       "SCREEN WIDTH COULD NOT BE READ, USING HARD CODED VALUE 800 FOR CONTENT TOTAL WIDTH");
    }
    if (_contentWidth <= 0) {
        _contentWidth = 600;
        errPrintfStyle(msSinceStart(), kSource, __LINE__,
                       "SCREEN WIDTH COULD NOT BE READ, USING HARD CODED VALUE 600 FOR CONTENT WIDTH");
    }
}

QString ContentPage::introFilePath(const QString& themeDirectory, const QString& fileName)
{
    // The folder is named after the default locale, language and territory together, such as
    // "de_DE".
    const QString translated =
        themeDirectory + QStringLiteral("/intro/") + QLocale().name() + QLatin1Char('/') + fileName;
    if (QFileInfo::exists(translated))
        return translated;
    // Returned without a check that it exists; loadHtmlFile reports a file that is missing.
    return themeDirectory + QStringLiteral("/intro/") + fileName;
}

QString ContentPage::loadHtmlFile(QString path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QTextStream stream(&file);
        return stream.readAll();
    }
    const QString message = QStringLiteral("Couldn't open ") + file.fileName() + QStringLiteral(": ") + file.errorString();
    // The message goes through "%s" because a percent sign in the path would otherwise be read as
    // a format directive.
    errPrintfStyle(msSinceStart(), kSource, __LINE__, "\"%s\"", qUtf8Printable(message));
    return message;
}
