// Reports the process-wide state that the toolkit builds from the command
// line and the system locale, for tests that need a fresh process per case.
//   ui_probe variables [arguments...]  -> one "name=value" line per value
//   ui_probe language                  -> the loaded and default languages and
//                                         Qt's text of a button in the latter
#include "DictionaryHandler.h"
#include "ScreenGeometryUtils.h"
#include "VariableHandler.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);

    if (mode == QLatin1String("variables")) {
        VariableHandler* variables = VariableHandler::getInstance();
        out << "appdir=" << QCoreApplication::applicationDirPath() << '\n';
        out << "data=" << variables->getVariable("RUDA_SYS_VARIABLE_DATA_PATH", false).toString() << '\n';
        out << "lib=" << variables->getVariable("RUDA_SYS_VARIABLE_LIB_PATH", false).toString() << '\n';
        out << "theme=" << variables->getVariable("RUDA_SYS_VARIABLE_THEME_PATH", true).toString() << '\n';
        out << "cache=" << int(ScreenGeometryUtils::getItemsCacheMode()) << '\n';
        out << "viewport=" << int(ScreenGeometryUtils::getFullScreenViewUpdateMode()) << '\n';
        out << "swipe=" << ScreenGeometryUtils::getSwipeChannelsMode() << '\n';
        out << "opengl=" << int(ScreenGeometryUtils::isUsingOpenGL()) << '\n';
        out << "novideo=" << int(ScreenGeometryUtils::isNoVideo()) << '\n';
        out << "ffimage=" << int(ScreenGeometryUtils::isUsingFfImage()) << '\n';
        out << "smooth=" << int(ScreenGeometryUtils::isSmoothTransformation()) << '\n';
        return 0;
    }
    if (mode == QLatin1String("language")) {
        DictionaryHandler dictionary;
        dictionary.loadTranslations();
        out << "translations=" << dictionary.getTranslations().join(',') << '\n';
        out << "default=" << dictionary.getDefaultLanguage() << '\n';
        dictionary.setLanguage(dictionary.getDefaultLanguage());
        // A text of Qt's own, as its dialog buttons show it.
        out << "qt-cancel=" << QCoreApplication::translate("QPlatformTheme", "Cancel") << '\n';
        return 0;
    }
    return 2;
}
