/*
 * Keeps named values in one process-wide hash, in which a key prefix separates the public from the
 * private namespace, so the same name may exist in both. The constructor stores a default for each
 * known name, gathers the command-line options in local variables and only then hands the
 * rendering switches to ScreenGeometryUtils and stores the directories. It reads the arguments and
 * the application directory, so the QCoreApplication must exist before the first getInstance().
 * Afterwards setVariable() changes values and signals the change, while the insert methods write
 * silently.
 */
#include "VariableHandler.h"

#include "CommandLineScan.h"
#include "ProgramFiles.h"
#include "ScreenGeometryUtils.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Callers pass names without the prefix; "VOLUME" stored publicly becomes the key "PUB_VOLUME".
const QString kPublicPrefix = QStringLiteral("PUB_");
const QString kPrivatePrefix = QStringLiteral("PRI_");

// Each suffix yields two public variables, a font and a colour: "LABEL" gives RUDA_SYS_FONT_LABEL
// and RUDA_SYS_COLOR_LABEL.
const char* const kFontAndColourSuffixes[] = {
    "LABEL", "COMBO", "TOOLTIP", "BUTTON", "BAD_SIGNAL", "PROGRAMLIST_TIME",
    "PROGRAMLIST_PROGRAM", "SERVICEGUIDELIST_PROGRAM", "PROVIDERLIST_PROGRAM", "PROGRAM_DELIMETER",
};

// Stored as the integer 0, so a reader gets a valid number before the first real update.
const char* const kZeroStatus[] = {
    "RUDA_SYS_VARIABLE_SIGNAL", "RUDA_SYS_VARIABLE_SIGNAL_QUALITY", "RUDA_SYS_VARIABLE_SIGNAL_STRENGTH",
    "RUDA_SYS_VARIABLE_FREQUENCY", "RUDA_SYS_VARIABLE_BANDWIDTH", "RUDA_SYS_VARIABLE_SCAN_PERCENT",
    "RUDA_SYS_VARIABLE_SCAN_CHANNELS_FOUND", "RUDA_SYS_VARIABLE_PLAYING_PROGRAM_PERCENT",
};

const char* const kEmptyTextStatus[] = {
    "RUDA_SYS_VARIABLE_CURRENT_PROVIDER_NAME", "RUDA_SYS_VARIABLE_CURRENT_PROTOCOL_NAME",
    "RUDA_SYS_VARIABLE_PLAYING_PROVIDER_NAME", "RUDA_SYS_VARIABLE_PLAYING_PROTOCOL_NAME",
    "RUDA_SYS_VARIABLE_CURRENT_SERVICE_ICON_IMAGE", "RUDA_SYS_VARIABLE_CURRENT_SERVICE_NAME",
    "RUDA_SYS_VARIABLE_PLAYING_SERVICE_ICON_IMAGE", "RUDA_SYS_VARIABLE_PLAYING_SERVICE_NAME",
    "RUDA_SYS_VARIABLE_CURRENT_PROGRAM_NAME", "RUDA_SYS_VARIABLE_CURRENT_PROGRAM_START_DATETIME",
    "RUDA_SYS_VARIABLE_CURRENT_PROGRAM_END_DATETIME", "RUDA_SYS_VARIABLE_CURRENT_PROGRAM_DESCRIPTION",
    "RUDA_SYS_VARIABLE_CURRENT_PROGRAM_REMAINING_TIME", "RUDA_SYS_VARIABLE_PLAYING_PROGRAM_ICON_IMAGE",
    "RUDA_SYS_VARIABLE_PLAYING_PROGRAM_NAME", "RUDA_SYS_VARIABLE_PLAYING_PROGRAM_START_DATETIME",
    "RUDA_SYS_VARIABLE_PLAYING_PROGRAM_END_DATETIME", "RUDA_SYS_VARIABLE_PLAYING_PROGRAM_DESCRIPTION",
    "RUDA_SYS_VARIABLE_PLAYING_PROGRAM_REMAINING_TIME", "RUDA_SYS_VARIABLE_CURRENT_PROGRAM_PARENTAL_RATING",
    "RUDA_SYS_VARIABLE_CURRENT_EPISODE_NAME", "RUDA_SYS_VARIABLE_PLAYING_EPISODE_NAME",
    "RUDA_SYS_VARIABLE_RECORD_PATH", "RUDA_SYS_VARIABLE_TIMESHIFT_BUFFER_SIZE",
};

