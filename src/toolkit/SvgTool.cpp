/*
 * Draws SVG elements into pixmaps and icons and fetches channel logos by name or path. Drawing
 * goes through getRenderer(), which parses a sheet on first demand; getIcon() puts its own cache
 * in front of that, while loadIconFromSvg() draws anew on each call. Logos take another path: a
 * database turns the name into a file path, getChannelIconWithUrl() loads the image, and
 * scaledLogo() fits it to the requested size.
 */
#include "SvgTool.h"

#include "LogoLookup.h"
#include "Logging.h"
#include "Properties.h"
#include "ThemeFiles.h"
#include "ThemeHandler.h"
#include "VariableHandler.h"

#include <QFileInfo>
#include <QGraphicsSvgItem>
#include <QMutexLocker>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QSvgRenderer>

namespace {

const char* const kSource = "src/toolkit/SvgTool";

QString themeDirectory()
{
    return VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true).toString();
}

} // namespace

SvgTool* SvgTool::_instance = nullptr;

SvgTool* SvgTool::getInstance()
{
    if (!_instance)
        _instance = new SvgTool();
    return _instance;
}

SvgTool::~SvgTool()
{
    cleanup();
}

// The result is not null, but it can be an invalid renderer. The cache owns it, so a pointer kept
// by a caller dangles after cleanup().
QSvgRenderer* SvgTool::getRenderer(QString file)
{
    // Held over lookup, parsing and insertion, so that two threads asking for the same sheet end
    // up with one renderer.
    QMutexLocker locker(&_rendererMutex);
    QSvgRenderer* renderer = _renderers.value(file);
    if (renderer)
        return renderer;
    renderer = new QSvgRenderer(file);
    // Kept even when invalid, so a broken sheet is reported and parsed once.
    if (!renderer->isValid())
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "cannot load SVG file %s", qUtf8Printable(file));
    _renderers.insert(file, renderer);
    return renderer;
}

bool SvgTool::isIconValid(QString file, QString id)
{
    return getRenderer(file)->elementExists(id);
}

QPixmap SvgTool::loadIconFromSvg(QString const& file, QString const& id)
{
    QSvgRenderer* renderer = getRenderer(file);
    // A missing element has no bounds, so there is nothing to draw.
    if (!renderer->elementExists(id)) {
        // getRenderer() has already reported a broken sheet; only a missing element in a readable
        // one is news here.
        if (renderer->isValid())
            errPrintfStyle(msSinceStart(), kSource, __LINE__, "no element \"%s\" in %s", qUtf8Printable(id),
                           qUtf8Printable(file));
        return QPixmap();
    }
    QGraphicsSvgItem item;
    item.setSharedRenderer(renderer);
    item.setElementId(id);
    const QRectF bounds = item.boundingRect();
    // Fractions are cut off: 24.6 x 24.6 gives 24 x 24. An element less than one unit wide or high
    // gives a null pixmap, which cannot be painted on.
    QPixmap pixmap(int(bounds.width()), int(bounds.height()));
    if (pixmap.isNull())
        return pixmap;
    // A new pixmap has undefined contents, so it has to be cleared before the element is drawn
    // over it.
    pixmap.fill(QColor(0, 0, 0, 0));
    QPainter painter(&pixmap);
    QStyleOptionGraphicsItem option;
    item.paint(&painter, &option, nullptr);
    return pixmap;
}

QString SvgTool::iconKey(const QString& file, const QString& id, const QSize& size)
{
    // Line breaks keep the parts apart: a.svg, ok and 32 x 24 become three lines, the last one
    // "32x24".
    return file + QLatin1Char('\n') + id + QLatin1Char('\n') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height());
}

QIcon SvgTool::getIcon(QString file, QString id, QSize size)
{
    if (file.isEmpty() || id.isEmpty())
        return QIcon();
    const QString key = iconKey(file, id, size);
    const auto cached = _icons.constFind(key);
    if (cached != _icons.constEnd())
        return cached.value();

    QSvgRenderer* renderer = getRenderer(file);
    // Unlike loadIconFromSvg(), this goes on after the message: the transparent icon is cached as
    // well, so the same key is not reported again until cleanup().
    if (renderer->isValid() && !renderer->elementExists(id))
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "no element \"%s\" in %s", qUtf8Printable(id),
                       qUtf8Printable(file));

    QPixmap pixmap(size);
    pixmap.fill(QColor(0, 0, 0, 0));
    // An empty size makes a null pixmap; nothing is drawn and the icon stays null.
    if (!pixmap.isNull()) {
        QGraphicsSvgItem item;
        item.setSharedRenderer(renderer);
        item.setElementId(id);
        QPainter painter(&pixmap);
        QStyleOptionGraphicsItem option;
        item.paint(&painter, &option, nullptr);
    }
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    _icons.insert(key, icon);
    return icon;
}

