/*
 * Gives graphics scene code access to a plain widget that shows progress: the setters mirror those
 * of the widget, and the proxy keeps just a pointer to it.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsProxyWidget>
#include <QString>

class ProgressInfoAreaLogic;

// Embeds a ProgressInfoAreaLogic in the scene and forwards to it.
class ProgressInfoArea : public QGraphicsProxyWidget {
    Q_OBJECT

public:
    ProgressInfoArea(QString objectName, QGraphicsObject* parent);

    void setTime(int secondsUntilStart, int percent);
    void clear();
    void setText(QString text);
    void setValue(int value);
    void setFont(QFont font, QColor colour);
    void setFont(QFont font);
    void setDefaultTextColor(QColor colour);

    ProgressInfoAreaLogic* getLogic() const { return _logic; }

private:
    // Owned through the proxy's setWidget().
    ProgressInfoAreaLogic* _logic;
};