const char* const kEmptyListStatus[] = {
    "RUDA_SYS_VARIABLE_CURRENT_SERVICE_INTERACTIVITIES", "RUDA_SYS_VARIABLE_PLAYING_SERVICE_INTERACTIVITIES",
    "RUDA_SYS_VARIABLE_CURRENT_PROGRAM_INTERACTIVITIES", "RUDA_SYS_VARIABLE_PLAYING_PROGRAM_INTERACTIVITIES",
};

const char* const kPrivateEmptyText[] = {
    "RUDA_SYS_VARIABLE_CURRENT_SERVICE_ID", "RUDA_SYS_VARIABLE_PLAYING_SERVICE_ID",
    "RUDA_SYS_VARIABLE_CURRENT_PROGRAM_ID", "RUDA_SYS_VARIABLE_PLAYING_PROGRAM_ID",
};

// The rendering switches the command line may set.
struct RenderSwitches {
    // These initial values stay in force when an option is absent or its value is not recognised.
    QGraphicsItem::CacheMode cacheMode = QGraphicsItem::ItemCoordinateCache;
    QGraphicsView::ViewportUpdateMode viewportUpdate = QGraphicsView::SmartViewportUpdate;
    QString swipeMode = QStringLiteral("LEFTNEXT");
    bool openGL = false;
    bool noVideo = false;
    bool ffImage = false;
    bool smooth = false;
};

// Expects the value in upper case already, while the option name is compared as typed. An unknown
// value changes nothing, so an earlier valid one survives it.
void applyModeSwitch(const QString& option, const QString& value, RenderSwitches* switches)
{
    if (option == QLatin1String("-CACHEMODE")) {
        if (value == QLatin1String("ITEMCOORDINATECACHE"))
            switches->cacheMode = QGraphicsItem::ItemCoordinateCache;
        else if (value == QLatin1String("DEVICECOORDINATECACHE"))
            switches->cacheMode = QGraphicsItem::DeviceCoordinateCache;
    } else if (option == QLatin1String("-VIEWPORTUPDATE")) {
        if (value == QLatin1String("SMARTVIEWPORTUPDATE"))
            switches->viewportUpdate = QGraphicsView::SmartViewportUpdate;
        else if (value == QLatin1String("MINIMALVIEWPORTUPDATE"))
            switches->viewportUpdate = QGraphicsView::MinimalViewportUpdate;
        else if (value == QLatin1String("BOUNDINGRECTVIEWPORTUPDATE"))
            switches->viewportUpdate = QGraphicsView::BoundingRectViewportUpdate;
        else if (value == QLatin1String("NOVIEWPORTUPDATE"))
            switches->viewportUpdate = QGraphicsView::NoViewportUpdate;
    } else if (option == QLatin1String("-SWIPECHANNELMODE")) {
        // LEFTNEXT is the initial mode, so only RIGHTNEXT has an effect here.
        if (value == QLatin1String("RIGHTNEXT"))
            switches->swipeMode = QStringLiteral("RIGHTNEXT");
    }
}

} // namespace

VariableHandler* VariableHandler::_instance = nullptr;
// Static like the instance, and filled by the constructor through the insert methods.
QHash<QString, QVariant> VariableHandler::variables;

VariableHandler* VariableHandler::getInstance()
{
    // _instance is assigned only after the constructor has returned. Code that the constructor
    // calls must therefore not come back through getInstance(), or it would start a second
    // construction.
    if (!_instance)
        _instance = new VariableHandler();
    return _instance;
}

