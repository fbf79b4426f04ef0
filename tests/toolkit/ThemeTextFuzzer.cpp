// Feeds arbitrary bytes to the theme's text parsers: as a property file, and
// as colour, font and gradient texts.
#include "Properties.h"
#include "ScreenGeometryUtils.h"

#include <QTemporaryFile>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Rejected entries are logged as the program logs them; not per input here.
    static const QtMessageHandler quiet = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                                                    const QString&) {});
    (void)quiet;
    // The property file reads from a path; one scratch file serves every input.
    static QTemporaryFile file;
    static const bool opened = file.open();
    if (!opened)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    file.resize(0);
    file.seek(0);
    file.write(bytes);
    file.flush();

    Properties properties(file.fileName());
    properties.getInt("a", 0);
    properties.getString("s", "");
    properties.getBoolean("b", false);
    properties.getStringList("s", "d");
    properties.setIntValue("a", 1);

    const QString text = QString::fromLatin1(bytes);
    ScreenGeometryUtils::createColorFromRGBHex(text, QColor());
    ScreenGeometryUtils::createColorFromRGBAHex(text);
    ScreenGeometryUtils::getFont(text);
    QLinearGradient linear = ScreenGeometryUtils::getLinearGradient(text);
    QRadialGradient radial = ScreenGeometryUtils::getRadialGradient(text);
    ScreenGeometryUtils::getLinearGradientDimensions(text, &linear, QSizeF(100, 50));
    ScreenGeometryUtils::getRadialGradientDimensions(text, &radial, QSizeF(100, 50));
    QColor first, second;
    ScreenGeometryUtils::getGradient(text, &first, &second);
    return 0;
}
