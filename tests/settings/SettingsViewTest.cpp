// The settings screen over notifiers the test makes: tabs built once from
// the option model, apply and back, the keys between the pages, the bar and
// the controller, and the receiver tab's hold on the keys.
#include "SettingsTestSupport.h"

#include "Action.h"
#include "BasePluginCfgObject.h"
#include "FFListWidget.h"
#include "ButtonBase.h"
#include "NtfReceiver.h"
#include "NtfSettingsImpl.h"
#include "ReceiverWidget.h"
#include "SettingsCheckBoxWidget.h"
#include "SettingsListWidget.h"
#include "SettingsPage.h"
#include "SettingsScanConfigurationWidget.h"
#include "SettingsView.h"
#include "SettingsViewControl.h"
#include "TabGraphicsWidget.h"
#include "UIOptionGroup.h"
#include "UIOptionGroupHandler.h"
#include "UIOptionList.h"
#include "UpdatePageWidget.h"
#include "WifiReceiverWidget.h"

#include <QCheckBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

using settingstest::FakeScanNotifier;
using settingstest::FakeUpdateNotifier;
using settingstest::OptionFixture;

class WifiNotifier : public NtfReceiver {
public:
    bool isWifiManagedModeSupported() override { return true; }
};

// The requests the control sends to the controller, by code.
class Requests : public QObject {
public:
    explicit Requests(SettingsViewControl* control)
    {
        connect(control, &AbstractViewControl::signal_handleAction, this, [this](Action* action) {
            codes.append(action->getAction());
            delete action;
        });
    }
    QList<int> codes;
};

class SettingsViewTest : public settingstest::SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        compositing = options.add(Option::BOOLEAN, "settings.option.id.compositing.enabled",
                                  "settings.option.description.compositing.enabled");
        compositing->setValue(true);
        audio = options.add(Option::LANGUAGE, "settings.option.id.audio.language",
                            "settings.option.description.audio.language", Option::OPTION_CATEGORY_LANGUAGE);
        audio->setPossibleStringValuesList({"por", "eng", "spa"});
        audio->setValue(std::string("por"));
        hideRadio = options.add(Option::BOOLEAN, "settings.option.id.hide.radio",
                                "settings.option.description.hide.radio", Option::OPTION_CATEGORY_TELEVISION);
        location = options.add(Option::SCAN_CONFIGURATION, "settings.option.id.location",
                               "settings.option.description.location", Option::OPTION_CATEGORY_TELEVISION);
        location->setPossibleStringValuesList({"Full Scan", "Sample multiplexes"});
        Option* volume = options.add(Option::INTEGER, "system.volume", "", Option::OPTION_CATEGORY_TELEVISION);
        Option* hidden = options.add(Option::BOOLEAN, "settings.option.id.hidden", "", Option::OPTION_CATEGORY_NOCATEGORY);
        handler.addUIOptionGroup(
            options.wrap(options.group("TEST", {compositing, audio, hideRadio, location, volume, hidden})));
        settingsNotifier.setOptionGroupHandler(&handler);
        settingsNotifier.version = QStringLiteral("9.8.7");

        application.setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_APPLICATION);
        application.addNotifier(&settingsNotifier);
        application.addNotifier(&update);
        broadcast.setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST);
        broadcast.addNotifier(&scan);
        broadcast.addNotifier(&receiver);
        configurations = {&application, &broadcast};

        control = std::make_unique<SettingsViewControl>();
        control->initView();
        control->configurationUpdated(&configurations);
        control->start(&graphicsView, false);
        uitest::activateScene(*control->getScene());
        view = control->getView();
        bridgetest::processEvents();
    }
    void TearDown() override
    {
        control.reset();
        SettingsTest::TearDown();
    }

    QStringList tabTitles() const
    {
        QStringList titles;
        QListWidget* list = view->getTabs()->getTitleList();
        for (int row = 0; row < list->count(); ++row)
            titles << list->item(row)->text();
        return titles;
    }
    template <typename Page>
    Page* page() const
    {
        for (SettingsWidget* widget : view->getOptionWidgets()) {
            if (auto* found = qobject_cast<Page*>(widget))
                return found;
        }
        return nullptr;
    }
    // Sends a key as the controller does; answers whether it was left over.
    int press(Action::Actions code)
    {
        Action action(nullptr, code);
        control->handleAction(&action);
        bridgetest::processEvents();
        return action.getAction();
    }
    // A click on a list's row, as the viewer chooses one with the mouse.
    void click(QListWidget* list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    QImage keepView(const QString& name)
    {
        bridgetest::processEvents();
        QImage image = uitest::renderScene(*control->getScene(), view->geometry());
        uitest::keepImage(image, name);
        return image;
    }

    OptionFixture options;
    Option* compositing = nullptr;
    Option* audio = nullptr;
    Option* hideRadio = nullptr;
    Option* location = nullptr;
    UIOptionGroupHandler handler;
    NtfSettingsImpl settingsNotifier;
    FakeUpdateNotifier update;
    FakeScanNotifier scan;
    NtfReceiver receiver;
    BasePluginCfgObject application;
    BasePluginCfgObject broadcast;
    QList<AbstractPluginCfgObject*> configurations;
    QGraphicsView graphicsView;
    std::unique_ptr<SettingsViewControl> control;
    SettingsView* view = nullptr;
};

