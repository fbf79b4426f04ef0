#pragma once

#include <QLineEdit>

#include "SettingsBasicWidget.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;

// The page of the engine's parental-control group: a switch and an age
// limit, locked until the PIN is typed (shown as dots; while the first PIN
// holds, a hint beside the field says it), and below them the change of the
// PIN, which asks for the new one twice and takes effect at once. Leaving
// the page (another tab, or the screen through apply or back) clears every
// PIN field, so the page is locked again for the next person.
class SettingsParentalControlWidget : public SettingsBasicWidget {
    Q_OBJECT

public:
    explicit SettingsParentalControlWidget(QWidget* parent = nullptr);

    void initialize(UIOption* option) override;
    void applyValue() override;
    void restore() override;
    void handleAction(Action* action) override;
    bool editing() override;

    bool isUnlocked() const { return _unlocked; }
    QLineEdit* getPinEdit() const { return _pinEdit; }
    QCheckBox* getCheckBox() const { return _checkBox; }
    QSlider* getSlider() const { return _slider; }
    QLabel* getValueLabel() const { return _valueLabel; }
    QLineEdit* getNewPinEdit() const { return _newPinEdit; }
    QLineEdit* getRepeatPinEdit() const { return _repeatPinEdit; }
    QPushButton* getChangePinButton() const { return _changePinButton; }
    QLabel* getPinStatusLabel() const { return _pinStatusLabel; }
    QLabel* getPinHintLabel() const { return _pinHintLabel; }

public slots:
    void slot_valueChanged(int value);
    void slot_checkBoxChanged(int value);
    void slot_pinChanged(QString text);
    void slot_changePinClicked();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void clearPins();
    void updateControls();
    // Says what the first PIN is, while it still opens the page.
    void updatePinHint();
    QLineEdit* makePinEdit(QLineEdit::EchoMode echo);

    QWidget* _container;
    QGridLayout* _grid = nullptr;
    QLineEdit* _pinEdit;
    QCheckBox* _checkBox;
    QSlider* _slider;
    QLabel* _pinLabel = nullptr;
    QLabel* _enabledLabel = nullptr;
    QLabel* _ageLabel = nullptr;
    QLabel* _valueLabel = nullptr;
    QLineEdit* _newPinEdit;
    QLineEdit* _repeatPinEdit;
    QPushButton* _changePinButton = nullptr;
    QLabel* _newPinLabel = nullptr;
    QLabel* _repeatPinLabel = nullptr;
    QLabel* _pinStatusLabel = nullptr;
    QLabel* _pinHintLabel = nullptr;
    bool _unlocked = false;
};
