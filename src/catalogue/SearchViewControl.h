#pragma once

#include "PlaceholderViewControl.h"

// The clip-search view control. Stand-in until its screen lands.
class SearchViewControl : public PlaceholderViewControl {
    Q_OBJECT

public:
    explicit SearchViewControl(QObject* parent = nullptr);
};
