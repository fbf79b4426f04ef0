/*
 * Lets the user join a receiver to a discovered network, drop a known network and clear the stored
 * receiver address. Each showing of the page asks the notifier for both network lists, and the
 * notifier's signals fill them later. A click on a discovered network opens the password field,
 * submitting sends the join request, and the answer closes the field again. The current item of
 * each list is the only record of what the user picked, so clearing a list also loses the choice.
 * One status label serves the password prompt, join progress and results, and the last writer
 * wins.
 */
#include "WifiReceiverWidget.h"

#include "ExtrWidgetFactory.h"
#include "KineticScroller.h"
#include "NtfReceiver.h"
#include "SettingsListRows.h"
#include "SettingsTheme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>

WifiReceiverWidget::WifiReceiverWidget(NtfReceiver* notifier, bool keepKnownSelection, QWidget* parent)
    : SettingsWidget(parent)
    , _notifier(notifier)
    , _keepKnownSelection(keepKnownSelection)
    , _theme(settingsTheme())
{
    setObjectName(QStringLiteral("WifiReceiverWidget"));
    if (_notifier) {
        _receiverName = _notifier->getReceiverName();
        connect(_notifier, &NtfReceiver::signal_configuredNetworksFound, this,
                &WifiReceiverWidget::slot_configuredNetworksFound);
        connect(_notifier, &NtfReceiver::signal_networksFound, this, &WifiReceiverWidget::slot_networksFound);
        connect(_notifier, &NtfReceiver::signal_accessPointAdded, this, &WifiReceiverWidget::slot_accessPointAdded);
        connect(_notifier, &NtfReceiver::signal_accessPointDeleted, this,
                &WifiReceiverWidget::slot_accessPointDeleted);
        connect(_notifier, &NtfReceiver::signal_addressSet, this, &WifiReceiverWidget::slot_addressSet);
    }
    // Creates the password field and the grid that the next two calls use. The widgets made
    // without a parent are adopted by the page when setLayout runs.
    buildWidgets();
    // Giving focus to the page puts it in the password field.
    setFocusProxy(_passwordEdit);
    setLayout(_grid);
}

// The scroller is created with a null argument and deleted here by hand; the list it scrolls is a
// child widget and is still alive at this point, as the QWidget base destroys children later.
WifiReceiverWidget::~WifiReceiverWidget()
{
    delete _scroller;
}