TEST_F(SettingsViewTest, TabsComeOnceFromTheOptionCategories)
{
    ASSERT_TRUE(control->isCreated());
    EXPECT_EQ(control->objectName(), QStringLiteral("orvik-settings-view-control"));
    EXPECT_EQ(tabTitles(), (QStringList{UIOptionList::getCategoryString(1), UIOptionList::getCategoryString(2),
                                        UIOptionList::getCategoryString(3),
                                        QCoreApplication::translate("SettingsView", "About"),
                                        QCoreApplication::translate("SettingsView", "settings.tab.update"),
                                        QCoreApplication::translate("SettingsView", "settings.tab.receiver")}));
    // One page per option with a page kind; none for the integer or for the
    // option without a category.
    ASSERT_EQ(view->getOptionWidgets().size(), 4);
    EXPECT_EQ(view->getOptionWidgets().at(0)->getOption()->getOption(), compositing);
    EXPECT_NE(page<SettingsListWidget>(), nullptr);
    EXPECT_NE(page<SettingsScanConfigurationWidget>(), nullptr);
    EXPECT_NE(view->getUpdateWidget(), nullptr);
    EXPECT_NE(qobject_cast<ReceiverWidget*>(view->getReceiverWidget()), nullptr);
    const QList<SettingsPage*> pages = view->getPages();
    ASSERT_EQ(pages.size(), 6);
    for (int i = 0; i < pages.size(); ++i) {
        view->getTabs()->setPage(pages.at(i));
        keepView(QStringLiteral("settings-view-tab-%1").arg(i + 1));
    }

    // Later configurations neither replace the first settings notifier nor
    // build the tabs again.
    NtfSettingsImpl other;
    BasePluginCfgObject later;
    later.setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_APPLICATION);
    later.addNotifier(&other);
    QList<AbstractPluginCfgObject*> again{&later, &broadcast};
    control->configurationUpdated(&again);
    control->start(&graphicsView, false);
    EXPECT_EQ(view->getPages().size(), 6);
    Requests requests(control.get());
    QSignalSpy saved(&settingsNotifier, &NtfSettings::signal_saveSettings);
    view->getApplyButton()->click();
    EXPECT_EQ(saved.count(), 1);
}

TEST_F(SettingsViewTest, ApplyWritesEveryPageAndSavesOnceBackThrowsTheEditsAway)
{
    Requests requests(control.get());
    QSignalSpy saved(&settingsNotifier, &NtfSettings::signal_saveSettings);
    auto* checkBox = page<SettingsCheckBoxWidget>();
    auto* languages = page<SettingsListWidget>();
    ASSERT_NE(checkBox, nullptr);
    ASSERT_NE(languages, nullptr);

    checkBox->getCheckBox()->setChecked(false);
    click(languages->getList(), languages->getList()->currentRow() == 0 ? 1 : 0);
    EXPECT_EQ(press(Action::BACK), Action::BACK);
    EXPECT_EQ(requests.codes, QList<int>{Action::SHOW_PREVIOUS_VIEW});
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(compositing->getBooleanValue());
    EXPECT_EQ(audio->getValue(), "por");
    // The screen opens again on the stored values.
    EXPECT_TRUE(checkBox->getCheckBox()->isChecked());
    EXPECT_EQ(languages->getList()->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("por"));

    requests.codes.clear();
    checkBox->getCheckBox()->setChecked(false);
    int spanish = -1;
    for (int row = 0; row < languages->getList()->count(); ++row) {
        if (languages->getList()->item(row)->data(Qt::UserRole).toString() == QLatin1String("spa"))
            spanish = row;
    }
    click(languages->getList(), spanish);
    view->getApplyButton()->click();
    EXPECT_FALSE(compositing->getBooleanValue());
    EXPECT_EQ(audio->getValue(), "spa");
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(requests.codes, QList<int>{Action::SHOW_PREVIOUS_VIEW});
}