QPixmap SvgTool::getIconPixmap(QString file, QString id, QSize size)
{
    return getIcon(file, id, size).pixmap(size, QIcon::Normal, QIcon::Off);
}

QPixmap SvgTool::scaledLogo(const QPixmap& pixmap, int width, int height) const
{
    // A dimension of 0 means "follow the aspect ratio". A 100 x 50 logo becomes 60 x 30 for width
    // 60 and height 0, but is stretched to 60 x 60 when both are 60. With both 0 it keeps its
    // size.
    if (pixmap.isNull())
        return pixmap;
    if (width > 0 && height == 0)
        return pixmap.scaledToWidth(width, Qt::FastTransformation);
    if (width == 0 && height > 0)
        return pixmap.scaledToHeight(height, Qt::FastTransformation);
    if (width > 0 && height > 0)
        return pixmap.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return pixmap;
}

QPixmap SvgTool::getDefaultChannelIconForStreamType(int streamType, int width, int height)
{
    // The two parts are joined without a separator, so one of them has to supply the slash.
    const QString sheet = themeDirectory() + ESG_SVG_FILENAME;
    QPixmap pixmap;
    if (streamType == STREAM_TYPE_AUDIO)
        pixmap = loadIconFromSvg(sheet, QStringLiteral("icon_default_audio"));
    else if (streamType == STREAM_TYPE_VIDEO)
        pixmap = loadIconFromSvg(sheet, QStringLiteral("icon_default_video"));
    // Any other stream type leaves the pixmap null, and scaledLogo() passes that through.
    return scaledLogo(pixmap, width, height);
}

QPixmap SvgTool::getDefaultChannelIconForAvType(int avType, int width, int height)
{
    const QString sheet = themeDirectory() + ESG_SVG_FILENAME;
    QPixmap pixmap;
    if (avType == AV_TYPE_PROGRAM)
        pixmap = loadIconFromSvg(sheet, QStringLiteral("icon_default_video"));
    else if (avType == AV_TYPE_RECORDING)
        pixmap = loadIconFromSvg(sheet, QStringLiteral("icon_mmg"));
    return scaledLogo(pixmap, width, height);
}

QImage SvgTool::getChannelIconWithUrl(QString path)
{
    const auto cached = _logoImages.constFind(path);
    if (cached != _logoImages.constEnd())
        return cached.value();
    // A missing file is not remembered, so a logo added later is found.
    if (!QFileInfo::exists(path))
        return QImage();
    QImage image(path);
    if (image.isNull())
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "cannot decode logo %s", qUtf8Printable(path));
    // A file that exists but cannot be decoded is stored too, as a null image, so it is read and
    // reported once until the cache is cleared.
    _logoImages.insert(path, image);
    return image;
}

QPixmap SvgTool::getChannelIcon(std::string name, int width, int height)
{
    if (name.empty())
        return QPixmap();
    Properties* channelBar = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("channelbar.properties"));
    const QString directory = QString::fromLatin1(channelBar->getString("channel_icons_path", "channelicons").c_str());
    LogoLookup* logos = ThemeHandler::getInstance()->getLogoDatabase(directory);
    const std::string path = logos->getFilename(name);
    if (path.empty())
        return QPixmap();
    // The cache holds logos at their original size, so one entry serves all requested sizes and
    // the scaling is repeated per call.
    const QImage image = getChannelIconWithUrl(QString::fromStdString(path));
    return scaledLogo(QPixmap::fromImage(image), width, height);
}

void SvgTool::clearChannelIconsCache()
{
    // Makes the next request read the logo files again; renderers and icons stay.
    _logoImages.clear();
}

void SvgTool::cleanup()
{
    _logoImages.clear();
    _icons.clear();
    QMutexLocker locker(&_rendererMutex);
    qDeleteAll(_renderers);
    _renderers.clear();
}
