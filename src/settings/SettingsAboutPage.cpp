#include "SettingsAboutPage.h"

#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "ThemeHandler.h"
#include "ThemeValues.h"

#include <QGridLayout>
#include <QLabel>

SettingsAboutPage::SettingsAboutPage(QString versionText) : QWidget(nullptr), _versionLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("SettingsAboutPage"));
    _versionLabel->setObjectName(QStringLiteral("SettingsAboutPage-VersionLabel"));
    Properties* theme = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("intro.properties"));
    _versionLabel->setFont(ScreenGeometryUtils::getFont(themeString(theme, "text-font", "Arial, 15, 0, 0;"), true));
    _versionLabel->setText(QStringLiteral("<b>1. Release Notes</b><br><br>") + versionText.toHtmlEscaped());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    initializeLayout();
}

void SettingsAboutPage::initializeLayout()
{
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid) {
        grid = new QGridLayout(this);
        grid->addWidget(_versionLabel, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    }
    grid->setContentsMargins(0, 0, 0, 0);
    _versionLabel->setContentsMargins(0, 0, 0, 0);
    grid->invalidate();
    grid->activate();
}
