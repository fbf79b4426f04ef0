#pragma once

#include <QGraphicsProxyWidget>
#include <QSize>
#include <QString>

class ProgressWheelLogic;
class QGraphicsObject;

// Embeds a ProgressWheelLogic in the graphics scene. The wheel keeps its
// frame size whatever size the proxy is given.
class ProgressWheel : public QGraphicsProxyWidget {
    Q_OBJECT

public:
    ProgressWheel(QString elementBase, int frameCount, QString svgFile, QSize frameSize, QGraphicsObject* parent);

    void setProgress(int value);
    void setRange(int minimum, int maximum);
    ProgressWheelLogic* getLogic() const { return _logic; }

private:
    ProgressWheelLogic* _logic;
};
