/*
 * Holds the screen metrics and rendering switches as static state and turns theme texts into
 * colours, fonts and gradients. The screen size has to be set before the unit grid is calculated,
 * and both sizes before the scales mean anything. The text readers share two helpers, one
 * splitting lists and one reading hexadecimal pairs, and answer malformed text with a default or
 * by leaving the caller's object unchanged. No locking is done on the shared values.
 */
#include "ScreenGeometryUtils.h"

#include "Logging.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <algorithm>

namespace {

const char* const kSource = "src/Utils/ScreenGeometryUtils";

// Hexadecimal pair at 0-based position 'index' of the text; false when the
// pair is missing or not hexadecimal.
bool hexPair(const QString& text, int index, int* value)
{
    if (text.size() < index + 2)
        return false;
    bool ok = false;
    // toInt() accepts a sign, so "-f" would parse as -15; the test for negatives rejects it. On
    // failure the caller's value stays untouched, which createColorFromRGBAHex() relies on for its
    // defaults.
    const int parsed = text.mid(index, 2).toInt(&ok, 16);
    if (!ok || parsed < 0)
        return false;
    *value = parsed;
    return true;
}

// Splits a theme list text: a trailing ";" removes every ";", then the text
// is trimmed and split at "," keeping empty parts.
QStringList splitListText(QString text)
{
    if (text.endsWith(QLatin1Char(';')))
        text.remove(QLatin1Char(';'));
    return text.trimmed().split(QLatin1Char(','), Qt::KeepEmptyParts);
}

// A part that is no number becomes 0 and keeps its place, so the callers' size checks count parts,
// not valid numbers.
QList<double> numbers(const QStringList& parts)
{
    QList<double> values;
    for (const QString& part : parts)
        values.append(part.trimmed().toDouble());
    return values;
}

// Sets colour stops only. "0,ff0000,1,0000ff80" gives opaque red at 0 and blue with alpha 128 at
// 1. With fewer than four parts, that is two pairs, the gradient comes back without any stop set.
template <typename Gradient>
Gradient gradientWithStops(const QString& text)
{
    Gradient gradient;
    QStringList parts = splitListText(text);
    if (parts.size() < 4)
        return gradient;
    // Pairs are taken while two parts remain; an unpaired last position is dropped.
    while (parts.size() >= 2) {
        const double position = parts.takeFirst().toDouble();
        const QString colourText = parts.takeFirst();
        const QColor colour = colourText.size() == 8
            ? ScreenGeometryUtils::createColorFromRGBAHex(colourText)
            : ScreenGeometryUtils::createColorFromRGBHex(colourText, QColor(0, 0, 0));
        gradient.setColorAt(position, colour);
    }
    return gradient;
}

// Falls back to 96 when there is no primary screen or it reports no positive value; fractions are
// cut off.
int dpi(bool horizontal)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    const double value = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return value > 0 ? static_cast<int>(value) : 96;
}

} // namespace

// A size of 0 by 0 means not set yet: the scales then return 0 and the grid calculation is
// refused.
QSize ScreenGeometryUtils::_screenSize(0, 0);
QSize ScreenGeometryUtils::_themeScreenSize(0, 0);
// These five grid values change together, at the end of a successful calculateDefaultUnitWidth(),
// so they stay consistent with each other.
int ScreenGeometryUtils::_defaultUnitWidth = 240;
int ScreenGeometryUtils::_defaultUnitCount = 3;
int ScreenGeometryUtils::_pixelOverhead = 0;
int ScreenGeometryUtils::_marginWidth = 24;
int ScreenGeometryUtils::_spacerWidth = 4;
QGraphicsItem::CacheMode ScreenGeometryUtils::_itemsCacheMode = QGraphicsItem::NoCache;
QGraphicsView::ViewportUpdateMode ScreenGeometryUtils::_fullScreenViewUpdateMode = QGraphicsView::FullViewportUpdate;
QString ScreenGeometryUtils::_swipeChannelsMode = QStringLiteral("LEFTNEXT");
bool ScreenGeometryUtils::_smoothTransformation = false;
bool ScreenGeometryUtils::_useOpenGL = false;
bool ScreenGeometryUtils::_noVideo = false;
bool ScreenGeometryUtils::_useFfImage = true;

