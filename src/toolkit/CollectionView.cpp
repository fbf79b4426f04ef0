/*
 * Calls tr on two literal plural ids and drops the results.
 */
#include "CollectionView.h"

CollectionView::CollectionView(QString name, QGraphicsObject* parent)
    : BaseView(name, parent)
{
    tr("activedownloadsinfo%n", "", 0);
    tr("time.hoursago%n", "", 0);
}
