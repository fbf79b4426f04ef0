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

protected:
    // Preferred: the text on one line (lines it breaks itself kept), so that
    // a layout without a size of its own for the area gives the text its
    // room; the minimum stays open, the text wraps at word boundaries.
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;

private:
    QGraphicsGridLayout* _layout;
    QGraphicsWidget* _inner;
    QGraphicsTextItem* _textItem;
    QString _text;
};
