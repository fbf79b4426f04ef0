/*
 * Installs the given delegate and header on a table and turns off its own scroll bars, grid,
 * selection and editing, leaving those to the calling view.
 */
#include "ProgrammeTableLook.h"

#include <QHeaderView>
#include <QTableWidget>

void setUpProgrammeTable(QTableWidget* table, QHeaderView* header, QAbstractItemDelegate* delegate)
{
    // The table does not take ownership of the delegate, so the caller must delete it after the
    // table.
    table->setItemDelegate(delegate);
    table->setHorizontalHeader(header);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setAutoScroll(false);
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    table->setGridStyle(Qt::NoPen);
    table->setLineWidth(0);
    table->setMidLineWidth(0);
    table->setShowGrid(false);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setCurrentCell(0, 0);
    // Makes the table emit customContextMenuRequested instead of opening a menu.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
}
