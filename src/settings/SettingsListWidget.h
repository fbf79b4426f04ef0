#pragma once

#include <QFont>

#include "SettingsBasicWidget.h"

class KineticScroller;
class SettingsChoiceList;
class QGridLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;

// The page of an option with a list of possible values; for a language
// option the rows are the languages' names, sorted. The keys walk over the
// rows; Return or a click chooses one (SettingsChoiceList), which shows in
// the label of the selected value and reaches the option at applyValue().
class SettingsListWidget : public SettingsBasicWidget {
    Q_OBJECT

public:
    explicit SettingsListWidget(QWidget* parent = nullptr);
    ~SettingsListWidget() override;

    void initialize(UIOption* option) override;
    void applyValue() override;
    void restore() override;
    void handleAction(Action* action) override;

    QListWidget* getList() const { return _list; }
    QLabel* getSelectedLabel() const { return _selectedLabel; }

private slots:
    void slot_rowChosen();

private:
    void fillOption(UIOption* option);
    void fitRows();
    void fillLanguageOption(UIOption* option);
    void showCurrent(QListWidgetItem* item, bool centre);

    QListWidget* _list;
    SettingsChoiceList* _choice;
    KineticScroller* _scroller;
    QWidget* _container;
    QLabel* _infoLabel = nullptr;
    QLabel* _selectedLabel = nullptr;
    QGridLayout* _containerLayout = nullptr;
    QFont _itemFont;
};
