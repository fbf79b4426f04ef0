/*
 * Keeps one background pixmap at a time, stretches or centres it in the widget and works out from
 * the result where the two wheels stand. The constructor reads paths and numbers from the theme;
 * after that each new image goes through setBackgroundUrl, whether a setter or a resize asks for
 * it. That call first clears the old image and hides both wheels, so a wheel has to be enabled
 * after the background is set, not before.
 */
#include "BackGroundGraphicsWidget.h"

#include "BusyWheel.h"
#include "Logging.h"
#include "ProgressWheel.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "ThemeFiles.h"
#include "ThemeHandler.h"
#include "VariableHandler.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneResizeEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

const char* const kSource = "src/toolkit/BackGroundGraphicsWidget";
const int kWheelFrames = 13;

QString stringOf(Properties* file, const char* key, const char* defaultValue)
{
    return QString::fromLatin1(file->getString(key, defaultValue).c_str());
}

} // namespace

BackGroundGraphicsWidget::BackGroundGraphicsWidget(QGraphicsObject* parent)
    : BaseView(QStringLiteral("BackGroundGraphicsWidget"), parent)
{
    Properties* general = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("general.properties"));
    const QString theme =
        VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true).toString();
    _defaultImagePath = theme + stringOf(general, "background", "images/velk_background.png");
    _blockedImagePath = theme + stringOf(general, "background_blocked", "images/orvik_bg_blocked.png");
    _scanningImagePath = theme + stringOf(general, "background_scanning", "images/background_scanning.png");
    _logoPath = theme + stringOf(general, "logo", "images/logo.png");
    _logoPosition = QPoint(general->getInt("logo_position_x", 70), general->getInt("logo_position_y", 70));
    _defaultImageScaling = general->getBoolean("background_scaling", true);
    _scanningImageScaling = general->getBoolean("background_scanning_scaling", false);
    _wheelCenterX = general->getInt("scanning_widget_center_position_x", 400);
    _wheelCenterY = general->getInt("scanning_widget_center_position_y", 300);
    _wheelBaseWidth = general->getInt("scanning_widget_size_x", 100);
    _wheelBaseHeight = general->getInt("scanning_widget_size_y", 100);
    _borderColor = ScreenGeometryUtils::createColorFromRGBHex(stringOf(general, "background_border_color", "000000FF"),
                                                              QColor(0, 0, 0));
    _logoWanted = true;
    _wheelSize = QSizeF(_wheelBaseWidth, _wheelBaseHeight);

    // Neither wheel exists yet, which the null checks in clearBackGround and updateLayout allow
    // for; the updateLayout call further down does the first real placing.
    setBackgroundUrl(_defaultImagePath, false);
    resize(ScreenGeometryUtils::getScreenSize());
    calculateSizes();

    const QSize frameSize(int(_wheelSize.width()), int(_wheelSize.height()));
    _busyWheel = new BusyWheel(QStringLiteral("icon_endless_progresswheel"), kWheelFrames, ESG_SVG_FILENAME, frameSize,
                               nullptr);
    _progressWheel = new ProgressWheel(QStringLiteral("icon_progresswheel"), kWheelFrames, ESG_SVG_FILENAME, frameSize,
                                       nullptr);

    updateLayout();
    setAttribute(Qt::WA_DeleteOnClose);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

BackGroundGraphicsWidget::~BackGroundGraphicsWidget()
{
    // Once placed, the wheels are child items of this widget. Deleting them here takes them out of
    // its child list, so the base destructor does not delete them again.
    delete _busyWheel;
    delete _progressWheel;
}

void BackGroundGraphicsWidget::setDefaultBackground()
{
    setBackgroundUrl(_defaultImagePath, _defaultImageScaling);
}

void BackGroundGraphicsWidget::setScanningBackground()
{
    setBackgroundUrl(_scanningImagePath, _scanningImageScaling);
}

void BackGroundGraphicsWidget::setBlockedBackground()
{
    setBackgroundUrl(_blockedImagePath, _defaultImageScaling);
}

