#pragma once

#include <QList>

#include "UIOption.h"

class OptionGroup;

// The GUI's wrapper of one engine option group: one child wrapper per
// engine option of the group (nested groups wrapped recursively), each a
// QObject child of this group. The engine objects stay the engine's.
class UIOptionGroup : public UIOption {
    Q_OBJECT

public:
    explicit UIOptionGroup(QObject* parent = nullptr);

    // Continues as init(OptionGroup*) for a group; a plain option is refused.
    void init(Option* option) override;
    virtual void init(OptionGroup* group);

    // Adds the option to the wrapped engine group and the wrapper to the
    // children; nothing while no group is wrapped.
    void addOption(UIOption* option);
    QList<UIOption*> getChildren() const { return _children; }
    OptionGroup* getOptionGroup() const { return _group; }

    // A parentless wrapper over a new engine group with the owner "UI_OPTION".
    static UIOptionGroup* createUIOptionGroup(QString id, QString description);

private:
    OptionGroup* _group = nullptr;
    QList<UIOption*> _children;
};
