#pragma once

#include <QGraphicsProxyWidget>
#include <QSize>
#include <QString>

class BusyWheelLogic;
class QGraphicsObject;

// Embeds a BusyWheelLogic in the graphics scene.
class BusyWheel : public QGraphicsProxyWidget {
    Q_OBJECT

public:
    BusyWheel(QString elementBase, int frameCount, QString svgFile, QSize frameSize, QGraphicsObject* parent);

    BusyWheelLogic* getLogic() const { return _logic; }
    bool isRunning() const;

public slots:
    // Starts from the beginning when stopped; nothing while running.
    void start();
    void stop();

private:
    BusyWheelLogic* _logic;
};
