/*
 * Puts the logic widget into a graphics proxy and hands each call straight to it; the state lives
 * in the widget alone.
 */
#include "ProgressInfoArea.h"

#include "ProgressInfoAreaLogic.h"

#include <QGraphicsObject>

ProgressInfoArea::ProgressInfoArea(QString objectName, QGraphicsObject* parent)
    : QGraphicsProxyWidget(parent)
    , _logic(new ProgressInfoAreaLogic(objectName, nullptr))
{
    setFocusPolicy(Qt::NoFocus);
    _logic->resize(size().toSize());
    // The widget was created without a parent because a proxy embeds top-level widgets only. From
    // here on the proxy owns it and deletes it.
    setWidget(_logic);
}

void ProgressInfoArea::setTime(int secondsUntilStart, int percent) { _logic->setTime(secondsUntilStart, percent); }
void ProgressInfoArea::clear() { _logic->clear(); }
void ProgressInfoArea::setText(QString text) { _logic->setText(text); }
void ProgressInfoArea::setValue(int value) { _logic->setValue(value); }
void ProgressInfoArea::setFont(QFont font, QColor colour) { _logic->setFont(font, colour); }
void ProgressInfoArea::setFont(QFont font) { _logic->setFont(font); }
void ProgressInfoArea::setDefaultTextColor(QColor colour) { _logic->setDefaultTextColor(colour); }
