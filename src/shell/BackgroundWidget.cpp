/*
 * Paints a black area with a picture scaled in advance, so that repainting only has to copy it.
 * Setting or clearing the picture changes the stored state alone, and the caller must trigger the
 * repaint. Mouse events go out as signals before the normal widget handling.
 */
#include "BackgroundWidget.h"

#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "SwipeGestureRecognizer.h"
#include "ThemeHandler.h"
#include "VariableHandler.h"

#include <QMouseEvent>
#include <QPainter>

BackgroundWidget::BackgroundWidget(QWidget* parent)
    : QWidget(parent)
{
    const std::string file = ThemeHandler::getInstance()
                                 ->getPropertiesFile(QStringLiteral("general.properties"))
                                 ->getString("background", "images/velk_background.png");
    // The two parts are joined without a separator, so the theme path has to end with one.
    _defaultBackground =
        VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_THEME_PATH"), true).toString()
        + QString::fromUtf8(file.c_str());
    // The size must be set before the picture is loaded, because scaling uses it; a later resize
    // does not rescale.
    resize(ScreenGeometryUtils::getScreenSize());
    _currentBackground = _defaultBackground;
    setBackgroundUrl(_defaultBackground);
    _swipeRecognizer = new SwipeGestureRecognizer(this);
    // As an event filter the recogniser sees each event before the handlers below.
    installEventFilter(_swipeRecognizer);
}

BackgroundWidget::~BackgroundWidget() = default;

void BackgroundWidget::setDefaultBackground()
{
    setBackgroundUrl(_defaultBackground);
}

// The path is kept even when loading fails.
void BackgroundWidget::setBackgroundUrl(QString path)
{
    _currentBackground = path;
    _picture = QPixmap(path);
    if (!_picture.isNull())
        _picture = _picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void BackgroundWidget::clearBackGround()
{
    _currentBackground.clear();
    _picture = QPixmap();
}

// The event lives only during this call, so receivers must be connected directly and not keep the
// pointer.
void BackgroundWidget::mousePressEvent(QMouseEvent* event)
{
    emit signal_mousePressEvent(event);
    QWidget::mousePressEvent(event);
}

void BackgroundWidget::mouseReleaseEvent(QMouseEvent* event)
{
    emit signal_mouseReleaseEvent(event);
    QWidget::mouseReleaseEvent(event);
}

void BackgroundWidget::mouseMoveEvent(QMouseEvent* event)
{
    emit signal_mouseMoveEvent(event);
    QWidget::mouseMoveEvent(event);
}

void BackgroundWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Shows wherever the picture is missing, transparent or smaller than the widget.
    painter.fillRect(rect(), Qt::black);
    if (!_picture.isNull())
        painter.drawPixmap(0, 0, _picture);
}
