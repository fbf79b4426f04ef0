#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QSize>
#include <QSizeF>
#include <QString>

// Process-wide screen metrics, the rendering switches of the command line and
// the parsers that turn theme texts into colours, fonts and gradients.
// Written on the GUI thread during start-up, read afterwards; no lock.
class ScreenGeometryUtils {
public:
    static void setScreenSize(const QSize& size);
    static QSize getScreenSize();
    static void setThemeScreenSize(QSize size);
    static QSize getThemeScreenSize();

    static double getWidthScale();
    static double getHeightScale();
    static double getSmartScale();

    // Theme sizes are screen pixels: these hand their argument back.
    static double getWidthFor(double width);
    static double getHeightFor(double height);
    static QSize getSizeFor(QSize size);

    static int getDefaultUnitWidth();
    static int getDefaultUnitCount();
    static int getPixelOverhead();
    static int getMarginWidth();
    static int getSpacerWidth();
    static void calculateDefaultUnitWidth(int marginWidth, int minimumUnitWidth, int spacerWidth);

    static void setItemsCacheMode(QGraphicsItem::CacheMode mode);
    static QGraphicsItem::CacheMode getItemsCacheMode();
    static void setFullScreenViewUpdateMode(QGraphicsView::ViewportUpdateMode mode);
    static QGraphicsView::ViewportUpdateMode getFullScreenViewUpdateMode();
    static void setSwipeChannelsMode(QString mode);
    static QString getSwipeChannelsMode();
    static void setSmoothTransformation(bool on);
    static bool isSmoothTransformation();
    static void useOpenGL(bool on);
    static bool isUsingOpenGL();
    static void noVideo(bool on);
    static bool isNoVideo();
    static void useFfImage(bool on);
    static bool isUsingFfImage();

    static int getDpiX();
    static int getDpiY();
    static int milimetersToPixelsX(double mm);
    static int milimetersToPixelsY(double mm);
    static double pixelsToMilimetersX(int pixels);
    static double pixelsToMilimetersY(int pixels);
    static QSize milimetersToPixels(QSizeF mm);
    static QSizeF pixelsToMilimeters(QSize pixels);

    // "RRGGBB": the opaque colour, or the fallback when a pair does not parse.
    static QColor createColorFromRGBHex(QString text, QColor fallback);
    // "RRGGBBAA": see the rules in the implementation; never fails.
    static QColor createColorFromRGBAHex(QString text);
    // "family, pixel size, bold, italic;" — anything else gives the default font.
    static QFont getFont(QString text, bool unused = false);

    static void getRadialGradientDimensions(QString text, QRadialGradient* gradient, QSizeF size);
    static void getLinearGradientDimensions(QString text, QLinearGradient* gradient, QSizeF size);
    static QRadialGradient getRadialGradient(QString text);
    static QLinearGradient getLinearGradient(QString text);
    static void getGradient(QString text, QColor* first, QColor* second);

private:
    static QSize _screenSize;
    static QSize _themeScreenSize;
    static int _defaultUnitWidth;
    static int _defaultUnitCount;
    static int _pixelOverhead;
    static int _marginWidth;
    static int _spacerWidth;
    static QGraphicsItem::CacheMode _itemsCacheMode;
    static QGraphicsView::ViewportUpdateMode _fullScreenViewUpdateMode;
    static QString _swipeChannelsMode;
    static bool _smoothTransformation;
    static bool _useOpenGL;
    static bool _noVideo;
    static bool _useFfImage;
};
