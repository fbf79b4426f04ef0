#pragma once

#include "QtLogCapture.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QLocale>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

class QGraphicsScene;

// Shared by the toolkit's tests: the QApplication comes from a global test
// environment (UiTestEnvironment.cpp), which also points the theme variable
// at the project's default theme and sets a 1280 x 720 screen.

namespace uitest {

// The project's default theme directory, ending with "/".
QString defaultThemeDir();

// Points the theme variable at a directory and drops every theme cache, so
// the next lookups read from there. restoreDefaultTheme() undoes it.
void useThemeDir(const QString& directory);
void restoreDefaultTheme();

// Writes a file (creating its directories); returns its path.
QString writeFile(const QString& path, const QByteArray& contents);

// Saves the image under the build's test output for a person to look at.
void keepImage(const QImage& image, const QString& name);

// True when every pixel of the image has the same colour.
bool isBlank(const QImage& image);

// The smallest rectangle of the area holding the pixels the test picks (a
// text's colour, an icon's); a null rectangle when there is none.
QRect inkOf(const QImage& image, const std::function<bool(QColor)>& picked, const QRect& area);
QRect inkOf(const QImage& image, const std::function<bool(QColor)>& picked);

// The mean difference of two images' pixels, per channel (0 to 255; 255
// when their sizes differ): near 0 when one shows what the other does.
double meanDifference(const QImage& shown, const QImage& expected);

// An element of an SVG sheet as Qt's own renderer draws it, at its natural
// size from the top-left corner, on a transparent image of the given size.
QImage svgElement(const QString& sheet, const QString& id, const QSize& size);

// Renders a scene rectangle onto a transparent image.
QImage renderScene(QGraphicsScene& scene, const QRectF& area);

// Makes the scene active as a shown window would, so that its items and the
// widgets embedded in them can take the keyboard focus.
void activateScene(QGraphicsScene& scene);

// Runs the event loop's pending work until the condition holds: 'rounds'
// passes, then, for work another thread has still to post on a loaded
// machine, passes a millisecond apart for up to 30 s. Returns the condition.
bool processEventsUntil(const std::function<bool()>& condition, int rounds = 50);

// Installs the default theme's "style.qss" on the application while it exists.
class ThemeStyleSheet {
public:
    ThemeStyleSheet();
    ~ThemeStyleSheet();
    ThemeStyleSheet(const ThemeStyleSheet&) = delete;
    ThemeStyleSheet& operator=(const ThemeStyleSheet&) = delete;
};

// Makes the locale Qt's default while it exists (dates, clocks and numbers
// as that language writes them, whatever the machine's locale or an earlier
// test left), then puts the one before back.
class ScopedLocale {
public:
    explicit ScopedLocale(const QString& name) { QLocale::setDefault(QLocale(name)); }
    ~ScopedLocale() { QLocale::setDefault(_before); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale _before;
};

} // namespace uitest

