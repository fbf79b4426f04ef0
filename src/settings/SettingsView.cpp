/*
 * Stacks a bar with a title and two buttons over a tab widget and fills the tabs with pages built
 * from option lists and notifiers. The option widgets hold the edits: apply writes them all, then
 * signals save and leave, while back signals leave alone and relies on the listener to call
 * restore(). Key actions go to the visible page first, then to the bar's buttons or the tabs, and
 * a step that uses one sets it to NO_ACTION for those after it. setScanNotifier() has to come
 * before createOptionPage(), which hands the notifier to the scan widget.
 */
#include "SettingsView.h"

#include "Action.h"
#include "ButtonBase.h"
#include "ExtrWidgetFactory.h"
#include "GraphicsWidgetBar.h"
#include "NtfReceiver.h"
#include "ReceiverWidget.h"
#include "SettingsAboutPage.h"
#include "SettingsPage.h"
#include "SettingsScanConfigurationWidget.h"
#include "SettingsTheme.h"
#include "SettingsWidgetFactory.h"
#include "TabGraphicsWidget.h"
#include "TextIconButton.h"
#include "TitleGraphicsWidget.h"
#include "UIOptionList.h"
#include "UpdatePageWidget.h"
#include "ViewBarButtonFactory.h"
#include "WifiReceiverWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsGridLayout>
#include <QGraphicsSceneResizeEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const QString kPageName = QStringLiteral("SettingsView-PageTab");

// Whether the keyboard focus lies on the widget or inside it.
bool focusInside(QWidget* widget)
{
    if (!widget)
        return false;
    // A window remembers its focus widget even while it is inactive, so hasFocus() has to confirm
    // that keys really arrive there.
    QWidget* focused = widget->window()->focusWidget();
    return focused && (focused == widget || widget->isAncestorOf(focused)) && focused->hasFocus();
}

} // namespace

SettingsView::SettingsView(QGraphicsObject* parent)
    : View(QStringLiteral("SETTINGS_VIEW"), parent)
    , _theme(settingsTheme())
{
    // The painted background is kept as a pixmap and reused until update() or a new size, so
    // paint() does not run for every frame.
    setCacheMode(QGraphicsItem::ItemCoordinateCache);
    initLayoutDefaults();
    const QSize screen = ScreenGeometryUtils::getScreenSize();
    setGeometry(0, 0, screen.width(), screen.height());

    _bar = new GraphicsWidgetBar(this);
    _bar->setObjectName(QStringLiteral("velk-settings-graphics-widget-bar"));
    _tabs = new TabGraphicsWidget(_theme, this);
    _tabs->setObjectName(QStringLiteral("velk-settings-tab-graphics-widget"));
    // Every tab opens at its top.
    connect(_tabs, &TabGraphicsWidget::signal_pageChanged, this,
            [this]() { _tabs->getPageScrollArea()->verticalScrollBar()->setValue(0); });
    _backButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonCancel, this);
    _backButton->setObjectName(QStringLiteral("velk-settings-back-button"));
    _applyButton = ViewBarButtonFactory::getButton(ButtonBase::ButtonOk, this);
    _applyButton->setObjectName(QStringLiteral("velk-settings-apply-button"));
    // The order matters: the focus functions step through this list by index, and it matches the
    // bar from left to right, apply at 0 and back at 1.
    _buttons = {_applyButton, _backButton};
    // The Tab chain passes these buttons by; handleAction() gives them the focus through
    // setFocus().
    for (ButtonBase* button : std::as_const(_buttons))
        button->setFocusPolicy(Qt::ClickFocus);
    connect(_backButton, &ButtonBase::clicked, this, &SettingsView::slot_cancelButtonClicked);
    connect(_applyButton, &ButtonBase::clicked, this, &SettingsView::slot_okButtonPressed);

    auto* title = new TitleGraphicsWidget(this);
    title->setFont(settingsFont(_theme, "title-text-font", "Arial, 32, 0, 0;"));
    title->setTextColor(settingsColor(_theme, "title-text-font-color", "CCCCCC"));
    title->setLeftMargin(ScreenGeometryUtils::getMarginWidth());
    title->setText(tr("settings.title"));
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    title->setPreferredHeight(58);
    title->setFocusPolicy(Qt::NoFocus);
    title->setObjectName(QStringLiteral("velk-settings-title-widget"));

    _bar->addWidget(title, Qt::AlignCenter);
    _bar->addSpacer();
    // A separator between the buttons only.
    _bar->addWidget(_applyButton, Qt::AlignCenter);
    _bar->addVSeparator();
    _bar->addWidget(_backButton, Qt::AlignCenter);

    // An empty column of fixed width, made once for each side of the tabs.
    auto margin = [this]() {
        auto* widget = new QGraphicsWidget(this);
        widget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        widget->setPreferredWidth(ScreenGeometryUtils::getMarginWidth());
        return widget;
    };
    _contentLayout = new QGraphicsGridLayout();
    _contentLayout->setSpacing(0);
    _contentLayout->setContentsMargins(0, 0, 0, 0);
    _contentLayout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _tabs->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    _contentLayout->addItem(margin(), 0, 0);
    _contentLayout->addItem(_tabs, 0, 1);
    _contentLayout->addItem(margin(), 0, 2);

    _mainLayout = new QGraphicsGridLayout();
    _mainLayout->setSpacing(0);
    _mainLayout->setContentsMargins(0, 0, 0, 0);
    _mainLayout->addItem(_bar, 0, 0);
    _mainLayout->addItem(_contentLayout, 1, 0);
    setLayout(_mainLayout);
    _mainLayout->activate();
}

