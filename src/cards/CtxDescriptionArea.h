#pragma once

#include "CtxCardMediaWidget.h"

#include <QColor>
#include <QFont>
#include <QString>

// The centre area of the information cards: the object's description,
// wrapped to the area as one paragraph and cut with an ellipsis on the last
// line that fits. The arrow keys become swipes, so the information card
// moves with the keyboard as with the finger.
class CtxDescriptionArea : public CtxCardMediaWidget {
    Q_OBJECT

public:
    explicit CtxDescriptionArea(QGraphicsWidget* parent);

    void initializeLayout() override {}
    void setMediaContent(MediaList* list, MediaObject* object) override;
    void reset() override;
    void handleAction(Action* action) override;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    int _centerHeight = 120;
    int _margin = 4;
    QColor _color;
    QFont _font;
    QString _text;
};
