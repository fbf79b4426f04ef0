/*
 * Stores a setting as a text and an integer side by side, whatever its type; a boolean is the
 * integer 1 or 0. The text and integer setters compare with the stored value first, and only a
 * real change is passed on to the listeners, which run inside the setter call. Nothing here checks
 * a value against the type or the lists of possible values.
 */
#include "Option.h"

#include <algorithm>
#include <cstdio>

#include "OptionListener.h"

namespace {

// Indexed by OptionType, so the order must follow the enum from 0. A type added at the end needs a
// name here and a new upper bound in getTypeString().
const char* const typeNames[] = {
    "NOTYPE",
    "OPTIONGROUP",
    "LANGUAGE",
    "BOOLEAN",
    "INTEGER",
    "STRING",
    "COLOR",
    "SCAN_CONFIGURATION",
    "COMPOSITE_LANGUAGE",
    "OPTION_TYPE_PARENTAL_CONTROL",
    "OPTION_TYPE_NUMERIC_VALUE_WITH_MIN_MAX_STEP",
};

// Indexed by OptionCategory in the same way: category 2 gives "settings.category.language.title".
const char* const categoryNames[] = {
    "OPTION_CATEGORY_NOCATEGORY",
    "settings.category.general.title",
    "settings.category.language.title",
    "settings.category.television.title",
};

}

Option::Option()
    : _type(NOTYPE)
    , _category(OPTION_CATEGORY_NOCATEGORY)
    , _disabled(false)
    , _integerValue(NO_VALUE)
{
}

Option::~Option() = default;

// Sets identity and classification only; values stay as they are and no listener is told.
void Option::init(OptionType type, OptionCategory category, std::string ownerId, std::string id,
                  std::string description, bool disabled)
{
    _type = type;
    _category = category;
    _ownerId = std::move(ownerId);
    _id = std::move(id);
    _description = std::move(description);
    _disabled = disabled;
}

void Option::addOptionListener(OptionListener* listener)
{
    if (std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end())
        _listeners.push_back(listener);
}

void Option::removeOptionListener(OptionListener* listener)
{
    auto found = std::find(_listeners.begin(), _listeners.end(), listener);
    if (found != _listeners.end())
        _listeners.erase(found);
}

bool Option::isDisabled() { return _disabled; }
void Option::setDisabled(bool disabled) { _disabled = disabled; }
std::string Option::getOwnerId() { return _ownerId; }
void Option::setOwnerId(std::string ownerId) { _ownerId = std::move(ownerId); }
std::string Option::getId() { return _id; }
void Option::setId(std::string id) { _id = std::move(id); }
std::string Option::getDescription() { return _description; }
void Option::setDescription(std::string description) { _description = std::move(description); }
Option::OptionType Option::getType() { return _type; }
Option::OptionCategory Option::getCategory() { return _category; }
std::string Option::getStringValue() { return _stringValue; }
std::string Option::getValue() { return _stringValue; }

void Option::tellListeners()
{
    // Iterates over a copy, so a listener may add or remove listeners during the call without
    // invalidating the loop. Changes to the list take effect from the next notification.
    std::vector<OptionListener*> listeners = _listeners;
    for (OptionListener* listener : listeners) {
        if (listener)
            listener->optionChanged(this);
    }
}

void Option::setValue(std::string value)
{
    // Stops a listener that sets the same text again from starting an endless round. An empty text
    // on a fresh option counts as no change.
    if (value == _stringValue)
        return;
    _stringValue = std::move(value);
    tellListeners();
}

// Only 1 reads as true; 0, 2 and NO_VALUE all read as false.
bool Option::getBooleanValue() { return _integerValue == 1; }

void Option::getValue(bool* value)
{
    if (value)
        *value = _integerValue == 1;
}

void Option::setValue(bool value)
{
    // Passes an int, so the integer overload does the comparing and notifying. Setting false on a
    // fresh option moves it from -9999 to 0 and therefore notifies, although it read as false
    // before.
    setValue(value ? 1 : 0);
}

int Option::getIntegerValue() { return _integerValue; }

void Option::getValue(int* value)
{
    if (value)
        *value = _integerValue;
}

void Option::setValue(int value)
{
    if (value == _integerValue)
        return;
    // Stored before the listeners run, so they read the new number from the option.
    _integerValue = value;
    tellListeners();
}

void Option::setPossibleStringValuesList(std::vector<std::string> values) { _possibleStringValues = std::move(values); }
// Points at the option's own list: edits through it change the option, and it is valid only as
// long as the option lives.
std::vector<std::string>* Option::getPossibleStringValuesList() { return &_possibleStringValues; }
void Option::setPossibleIntValuesList(std::vector<int> values) { _possibleIntValues = std::move(values); }
std::vector<int>* Option::getPossibleIntValuesList() { return &_possibleIntValues; }
bool Option::isOptionGroup() { return false; }

bool Option::operator==(Option& other)
{
    return getId() == other.getId() && getOwnerId() == other.getOwnerId();
}

bool Option::operator!=(Option& other)
{
    return !(*this == other);
}

std::string Option::getTypeString(OptionType type)
{
    if (type < OPTIONGROUP || type > OPTION_TYPE_NUMERIC_VALUE_WITH_MIN_MAX_STEP)
        return std::string();
    return typeNames[type];
}

std::string Option::getOptionCategoryString(OptionCategory category)
{
    if (category < OPTION_CATEGORY_GENERAL || category > OPTION_CATEGORY_TELEVISION)
        return std::string();
    return categoryNames[category];
}

std::string Option::boolToString(Option* option)
{
    // Reads through the virtual getter, so an override decides the value; the option must not be
    // null.
    bool value = false;
    option->getValue(&value);
    return value ? "true" : "false";
}

std::string Option::intToString(Option* option)
{
    int value = 0;
    option->getValue(&value);
    // Room for the longest 32-bit number, "-2147483648", which takes 11 characters and a
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}
