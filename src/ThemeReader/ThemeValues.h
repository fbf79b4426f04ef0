#pragma once

#include "Properties.h"
#include "VariableHandler.h"

#include <QString>

// Small readers shared by the widgets that take their look from the theme.

// The theme directory, ending with "/"; theme files are this + a relative path.
inline QString themeDirectory()
{
    return VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true).toString();
}

// A string entry of a theme file as a QString; the default when the file is null.
inline QString themeString(const Properties* file, const char* key, const char* defaultValue)
{
    if (!file)
        return QString::fromLatin1(defaultValue);
    return QString::fromLatin1(file->getString(key, defaultValue).c_str());
}