void WifiReceiverWidget::buildWidgets()
{
    const QFont infoFont = settingsFont(_theme, "info-font", "Arial,15,1,0");
    const QColor infoColour = settingsColor(_theme, "info-font-color", "FFFFFF");
    _listFont = settingsFont(_theme, "list-item-font", "Arial,15,0,0");

    _removeButton = ExtrWidgetFactory::createPushButton(tr("settings.receiver.remove"), _theme);
    _submitButton = ExtrWidgetFactory::createPushButton(tr("settings.receiver.submit"), _theme);
    _clearButton = ExtrWidgetFactory::createPushButton(tr("settings.receiver.clear"), _theme);
    for (QPushButton* button : {_removeButton, _submitButton, _clearButton})
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // Submit waits for a click on a discovered network, and clear waits until showEvent finds a
    // receiver name.
    _submitButton->setEnabled(false);
    _clearButton->setEnabled(false);

    _passwordEdit = new QLineEdit();
    _passwordEdit->setObjectName(QStringLiteral("WifiReceiverWidget-PasswordEdit"));
    _passwordEdit->setFont(settingsFont(_theme, "password-font", "Arial, 24, 1, 0"));
    _passwordEdit->setEnabled(false);
    _passwordEdit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    _passwordEdit->setEchoMode(QLineEdit::Password);
    // Keeps the line edit's own cut, copy and paste menu from opening, and does not hand the
    // request on to the parent widget.
    _passwordEdit->setContextMenuPolicy(Qt::PreventContextMenu);

    // No network is picked yet, so the placeholder is filled with empty text;
    // slot_networkItemClicked sets the prompt again with the name.
    _statusLabel = settingsWrappedLabel(tr("settings.receiver.password").arg(QString()), infoFont, infoColour);
    _discoveredTitle = settingsWrappedLabel(tr("settings.receiver.discovered"), infoFont, infoColour);
    _knownTitle = settingsWrappedLabel(tr("settings.receiver.known"), infoFont, infoColour);
    _receiverNameLabel = settingsWrappedLabel(QStringLiteral(" "), infoFont, infoColour);
    _currentTitle = settingsWrappedLabel(tr("settings.receiver.selected") + QLatin1Char(':'), infoFont, infoColour);
    // Network and receiver names come from the receiver: shown as they are, never read as markup.
    _statusLabel->setTextFormat(Qt::PlainText);
    _receiverNameLabel->setTextFormat(Qt::PlainText);

    _discoveredList = new QListWidget(this);
    _knownList = new QListWidget(this);
    settingsrows::setUpList(_discoveredList);
    settingsrows::setUpList(_knownList);
    _scroller = new KineticScroller(nullptr);
    _scroller->setScrollable(_discoveredList);

    auto* receiverRow = new QWidget(this);
    auto* receiverLayout = new QHBoxLayout(receiverRow);
    receiverLayout->setDirection(QBoxLayout::LeftToRight);
    receiverLayout->addWidget(_currentTitle);
    receiverLayout->addWidget(_receiverNameLabel);
    receiverLayout->addWidget(_clearButton);
    receiverLayout->addStretch();

    const Qt::Alignment buttonAlignment = Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignVCenter;
    _grid = new QGridLayout();
    _grid->addWidget(_discoveredTitle, 0, 0);
    _grid->addWidget(receiverRow, 1, 0);
    // The list spans rows 3 to 5, so the status text, password field and submit button stand
    // beside it, one in each row. The known list below does the same with rows 7 and 8.
    _grid->addWidget(_discoveredList, 3, 0, 3, 1);
    _grid->addWidget(_statusLabel, 3, 1);
    _grid->addWidget(_passwordEdit, 4, 1, 1, 2);
    _grid->addWidget(_submitButton, 5, 1, buttonAlignment);
    _grid->addWidget(_knownTitle, 6, 0);
    _grid->addWidget(_knownList, 7, 0, 2, 1);
    _grid->addWidget(_removeButton, 7, 1, buttonAlignment);

    connect(_discoveredList, &QListWidget::itemClicked, this, &WifiReceiverWidget::slot_networkItemClicked);
    connect(_knownList, &QListWidget::itemClicked, this, &WifiReceiverWidget::slot_confNetworkItemClicked);
    connect(_passwordEdit, &QLineEdit::returnPressed, this, &WifiReceiverWidget::slot_passwdReturnPressed);
    connect(_submitButton, &QPushButton::clicked, this, &WifiReceiverWidget::slot_submitButtonClicked);
    connect(_removeButton, &QPushButton::clicked, this, &WifiReceiverWidget::slot_confRemoveButtonClicked);
    connect(_clearButton, &QPushButton::clicked, this, &WifiReceiverWidget::slot_clearButtonClicked);
}

// Tells whether the password field has the focus, not whether it holds text. A disabled field
// cannot have focus, so the answer is false until a network has been clicked.
bool WifiReceiverWidget::editing()
{
    return _passwordEdit->hasFocus();
}

// Runs at each showing, so both lists are requested afresh and a receiver name changed since
// construction is picked up. These calls fill nothing directly: the rows come from
// slot_networksFound and slot_configuredNetworksFound.
void WifiReceiverWidget::showEvent(QShowEvent* event)
{
    SettingsWidget::showEvent(event);
    if (!_notifier)
        return;
    _notifier->findNetworks();
    _notifier->getConfiguration();
    _receiverName = _notifier->getReceiverName();
    _receiverNameLabel->setText(_receiverName);
    if (!_receiverName.isEmpty())
        _clearButton->setEnabled(true);
}

// Constructing the item with the list as parent appends it and gives the list ownership. The
// encryption method travels with the row so that submitting can read it back without a second
// table.
void WifiReceiverWidget::addNetwork(QListWidget* list, const QString& name, int method)
{
    auto* item = new QListWidgetItem(name, list);
    item->setData(EncryptionMethodRole, method);
    item->setData(Qt::FontRole, _listFont);
}

void WifiReceiverWidget::slot_networksFound(bool success, QStringList networkIds, QList<int> encryptionMethods)
{
    // A failed scan keeps the rows of the last good one.
    if (!success)
        return;
    // This also drops the current item, and submitting does nothing without one.
    _discoveredList->clear();
    // The two lists are parallel. Should the methods be fewer than the names, value(i) gives 0
    // where at(i) would go out of range.
    for (int i = 0; i < networkIds.size(); ++i)
        addNetwork(_discoveredList, networkIds.at(i), encryptionMethods.value(i));
}

