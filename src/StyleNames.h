#pragma once

#include <QString>
#include <QStyle>
#include <QWidget>

// The style sheet selects widgets by object name, and a name change alone does
// not restyle a widget that is already polished: this does both.
inline void setStyleObjectName(QWidget* widget, const QString& name)
{
    if (!widget || widget->objectName() == name)
        return;
    widget->setObjectName(name);
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }
}
