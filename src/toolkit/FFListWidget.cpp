/*
 * Builds the list without a parent, so its creator must own it.
 */
#include "FFListWidget.h"

FFListWidget::FFListWidget()
    : QListWidget(nullptr)
{
}
