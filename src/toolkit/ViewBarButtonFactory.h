#pragma once

#include "ButtonBase.h"

#include <QObject>
#include <QSize>
#include <QString>

class QGraphicsItem;
class QGraphicsWidget;
class TextIconButton;

// Makes every themed scene button from its type, so that one table fixes each
// button's translated text, icon and look. Texts are translated in this
// class's context; icons come from the theme's "icons/icons.svg"; font and
// size from "buttonbase.properties". No state.
class ViewBarButtonFactory : public QObject {
    Q_OBJECT

public:
    // Sized by "button-width" x "button-height"; hidden without a parent.
    static TextIconButton* getTextIconButton(ButtonBase::ButtonType type, QString iconId, QString text,
                                             QGraphicsWidget* parent);
    static TextIconButton* getTextIconButton(ButtonBase::ButtonType type, QString iconId, QString text,
                                             QSize iconSize, QSize buttonSize, QGraphicsWidget* parent);
    // A type outside the table (ButtonExternalApp included) is logged and
    // gives a "BUTTON" with the "icon_mmg" icon.
    static TextIconButton* getButton(ButtonBase::ButtonType type, QGraphicsWidget* parent);

    // After a change of language: every factory button under the item
    // shows its text in the new language again, unless its owner has given
    // it a text of its own since.
    static void retranslate(QGraphicsItem* root);
};
