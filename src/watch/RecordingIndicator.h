#pragma once

#include "View.h"

#include <QColor>

class TextArea;

// The mark at the top right of the live picture while a recording runs: a
// red dot and the word for it, like a recorder's lamp. It stays until the
// last recording ends; bars and cards go over it.
class RecordingIndicator : public View {
    Q_OBJECT

public:
    explicit RecordingIndicator(QGraphicsObject* parent);

    // At the top right of a scene of that size.
    void place(QSizeF screen);
    // The word in the interface language of now.
    void retranslate();
    QString getText() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void fit();

    TextArea* _text;
    QColor _background;
    QColor _dotColour;
    int _margin = 16;
    int _padding = 10;
    int _dot = 14;
    QSizeF _screen;
};