void ScreenGeometryUtils::setScreenSize(const QSize& size) { _screenSize = size; }
QSize ScreenGeometryUtils::getScreenSize() { return _screenSize; }
void ScreenGeometryUtils::setThemeScreenSize(QSize size) { _themeScreenSize = size; }
QSize ScreenGeometryUtils::getThemeScreenSize() { return _themeScreenSize; }

// Screen pixels per theme pixel: a 1920 wide screen and a 1280 wide theme give 1.5. The zero test
// avoids a division by zero.
double ScreenGeometryUtils::getWidthScale()
{
    if (_themeScreenSize.width() == 0)
        return 0;
    return double(_screenSize.width()) / _themeScreenSize.width();
}

double ScreenGeometryUtils::getHeightScale()
{
    if (_themeScreenSize.width() == 0 || _themeScreenSize.height() == 0)
        return 0;
    return double(_screenSize.height()) / _themeScreenSize.height();
}

// The smaller factor lets the theme's whole area fit in both directions. A 1024x768 screen with a
// 1280x720 theme has 0.8 and about 1.07, so 0.8 is used.
double ScreenGeometryUtils::getSmartScale()
{
    return std::min(getWidthScale(), getHeightScale());
}

// These three return their argument as it is; the scales above are not applied here.
double ScreenGeometryUtils::getWidthFor(double width) { return width; }
double ScreenGeometryUtils::getHeightFor(double height) { return height; }
QSize ScreenGeometryUtils::getSizeFor(QSize size) { return size; }

int ScreenGeometryUtils::getDefaultUnitWidth() { return _defaultUnitWidth; }
int ScreenGeometryUtils::getDefaultUnitCount() { return _defaultUnitCount; }
int ScreenGeometryUtils::getPixelOverhead() { return _pixelOverhead; }
int ScreenGeometryUtils::getMarginWidth() { return _marginWidth; }
int ScreenGeometryUtils::getSpacerWidth() { return _spacerWidth; }

// Fits as many units of at least the minimum width as the screen holds, then widens them to share
// the space left. Every early return leaves the previous grid in place, which is 240 px only until
// a first calculation has succeeded.
void ScreenGeometryUtils::calculateDefaultUnitWidth(int marginWidth, int minimumUnitWidth, int spacerWidth)
{
    if (_screenSize.width() <= 0 || _screenSize.height() <= 0) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__,
                       "calculateDefaultUnitWidth() - screen size not set, using default: 240px");
        return;
    }
    if (marginWidth < 0) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__,
                       "calculateDefaultUnitWidth() - invalid margin width. Must be zero or greater: %d Using default: 240px",
                       marginWidth);
        return;
    }
    if (minimumUnitWidth <= 0) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__,
                       "calculateDefaultUnitWidth() - invalid minimum unit width. Must be greater than zero %d Using default: 240px",
                       minimumUnitWidth);
        return;
    }
    // For a width of 1280, margin 24, minimum 240 and spacer 4: inner is 1232, n is 5, four
    // spacers leave 1216 usable, and count is 5.
    const int inner = _screenSize.width() - 2 * marginWidth;
    const int n = inner / minimumUnitWidth;
    const int usable = inner - spacerWidth * (n - 1);
    // Counted again because the spacers may cost a unit: with inner 1200, n is 5, but 1184 usable
    // pixels hold only 4.
    const int count = usable / minimumUnitWidth;
    // A screen too narrow for one whole unit has no grid: keep the previous one.
    if (count <= 0) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__,
                       "calculateDefaultUnitWidth() - screen width %d holds no unit of %d px. Using default: 240px",
                       _screenSize.width(), minimumUnitWidth);
        return;
    }
    // Continuing the 1280 example, 1216 / 5 gives units of 243 px, and the overhead is the 1 px
    // that integer division leaves over.
    _defaultUnitWidth = usable / count;
    _defaultUnitCount = count;
    _pixelOverhead = usable - _defaultUnitWidth * count;
    _marginWidth = marginWidth;
    _spacerWidth = spacerWidth;
}

