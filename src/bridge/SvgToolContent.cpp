// The engine content forms of SvgTool's logo calls: they live with the
// engine bridge, since the toolkit itself does not link the engine.
#include "SvgTool.h"

#include "AvContent.h"
#include "EngineLogoLookup.h"
#include "Properties.h"
#include "ThemeHandler.h"

// Returns a null pixmap for null content or when no logo is found; no default icon is substituted
// here.
QPixmap SvgTool::getChannelIcon(AvContent* content, int width, int height)
{
    if (!content)
        return QPixmap();
    Properties* channelBar = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("channelbar.properties"));
    const QString directory = QString::fromLatin1(channelBar->getString("channel_icons_path", "channelicons").c_str());
    // The directory comes from channelbar.properties, with "channelicons" as the fallback, and
    // selects the logo database.
    LogoLookup* logos = ThemeHandler::getInstance()->getLogoDatabase(directory);
    std::string path;
    // An engine lookup can judge the content object itself; any other lookup gets just its name.
    if (auto* engineLogos = dynamic_cast<EngineLogoLookup*>(logos))
        path = engineLogos->getFilename(content);
    else
        path = logos->getFilename(content->getName());
    if (path.empty())
        return QPixmap();
    const QImage image = getChannelIconWithUrl(QString::fromStdString(path));
    return scaledLogo(QPixmap::fromImage(image), width, height);
}

// Chooses by stream type alone and never consults the logo database, so channels of one type share
// an icon at a given size.
QPixmap SvgTool::getDefaultChannelIcon(AvContent* content, int width, int height)
{
    if (!content)
        return QPixmap();
    return getDefaultChannelIconForStreamType(content->getStreamType(), width, height);
}