// Walking the keys through a list on the way up or down changes nothing,
// a value on the list's last row included ("Português" sorts last); ENTER
// on a row chooses it.
TEST_F(SettingsViewTest, WalkingThroughAListKeepsItsValue)
{
    auto* languages = page<SettingsListWidget>();
    ASSERT_NE(languages, nullptr);
    QListWidget* list = languages->getList();
    ASSERT_EQ(list->count(), 3);
    ASSERT_EQ(list->item(2)->data(Qt::UserRole).toString(), QStringLiteral("por"));
    const QString chosen = languages->getSelectedLabel()->text();
    const auto showTab = [&] {
        for (SettingsPage* each : view->getPages()) {
            if (each->isAncestorOf(languages))
                view->getTabs()->setPage(each);
        }
        bridgetest::processEvents();
    };
    showTab();

    // From the bar DOWN comes into the list, on its chosen last row, and the
    // next DOWN leaves it for the bar at once.
    ButtonBase* back = view->getBackButton();
    back->setFocus(Qt::TabFocusReason);
    press(Action::DOWN);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentRow(), 2);
    press(Action::DOWN);
    EXPECT_FALSE(list->hasFocus());
    EXPECT_TRUE(view->getApplyButton()->hasButtonFocus());
    // UP from the bar comes back to the chosen row and walks up over every
    // row and out to the bar: nothing chosen on the way.
    press(Action::UP);
    ASSERT_TRUE(list->hasFocus());
    const int expectedRows[] = {1, 0};
    for (int row : expectedRows) {
        press(Action::UP);
        EXPECT_EQ(list->currentRow(), row);
        EXPECT_EQ(languages->getSelectedLabel()->text(), chosen);
    }
    // The keys on the first row, the chosen last one drawn bold.
    keepView(QStringLiteral("settings-view-list-walking"));
    press(Action::UP);
    EXPECT_FALSE(list->hasFocus());
    EXPECT_TRUE(back->hasButtonFocus());
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(languages->getSelectedLabel()->text(), chosen);
    view->getApplyButton()->click();
    EXPECT_EQ(audio->getValue(), "por");

    // ENTER chooses the row the keys are on.
    control->start(&graphicsView, false);
    showTab();
    view->getApplyButton()->setFocus(Qt::TabFocusReason);
    press(Action::UP);
    ASSERT_TRUE(list->hasFocus());
    press(Action::UP);
    EXPECT_EQ(press(Action::ENTER), Action::NO_ACTION);
    const QString spanishOrEnglish = list->item(1)->data(Qt::UserRole).toString();
    EXPECT_EQ(languages->getSelectedLabel()->text(), list->item(1)->text());
    keepView(QStringLiteral("settings-view-list-chosen"));
    view->getApplyButton()->click();
    EXPECT_EQ(QString::fromStdString(audio->getValue()), spanishOrEnglish);
}