// Uses the insert methods and not setVariable(): nobody can be connected to the signal while the
// object is being built.
VariableHandler::VariableHandler()
{
    // The moment of construction as ISO text; nothing here advances it later.
    insertPublicVariable("RUDA_SYS_VARIABLE_CURRENT_DATETIME", QDateTime::currentDateTime().toString(Qt::ISODate));
    insertPublicVariable("RUDA_SYS_VARIABLE_APP_VERSION", QStringLiteral("0.1"));
    insertPublicVariable("RUDA_SYS_VARIABLE_APP_NAME", QStringLiteral("VelkView"));
    // Only a placeholder, overwritten at the end of the constructor once the theme directory is
    // known.
    insertPublicVariable("RUDA_SYS_VARIABLE_THEME_PATH", QString());
    insertPublicVariable("RUDA_SYS_VARIABLE_VOLUME_LEVEL", 0);

    QFont font(QStringLiteral("Verdana"));
    // A pixel size, not a point size, keeps the default text independent of the screen's DPI.
    font.setPixelSize(12);
    font.setStyleHint(QFont::AnyStyle, QFont::PreferAntialias);
    const QColor colour(150, 150, 150, 255);
    for (const char* suffix : kFontAndColourSuffixes) {
        insertPublicVariable(QStringLiteral("RUDA_SYS_FONT_") + QLatin1String(suffix), font);
        insertPublicVariable(QStringLiteral("RUDA_SYS_COLOR_") + QLatin1String(suffix), colour);
    }
    for (const char* name : kZeroStatus)
        insertPublicVariable(QLatin1String(name), 0);
    for (const char* name : kEmptyTextStatus)
        insertPublicVariable(QLatin1String(name), QString());
    for (const char* name : kEmptyListStatus)
        insertPublicVariable(QLatin1String(name), QStringList());
    // The current programme's icon is an image, the playing programme's a text.
    insertPublicVariable("RUDA_SYS_VARIABLE_CURRENT_PROGRAM_ICON_IMAGE", QImage());
    for (const char* name : kPrivateEmptyText)
        insertPrivateVariable(QLatin1String(name), QString());
    // Kept as the text "0", unlike the integer zeros above.
    insertPrivateVariable("RUDA_SYS_VARIABLE_REMINDER_PROACTIVATION_TIME", QStringLiteral("0"));

    // Remains in use only when there is no per-user data directory and no -d option; fullPath()
    // then turns it into the application directory.
    QString dataDir = QStringLiteral("./");
    QString libDir = ProgramFiles::defaultLibraryDirectory();
    QString themeDir = ProgramFiles::defaultThemeDirectory();
    RenderSwitches switches;

    // Called before the options are read, so the per-user directory is created even when -d later
    // selects another one.
    const QString defaultData = defaultDataDirectory();
    if (!defaultData.isEmpty())
        dataDir = defaultData;

    // Read as the start-up reads it (CommandLineScan); an empty value keeps
    // the default there too.
    for (const CommandLineScan::Entry& entry : CommandLineScan::scan(QCoreApplication::arguments())) {
        const QString& option = entry.option;
        if (option == QLatin1String("-d") || option == QLatin1String("-l") || option == QLatin1String("-t")) {
            // Skipping keeps whatever was set so far, be it the default or an earlier occurrence
            // of the option. Otherwise the last occurrence wins.
            if (entry.value.isEmpty())
                continue;
            if (option == QLatin1String("-d"))
                dataDir = entry.value;
            else if (option == QLatin1String("-l"))
                libDir = entry.value;
            else
                themeDir = entry.value;
        } else if (CommandLineScan::takesValue(option) && option.size() > 2) {
            // The length test keeps one-letter options out. Upper-casing makes the values
            // case-insensitive: "minimalviewportupdate" works as well.
            applyModeSwitch(option, entry.value.toUpper(), &switches);
        } else if (option == QLatin1String("-OPENGL")) {
            switches.openGL = true;
        } else if (option == QLatin1String("-NOVIDEO")) {
            switches.noVideo = true;
        } else if (option == QLatin1String("-FFIMAGE")) {
            switches.ffImage = true;
        } else if (option == QLatin1String("-SMOOTH")) {
            switches.smooth = true;
        }
    }

    // Applied once after the whole scan, so the defaults are also written when no option was
    // given.
    ScreenGeometryUtils::useOpenGL(switches.openGL);
    ScreenGeometryUtils::useFfImage(switches.ffImage);
    ScreenGeometryUtils::noVideo(switches.noVideo);
    ScreenGeometryUtils::setSwipeChannelsMode(switches.swipeMode);
    ScreenGeometryUtils::setSmoothTransformation(switches.smooth);
    ScreenGeometryUtils::setItemsCacheMode(switches.cacheMode);
    ScreenGeometryUtils::setFullScreenViewUpdateMode(switches.viewportUpdate);

    // A lone "." is stored as it is, while "./data" with the program in /opt/app becomes
    // /opt/app/data.
    insertPrivateVariable("RUDA_SYS_VARIABLE_DATA_PATH", dataDir.isEmpty() ? QStringLiteral(".") : fullPath(dataDir));
    insertPrivateVariable("RUDA_SYS_VARIABLE_LIB_PATH", libDir.isEmpty() ? QStringLiteral(".") : fullPath(libDir));

    // File names are appended to the theme directory as they are, so it must
    // end with a separator; on this system that is always "/".
    // As the start-up publishes it: the value made absolute, the separator,
    // and made absolute again ("." becomes "./", the program's directory).
    themeDir = fullPath(themeDir);
    // With the program in /opt/app, "./themes/a" is by now /opt/app/themes/a and gains its "/"
    // here; the second fullPath() leaves such an absolute path alone.
    if (!themeDir.endsWith(QLatin1Char('/')) && !themeDir.endsWith(QLatin1Char('\\')))
        themeDir += QLatin1Char('/');
    insertPublicVariable("RUDA_SYS_VARIABLE_THEME_PATH", fullPath(themeDir));
}

