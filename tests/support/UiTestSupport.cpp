/*
 * Helpers for GUI tests: switching the theme, drawing scenes and SVG elements into images,
 * measuring those images and running the event loop until something holds. The drawing functions
 * start from a transparent image, so what isBlank(), inkOf() and meanDifference() find in it was
 * painted.
 */
#include "UiTestSupport.h"

#include "SvgTool.h"
#include "ThemeHandler.h"
#include "VariableHandler.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>

#include <chrono>
#include <thread>

namespace uitest {

QString defaultThemeDir()
{
    return QStringLiteral(ORVIK_THEME_DIR);
}

void useThemeDir(const QString& directory)
{
    ThemeHandler::cleanup();
    SvgTool::getInstance()->cleanup();
    VariableHandler::getInstance()->setVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), directory, true);
}

void restoreDefaultTheme()
{
    useThemeDir(defaultThemeDir());
}

// Makes missing parent directories and replaces an existing file. The path comes back even when
// the file could not be opened.
QString writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(contents);
    return path;
}

void keepImage(const QImage& image, const QString& name)
{
    const QString directory = QStringLiteral(ORVIK_TEST_OUTPUT_DIR "/ui");
    QDir().mkpath(directory);
    image.save(directory + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Blank means one colour throughout, alpha included, whichever colour that is; a null image counts
// as blank too.
bool isBlank(const QImage& image)
{
    if (image.isNull())
        return true;
    // In this format each pixel is one QRgb, which is what lets the scan lines be read as QRgb
    // arrays below.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = argb.pixel(0, 0);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (line[x] != first)
                return false;
        }
    }
    return true;
}

// Gives the smallest rectangle around the picked pixels, in the image's coordinates, or a null one
// when none is picked. Hits at (3, 5) and (7, 6) give x 3, y 5, width 5, height 2. Parts of the
// area outside the image are ignored.
QRect inkOf(const QImage& image, const std::function<bool(QColor)>& picked, const QRect& area)
{
    QRect found;
    const QRect pixels = area.intersected(image.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (picked(image.pixelColor(x, y)))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

QRect inkOf(const QImage& image, const std::function<bool(QColor)>& picked)
{
    return inkOf(image, picked, image.rect());
}

// The mean over all pixels and four channels, from 0 for equal images to 255. In a 2 x 1 image
// where one channel of one pixel is off by 80, it is 80 / (4 * 2) = 10. Null or differently sized
// images get the maximum.
double meanDifference(const QImage& shown, const QImage& expected)
{
    if (shown.size() != expected.size() || shown.isNull())
        return 255;
    const QImage a = shown.convertToFormat(QImage::Format_ARGB32);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            total += std::abs(qRed(left[x]) - qRed(right[x])) + std::abs(qGreen(left[x]) - qGreen(right[x])) +
                     std::abs(qBlue(left[x]) - qBlue(right[x])) + std::abs(qAlpha(left[x]) - qAlpha(right[x]));
        }
    }
    return total / (4.0 * a.width() * a.height());
}

QImage svgElement(const QString& sheet, const QString& id, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(sheet);
    QPainter painter(&image);
    // The element is drawn at its own size from the top left corner, not stretched to the image;
    // what goes beyond the image is cut off.
    renderer.render(&painter, id, QRectF(QPointF(0, 0), renderer.boundsOnElement(id).size()));
    return image;
}

QImage renderScene(QGraphicsScene& scene, const QRectF& area)
{
    QImage image(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    return image;
}

// A scene without an active window around it gets no activation, so the event is sent by hand; it
// is handled before this returns.
void activateScene(QGraphicsScene& scene)
{
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&scene, &activate);
}

// The first rounds run without sleeping, then up to 30 s follow with 1 ms pauses for work that
// needs real time. The condition is evaluated repeatedly, once more for the result, so it should
// change nothing.
bool processEventsUntil(const std::function<bool()>& condition, int rounds)
{
    for (int i = 0; i < rounds && !condition(); ++i)
        QCoreApplication::processEvents();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

ThemeStyleSheet::ThemeStyleSheet()
{
    // The name is joined without a separator, so the theme directory has to end in a slash.
    QFile file(defaultThemeDir() + QStringLiteral("style.qss"));
    if (file.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
}

ThemeStyleSheet::~ThemeStyleSheet()
{
    qApp->setStyleSheet(QString());
}

} // namespace uitest

