#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsWidget>
#include <QString>

class QGraphicsTextItem;

// The title text of a graphics-scene view, centred in the space right of a
// left margin.
class TitleGraphicsWidget : public QGraphicsWidget {
    Q_OBJECT

public:
    explicit TitleGraphicsWidget(QGraphicsWidget* parent);

    void setText(QString text);
    void setLeftMargin(int margin);
    void setTextColor(QColor colour);
    void setFont(QFont font);
    QGraphicsTextItem* getTextItem() const { return _textItem; }

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    // Centred in the room right of the margin, again after every change.
    void placeText();

    QGraphicsTextItem* _textItem;
    int _leftMargin = 10;
};