void ScreenGeometryUtils::setItemsCacheMode(QGraphicsItem::CacheMode mode) { _itemsCacheMode = mode; }
QGraphicsItem::CacheMode ScreenGeometryUtils::getItemsCacheMode() { return _itemsCacheMode; }
void ScreenGeometryUtils::setFullScreenViewUpdateMode(QGraphicsView::ViewportUpdateMode mode) { _fullScreenViewUpdateMode = mode; }
QGraphicsView::ViewportUpdateMode ScreenGeometryUtils::getFullScreenViewUpdateMode() { return _fullScreenViewUpdateMode; }
void ScreenGeometryUtils::setSwipeChannelsMode(QString mode) { _swipeChannelsMode = mode; }
QString ScreenGeometryUtils::getSwipeChannelsMode() { return _swipeChannelsMode; }
void ScreenGeometryUtils::setSmoothTransformation(bool on) { _smoothTransformation = on; }
bool ScreenGeometryUtils::isSmoothTransformation() { return _smoothTransformation; }
void ScreenGeometryUtils::useOpenGL(bool on) { _useOpenGL = on; }
bool ScreenGeometryUtils::isUsingOpenGL() { return _useOpenGL; }
void ScreenGeometryUtils::noVideo(bool on) { _noVideo = on; }
bool ScreenGeometryUtils::isNoVideo() { return _noVideo; }
void ScreenGeometryUtils::useFfImage(bool on) { _useFfImage = on; }
bool ScreenGeometryUtils::isUsingFfImage() { return _useFfImage; }

int ScreenGeometryUtils::getDpiX() { return dpi(true); }
int ScreenGeometryUtils::getDpiY() { return dpi(false); }

// Rounds towards zero: at 96 dpi, 10 mm is 37.8 and becomes 37 px. Converting back gives about
// 9.79 mm, so a round trip can lose up to a pixel.
int ScreenGeometryUtils::milimetersToPixelsX(double mm) { return static_cast<int>(getDpiX() * mm / 25.4); }
int ScreenGeometryUtils::milimetersToPixelsY(double mm) { return static_cast<int>(getDpiY() * mm / 25.4); }
double ScreenGeometryUtils::pixelsToMilimetersX(int pixels) { return pixels * 25.4 / getDpiX(); }
double ScreenGeometryUtils::pixelsToMilimetersY(int pixels) { return pixels * 25.4 / getDpiY(); }

QSize ScreenGeometryUtils::milimetersToPixels(QSizeF mm)
{
    return QSize(milimetersToPixelsX(mm.width()), milimetersToPixelsY(mm.height()));
}

QSizeF ScreenGeometryUtils::pixelsToMilimeters(QSize pixels)
{
    return QSizeF(pixelsToMilimetersX(pixels.width()), pixelsToMilimetersY(pixels.height()));
}

// Expects "rrggbb" without a prefix: "ff8000" gives 255, 128, 0, while "#ff8000" returns the
// fallback because "#f" is not hexadecimal. Characters after the sixth are ignored.
QColor ScreenGeometryUtils::createColorFromRGBHex(QString text, QColor fallback)
{
    const QString trimmed = text.trimmed();
    int red = 0, green = 0, blue = 0;
    if (!hexPair(trimmed, 0, &red) || !hexPair(trimmed, 2, &green) || !hexPair(trimmed, 4, &blue))
        return fallback;
    return QColor(red, green, blue, 255);
}

