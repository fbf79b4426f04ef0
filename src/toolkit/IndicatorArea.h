#pragma once

#include <QGraphicsProxyWidget>
#include <QString>

class IndicatorAreaLogic;

// Embeds an IndicatorAreaLogic in the scene and forwards to it.
class IndicatorArea : public QGraphicsProxyWidget {
    Q_OBJECT

public:
    IndicatorArea(QString iconId, QString svgFile, QGraphicsObject* parent);

    void setErrorText(QString text);
    void setValue(int value);

    IndicatorAreaLogic* getLogic() const { return _logic; }

private:
    IndicatorAreaLogic* _logic;
};