// Rebuilds the known list without the receiver's own network. Skipped names keep their index: with
// own name A, names A, B, C and methods 1, 2, 3, the rows are B with 2 and C with 3.
void WifiReceiverWidget::slot_configuredNetworksFound(QString selfSsid, QStringList ssids,
                                                      QList<int> encryptionMethods)
{
    _knownList->clear();
    for (int i = 0; i < ssids.size(); ++i) {
        if (ssids.at(i) != selfSsid)
            addNetwork(_knownList, ssids.at(i), encryptionMethods.value(i));
    }
}

// The only place that enables the password field and the submit button; the answer to a join
// disables them again.
void WifiReceiverWidget::slot_networkItemClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    _discoveredList->setCurrentItem(item);
    _statusLabel->setText(tr("settings.receiver.password").arg(item->text()));
    _submitButton->setEnabled(true);
    _passwordEdit->setEnabled(true);
}

void WifiReceiverWidget::slot_confNetworkItemClicked(QListWidgetItem* item)
{
    if (item && !_keepKnownSelection)
        _knownList->setCurrentItem(item);
}

void WifiReceiverWidget::slot_passwdReturnPressed()
{
    slot_submitButtonClicked(false);
}

// Also reached by the return key in the password field. The name is remembered because a new scan
// may clear the list before the answer comes.
void WifiReceiverWidget::slot_submitButtonClicked(bool)
{
    QListWidgetItem* item = _discoveredList->currentItem();
    if (!item)
        return;
    _joiningNetwork = item->text();
    _statusLabel->setText(tr("settings.receiver.connecting").arg(_joiningNetwork));
    // The field is emptied before the request goes out, so the password has to be copied first. An
    // empty password is passed on unchanged.
    const QString password = _passwordEdit->text();
    _passwordEdit->clear();
    if (_notifier)
        _notifier->addAccessPoint(_joiningNetwork, item->data(EncryptionMethodRole).toInt(), password);
}

// A refused join says so; only a joined receiver is to be reached on that
// network.
void WifiReceiverWidget::slot_accessPointAdded(bool success)
{
    QListWidgetItem* item = _discoveredList->currentItem();
    // The name must be copied before the list is cleared, as clearing deletes the item. The
    // remembered name serves when no item is current, for instance after a new scan.
    const QString network = item ? item->text() : _joiningNetwork;
    _discoveredList->clear();
    _statusLabel->setText(success ? tr("settings.receiver.please.connect").arg(network)
                                  : tr("settings.receiver.join.failure").arg(network));
    // With the list now empty there is nothing to submit, after success and failure alike, until
    // new networks arrive and one is clicked.
    _submitButton->setEnabled(false);
    _passwordEdit->setEnabled(false);
    _joiningNetwork.clear();
}

// Takes the row away at once without waiting for the answer. The name is read first, and takeItem
// passes ownership to the caller, so the item has to be deleted here.
void WifiReceiverWidget::slot_confRemoveButtonClicked(bool)
{
    QListWidgetItem* item = _knownList->currentItem();
    if (!item || !_notifier)
        return;
    _notifier->delAccessPoint(item->text());
    delete _knownList->takeItem(_knownList->row(item));
}

// The row went when the request was sent, so the answer changes nothing; the next
// slot_configuredNetworksFound rebuilds the list as reported.
void WifiReceiverWidget::slot_accessPointDeleted(bool) {}

// Blanks the stored values instead of removing the keys, so readers find empty strings. The second
// sync writes them out before the notifier is told to drop its address.
void WifiReceiverWidget::slot_clearButtonClicked(bool)
{
    QSettings settings;
    settings.sync();
    settings.setValue(QStringLiteral("receiver/name"), QString());
    settings.setValue(QStringLiteral("receiver/address"), QString());
    settings.setValue(QStringLiteral("receiver/port"), QString());
    settings.sync();
    _receiverNameLabel->setText(QStringLiteral(" "));
    if (!_receiverName.isEmpty())
        _clearButton->setEnabled(true);
    if (_notifier)
        _notifier->setAddress(QString(), QString(), 0);
}

// Overwrites whatever prompt or join result the shared status label was showing.
void WifiReceiverWidget::slot_addressSet(bool success)
{
    _statusLabel->setText(success ? tr("settings.receiver.infra.success") : tr("settings.receiver.infra.failure"));
}