// A tab taller than the screen (four language lists): walking down it,
// every control the keys focus is on the screen, not below its edge.
TEST_F(SettingsViewTest, TheFocusedControlOfATallTabIsOnTheScreen)
{
    OptionFixture more;
    std::vector<Option*> languages;
    for (const char* id : {"settings.option.id.audio.language", "settings.option.id.subtitle.language",
                           "settings.option.id.esg.language", "settings.option.id.audio.language"}) {
        Option* language = more.add(Option::LANGUAGE, id, "settings.option.description.audio.language",
                                    Option::OPTION_CATEGORY_LANGUAGE);
        language->setPossibleStringValuesList({"por", "eng", "spa"});
        language->setValue(std::string("por"));
        languages.push_back(language);
    }
    UIOptionGroupHandler tallHandler;
    tallHandler.addUIOptionGroup(more.wrap(more.group("TALL", languages)));
    NtfSettingsImpl tallNotifier;
    tallNotifier.setOptionGroupHandler(&tallHandler);
    BasePluginCfgObject tallApplication;
    tallApplication.setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_APPLICATION);
    tallApplication.addNotifier(&tallNotifier);
    FakeUpdateNotifier tallUpdate;
    tallApplication.addNotifier(&tallUpdate);
    QList<AbstractPluginCfgObject*> tallConfigurations{&tallApplication};
    SettingsViewControl tall;
    tall.initView();
    tall.configurationUpdated(&tallConfigurations);
    tall.start(&graphicsView, false);
    uitest::activateScene(*tall.getScene());
    bridgetest::processEvents();
    SettingsView* tallView = tall.getView();
    ASSERT_FALSE(tallView->getPages().isEmpty());
    tallView->getTabs()->setPage(tallView->getPages().first());
    bridgetest::processEvents();
    const QRectF screen = tallView->sceneBoundingRect();

    tallView->getBackButton()->setFocus(Qt::TabFocusReason);
    for (int step = 0; step < 4; ++step) {
        Action down(nullptr, Action::DOWN);
        tall.handleAction(&down);
        bridgetest::processEvents();
        QWidget* focused = tallView->getPages().first()->window()->focusWidget();
        ASSERT_NE(focused, nullptr);
        QGraphicsProxyWidget* proxy = focused->window()->graphicsProxyWidget();
        ASSERT_NE(proxy, nullptr);
        const QRectF onScreen =
            proxy->mapRectToScene(QRectF(focused->mapTo(focused->window(), QPoint(0, 0)), focused->size()));
        EXPECT_LE(onScreen.bottom(), screen.bottom() + 1) << "step " << step;
        EXPECT_GE(onScreen.top(), screen.top()) << "step " << step;
    }
    uitest::keepImage(uitest::renderScene(*tall.getScene(), tallView->geometry()),
                      QStringLiteral("settings-view-tall-tab-last-list"));
}

// UP and DOWN walk the page and, past its ends, the bar's apply and back
// buttons, and from the bar straight into the page's first or last widget;
// LEFT and RIGHT walk the bar and then the tabs.
TEST_F(SettingsViewTest, KeysWalkThePageTheBarAndTheTabs)
{
    ButtonBase* apply = view->getApplyButton();
    ButtonBase* back = view->getBackButton();
    QCheckBox* onlyControl = page<SettingsCheckBoxWidget>()->getCheckBox();
    SettingsPage* general = view->getPages().first();
    onlyControl->setFocus();
    ASSERT_TRUE(onlyControl->hasFocus());

    EXPECT_EQ(press(Action::DOWN), Action::NO_ACTION);
    EXPECT_TRUE(apply->hasButtonFocus());
    EXPECT_EQ(press(Action::DOWN), Action::NO_ACTION);
    EXPECT_TRUE(back->hasButtonFocus());
    EXPECT_EQ(press(Action::DOWN), Action::NO_ACTION);
    EXPECT_FALSE(back->hasButtonFocus());
    EXPECT_TRUE(onlyControl->hasFocus());

    EXPECT_EQ(press(Action::UP), Action::NO_ACTION);
    EXPECT_TRUE(back->hasButtonFocus());
    EXPECT_EQ(press(Action::UP), Action::NO_ACTION);
    EXPECT_TRUE(apply->hasButtonFocus());
    EXPECT_EQ(press(Action::UP), Action::NO_ACTION);
    EXPECT_TRUE(onlyControl->hasFocus());
    // A page shown without a focused widget (a new tab) is entered the same way.
    onlyControl->clearFocus();
    general->setFocus();
    EXPECT_EQ(press(Action::UP), Action::NO_ACTION);
    EXPECT_TRUE(onlyControl->hasFocus());

    // RIGHT without a focused button shows the next tab; LEFT from the back
    // button moves to apply, and from apply to the previous tab.
    press(Action::RIGHT);
    EXPECT_EQ(view->getTabs()->getCurrentPage(), view->getPages().at(1));
    back->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(press(Action::LEFT), Action::NO_ACTION);
    EXPECT_TRUE(apply->hasButtonFocus());
    press(Action::LEFT);
    EXPECT_EQ(view->getTabs()->getCurrentPage(), general);
    keepView(QStringLiteral("settings-view-apply-focused"));

    // ENTER on the focused apply button applies and leaves.
    Requests requests(control.get());
    apply->setFocus(Qt::TabFocusReason);
    onlyControl->setChecked(false);
    EXPECT_EQ(press(Action::ENTER), Action::NO_ACTION);
    EXPECT_FALSE(compositing->getBooleanValue());
    EXPECT_EQ(requests.codes, QList<int>{Action::SHOW_PREVIOUS_VIEW});

    // ENTER presses the focused button of a page: "Find channels" with the
    // keys alone.
    auto* scanPage = page<SettingsScanConfigurationWidget>();
    ASSERT_NE(scanPage, nullptr);
    for (SettingsPage* each : view->getPages()) {
        if (each->isAncestorOf(scanPage))
            view->getTabs()->setPage(each);
    }
    bridgetest::processEvents();
    // The tab opens with nothing focused; UP comes to its last widget, the
    // button, past the list.
    apply->clearButtonFocus();
    EXPECT_EQ(press(Action::UP), Action::NO_ACTION);
    ASSERT_TRUE(scanPage->getSearchButton()->hasFocus());
    EXPECT_EQ(press(Action::UP), Action::NO_ACTION);
    EXPECT_TRUE(scanPage->getList()->hasFocus());
    // DOWN on the list's last row goes on to the button.
    scanPage->getList()->setCurrentRow(scanPage->getList()->count() - 1);
    EXPECT_EQ(press(Action::DOWN), Action::NO_ACTION);
    ASSERT_TRUE(scanPage->getSearchButton()->hasFocus());
    // The button starts the search after its own short delay.
    QSignalSpy pressed(scanPage->getSearchButton(), &QAbstractButton::pressed);
    EXPECT_EQ(press(Action::ENTER), Action::NO_ACTION);
    EXPECT_EQ(pressed.count(), 1);

    // The next visit starts with nothing focused: neither the button of the
    // page nor one of the bar shows the focus.
    apply->setFocus(Qt::TabFocusReason);
    control->stop();
    control->start(&graphicsView, false);
    EXPECT_FALSE(scanPage->getSearchButton()->hasFocus());
    EXPECT_FALSE(apply->hasButtonFocus());
}

