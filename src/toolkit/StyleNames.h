#pragma once

#include <QFont>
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
        // A style sheet's repolish drops a font the theme gave the widget.
        const bool ownFont = widget->testAttribute(Qt::WA_SetFont);
        const QFont font = widget->font();
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        if (ownFont)
            widget->setFont(font);
        widget->update();
    }
}
