#pragma once

#include "SettingsWidget.h"

class FFTextBrowser;
class QLabel;

// A settings page of one option laid out as its translated name and
// description on the left and its editing control on the right, above a
// separator line.
class SettingsBasicWidget : public SettingsWidget {
    Q_OBJECT

public:
    explicit SettingsBasicWidget(QWidget* parent = nullptr);

    // Lays the page out around the control and ends with restore(); nothing
    // without an option.
    virtual void initializeBaseLayout(QWidget* control);

    QLabel* getNameLabel() const { return _nameLabel; }
    FFTextBrowser* getDescriptionBrowser() const { return _descriptionBrowser; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitDescription();

    QLabel* _nameLabel = nullptr;
    FFTextBrowser* _descriptionBrowser = nullptr;
};
