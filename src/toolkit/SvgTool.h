#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <string>

class AvContent;
class QSvgRenderer;

// Turns elements of the theme's SVG sheets into icons and pixmaps and loads
// channel logos. One per process. Renderers, icons and logo images are
// cached until cleanup(). Only the renderer cache is locked; the rest is
// used from the GUI thread.
class SvgTool : public QObject {
    Q_OBJECT

public:
    // The engine's codes for a content's stream type and kind.
    enum { STREAM_TYPE_VIDEO = 1, STREAM_TYPE_AUDIO = 2 };
    enum { AV_TYPE_PROGRAM = 2, AV_TYPE_RECORDING = 5 };

    static SvgTool* getInstance();
    ~SvgTool() override;

    QSvgRenderer* getRenderer(QString file);
    bool isIconValid(QString file, QString id);
    // The element at its natural size on a transparent pixmap; not cached.
    QPixmap loadIconFromSvg(QString const& file, QString const& id);
    // The element drawn unscaled from the top-left corner of a transparent
    // pixmap of the given size; cached per file, id and size.
    QIcon getIcon(QString file, QString id, QSize size);
    QPixmap getIconPixmap(QString file, QString id, QSize size);

    // Placeholder logos by the engine's stream type and content kind codes.
    QPixmap getDefaultChannelIconForStreamType(int streamType, int width, int height);
    QPixmap getDefaultChannelIconForAvType(int avType, int width, int height);

    QImage getChannelIconWithUrl(QString path);
    // The engine content forms, built with the engine bridge (SvgToolContent.cpp).
    QPixmap getChannelIcon(AvContent* content, int width, int height);
    QPixmap getDefaultChannelIcon(AvContent* content, int width, int height);
    QPixmap getChannelIcon(std::string name, int width, int height);
    void clearChannelIconsCache();
    void cleanup();

private:
    SvgTool() = default;
    QPixmap scaledLogo(const QPixmap& pixmap, int width, int height) const;
    static QString iconKey(const QString& file, const QString& id, const QSize& size);

    QMutex _rendererMutex;
    QHash<QString, QSvgRenderer*> _renderers;
    QHash<QString, QIcon> _icons;
    QHash<QString, QImage> _logoImages;

    static SvgTool* _instance;
};
