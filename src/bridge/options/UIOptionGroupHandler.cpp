/*
 * Registers option groups and sorts their children into one list per category. Each list is
 * created when the first child of its category arrives.
 */
#include "UIOptionGroupHandler.h"

#include "UIOptionGroup.h"
#include "UIOptionList.h"

UIOptionGroupHandler::UIOptionGroupHandler(QObject* parent) : QObject(parent) {}

UIOptionGroupHandler::~UIOptionGroupHandler()
{
    // The lists are created without a QObject parent, so they have to be deleted here.
    qDeleteAll(_categoryOptions);
}

bool UIOptionGroupHandler::contains(UIOptionGroup* group)
{
    if (!group)
        return false;
    const QString id = group->getId();
    for (UIOptionGroup* registered : std::as_const(_groups)) {
        // Groups that share an id may both register if their parents differ.
        if (registered->getId() == id && registered->getParent() == group->getParent())
            return true;
    }
    return false;
}

bool UIOptionGroupHandler::addUIOptionGroup(UIOptionGroup* group)
{
    if (!group || contains(group))
        return false;
    _groups.append(group);
    // The children are read once, so options added to the group later are not filed.
    for (UIOption* child : group->getChildren()) {
        const int category = child->getCategory();
        UIOptionList* list = _categoryOptions.value(category, nullptr);
        if (!list) {
            list = new UIOptionList(nullptr);
            list->category = category;
            _categoryOptions.insert(category, list);
        }
        list->addOption(child);
    }
    return true;
}
