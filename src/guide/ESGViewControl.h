#pragma once

#include "PlaceholderViewControl.h"

// The programme-guide view control. Stand-in until its screen lands.
class ESGViewControl : public PlaceholderViewControl {
    Q_OBJECT

public:
    explicit ESGViewControl(QObject* parent = nullptr);
};
