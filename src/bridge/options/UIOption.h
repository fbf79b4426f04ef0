#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class Option;
class UIOptionListener;

// The GUI's wrapper of one engine option. It keeps no copy of the value:
// every getter reads the engine option and every setter writes it, turning
// the GUI's texts and lists into the engine's UTF-8 strings and vectors.
// Only the wrappers made by createUIOption listen to their option, so only
// they emit signal_optionChanged. GUI thread only.
class UIOption : public QObject {
    Q_OBJECT

public:
    // Numbered as the engine's option types; the engine's 9 and 10 have no value here.
    enum UIOptionType {
        NOTYPE = 0,
        OPTIONGROUP = 1,
        LANGUAGE = 2,
        BOOLEAN = 3,
        INTEGER = 4,
        STRING = 5,
        COLOR = 6,
        SCAN_CONFIGURATION = 7,
        COMPOSITE_LANGUAGE = 8
    };
    // Numbered as the engine's option categories.
    enum UIOptionCategory {
        CATEGORY_NONE = 0,
        CATEGORY_GENERAL = 1,
        CATEGORY_LANGUAGE = 2,
        CATEGORY_TELEVISION = 3
    };

    explicit UIOption(QObject* parent = nullptr);
    // Unregisters its listener from the option first when it was registered.
    ~UIOption() override;

    virtual void init(Option* option);
    virtual QString getId();
    virtual void setId(QString id);
    // The id translated (option ids are translation ids).
    virtual QString getName();
    virtual QString getDescription();
    virtual void setDescription(QString description);
    virtual QString getValue();
    virtual void setValue(QString value);
    virtual void getValue(int* value);
    virtual void setValue(int value);
    // True exactly when the engine's integer value is 1.
    virtual void getValue(bool* value);
    virtual void setValue(bool value);
    // The enclosing group; independent of the QObject parent.
    virtual void setParent(UIOption* parent);
    virtual UIOption* getParent();
    virtual QStringList getPossibleStringValues();
    virtual void setPossibleStringValues(QStringList values);
    virtual QList<int> getPossibleIntValues();
    virtual void setPossibleIntValues(QList<int> values);
    // 1, 2 or 3 as the engine says, else 0.
    virtual int getCategory();
    virtual Option* getOption();

    // A parentless wrapper over a new engine option (owner "UI_OPTION") that
    // listens to it. Types outside 1..8 become 0, categories outside 1..3 become 0.
    static UIOption* createUIOption(UIOptionType type, UIOptionCategory category, QString id, QString description,
                                    bool disabled);

    using QObject::setParent;

signals:
    void signal_optionChanged(UIOption* option);

protected:
    // Logs "No option set!" when no option is wrapped.
    bool hasOption();

    Option* _option = nullptr;

private:
    friend class UIOptionListener;

    UIOption* _parentOption = nullptr;
    UIOptionListener* _listener;
    bool _listening = false;
};