QColor ScreenGeometryUtils::createColorFromRGBAHex(QString text)
{
    const QString trimmed = text.trimmed();
    int blue = 0;
    // Blue decides whether the text counts as a colour at all; without a readable third pair the
    // result is fully transparent black.
    if (!hexPair(trimmed, 4, &blue))
        return QColor(0, 0, 0, 0);
    // Defaults for pairs that cannot be read. "ff0000" has no alpha pair, so it becomes red with
    // alpha 100 out of 255, while "ff000080" gets 128.
    int red = 0, green = 0, alpha = 100;
    hexPair(trimmed, 0, &red);
    hexPair(trimmed, 2, &green);
    hexPair(trimmed, 6, &alpha);
    return QColor(red, green, blue, alpha);
}

// The four parts are family, pixel size, bold and italic: "Sans,20,1,0;" is a bold, upright 20 px
// font. Any other number of parts returns the default font. The unnamed flag has no effect.
QFont ScreenGeometryUtils::getFont(QString text, bool)
{
    QFont font;
    const QStringList parts = splitListText(text);
    if (parts.size() != 4)
        return font;
    font.setFamily(parts.at(0));
    bool ok = false;
    const int pixelSize = parts.at(1).trimmed().toInt(&ok);
    // setPixelSize() needs a positive size, so a bad one keeps the default size while the other
    // parts still apply.
    if (ok && pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setWeight(parts.at(2).trimmed().toInt() != 0 ? QFont::Bold : QFont::Normal);
    font.setStyle(parts.at(3).trimmed().toInt() != 0 ? QFont::StyleItalic : QFont::StyleNormal);
    return font;
}

// The three values are fractions of the size: "0.5,0.5,0.5" on 200x100 puts the centre at (100,
// 50) with radius 100. The radius follows the width alone. A wrong count leaves the gradient
// unchanged.
void ScreenGeometryUtils::getRadialGradientDimensions(QString text, QRadialGradient* gradient, QSizeF size)
{
    if (!gradient)
        return;
    const QList<double> values = numbers(splitListText(text));
    if (values.size() != 3)
        return;
    const QPointF centre(values[0] * size.width(), values[1] * size.height());
    gradient->setCenter(centre);
    // The focal point is separate from the centre in Qt and would otherwise stay where it was,
    // skewing the gradient.
    gradient->setFocalPoint(centre);
    gradient->setRadius(values[2] * size.width());
}

// Start and end points as fractions of the size: "0,0,0,1" on 200x100 runs from (0, 0) to (0,
// 100), straight down.
void ScreenGeometryUtils::getLinearGradientDimensions(QString text, QLinearGradient* gradient, QSizeF size)
{
    if (!gradient)
        return;
    const QList<double> values = numbers(splitListText(text));
    if (values.size() != 4)
        return;
    gradient->setStart(values[0] * size.width(), values[1] * size.height());
    gradient->setFinalStop(values[2] * size.width(), values[3] * size.height());
}

// Gives the colours only; getRadialGradientDimensions() sets centre and radius once the target
// size is known.
QRadialGradient ScreenGeometryUtils::getRadialGradient(QString text)
{
    return gradientWithStops<QRadialGradient>(text);
}

QLinearGradient ScreenGeometryUtils::getLinearGradient(QString text)
{
    return gradientWithStops<QLinearGradient>(text);
}

// Reads the colours of the first two stops and skips their positions: "0,ff0000,1,0000ff" gives
// red and blue. Either pointer may be null. Too few parts leave both colours untouched, whereas an
// unreadable colour becomes opaque black.
void ScreenGeometryUtils::getGradient(QString text, QColor* first, QColor* second)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(','));
    if (parts.size() < 4)
        return;
    if (first)
        *first = createColorFromRGBHex(parts.at(1), QColor(0, 0, 0));
    // A trailing ";" may stay in this part, since only its first six characters are read.
    if (second)
        *second = createColorFromRGBHex(parts.at(3), QColor(0, 0, 0));
}
