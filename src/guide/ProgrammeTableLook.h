// The look and behaviour the guide's and the recordings' tables share: no
// scroll bars or grid, pixel scrolling driven by the view, no selection or
// editing by the table itself.
#pragma once

class QAbstractItemDelegate;
class QHeaderView;
class QTableWidget;

void setUpProgrammeTable(QTableWidget* table, QHeaderView* header, QAbstractItemDelegate* delegate);