// The tab widget deletes the page it shows; the others are this view's.
SettingsView::~SettingsView()
{
    // The child items are deleted only after this body, by the base class, so the tab widget can
    // still be asked.
    QWidget* shown = _tabs->getCurrentPage();
    for (const QPointer<SettingsPage>& page : std::as_const(_pages)) {
        if (page && page != shown)
            delete page.data();
    }
}

// Returns a fresh list without the widgets deleted since, so apply and restore can loop over it
// without null checks.
QList<SettingsWidget*> SettingsView::getOptionWidgets() const
{
    QList<SettingsWidget*> widgets;
    for (const QPointer<SettingsWidget>& widget : _optionWidgets) {
        if (widget)
            widgets.append(widget);
    }
    return widgets;
}

QList<SettingsPage*> SettingsView::getPages() const
{
    QList<SettingsPage*> pages;
    for (const QPointer<SettingsPage>& page : _pages) {
        if (page)
            pages.append(page);
    }
    return pages;
}

// The page starts without a parent; until a tab shows it, the list entry is what lets the
// destructor find and delete it.
SettingsPage* SettingsView::newPage()
{
    auto* page = new SettingsPage();
    page->setObjectName(kPageName);
    _pages.append(page);
    return page;
}

// Meant for one call per category, as each call builds another page. An empty list still gives a
// tab, with nothing but the stretch in it.
void SettingsView::createOptionPage(int category, UIOptionList* list)
{
    if (category <= 0 || !list)
        return;
    SettingsPage* page = newPage();
    page->setContentsMargins(0, 0, 0, 0);
    page->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    auto* outer = new QVBoxLayout();
    // Null only when there are no options, and then the loop that uses it does not run.
    QVBoxLayout* inner = list->options.isEmpty() ? nullptr : new QVBoxLayout();
    for (UIOption* option : std::as_const(list->options)) {
        SettingsWidget* widget = SettingsWidgetFactory::createSettingsWidget(option, page);
        // An option the factory has no widget for gets no row and takes no part in apply or
        // restore.
        if (!widget)
            continue;
        _optionWidgets.append(widget);
        inner->addWidget(widget);
        page->addWidget(widget);
        if (auto* scan = qobject_cast<SettingsScanConfigurationWidget*>(widget)) {
            // The widget gets the notifier known at this moment; a later setScanNotifier() changes
            // only the view's own pointer.
            scan->setScanNotifier(_scanNotifier);
            connect(scan, &SettingsScanConfigurationWidget::signal_scanButtonPressed, this,
                    &SettingsView::slot_scanButtonClicked);
        }
        widget->updateGeometry();
    }
    if (inner) {
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(0);
        outer->addLayout(inner);
    }
    // The stretch takes the room left over; the pages keep their own height.
    outer->addStretch(1);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    page->setLayout(outer);
    outer->activate();
    _tabs->addTab(UIOptionList::getCategoryString(category), page);
    _tabs->update();
}

