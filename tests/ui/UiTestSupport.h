#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <string>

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

} // namespace uitest

// Collects Qt's messages of critical level while it exists.
class QtLogCapture {
public:
    QtLogCapture();
    ~QtLogCapture();
    QtLogCapture(const QtLogCapture&) = delete;
    QtLogCapture& operator=(const QtLogCapture&) = delete;

    QStringList lines() const;
    int count(const QString& text) const;
    bool contains(const QString& text) const { return count(text) > 0; }
    void clear();
};
