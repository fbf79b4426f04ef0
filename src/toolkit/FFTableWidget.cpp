/*
 * Hands the parent to QTableWidget; a non-null parent then owns the table.
 */
#include "FFTableWidget.h"

FFTableWidget::FFTableWidget(QWidget* parent)
    : QTableWidget(parent)
{
}
