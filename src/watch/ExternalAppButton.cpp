/*
 * Builds a view-bar button for an external application from theme entries, and builds none unless
 * the theme's icon sheet holds the named icon.
 */
#include "ExternalAppButton.h"

#include "Properties.h"
#include "SvgTool.h"
#include "TextIconButton.h"
#include "ThemeHandler.h"
#include "VariableHandler.h"
#include "ViewBarButtonFactory.h"
#include "ViewBarView.h"

namespace {

QString generalString(Properties* theme, const char* key)
{
    return QString::fromStdString(theme->getString(key, std::string()));
}

} // namespace

ButtonBase* ExternalAppButton::create(ViewBarView* bar, QString* url)
{
    Properties* theme = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("general.properties"));
    const QString iconId = generalString(theme, "external_app_icon_name");
    // The parts are joined without a separator, so the theme path has to end with one.
    const QString iconFile =
        VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true).toString() +
        QStringLiteral("icons/icons.svg");
    if (iconId.isEmpty() || !SvgTool::getInstance()->isIconValid(iconFile, iconId))
        return nullptr;
    // Written after the icon check: when null is returned, the caller's string is unchanged. A
    // null url is allowed.
    if (url)
        *url = generalString(theme, "external_app_url_name");
    return ViewBarButtonFactory::getTextIconButton(ButtonBase::ButtonExternalApp, iconId,
                                                   generalString(theme, "external_app_name"), bar);
}