// The path is taken by value because resizeEvent passes _currentImagePath, which clearBackGround
// empties; a reference would be empty by the time of the load. If the load fails, the image stays
// null and paint draws nothing.
void BackGroundGraphicsWidget::setBackgroundUrl(QString path, bool scale)
{
    clearBackGround();
    // The logo is loaded with the first background and then kept. After one failed load later
    // background changes do not try again.
    if (_logoWanted && _logo.isNull()) {
        _logo.load(_logoPath);
        if (_logo.isNull())
            _logoWanted = false;
    }
    _currentImagePath = path;
    _image.load(path);
    _imageOffset = QPoint(0, 0);
    // Taken before any scaling, because calculateSizes compares it with the fitted pixmap to get
    // the scale.
    _loadedImageSize = _image.size();
    if (!_image.isNull()) {
        updateLayout();
        const QSize widgetSize = size().toSize();
        if (scale) {
            _image = _image.scaled(widgetSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        } else {
            // Each axis is centred by itself: an image 800 wide in a widget of 1920 gets x = 560.
            // On an axis where the image is larger the offset is 0.
            const int x = _image.width() < widgetSize.width() ? (widgetSize.width() - _image.width()) / 2 : 0;
            const int y = _image.height() < widgetSize.height() ? (widgetSize.height() - _image.height()) / 2 : 0;
            _imageOffset = QPoint(x, y);
        }
    }
    update();
}

void BackGroundGraphicsWidget::clearBackGround()
{
    if (_busyWheel) {
        _busyWheel->stop();
        _busyWheel->hide();
    }
    if (_progressWheel)
        _progressWheel->hide();
    _currentImagePath.clear();
    // The logo stays loaded, but paint returns before drawing it while the image is null.
    _image = QPixmap();
    _wheelsPlaced = false;
}

void BackGroundGraphicsWidget::enableBusyWheel()
{
    // Has to come before show(), because updateLayout hides both wheels. It also brings the wheel
    // to the fitted image, as the call inside setBackgroundUrl runs before scaling and centring.
    updateLayout();
    _progressWheel->hide();
    _busyWheel->show();
    if (!_busyWheelHeld)
        _busyWheel->start();
}

void BackGroundGraphicsWidget::disableBusyWheel()
{
    _busyWheel->stop();
    _busyWheel->hide();
}

void BackGroundGraphicsWidget::holdBusyWheel(bool hold)
{
    // Stored even when no wheel is on show, so that enableBusyWheel can leave the wheel standing
    // later.
    _busyWheelHeld = hold;
    if (!_busyWheel || !_busyWheel->isVisible())
        return;
    if (hold)
        _busyWheel->stop();
    else
        _busyWheel->start();
}

void BackGroundGraphicsWidget::enableProgressWheel()
{
    updateLayout();
    _busyWheel->stop();
    _busyWheel->hide();
    _progressWheel->setProgress(0);
    _progressWheel->show();
}

void BackGroundGraphicsWidget::disableProgressWheel()
{
    _progressWheel->hide();
}

void BackGroundGraphicsWidget::setProgress(int percent)
{
    _progressWheel->setProgress(percent);
}

void BackGroundGraphicsWidget::enableBlocked()
{
    updateLayout();
}

void BackGroundGraphicsWidget::initializeLayout()
{
    resize(ScreenGeometryUtils::getScreenSize());
    calculateSizes();
}

// Maps the configured wheel centre from image pixels to widget coordinates. An 800x600 image
// stretched to 1600x900 has scales of 2 and 1.5, so a 100x100 wheel centred on (400, 300) becomes
// 200x150 with its corner at (700, 375). Without an image both scales are 1.
void BackGroundGraphicsWidget::calculateSizes()
{
    double xScale = 1;
    double yScale = 1;
    if (!_image.isNull() && _loadedImageSize.width() > 0 && _loadedImageSize.height() > 0) {
        xScale = double(_image.width()) / _loadedImageSize.width();
        yScale = double(_image.height()) / _loadedImageSize.height();
    }
    _wheelSize = QSizeF(_wheelBaseWidth * xScale, _wheelBaseHeight * yScale);
    _wheelX = int(_imageOffset.x() + _wheelCenterX * xScale - _wheelSize.width() / 2);
    _wheelY = int(_imageOffset.y() + _wheelCenterY * yScale - _wheelSize.height() / 2);
}

void BackGroundGraphicsWidget::updateLayout()
{
    if (!_busyWheel || !_progressWheel)
        return;
    calculateSizes();
    // The wheels are placed directly rather than through a layout: a layout
    // would pin the backdrop to its current size and block later resizes.
    for (QGraphicsWidget* wheel : {static_cast<QGraphicsWidget*>(_busyWheel), static_cast<QGraphicsWidget*>(_progressWheel)}) {
        wheel->setParentItem(this);
        // A wheel's widget has a fixed size, so only its position follows the scale.
        wheel->resize(_wheelSize);
        wheel->setPos(_wheelX, _wheelY);
        wheel->hide();
    }
    _wheelsPlaced = true;
}

void BackGroundGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (_image.isNull()) {
        painter->setBackground(QBrush());
        return;
    }
    painter->setBackground(QBrush(_borderColor));
    if (!_imageOffset.isNull())
        painter->eraseRect(rect());
    painter->drawPixmap(_imageOffset, _image);
    // The logo position counts from the widget's corner; neither the image offset nor the scale
    // applies to it.
    if (!_logo.isNull())
        painter->drawPixmap(_logoPosition, _logo);
}

bool BackGroundGraphicsWidget::event(QEvent* event)
{
    // Wheel events that the view controls forward to the backdrop go back to
    // them as a signal; the scene's own wheel events pass to the base.
    if (event->type() == QEvent::Wheel) {
        // The event lives only for this delivery, so receivers need a direct connection and must
        // not keep the pointer. The same holds for the mouse signals below.
        emit signal_wheelEvent(static_cast<QWheelEvent*>(event), this);
        return true;
    }
    return BaseView::event(event);
}

void BackGroundGraphicsWidget::hideEvent(QHideEvent* event)
{
    // The explicit hide keeps the wheels from coming back when the backdrop is shown again; they
    // have to be enabled anew.
    _busyWheel->stop();
    _busyWheel->hide();
    _progressWheel->hide();
    BaseView::hideEvent(event);
}

// The offset depends on the widget size, so a real size change while visible reads the current
// image from its file again.
void BackGroundGraphicsWidget::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    // QSizeF compares fuzzily.
    if (isVisible() && event->oldSize() != event->newSize())
        setBackgroundUrl(_currentImagePath, false);
    BaseView::resizeEvent(event);
}

void BackGroundGraphicsWidget::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // QGraphicsItem's default handler would ignore the press. Here the event stays accepted unless
    // a receiver ignores it, which makes the backdrop the mouse grabber that gets the moves and
    // the release.
    emit signal_mousePressEvent(event);
}

void BackGroundGraphicsWidget::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    emit signal_mouseMoveEvent(event);
}

void BackGroundGraphicsWidget::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    debugPrintfStyle(msSinceStart(), kSource, __LINE__, "[BackGroundGraphicsWidget] mouseReleaseEvent");
    emit signal_mouseReleaseEvent(event);
}
