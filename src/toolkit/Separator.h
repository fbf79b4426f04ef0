#pragma once

#include <QColor>
#include <QGraphicsWidget>
#include <QPen>

class QGraphicsLineItem;

// A horizontal or vertical line through the middle of its widget.
class Separator : public QGraphicsWidget {
    Q_OBJECT

public:
    Separator(bool horizontal, QGraphicsItem* parent);
    Separator(bool horizontal, QColor colour, Qt::PenStyle style, int width, QGraphicsItem* parent);

    // These change the pen only; the line moves at the next resize.
    void setLinePen(QPen pen);
    void setLineWidth(int width);
    void setLineStyle(Qt::PenStyle style);
    void setLineColor(QColor colour);
    QGraphicsLineItem* getLineItem() const { return _line; }

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    void updateLine(QSizeF size);

    QGraphicsLineItem* _line;
    QPen _pen;
    bool _horizontal;
};
