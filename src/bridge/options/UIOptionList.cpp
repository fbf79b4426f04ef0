/*
 * Holds the option wrappers of one category and turns a category number into a title for display,
 * using the engine's title as the translation key.
 */
#include "UIOptionList.h"

#include "Option.h"

#include <QCoreApplication>

namespace {

// The engine's category titles, for the translation sources.
[[maybe_unused]] const char* const categoryTitles[] = {
    QT_TRANSLATE_NOOP("UIOptionList", "settings.category.general.title"),
    QT_TRANSLATE_NOOP("UIOptionList", "settings.category.language.title"),
    QT_TRANSLATE_NOOP("UIOptionList", "settings.category.television.title"),
};

} // namespace

UIOptionList::UIOptionList(QObject* parent) : QObject(parent) {}

void UIOptionList::addOption(UIOption* option)
{
    // Duplicates are not filtered: an option added twice is listed twice, and removeOption() takes
    // out one entry per call.
    options.append(option);
}

void UIOptionList::removeOption(UIOption* option)
{
    options.removeOne(option);
}

QString UIOptionList::getCategoryString(int category)
{
    // The check precedes the enum cast; 4 or -1 gets this fixed, untranslated text.
    if (category < Option::OPTION_CATEGORY_NOCATEGORY || category > Option::OPTION_CATEGORY_TELEVISION)
        return QStringLiteral("No category");
    const std::string title = Option::getOptionCategoryString(static_cast<Option::OptionCategory>(category));
    if (title.empty())
        return QString();
    return QCoreApplication::translate("UIOptionList", title.c_str());
}
