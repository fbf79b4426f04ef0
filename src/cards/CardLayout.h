#pragma once

#include <QGraphicsGridLayout>
#include <QGraphicsLayoutItem>

// Grid helpers for faces whose layout is built again: each item sits in the
// grid once however often the layout is built.

inline bool removeFromLayout(QGraphicsGridLayout* layout, QGraphicsLayoutItem* item)
{
    for (int i = 0; i < layout->count(); ++i) {
        if (layout->itemAt(i) == item) {
            layout->removeAt(i);
            return true;
        }
    }
    return false;
}

inline bool layoutHolds(QGraphicsGridLayout* layout, QGraphicsLayoutItem* item)
{
    for (int i = 0; i < layout->count(); ++i) {
        if (layout->itemAt(i) == item)
            return true;
    }
    return false;
}

// An item already in the layout is taken out before it goes into its cell.
inline void placeOnce(QGraphicsGridLayout* layout, QGraphicsLayoutItem* item, int row, int column,
                      Qt::Alignment alignment)
{
    removeFromLayout(layout, item);
    layout->addItem(item, row, column, alignment);
}

inline void placeOnce(QGraphicsGridLayout* layout, QGraphicsLayoutItem* item, int row, int column, int rowSpan,
                      int columnSpan, Qt::Alignment alignment)
{
    removeFromLayout(layout, item);
    layout->addItem(item, row, column, rowSpan, columnSpan, alignment);
}
