#pragma once

#include <QFont>

#include "SettingsBasicWidget.h"

class KineticScroller;
class QGridLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;

// The page of an option with a list of possible values; for a language
// option the rows are the languages' names, sorted. Moving through the rows
// changes only the label of the selected value until applyValue().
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
    void slot_currentRowChanged(int row);

private:
    void fillOption(UIOption* option);
    void fitRows();
    void fillLanguageOption(UIOption* option);
    void showCurrent(QListWidgetItem* item, bool centre);

    QListWidget* _list;
    KineticScroller* _scroller;
    QWidget* _container;
    QLabel* _infoLabel = nullptr;
    QLabel* _selectedLabel = nullptr;
    QListWidgetItem* _currentItem = nullptr;
    QGridLayout* _containerLayout = nullptr;
    QFont _itemFont;
};
