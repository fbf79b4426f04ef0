#pragma once

#include "SettingsBasicWidget.h"

class QCheckBox;

// The page of a boolean option: ticked exactly when the option is true.
class SettingsCheckBoxWidget : public SettingsBasicWidget {
    Q_OBJECT

public:
    explicit SettingsCheckBoxWidget(QWidget* parent = nullptr);
    ~SettingsCheckBoxWidget() override;

    void initialize(UIOption* option) override;
    void applyValue() override;
    void restore() override;

    QCheckBox* getCheckBox() const { return _checkBox; }

private:
    QCheckBox* _checkBox;
};
