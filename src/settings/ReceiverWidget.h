#pragma once

#include <QFont>
#include <QString>

#include "SettingsWidget.h"

class KineticScroller;
class NtfReceiver;
class Properties;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The receiver tab: the receivers the device reports, the current one, and
// requests to select another, to go back to the defaults and, once a Wi-Fi
// receiver is listed, to set its address. Every request takes effect at once
// through the receiver notifier, whose answers set the status line; apply
// and back of the settings screen do not reach this page.
class ReceiverWidget : public SettingsWidget {
    Q_OBJECT

public:
    static const QString REGISTRY_ID_WIFI_IP;
    static const QString REGISTRY_ID_WIFI_PORT;

    // The notifier is not owned; without one the page stays empty.
    ReceiverWidget(NtfReceiver* notifier, bool keepSelection, QWidget* parent = nullptr);
    ~ReceiverWidget() override;

    void initialize(UIOption*) override {}
    void applyValue() override {}
    void restore() override {}

    QListWidget* getList() const { return _list; }
    QLabel* getStatusLabel() const { return _statusLabel; }
    QLabel* getCurrentReceiverLabel() const { return _currentReceiverLabel; }
    QPushButton* getRefreshButton() const { return _refreshButton; }
    QPushButton* getSelectButton() const { return _selectButton; }
    QPushButton* getResetButton() const { return _resetButton; }
    QWidget* getAddressRow() const { return _addressRow; }
    QLineEdit* getIpEdit() const { return _ipEdit; }
    QLineEdit* getPortEdit() const { return _portEdit; }
    QPushButton* getApplyButton() const { return _applyButton; }

private slots:
    void slot_receiversFound(QStringList receivers);
    void slot_addressSet(bool success);
    void slot_receiverSelected(bool success);
    void slot_receiverDefaultsSet(bool success);
    void slot_receiverItemClicked(QListWidgetItem* item);
    void slot_refreshButtonClicked(bool);
    void slot_selectButtonClicked(bool);
    void slot_setIpClicked();
    void slot_resetButtonClicked(bool);

private:
    void buildWidgets();
    void showCurrentName();

    NtfReceiver* _notifier;
    bool _keepSelection;
    Properties* _theme;
    QGridLayout* _grid = nullptr;
    QLabel* _statusLabel = nullptr;
    QLabel* _listTitle = nullptr;
    QLabel* _currentTitle = nullptr;
    QLabel* _currentReceiverLabel = nullptr;
    QListWidget* _list = nullptr;
    KineticScroller* _scroller = nullptr;
    QFont _entryFont;
    QPushButton* _refreshButton = nullptr;
    QPushButton* _selectButton = nullptr;
    QPushButton* _resetButton = nullptr;
    QString _currentName;
    QWidget* _addressRow = nullptr;
    QLineEdit* _ipEdit = nullptr;
    QLineEdit* _portEdit = nullptr;
    QPushButton* _applyButton = nullptr;
    QLabel* _ipLabel = nullptr;
    QLabel* _portLabel = nullptr;
};