void SettingsView::setAboutPage(QString version)
{
    auto* about = new SettingsAboutPage(version);
    about->initializeLayout();
    SettingsPage* page = newPage();
    auto* column = new QVBoxLayout(page);
    // The layout makes the page the parent of the widget, which is then deleted with it. The
    // update and receiver widgets, created with a null parent, get their owner the same way.
    column->addWidget(about);
    _tabs->addTab(tr("About"), page);
}

void SettingsView::setUpdateNotifier(NtfUpdate* notifier)
{
    // The guarded pointer doubles as the mark that the tab exists, so a second call is ignored
    // while the widget lives.
    if (_updateWidget)
        return;
    _updateWidget = new UpdatePageWidget(notifier, nullptr);
    SettingsPage* page = newPage();
    auto* column = new QVBoxLayout(page);
    column->addWidget(_updateWidget);
    column->addWidget(ExtrWidgetFactory::createHSeparator(page));
    column->addStretch(1);
    _tabs->addTab(tr("settings.tab.update"), page);
}

void SettingsView::setReceiverNotifier(NtfReceiver* notifier)
{
    if (_receiverWidget || !notifier)
        return;
    QString title;
    // The kind of receiver is settled here once; if the answer changes later, the widget and the
    // tab title stay as they are.
    if (notifier->isWifiManagedModeSupported()) {
        _receiverWidget = new WifiReceiverWidget(notifier, false, nullptr);
        title = tr("settings.tab.wifireceiver");
    } else {
        _receiverWidget = new ReceiverWidget(notifier, false, nullptr);
        title = tr("settings.tab.receiver");
    }
    SettingsPage* page = newPage();
    auto* column = new QVBoxLayout(page);
    column->addWidget(_receiverWidget);
    column->addStretch(1);
    _tabs->addTab(title, page);
}

void SettingsView::restore()
{
    // Update and receiver widgets are not in this list, so they keep their state.
    for (SettingsWidget* widget : getOptionWidgets())
        widget->restore();
}

void SettingsView::resetFocus()
{
    for (ButtonBase* button : std::as_const(_buttons))
        button->clearButtonFocus();
    // Hidden pages are searched too, because the remembered focus widget may lie on a tab that is
    // no longer shown.
    for (const QPointer<SettingsPage>& page : _pages) {
        QWidget* focused = page ? page->window()->focusWidget() : nullptr;
        if (focused && page->isAncestorOf(focused))
            focused->clearFocus();
    }
}

void SettingsView::closeView()
{
    // Leaving by key takes the same path as pressing the button and ends in
    // slot_cancelButtonClicked().
    _backButton->click();
}

void SettingsView::slot_okButtonPressed(bool)
{
    // The values must reach the options before either signal: the save reads them there, and the
    // listener for leaving reloads the controls from them.
    for (SettingsWidget* widget : getOptionWidgets())
        widget->applyValue();
    emit signal_saveSettings();
    emit signal_backButtonClicked();
}

void SettingsView::slot_cancelButtonClicked(bool)
{
    emit signal_backButtonClicked();
}

void SettingsView::slot_scanButtonClicked(bool)
{
    emit signal_scanButtonClicked();
}

SettingsPage* SettingsView::currentPage() const
{
    // A widget counts as visible only if its parents are shown too, so the result is null while no
    // page is on screen.
    for (const QPointer<SettingsPage>& page : _pages) {
        if (page && page->isVisible())
            return page;
    }
    return nullptr;
}

int SettingsView::focusedButton() const
{
    for (int i = 0; i < _buttons.size(); ++i) {
        if (_buttons.at(i)->hasButtonFocus())
            return i;
    }
    return -1;
}

// With wrap, a bar without focus is entered from its end: index becomes 2, so button 1, back, gets
// the focus. From apply, index 0, the result is false and the caller moves on.
bool SettingsView::focusPreviousButton(bool wrap)
{
    int index = focusedButton();
    if (index < 0) {
        if (!wrap)
            return false;
        index = int(_buttons.size());
    }
    if (index - 1 < 0)
        return false;
    _buttons.at(index - 1)->setFocus(Qt::TabFocusReason);
    return true;
}

