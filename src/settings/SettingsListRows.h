#pragma once

#include <QFont>
#include <QListWidget>
#include <QStringList>
#include <QScrollBar>
#include <QSize>
#include <QString>
#include <QVariant>

// What the list pages share: rows carry their option value under
// Qt::UserRole, so that two rows with the same text still stand for their
// own values.
namespace settingsrows {

inline QListWidgetItem* addRow(QListWidget* list, const QString& text, const QString& value, const QFont& font)
{
    auto* item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, value);
    item->setData(Qt::SizeHintRole, QSize(list->width() - 25, 44));
    item->setData(Qt::FontRole, font);
    return item;
}

inline QString valueOf(const QListWidgetItem* item)
{
    return item ? item->data(Qt::UserRole).toString() : QString();
}

// A row per value, in order, each standing for itself; answers the first
// row of the current value (null when none carries it).
inline QListWidgetItem* addValueRows(QListWidget* list, const QStringList& values, const QString& current,
                                     const QFont& font)
{
    QListWidgetItem* chosen = nullptr;
    for (const QString& value : values) {
        QListWidgetItem* item = addRow(list, value, value, font);
        if (value == current && !chosen)
            chosen = item;
    }
    return chosen;
}

// The first row of the value; the first row of all when none carries it.
inline QListWidgetItem* rowForValue(QListWidget* list, const QString& value)
{
    for (int row = 0; row < list->count(); ++row) {
        if (valueOf(list->item(row)) == value)
            return list->item(row);
    }
    return list->count() > 0 ? list->item(0) : nullptr;
}

// Scroll bars named for the style sheet, per-pixel scrolling, no
// horizontal bar, room for four rows.
inline void setUpList(QListWidget* list)
{
    list->setObjectName(QStringLiteral("SettingsListWidget-ListWidget"));
    list->verticalScrollBar()->setObjectName(QStringLiteral("SettingsListWidget-ListWidget-VScroll"));
    list->horizontalScrollBar()->setObjectName(QStringLiteral("SettingsListWidget-ListWidget-HScroll"));
    list->verticalScrollBar()->setContextMenuPolicy(Qt::PreventContextMenu);
    list->horizontalScrollBar()->setContextMenuPolicy(Qt::PreventContextMenu);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setAutoScroll(false);
    list->setViewMode(QListView::ListMode);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setMinimumHeight(176);
}

} // namespace settingsrows
