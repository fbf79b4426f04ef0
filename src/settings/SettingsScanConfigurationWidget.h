#pragma once

#include <QFont>
#include <QTimer>

#include "SettingsBasicWidget.h"

class KineticScroller;
class SettingsChoiceList;
class NtfScan;
class QGridLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;

// The page of the scan location: the locations of the option, the chosen
// one, and a channel-search button that stores the choice and, half a second
// later, asks for a scan (presses in between add nothing).
class SettingsScanConfigurationWidget : public SettingsBasicWidget {
    Q_OBJECT

public:
    explicit SettingsScanConfigurationWidget(QWidget* parent = nullptr);
    ~SettingsScanConfigurationWidget() override;

    void initialize(UIOption* option) override;
    void applyValue() override;
    void restore() override;
    void handleAction(Action* action) override;

    void setScanNotifier(NtfScan* notifier) { _scanNotifier = notifier; }

    QListWidget* getList() const { return _list; }
    QToolButton* getSearchButton() const { return _searchButton; }
    QLabel* getValueLabel() const { return _valueLabel; }
    const QTimer& getStartTimer() const { return _startTimer; }

signals:
    void signal_scanButtonPressed(bool pressed);

public slots:
    void slot_rowChosen();
    void slot_buttonPressed();
    void slot_scanStartTimerTimeout();

private:
    QWidget* _content;
    QToolButton* _searchButton;
    QLabel* _infoLabel;
    QLabel* _valueLabel;
    QListWidget* _list;
    SettingsChoiceList* _choice;
    KineticScroller* _scroller;
    QFont _listFont;
    QTimer _startTimer;
    QGridLayout* _layout;
    NtfScan* _scanNotifier = nullptr;
};