// The mirror case: without focus and with wrap, index is -1 and button 0, apply, is taken. From
// back, 1 + 1 reaches the size of 2 and the result is false.
bool SettingsView::focusNextButton(bool wrap)
{
    int index = focusedButton();
    if (index < 0) {
        if (!wrap)
            return false;
        index = -1;
    }
    if (index + 1 >= _buttons.size())
        return false;
    _buttons.at(index + 1)->setFocus(Qt::TabFocusReason);
    return true;
}

QAbstractButton* SettingsView::focusedPageButton(SettingsPage* page)
{
    QWidget* focused = page ? page->window()->focusWidget() : nullptr;
    auto* button = qobject_cast<QAbstractButton*>(focused);
    // With a null page the cast gives null as well, so the test stops before the page is used.
    return button && button->hasFocus() && button->isEnabled() && page->isAncestorOf(button) ? button : nullptr;
}

// The page must not be null. The bar gives up its focus first, so that a button and a page widget
// never both appear focused.
void SettingsView::focusPage(SettingsPage* page, bool first)
{
    for (ButtonBase* button : std::as_const(_buttons))
        button->clearButtonFocus();
    page->focusEnd(first);
}

void SettingsView::handleAction(Action* action)
{
    if (!action)
        return;
    SettingsPage* page = currentPage();
    if (page)
        page->handleAction(action);

    // The action is read after the page had its turn; one the page has used is NO_ACTION by now
    // and matches no case.
    switch (action->getAction()) {
    case Action::UP:
    case Action::FOCUS_PREVIOUS:
        // Repeated UP runs from the page to back, then to apply, then to the page's last widget.
        // DOWN goes through apply and back to the first widget.
        if (page) {
            if (!focusPreviousButton(true))
                focusPage(page, false);
            action->setAction(Action::NO_ACTION);
        }
        break;
    case Action::DOWN:
    case Action::FOCUS_NEXT:
        if (page) {
            if (!focusNextButton(true))
                focusPage(page, true);
            action->setAction(Action::NO_ACTION);
        }
        break;
    // Without a focused button, or with apply focused, LEFT moves to the tabs instead. The action
    // then stays LEFT, and the caller has to consume it.
    case Action::LEFT:
        if (focusPreviousButton(false))
            action->setAction(Action::NO_ACTION);
        else
            _tabs->focusPrevious();
        break;
    case Action::RIGHT:
        if (focusNextButton(false))
            action->setAction(Action::NO_ACTION);
        else
            _tabs->focusNext();
        break;
    case Action::ENTER:
        if (focusedButton() >= 0) {
            _buttons.at(focusedButton())->click();
            action->setAction(Action::NO_ACTION);
        } else if (QAbstractButton* button = focusedPageButton(page)) {
            // A button of the page ("Find channels") is pressed with the keys too.
            button->click();
            action->setAction(Action::NO_ACTION);
        }
        break;
    default:
        break;
    }

    // Keys meant for the receiver's controls must not act as commands outside, so nearly
    // everything is consumed here. CLOSE_ORVIK passes, and so does BACK unless a text field is
    // being edited: then it belongs to the field and the screen stays open.
    if (_receiverWidget && focusInside(_receiverWidget)) {
        const int code = action->getAction();
        if (code == Action::CLOSE_ORVIK)
            return;
        if (code == Action::BACK && !_receiverWidget->editing())
            return;
        action->setAction(Action::NO_ACTION);
    }
}

void SettingsView::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    paintLayoutDefaults(painter);
}

void SettingsView::resizeEvent(QGraphicsSceneResizeEvent* event)
{
    View::resizeEvent(event);
    // The view takes the screen's size before it has its bar and tabs.
    if (!_bar || !_tabs)
        return;
    const QSizeF size = event->newSize();
    _bar->resize(size.width(), _bar->size().height());
    // The bar keeps its height and the tabs take the rest: in a view 720 high with a bar of 80
    // they get 640.
    _tabs->resize(size.width(), size.height() - _bar->size().height());
}
