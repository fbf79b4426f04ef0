#pragma once

#include "CtxAbstractCard.h"

#include <QStringList>

class ButtonBase;
class FFGraphicsWidget;
class KineticScroller;
class Properties;
class QGraphicsGridLayout;
class QGraphicsProxyWidget;
class QListWidget;
class QListWidgetItem;
class UITextArea;

// The face that offers the Wi-Fi receivers found on the network: a title, a
// list of their names, Select (shown once an entry was clicked) and Cancel.
// It reports the clicked name; it never talks to the receiver itself.
// "ctxrelatedcontentcard.properties".
class CtxWifiReceiverCard : public CtxAbstractCard {
    Q_OBJECT

public:
    explicit CtxWifiReceiverCard(QGraphicsWidget* parent);

    // Replaces the list, in the given order; forgets the clicked entry.
    void setReceiverNames(QStringList names);

    void createLayout() override;
    // May run again: one grid cell and one connection of each.
    void initializeLayout() override;
    void updateContents() override;
    int getCardTypeId() override { return CARD_TYPE_WIFI_RECEIVER; }
    // BACK cancels, ENTER selects, UP and DOWN move in the list.
    void handleAction(Action* action) override;

    QListWidget* getList() const { return _list; }
    ButtonBase* getSelectButton() const { return _selectButton; }
    ButtonBase* getCancelButton() const { return _cancelButton; }
    UITextArea* getTitle() const { return _title; }

signals:
    void signal_receiverSelected(QString receiverName);
    void signal_cancelButtonClicked();

private slots:
    void slot_okButtonClicked(bool checked);
    void slot_cancelButtonClicked(bool checked);
    void slot_receiverItemClicked(QListWidgetItem* item);

private:
    Properties* _theme;
    FFGraphicsWidget* _container = nullptr;
    QGraphicsGridLayout* _grid = nullptr;
    QGraphicsWidget* _topSpacer = nullptr;
    UITextArea* _title = nullptr;
    // Owned by its proxy.
    QListWidget* _list = nullptr;
    QGraphicsProxyWidget* _listProxy = nullptr;
    KineticScroller* _scroller = nullptr;
    ButtonBase* _selectButton = nullptr;
    ButtonBase* _cancelButton = nullptr;
    // The entry last clicked; null after every refill.
    QListWidgetItem* _chosen = nullptr;
};
