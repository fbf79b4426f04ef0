#pragma once

#include "BaseView.h"

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QSizeF>
#include <QString>

class BusyWheel;
class ProgressWheel;
class QGraphicsSceneMouseEvent;
class QWheelEvent;

// The full-screen item under everything else: one of the theme's three
// backgrounds with the logo over it, or nothing so the video shows through.
// It carries the busy and progress wheels at one configurable spot of the
// image, which follows the image when it is scaled, and passes its mouse
// and wheel input on as signals.
class BackGroundGraphicsWidget : public BaseView {
    Q_OBJECT

public:
    explicit BackGroundGraphicsWidget(QGraphicsObject* parent);
    ~BackGroundGraphicsWidget() override;

    void setDefaultBackground();
    void setScanningBackground();
    void setBlockedBackground();
    void setBackgroundUrl(QString path, bool scale);
    void clearBackGround();

    void enableBusyWheel();
    void disableBusyWheel();
    // While held, a busy wheel shown (now or later) stands still on its first
    // frame; let go, a shown one turns again.
    void holdBusyWheel(bool hold);
    void enableProgressWheel();
    void disableProgressWheel();
    void setProgress(int percent);
    void enableBlocked();

    void initializeLayout();
    void updateLayout();
    void calculateSizes();

    QString getCurrentImagePath() const { return _currentImagePath; }
    QPoint getImageOffset() const { return _imageOffset; }
    QSizeF getWheelSize() const { return _wheelSize; }
    QPoint getWheelPosition() const { return QPoint(_wheelX, _wheelY); }
    BusyWheel* getBusyWheel() const { return _busyWheel; }
    ProgressWheel* getProgressWheel() const { return _progressWheel; }
    const QPixmap& getImage() const { return _image; }
    bool areWheelsPlaced() const { return _wheelsPlaced; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void signal_mousePressEvent(QGraphicsSceneMouseEvent* event);
    void signal_mouseMoveEvent(QGraphicsSceneMouseEvent* event);
    void signal_mouseReleaseEvent(QGraphicsSceneMouseEvent* event);
    void signal_wheelEvent(QWheelEvent* event, QObject* target);

protected:
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QString _currentImagePath;
    QString _defaultImagePath;
    QString _scanningImagePath;
    QString _blockedImagePath;
    QString _logoPath;
    QPixmap _logo;
    bool _logoWanted = true;
    QPixmap _image;
    bool _defaultImageScaling = true;
    bool _scanningImageScaling = false;
    QColor _borderColor;
    QPoint _imageOffset;
    QPoint _logoPosition;
    QSize _loadedImageSize = QSize(-1, -1);
    int _wheelCenterX = 400;
    int _wheelCenterY = 300;
    int _wheelBaseWidth = 100;
    int _wheelBaseHeight = 100;
    QSizeF _wheelSize = QSizeF(100, 100);
    bool _wheelsPlaced = false;
    ProgressWheel* _progressWheel = nullptr;
    BusyWheel* _busyWheel = nullptr;
    bool _busyWheelHeld = false;
    int _wheelX = 0;
    int _wheelY = 0;
};
