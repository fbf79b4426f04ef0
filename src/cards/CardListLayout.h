#pragma once

#include <QObject>
#include <QString>

class Action;
class ButtonBase;
class QGraphicsGridLayout;
class QGraphicsLayoutItem;
class QGraphicsProxyWidget;
class QGraphicsWidget;
class QListWidget;

// The layout the list cards (related content, recommendations) share: a top
// spacer, a header, an arrow row, the list, another arrow row, and the OK
// and back buttons side by side, in a grid on a content widget of the face.

// The row that shows an arrow above or below the list: the 17 x 17 icon (an
// element of an SVG sheet of the theme) centred between two spacers. Its
// widgets are children of the face.
QGraphicsGridLayout* createCardArrowRow(QGraphicsWidget* face, const QString& svgFile, const QString& iconId,
                                        const QString& iconObjectName);

// The list of a list card: no scroll bars, scrolled by the pixel (the kinetic
// scroller drags it), 40 x 40 icons; its proxy the given height.
void setUpCardList(QListWidget* list, QGraphicsProxyWidget* proxy, int height);

struct CardListRows {
    QGraphicsLayoutItem* topSpacer;
    QGraphicsLayoutItem* header;
    QGraphicsLayoutItem* upArrows;
    QGraphicsLayoutItem* list;
    QGraphicsLayoutItem* downArrows;
    QGraphicsLayoutItem* okButton;
    QGraphicsLayoutItem* backButton;
};

// Puts the rows into the grid (each once however often it runs) and the grid
// on the content widget, which takes the face's size.
void layOutListCard(QGraphicsGridLayout* layout, QGraphicsWidget* content, QGraphicsWidget* face,
                    const CardListRows& rows);

// The keys of a list card: BACK presses back, ENTER presses OK, UP and DOWN
// move the current row within the list (the ends hold). Those four are
// consumed; an action the face sent itself and every other key are left.
void handleCardListKeys(Action* action, const QObject* face, QListWidget* list, ButtonBase* okButton,
                        ButtonBase* backButton);