QVariant VariableHandler::getVariable(QString name, bool isPublic)
{
    // value() does not add an entry for a missing name, as operator[] would.
    return variables.value((isPublic ? kPublicPrefix : kPrivatePrefix) + name);
}

void VariableHandler::setVariable(const QString& name, QVariant value, bool isPublic)
{
    const QString key = (isPublic ? kPublicPrefix : kPrivatePrefix) + name;
    const auto found = variables.constFind(key);
    // A name stored for the first time counts as a change and is signalled. Setting an equal value
    // ends here, which also stops two slots from triggering each other endlessly with the same
    // value.
    if (found != variables.constEnd() && found.value() == value)
        return;
    // Stored before the signal, so a slot that calls getVariable() already sees the new value. The
    // signal carries the bare name and does not tell the namespace.
    variables.insert(key, value);
    emit setValue(name, value);
}

void VariableHandler::insertPublicVariable(QString name, QVariant value)
{
    // Overwrites an existing value without a signal, even when the value differs.
    variables.insert(kPublicPrefix + name, value);
}

void VariableHandler::insertPrivateVariable(QString name, QVariant value)
{
    variables.insert(kPrivatePrefix + name, value);
}

QString VariableHandler::fullPath(QString path)
{
    // "../x" does not match, since its second character is a dot, and comes back unchanged.
    if (path.size() < 2 || !(path.startsWith(QLatin1String("./")) || path.startsWith(QLatin1String(".\\"))))
        return path;
    QString result = QCoreApplication::applicationDirPath();
    // The two-character prefix is cut off and the rest appended; for a bare "./" the result is the
    // application directory without a trailing slash.
    if (path.size() > 2)
        result += QLatin1Char('/') + path.mid(2);
    return result;
}

QString VariableHandler::defaultDataDirectory()
{
    // The generic location contains no application name, which is why the subdirectories are added
    // below.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        return QString();
    const QStringList arguments = QCoreApplication::arguments();
    // The directory follows the name the program was started under: /usr/bin/foo gives
    // ".../Velk/foo", and a renamed program or a link gets its own directory.
    const QString program = arguments.isEmpty() ? QCoreApplication::applicationName()
                                                : QFileInfo(arguments.first()).fileName();
    const QString directory = QDir(dataHome).absolutePath() + QStringLiteral("/Velk/") + program;
    // mkpath() also creates missing parents. If it fails, the empty result makes the constructor
    // keep "./".
    if (QDir(directory).exists() || QDir().mkpath(directory))
        return directory;
    return QString();
}
