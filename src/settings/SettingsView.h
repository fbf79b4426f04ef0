#pragma once

#include <QList>
#include <QPointer>

#include "SettingsWidget.h"
#include "UpdatePageWidget.h"
#include "View.h"

class Action;
class ButtonBase;
class GraphicsWidgetBar;
class NtfReceiver;
class NtfScan;
class NtfUpdate;
class Properties;
class QAbstractButton;
class QGraphicsGridLayout;
class SettingsPage;
class TabGraphicsWidget;
class UIOptionList;

// The settings screen: a title bar with apply and back, and a tab per option
// category, then about, update and receiver tabs. Option edits stay in the
// pages until apply writes them all and asks for them to be saved; back
// throws them away. Either way the pages are restored and the screen left.
class SettingsView : public View {
    Q_OBJECT

public:
    explicit SettingsView(QGraphicsObject* parent = nullptr);
    ~SettingsView() override;

    void setScanNotifier(NtfScan* notifier) { _scanNotifier = notifier; }
    // A category of 0 or less gets no tab.
    void createOptionPage(int category, UIOptionList* list);
    void setAboutPage(QString version);
    void setUpdateNotifier(NtfUpdate* notifier);
    void setReceiverNotifier(NtfReceiver* notifier);
    // Every option page reloads its control from its option.
    void restore();
    void closeView();
    // Nothing keeps the focus: the next visit starts from the page's top.
    void resetFocus();
    void handleAction(Action* action);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    TabGraphicsWidget* getTabs() const { return _tabs; }
    GraphicsWidgetBar* getBar() const { return _bar; }
    ButtonBase* getApplyButton() const { return _applyButton; }
    ButtonBase* getBackButton() const { return _backButton; }
    QList<SettingsWidget*> getOptionWidgets() const;
    QList<SettingsPage*> getPages() const;
    UpdatePageWidget* getUpdateWidget() const { return _updateWidget; }
    SettingsWidget* getReceiverWidget() const { return _receiverWidget; }

signals:
    void signal_backButtonClicked();
    void signal_scanButtonClicked();
    void signal_saveSettings();

public slots:
    void slot_cancelButtonClicked(bool);
    void slot_scanButtonClicked(bool);
    void slot_okButtonPressed(bool);

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    SettingsPage* newPage();
    SettingsPage* currentPage() const;
    // Over the bar's buttons; true when a button took the focus.
    bool focusPreviousButton(bool wrap);
    bool focusNextButton(bool wrap);
    int focusedButton() const;
    // The enabled button of the page that has the keyboard focus, if any.
    static QAbstractButton* focusedPageButton(SettingsPage* page);
    // From the bar into the page: its first widget, or its last going up.
    void focusPage(SettingsPage* page, bool first);

    Properties* _theme;
    QList<QPointer<SettingsWidget>> _optionWidgets;
    QList<QPointer<SettingsPage>> _pages;
    GraphicsWidgetBar* _bar = nullptr;
    TabGraphicsWidget* _tabs = nullptr;
    ButtonBase* _backButton = nullptr;
    ButtonBase* _applyButton = nullptr;
    QList<ButtonBase*> _buttons;
    QPointer<UpdatePageWidget> _updateWidget;
    QPointer<SettingsWidget> _receiverWidget;
    NtfScan* _scanNotifier = nullptr;
    QGraphicsGridLayout* _mainLayout = nullptr;
    QGraphicsGridLayout* _contentLayout = nullptr;
};
