#pragma once

#include <QWidget>

class Action;
class UIOption;

// Base of every settings page: the page edits one option (or none, for the
// pages that talk to a notifier). restore() loads the control from the
// option, applyValue() writes the control into it; the settings view calls
// both, so between them the control alone holds the user's edit.
class SettingsWidget : public QWidget {
    Q_OBJECT

public:
    explicit SettingsWidget(QWidget* parent = nullptr);

    virtual void initialize(UIOption* option) = 0;
    virtual void applyValue() = 0;
    virtual void restore() = 0;
    virtual UIOption* getOption() const { return _option; }
    virtual void setOption(UIOption* option) { _option = option; }
    // A page may consume an action by setting it to NO_ACTION.
    virtual void handleAction(Action* action);
    // True while a text field of the page has the keyboard focus, so that
    // BACK edits the field instead of leaving the screen.
    virtual bool editing() { return false; }

private:
    UIOption* _option = nullptr;
};
