#pragma once

#include <QListWidgetItem>
#include <QObject>

// A row of the recommend-via list: one social-media plug-in (or, until a
// plug-in takes it over, one of the fixed network rows without a plug-in).
class ScmPluginListWidgetItem : public QObject, public QListWidgetItem {
    Q_OBJECT

public:
    static constexpr int ItemType = 1001;

    ScmPluginListWidgetItem(const QString& text, QListWidget* list, int type = ItemType);

    // The engine's plug-in object, passed through unchanged; null for a
    // fixed network row.
    void* plugin = nullptr;
    bool loggedIn = false;
    bool fixedRow = false;
};