// Walked with the keys from the bar into the page and back, one element
// shows the focus: a bar button left looks as it did before it had the
// focus, and ENTER goes to the element that shows it.
TEST_F(SettingsViewTest, OneElementShowsTheFocusBetweenTheBarAndThePage)
{
    ButtonBase* apply = view->getApplyButton();
    ButtonBase* back = view->getBackButton();
    QCheckBox* onlyControl = page<SettingsCheckBoxWidget>()->getCheckBox();
    const QRect bar = apply->sceneBoundingRect().united(back->sceneBoundingRect()).toAlignedRect();
    const QImage unfocused = keepView(QStringLiteral("settings-view-bar-unfocused")).copy(bar);

    onlyControl->setFocus();
    press(Action::UP);
    press(Action::UP);
    ASSERT_TRUE(apply->hasButtonFocus());
    EXPECT_NE(keepView(QStringLiteral("settings-view-bar-apply")).copy(bar), unfocused);
    EXPECT_EQ(press(Action::UP), Action::NO_ACTION);
    ASSERT_TRUE(onlyControl->hasFocus());
    EXPECT_FALSE(apply->hasButtonFocus());
    EXPECT_EQ(keepView(QStringLiteral("settings-view-bar-left-up")).copy(bar), unfocused);
    const bool checked = onlyControl->isChecked();
    Requests requests(control.get());
    press(Action::ENTER);
    EXPECT_NE(onlyControl->isChecked(), checked);
    EXPECT_TRUE(requests.codes.isEmpty());

    // Down from the back button into the page.
    back->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(back->hasButtonFocus());
    press(Action::DOWN);
    ASSERT_TRUE(onlyControl->hasFocus());
    EXPECT_FALSE(back->hasButtonFocus());
    EXPECT_EQ(keepView(QStringLiteral("settings-view-bar-left-down")).copy(bar), unfocused);
}

// On the screen, the page's element left for the bar loses its focus look:
// inside the scene's proxy it gets no focus-out event of its own. The
// offscreen platform keeps what the view painted, as a screen would.
TEST_F(SettingsViewTest, TheElementLeftForTheBarLosesItsFocusLookOnTheScreen)
{
    QCheckBox* onlyControl = page<SettingsCheckBoxWidget>()->getCheckBox();
    graphicsView.resize(view->size().toSize());
    graphicsView.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&graphicsView));
    QGraphicsProxyWidget* proxy = onlyControl->window()->graphicsProxyWidget();
    ASSERT_NE(proxy, nullptr);
    const QRect area = graphicsView
                           .mapFromScene(proxy->mapRectToScene(
                               QRectF(onlyControl->mapTo(onlyControl->window(), QPoint(0, 0)), onlyControl->size())))
                           .boundingRect();
    auto onScreen = [&] {
        bridgetest::processEvents();
        return graphicsView.screen()->grabWindow(graphicsView.winId()).toImage().copy(area);
    };
    const QImage never = onScreen();
    for (Action::Actions key : {Action::UP, Action::DOWN}) {
        onlyControl->setFocus();
        ASSERT_NE(onScreen(), never) << "the focused element looks focused";
        press(key);
        ASSERT_FALSE(onlyControl->hasFocus()) << key;
        EXPECT_EQ(onScreen(), never) << "the element keeps its focus look on the screen after " << key;
    }
}

