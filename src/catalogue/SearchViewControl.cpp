#include "SearchViewControl.h"

SearchViewControl::SearchViewControl(QObject* parent) : PlaceholderViewControl(QStringLiteral("orvik-search-view-control"), parent) {}
