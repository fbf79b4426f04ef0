/*
 * Loads a theme's icons and style sheet from disk and the built-in fonts from compiled resources.
 * Each step stands alone and reports its own result, so one failing does not undo another.
 */
#include "ThemeResources.h"

#include "Logging.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QResource>

namespace {

const char* const kSource = "src/shell/ThemeResources";

} // namespace

bool ThemeResources::registerResources(const QString& themeDirectory)
{
    // The file name is appended directly, so the directory must end with a separator:
    // "themes/dark/" gives "themes/dark/icons.rcc".
    if (QResource::registerResource(themeDirectory + QStringLiteral("icons.rcc"))) // root path empty
        return true;
    errPrintfStyle(msSinceStart(), kSource, __LINE__, "registering resources failed!");
    return false;
}

void ThemeResources::unregisterResources(const QString& themeDirectory)
{
    // The path must match the one used for registering, or Qt finds nothing to remove.
    QResource::unregisterResource(themeDirectory + QStringLiteral("icons.rcc"));
}

bool ThemeResources::loadStyleSheet(const QString& themeDirectory)
{
    QFile file(themeDirectory + QStringLiteral("style.qss"));
    if (!file.open(QIODevice::ReadOnly)) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Loading Qt Style Sheet failed: %s",
                       qPrintable(file.errorString()));
        return false;
    }
    QByteArray text = file.readAll();
    // Only the text before the first zero byte is used as the style sheet.
    const int end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    // Needs the application object to exist already.
    qApp->setStyleSheet(QString::fromUtf8(text));
    return true;
}

int ThemeResources::loadApplicationFonts()
{
    // The fonts live in the static library, whose resources are not
    // registered by themselves.
    Q_INIT_RESOURCE(fonts);
    int loaded = 0;
    for (const char* font : {":/DISTROB_.ttf", ":/DISTRO__.ttf"}) {
        // A negative id means failure; the loop still tries the other font, so the result ranges
        // from 0 to 2.
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(font)) < 0)
            errPrintfStyle(msSinceStart(), kSource, __LINE__, "Font loading failed");
        else
            ++loaded;
    }
    return loaded;
}
