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

// The Wi-Fi receiver tab: the networks the receiver sees and those it
// knows, joining a network with its password, forgetting a known one, and
// clearing the stored receiver address. Requests take effect at once
// through the receiver notifier; apply and back do not reach this page.
// The password leaves the page only as the key of the join request: it is
// never shown, logged or stored, and the field is emptied once read.
class WifiReceiverWidget : public SettingsWidget {
    Q_OBJECT

public:
    // Item data role of a network's encryption method, passed through unread.
    static const int EncryptionMethodRole = Qt::UserRole + 2;

    // The notifier is not owned and must outlive the page. With
    // keepKnownSelection a click on a known network does not select it.
    WifiReceiverWidget(NtfReceiver* notifier, bool keepKnownSelection, QWidget* parent = nullptr);
    ~WifiReceiverWidget() override;

    void initialize(UIOption*) override {}
    void applyValue() override {}
    void restore() override {}
    bool editing() override;

    QListWidget* getDiscoveredList() const { return _discoveredList; }
    QListWidget* getKnownList() const { return _knownList; }
    QLabel* getStatusLabel() const { return _statusLabel; }
    QLabel* getReceiverNameLabel() const { return _receiverNameLabel; }
    QLineEdit* getPasswordEdit() const { return _passwordEdit; }
    QPushButton* getSubmitButton() const { return _submitButton; }
    QPushButton* getRemoveButton() const { return _removeButton; }
    QPushButton* getClearButton() const { return _clearButton; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void slot_networksFound(bool success, QStringList networkIds, QList<int> encryptionMethods);
    void slot_configuredNetworksFound(QString selfSsid, QStringList ssids, QList<int> encryptionMethods);
    void slot_accessPointAdded(bool success);
    void slot_accessPointDeleted(bool success);
    void slot_addressSet(bool success);
    void slot_networkItemClicked(QListWidgetItem* item);
    void slot_confNetworkItemClicked(QListWidgetItem* item);
    void slot_passwdReturnPressed();
    void slot_confRemoveButtonClicked(bool);
    void slot_submitButtonClicked(bool);
    void slot_clearButtonClicked(bool);

private:
    void buildWidgets();
    void addNetwork(QListWidget* list, const QString& name, int method);

    NtfReceiver* _notifier;
    bool _keepKnownSelection;
    Properties* _theme;
    QGridLayout* _grid = nullptr;
    QLabel* _statusLabel = nullptr;
    QLabel* _discoveredTitle = nullptr;
    QLabel* _knownTitle = nullptr;
    QListWidget* _discoveredList = nullptr;
    QListWidget* _knownList = nullptr;
    KineticScroller* _scroller = nullptr;
    QLineEdit* _passwordEdit = nullptr;
    QPushButton* _submitButton = nullptr;
    QPushButton* _removeButton = nullptr;
    QPushButton* _clearButton = nullptr;
    QLabel* _currentTitle = nullptr;
    QLabel* _receiverNameLabel = nullptr;
    QString _receiverName;
    // The network of the join request under way, for its answer.
    QString _joiningNetwork;
    QFont _listFont;
};
