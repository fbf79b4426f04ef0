#pragma once

#include "BaseView.h"

// Holds plural translation ids of the collection views for the translation
// tools; never constructed.
class CollectionView : public BaseView {
    Q_OBJECT

public:
    CollectionView(QString name, QGraphicsObject* parent);
};
