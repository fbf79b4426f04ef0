/*
 * Builds a tree of wrappers that mirrors an engine option group. init(Option*) checks the kind and
 * passes on to init(OptionGroup*), which wraps each usable member and recurses through the child's
 * own init() for nested groups. addOption() extends the engine group and the child list together.
 */
#include "UIOptionGroup.h"

#include "Logging.h"
#include "OptionGroup.h"
#include "ThemeFiles.h"

namespace {
const char* const kSource = "src/bridge/options/UIOptionGroup";
}

UIOptionGroup::UIOptionGroup(QObject* parent) : UIOption(parent)
{
    setObjectName(QStringLiteral("UIOptionGroup"));
}

void UIOptionGroup::init(Option* option)
{
    if (!option || !option->isOptionGroup()) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Trying to intialize UIOptionGroup with option!");
        return;
    }
    // The cast is valid only because isOptionGroup() was checked above.
    init(static_cast<OptionGroup*>(option));
}

void UIOptionGroup::init(OptionGroup* group)
{
    if (!group)
        return;
    UIOption::init(group);
    _group = group;
    const std::vector<Option*>* options = group->getOptions();
    if (!options)
        return;
    // A copy: the engine's list is read without its lock.
    const std::vector<Option*> members = *options;
    for (Option* option : members) {
        // Null members and those of type NOTYPE get no wrapper, so _children can be shorter than
        // the engine's list.
        if (!option || option->getType() == Option::NOTYPE)
            continue;
        UIOption* child = nullptr;
        if (option->isOptionGroup()) {
            child = new UIOptionGroup(this);
            child->init(option);
        } else {
            child = new UIOption(this);
            child->init(option);
        }
        // Records the enclosing group, which is separate from the QObject parent given at
        // construction.
        child->setParent(static_cast<UIOption*>(this));
        _children.append(child);
    }
}

void UIOptionGroup::addOption(UIOption* option)
{
    if (!_group || !option || !option->getOption())
        return;
    _group->addOption(option->getOption());
    _children.append(option);
}

UIOptionGroup* UIOptionGroup::createUIOptionGroup(QString id, QString description)
{
    auto* group = new OptionGroup();
    group->init(_UIOptionOwnerId, id.toUtf8().toStdString(), description.toUtf8().toStdString());
    auto* wrapper = new UIOptionGroup(nullptr);
    wrapper->init(group);
    return wrapper;
}
