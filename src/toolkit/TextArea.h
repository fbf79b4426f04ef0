#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsWidget>
#include <QString>

class QGraphicsTextItem;
class QTextDocument;

// A rich-text label that sizes itself to its text up to its maximum height,
// clipping what does not fit, and aligns the text vertically.
class TextArea : public QGraphicsWidget {
    Q_OBJECT

public:
    explicit TextArea(QGraphicsWidget* parent);

    void setText(QString text);
    QString getText() const { return _text; }
    void setFont(QFont font);
    void setFont(QFont font, QColor colour);
    void setFont(QString family, int pixelSize, QColor colour, bool bold);
    void setDefaultTextColor(QColor colour);
    QFont font() const;
    QTextDocument* document() const;
    QGraphicsTextItem* getTextItem() const { return _textItem; }
    void setTextWidth(int width);
    void setMaximumHeight(double height);
    // One Qt::AlignmentFlag; takes effect at the next adjustSize().
    void setVAlign(int alignment) { _vAlign = alignment; }
    void adjustSize(bool fitWidth);
    // Fits the area to its text on one line (lines the text breaks itself
    // kept): measured unwrapped, as the width it has would wrap a longer text.
    void adjustSizeToOneLine();

    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    QGraphicsTextItem* _textItem;
    QString _text;
    int _vAlign = Qt::AlignTop;
};
