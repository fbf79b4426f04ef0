#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsWidget>
#include <QString>

class QGraphicsGridLayout;
class QGraphicsTextItem;

// A plain-text label for layouts: the text wraps inside an inner widget that
// clips it to the label's cell.
class UITextArea : public QGraphicsWidget {
    Q_OBJECT

public:
    explicit UITextArea(QGraphicsObject* parent);

    void setText(QString text);
    void setPlainText(QString text) { setText(text); }
    QString getText() const { return _text; }
    void setFont(QFont font);
    void setFont(QFont font, QColor colour);
    void setDefaultTextColor(QColor colour);
    void setDocumentMargin(int margin);
    void setAlignment(Qt::Alignment alignment);
    QGraphicsTextItem* getTextItem() const { return _textItem; }

    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

public slots:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    QGraphicsGridLayout* _layout;
    QGraphicsWidget* _inner;
    QGraphicsTextItem* _textItem;
    QString _text;
};
