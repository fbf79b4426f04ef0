#pragma once

#include <string>
#include <vector>

class OptionListener;

// One typed user setting, identified by its id together with its owner id.
// Listeners hear of every value change; the option takes no lock.
class Option {
public:
    enum OptionType {
        NOTYPE = 0,
        OPTIONGROUP = 1,
        LANGUAGE = 2,
        BOOLEAN = 3,
        INTEGER = 4,
        STRING = 5,
        COLOR = 6,
        SCAN_CONFIGURATION = 7,
        COMPOSITE_LANGUAGE = 8,
        OPTION_TYPE_PARENTAL_CONTROL = 9,
        // A number whose possible integer values carry three bounds.
        OPTION_TYPE_NUMERIC_VALUE_WITH_MIN_MAX_STEP = 10
    };

    enum OptionCategory {
        OPTION_CATEGORY_NOCATEGORY = 0,
        OPTION_CATEGORY_GENERAL = 1,
        OPTION_CATEGORY_LANGUAGE = 2,
        OPTION_CATEGORY_TELEVISION = 3
    };

    // The integer value before any is set.
    static const int NO_VALUE = -9999;

    Option();

    virtual void init(OptionType type, OptionCategory category, std::string ownerId, std::string id,
                      std::string description, bool disabled);
    virtual ~Option();
    // Appends unless registered already.
    virtual void addOptionListener(OptionListener* listener);
    virtual void removeOptionListener(OptionListener* listener);
    virtual bool isDisabled();
    virtual void setDisabled(bool disabled);
    virtual std::string getOwnerId();
    virtual void setOwnerId(std::string ownerId);
    virtual std::string getId();
    virtual void setId(std::string id);
    virtual std::string getDescription();
    virtual void setDescription(std::string description);
    virtual OptionType getType();
    virtual OptionCategory getCategory();
    virtual std::string getStringValue();
    virtual std::string getValue();
    // Notifies the listeners when the text changes.
    virtual void setValue(std::string value);
    virtual bool getBooleanValue();
    virtual void getValue(bool* value);
    virtual void setValue(bool value);
    virtual int getIntegerValue();
    virtual void getValue(int* value);
    // Notifies the listeners when the number changes.
    virtual void setValue(int value);
    virtual void setPossibleStringValuesList(std::vector<std::string> values);
    virtual std::vector<std::string>* getPossibleStringValuesList();
    virtual void setPossibleIntValuesList(std::vector<int> values);
    virtual std::vector<int>* getPossibleIntValuesList();
    virtual bool isOptionGroup();

    // Same id and same owner id.
    bool operator==(Option& other);
    bool operator!=(Option& other);

    // The name texts; "" for NOTYPE / no category and for unknown values.
    static std::string getTypeString(OptionType type);
    static std::string getOptionCategoryString(OptionCategory category);
    static std::string boolToString(Option* option);
    static std::string intToString(Option* option);

    void setValue(const char* value) { setValue(std::string(value)); }

    Option(const Option&) = delete;
    Option& operator=(const Option&) = delete;

protected:
    void tellListeners();

    std::vector<OptionListener*> _listeners;
    OptionType _type;
    OptionCategory _category;
    bool _disabled;
    std::string _id;
    std::string _description;
    std::string _stringValue;
    int _integerValue;
    std::string _ownerId;
    std::vector<std::string> _possibleStringValues;
    std::vector<int> _possibleIntValues;
};
