#pragma once

#include <QHash>
#include <QList>
#include <QObject>

class UIOptionGroup;
class UIOptionList;

// The registry of the GUI's option groups: each group once per (id, parent
// option), and every direct child filed under its category's list. The
// groups are not owned; the category lists are. GUI thread only.
class UIOptionGroupHandler : public QObject {
    Q_OBJECT

public:
    explicit UIOptionGroupHandler(QObject* parent = nullptr);
    ~UIOptionGroupHandler() override;

    // False, with nothing changed, for a group registered already.
    bool addUIOptionGroup(UIOptionGroup* group);
    // A registered group has the same id and the same parent option.
    bool contains(UIOptionGroup* group);
    QHash<int, UIOptionList*>* getCategoryOptions() { return &_categoryOptions; }
    QList<UIOptionGroup*> getGroups() const { return _groups; }

private:
    QList<UIOptionGroup*> _groups;
    QHash<int, UIOptionList*> _categoryOptions;
};
