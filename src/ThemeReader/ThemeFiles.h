#pragma once

#include <QString>

// Theme files shared by several views, relative to the theme directory.
// Each source file that includes this header has its own copy.
static const QString VIEW_SVG_FILENAME = QStringLiteral("tvview/view.svg");
static const QString VIEW_PROPERTIES_FILENAME = QStringLiteral("view.properties");
static const QString GWB_PROPERTIES_FILENAME = QStringLiteral("basicbar.properties");
static const QString ESG_SVG_FILENAME = QStringLiteral("icons/icons.svg");
static const QString ESG_PROPERTIES_FILENAME = QStringLiteral("esg.properties");
static const QString RECVIEW_PROPERTIES_FILENAME = QStringLiteral("recordings.properties");
static const QString MMG_PROPERTIES_FILENAME = QStringLiteral("mmg.properties");
static const QString SETTINGS_VIEW_PROPERTIES_FILENAME = QStringLiteral("settings.properties");
static const QString EXTRAS_VIEW_PROPERTIES_FILENAME = QStringLiteral("extras.properties");

// Owner id of the options that the GUI creates itself.
#include <string>
static const std::string _UIOptionOwnerId = "UI_OPTION";
