#pragma once

#include <QColor>
#include <QFont>

class Properties;

// Fonts and colours of the extras window's theme file: a toolkit font text,
// and six hexadecimal digits that give opaque black when they do not parse.
namespace ExtrasTheme {

QFont font(Properties* properties, const char* key, const char* fallback);
QColor color(Properties* properties, const char* key, const char* fallback);

} // namespace ExtrasTheme
