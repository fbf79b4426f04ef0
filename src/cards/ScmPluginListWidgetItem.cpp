/*
 * Builds a row for the given list, without a QObject parent.
 */
#include "ScmPluginListWidgetItem.h"

ScmPluginListWidgetItem::ScmPluginListWidgetItem(const QString& text, QListWidget* list, int type)
    : QObject(nullptr)
    , QListWidgetItem(text, list, type)
{
}
