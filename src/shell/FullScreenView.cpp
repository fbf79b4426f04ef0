#include "FullScreenView.h"

#include "Action.h"
#include "BaseView.h"
#include "KeyMapper.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "ThemeHandler.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QKeyEvent>
#include <QRegion>
#include <QWheelEvent>

namespace {

// Navigation is done by the views through actions only; the scene never sees
// these keys, so Qt's own focus chain does not move.
bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

} // namespace

FullScreenView::FullScreenView(QWidget* parent)
    : QGraphicsView(parent)
    , _keyMapper(nullptr)
{
    setObjectName(QStringLiteral("FullScreenView"));
    _keyMapper = new KeyMapper(this);
    setDragMode(QGraphicsView::NoDrag);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScreenGeometryUtils::useFfImage(ScreenGeometryUtils::isUsingOpenGL());
    setCacheMode(QGraphicsView::CacheNone);
    setViewportUpdateMode(ScreenGeometryUtils::getFullScreenViewUpdateMode());
    setAutoFillBackground(true);
    setFrameShape(QFrame::NoFrame);
    // No full-screen state here: set while the view is still a child widget it
    // never reaches the native window, which then maps as a normal window
    // below the full-screen main window where the window manager reads the
    // state at the map (Weston's for XWayland). The controller shows it with
    // showFullScreen().
    setAcceptDrops(false);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::NoFocus);
    const int compositeRendering = ThemeHandler::getInstance()
                                       ->getPropertiesFile(QStringLiteral("general.properties"))
                                       ->getInt("composite_rendering", 0);
    setStyleSheet(QStringLiteral("background: black"));
    setTransparent(compositeRendering == 1);
    installEventFilter(this);
    setOptimizationFlag(QGraphicsView::DontAdjustForAntialiasing);
}

FullScreenView::~FullScreenView()
{
    delete _keyMapper;
    _keyMapper = nullptr;
    close();
}

void FullScreenView::setTransparent(bool transparent)
{
    _transparent = transparent;
    if (transparent) {
        setAttribute(Qt::WA_TranslucentBackground);
        setStyleSheet(QStringLiteral("background: transparent"));
    }
    // A tool window of the main window: it stays above its owner.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setContentsMargins(0, 0, 0, 0);
}

void FullScreenView::showOver(const QRect& area, QSize sceneSize)
{
    const qreal scale = sceneSize.isEmpty() ? 1.0
                                            : qMin(qreal(area.width()) / sceneSize.width(),
                                                   qreal(area.height()) / sceneSize.height());
    setTransform(QTransform::fromScale(scale, scale));
    if (isWindow())
        setWindowState(Qt::WindowNoState);
    setGeometry(area);
    setVisible(true);
    raise();
    remask();
}

void FullScreenView::remask()
{
    // Masked to its views: masked to them again where they now lie.
    if (!_transparent && !mask().isEmpty())
        slot_handleMask(true);
}

void FullScreenView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    remask();
}

void FullScreenView::showOverScreen(QSize screenSize)
{
    resetTransform();
    if (isWindow()) {
        resize(screenSize);
        showFullScreen();
    } else {
        setGeometry(QRect(QPoint(0, 0), screenSize));
    }
    remask();
}

void FullScreenView::embedInParent()
{
    if (_transparent) {
        _transparent = false;
        setAttribute(Qt::WA_TranslucentBackground, false);
        setAttribute(Qt::WA_NoSystemBackground, false);
        setStyleSheet(QStringLiteral("background: black"));
    }
    setWindowFlags(Qt::Widget);
    // A window of its own that stacks over the video widget's.
    setAttribute(Qt::WA_NativeWindow);
}

void FullScreenView::slot_handleMask(bool maskPartial)
{
    if (_transparent)
        return;
    const QRegion whole(0, 0, width(), height());
    QRegion uncovered = whole;
    bool anyVisible = false;
    if (QGraphicsScene* current = scene()) {
        const QList<QGraphicsItem*> items = current->items();
        for (QGraphicsItem* item : items) {
            if (!item->isVisible())
                continue;
            anyVisible = true;
            auto* view = dynamic_cast<BaseView*>(item);
            if (!view)
                continue;
            // Where the view lies on the window, also when the scene is scaled.
            const QRectF bounds =
                viewportTransform().mapRect(QRectF(view->scenePos(), view->boundingRect().size()));
            uncovered -= QRect(int(bounds.x()), int(bounds.y()), int(bounds.width()), int(bounds.height()));
        }
    }
    if (maskPartial)
        setMask(anyVisible ? whole - uncovered : QRegion(0, 0, 1, 1));
    update();
}

bool FullScreenView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QGraphicsView::eventFilter(watched, event);
}

void FullScreenView::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    // Hovering is no input for the views: only drags reach the scene.
    if (event->buttons() != Qt::NoButton)
        QGraphicsView::mouseMoveEvent(event);
}

void FullScreenView::wheelEvent(QWheelEvent* event)
{
    if (QGraphicsScene* current = scene()) {
        if (QGraphicsItem* item = current->itemAt(mapToScene(event->position().toPoint()), transform())) {
            if (QGraphicsWidget* top = item->topLevelWidget()) {
                QCoreApplication::sendEvent(top, event);
                if (event->isAccepted())
                    return;
            }
        }
    }
    QGraphicsView::wheelEvent(event);
}

void FullScreenView::keyPressEvent(QKeyEvent* event)
{
    if (Action* binding = _keyMapper ? _keyMapper->getAction(event->key()) : nullptr) {
        const QVariant param = event->key() == Qt::Key_Backspace ? QVariant(event->isAutoRepeat())
                                                                 : binding->getParam();
        emit signal_keyAction(new Action(this, binding->getAction(), param));
    }
    if (!isNavigationKey(event->key()) && scene())
        QCoreApplication::sendEvent(scene(), event);
    event->accept();
}

void FullScreenView::keyReleaseEvent(QKeyEvent* event)
{
    QGraphicsView::keyReleaseEvent(event);
}

void FullScreenView::enterEvent(QEnterEvent*)
{
    if (QApplication::activeWindow())
        return;
    activateWindow();
    repaint();
    if (scene())
        scene()->update();
}

void FullScreenView::closeEvent(QCloseEvent* event)
{
    emit signal_keyAction(new Action(this, Action::CLOSE_ORVIK));
    event->setAccepted(_closeAccepted);
}

void FullScreenView::scrollContentsBy(int, int)
{
    // The scene is never scrolled.
}