TEST_F(SettingsViewTest, TheControllerKeepsVolumeChannelsAndQuitOnly)
{
    struct Case {
        Action::Actions code;
        bool left;
    } cases[] = {
        {Action::ACTION_1, true},      {Action::ACTION_2, true},        {Action::SET_VOLUME, true},
        {Action::VOLUME_UP, true},     {Action::VOLUME_DOWN, true},     {Action::NEXT_CHANNEL, true},
        {Action::PREV_CHANNEL, true},  {Action::MUTE, true},            {Action::SHOW_PREVIOUS_VIEW, true},
        {Action::CLOSE_ORVIK, true},   {Action::SHOW_SETTINGS, false},  {Action::PLAY, false},
        {Action::SHOW_ESG, false},     {Action::START_SCAN, false},     {Action::INFO, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(press(c.code) == c.code, c.left) << c.code;
    // Its own requests pass untouched.
    Action own(control.get(), Action::SHOW_ESG);
    control->handleAction(&own);
    EXPECT_EQ(own.getAction(), Action::SHOW_ESG);
}

// A notice of the engine (a reminder, a recorder error) shows as a card over
// the settings: the topmost item where the card lies.
TEST_F(SettingsViewTest, ANoticeShowsAsACardOverTheSettings)
{
    const QList<QGraphicsItem*> before = control->getScene()->items();
    auto shownCard = [&]() -> QGraphicsWidget* {
        for (QGraphicsItem* item : control->getScene()->items()) {
            auto* widget = dynamic_cast<QGraphicsWidget*>(item);
            if (widget && widget != view && !widget->parentItem() && widget->isVisible())
                return widget;
        }
        return nullptr;
    };
    EXPECT_EQ(shownCard(), nullptr);
    ASSERT_TRUE(control->showNotice(QStringLiteral("Reminder"), QStringLiteral("Jornal"),
                                    QStringLiteral("Jornal starts soon."), 60000, false));
    ASSERT_TRUE(bridgetest::waitFor([&] { return shownCard() != nullptr; }));
    QGraphicsWidget* card = shownCard();
    const QPointF middle = card->sceneBoundingRect().center();
    QGraphicsItem* top = control->getScene()->items(middle, Qt::IntersectsItemShape, Qt::DescendingOrder).value(0);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top == card || card->isAncestorOf(top)) << "the card lies over the pages";
    keepView(QStringLiteral("settings-notice"));
}

// The receiver tab keeps every key while it has the focus, except the quit
// and, unless a field is being typed in, BACK.
TEST_F(SettingsViewTest, TheReceiverTabHoldsTheKeys)
{
    SettingsPage* receiverPage = view->getPages().last();
    view->getTabs()->setPage(receiverPage);
    auto* receiverWidget = qobject_cast<ReceiverWidget*>(view->getReceiverWidget());
    receiverWidget->getList()->setFocus();
    ASSERT_TRUE(receiverWidget->getList()->hasFocus());
    EXPECT_EQ(press(Action::VOLUME_UP), Action::NO_ACTION);
    EXPECT_EQ(press(Action::CLOSE_ORVIK), Action::CLOSE_ORVIK);
    Requests requests(control.get());
    EXPECT_EQ(press(Action::BACK), Action::BACK);
    EXPECT_EQ(requests.codes, QList<int>{Action::SHOW_PREVIOUS_VIEW});

    WifiNotifier wifi;
    SettingsView wifiView;
    wifiView.setReceiverNotifier(&wifi);
    QGraphicsScene scene;
    uitest::activateScene(scene);
    scene.addItem(&wifiView);
    auto* page = qobject_cast<WifiReceiverWidget*>(wifiView.getReceiverWidget());
    ASSERT_NE(page, nullptr);
    page->getPasswordEdit()->setEnabled(true);
    page->getPasswordEdit()->setFocus();
    ASSERT_TRUE(page->editing());
    Action typing(nullptr, Action::BACK);
    wifiView.handleAction(&typing);
    EXPECT_EQ(typing.getAction(), Action::NO_ACTION);
    scene.removeItem(&wifiView);
}

} // namespace
