// The parental-control page: locked until the PIN, the switch and the age
// limit written on apply, the PIN kept only as a salted hash and changed
// after the current one, and every PIN field cleared when the page is left.
#include "SettingsTestSupport.h"

#include "Action.h"
#include "OptionListener.h"
#include "ParentalControlPin.h"
#include "SettingsParentalControlWidget.h"
#include "UIOptionGroup.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPasswordDigestor>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTest>

namespace {

using settingstest::OptionFixture;
using settingstest::SceneHost;

Option* member(OptionGroup* group, const char* id)
{
    for (Option* option : *group->getOptions()) {
        if (option->getId() == id)
            return option;
    }
    return nullptr;
}

class ParentalControlPageTest : public settingstest::SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        forgetPin();
        group = options.parentalControl();
        enabled = member(group, "contentengine.option.parentalcontrol.enabled.id");
        age = member(group, "contentengine.option.parentalcontrol.age.id");
        page = new SettingsParentalControlWidget();
        page->initialize(options.wrap(group));
        host = std::make_unique<SceneHost>(page, QSize(1000, 420));
    }
    void TearDown() override
    {
        host.reset();
        forgetPin();
        SettingsTest::TearDown();
    }
    static void forgetPin()
    {
        QSettings settings;
        settings.remove(ParentalControlPin::SETTINGS_KEY);
        settings.sync();
    }
    static QString storedPin()
    {
        QSettings settings;
        return settings.value(ParentalControlPin::SETTINGS_KEY).toString();
    }
    void type(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    bool controlsEnabled() const { return page->getCheckBox()->isEnabled() && page->getSlider()->isEnabled(); }
    bool controlsDisabled() const { return !page->getCheckBox()->isEnabled() && !page->getSlider()->isEnabled(); }

    OptionFixture options;
    OptionGroup* group = nullptr;
    Option* enabled = nullptr;
    Option* age = nullptr;
    SettingsParentalControlWidget* page = nullptr;
    std::unique_ptr<SceneHost> host;
};

TEST_F(ParentalControlPageTest, ThePinUnlocksOnlyWhenWhole)
{
    EXPECT_TRUE(controlsDisabled());
    EXPECT_FALSE(page->getNewPinEdit()->isEnabled());
    host->keep(QStringLiteral("settings-page-parental-locked"));

    // Where the PIN is asked, a hint says the first one.
    EXPECT_TRUE(page->getPinHintLabel()->isVisibleTo(page));
    EXPECT_EQ(page->getPinHintLabel()->text(), QStringLiteral("First PIN: 0000"));

    // The digits show as dots while they are typed, never in clear.
    page->getPinEdit()->setFocus();
    ASSERT_TRUE(page->getPinEdit()->hasFocus());
    QTest::keyClicks(page->getPinEdit(), QStringLiteral("000"));
    EXPECT_EQ(page->getPinEdit()->text(), QStringLiteral("000"));
    EXPECT_FALSE(page->getPinEdit()->displayText().contains(QLatin1Char('0')))
        << page->getPinEdit()->displayText().toStdString();
    host->keep(QStringLiteral("settings-page-parental-pin-typed"));
    EXPECT_TRUE(controlsDisabled());
    QTest::keyClicks(page->getPinEdit(), QStringLiteral("0"));
    EXPECT_TRUE(page->isUnlocked());
    // The age limit opens with the page, whatever the switch says.
    EXPECT_FALSE(page->getCheckBox()->isChecked());
    EXPECT_TRUE(controlsEnabled());
    EXPECT_TRUE(page->getNewPinEdit()->isEnabled());
    page->getCheckBox()->setChecked(true);
    page->getCheckBox()->setChecked(false);
    EXPECT_FALSE(page->getSlider()->isEnabled());
    page->getCheckBox()->setChecked(true);
    EXPECT_TRUE(page->getSlider()->isEnabled());
    host->keep(QStringLiteral("settings-page-parental-unlocked"));

    QTest::keyClick(page->getPinEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(controlsDisabled());
    EXPECT_TRUE(page->getPinStatusLabel()->text().isEmpty()) << "three digits are no wrong PIN yet";
    type(page->getPinEdit(), QStringLiteral("1234"));
    EXPECT_FALSE(page->isUnlocked());
    // A wrong PIN says so, until the next edit.
    EXPECT_EQ(page->getPinStatusLabel()->text(), QStringLiteral("Wrong PIN. Try again."));
    host->keep(QStringLiteral("settings-page-parental-wrong-pin"));
    QTest::keyClick(page->getPinEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(page->getPinStatusLabel()->text().isEmpty());
}

// The engine's age 0 lies below the slider's minimum 1: the page shows the 1
// that apply writes.
TEST_F(ParentalControlPageTest, TheAgeShownIsTheAgeSaved)
{
    EXPECT_EQ(age->getIntegerValue(), 0);
    EXPECT_EQ(page->getSlider()->minimum(), 1);
    EXPECT_EQ(page->getSlider()->maximum(), 21);
    EXPECT_EQ(page->getValueLabel()->text(), QStringLiteral("1"));
    page->applyValue();
    EXPECT_EQ(age->getIntegerValue(), 1);
    EXPECT_EQ(page->getValueLabel()->text(), QString::number(age->getIntegerValue()));

    age->setValue(40);
    page->restore();
    EXPECT_EQ(page->getValueLabel()->text(), QStringLiteral("21"));
}

TEST_F(ParentalControlPageTest, ApplyWritesTheSwitchAndTheAgeAndKeysEditTheSlider)
{
    type(page->getPinEdit(), ParentalControlPin::DEFAULT_PIN);
    page->getCheckBox()->setChecked(true);
    // The slider shows its focus, as every control the keys walk to does.
    page->getPinEdit()->clearFocus();
    const QRect slider(page->getSlider()->mapTo(page, QPoint(0, 0)), page->getSlider()->size());
    const QImage unfocused = host->keep(QStringLiteral("parental-control-slider")).copy(slider);
    page->getSlider()->setFocus();
    ASSERT_TRUE(page->getSlider()->hasFocus());
    EXPECT_NE(host->keep(QStringLiteral("parental-control-slider-focused")).copy(slider), unfocused);
    page->getSlider()->setValue(1);
    struct Step {
        Action::Actions key;
        int value;
    } steps[] = {{Action::LEFT, 1}, {Action::RIGHT, 2}, {Action::RIGHT, 3}, {Action::LEFT, 2}};
    for (const Step& step : steps) {
        Action action(nullptr, step.key);
        page->handleAction(&action);
        EXPECT_EQ(action.getAction(), Action::NO_ACTION);
        EXPECT_EQ(page->getSlider()->value(), step.value);
        EXPECT_EQ(page->getValueLabel()->text(), QString::number(step.value));
    }
    EXPECT_FALSE(enabled->getBooleanValue());
    // The age is written before the switch: no listener finds parental
    // control on with the old limit (a player would block for nothing).
    struct Seen : OptionListener {
        void optionChanged(Option*) override { states.append({enabled->getBooleanValue(), age->getIntegerValue()}); }
        Option* enabled = nullptr;
        Option* age = nullptr;
        QList<QPair<bool, int>> states;
    } seen;
    seen.enabled = enabled;
    seen.age = age;
    group->addOptionListener(&seen);
    page->applyValue();
    group->removeOptionListener(&seen);
    EXPECT_TRUE(enabled->getBooleanValue());
    EXPECT_EQ(age->getIntegerValue(), 2);
    ASSERT_FALSE(seen.states.isEmpty());
    for (const auto& state : seen.states)
        EXPECT_TRUE(!state.first || state.second == 2) << "on with the age " << state.second;

    // Keys typed into a PIN field stay there; elsewhere they pass on.
    page->getPinEdit()->setFocus();
    EXPECT_TRUE(page->editing());
    for (Action::Actions key : {Action::BACK, Action::SHOW_PREVIOUS_VIEW, Action::ENTER}) {
        Action action(nullptr, key);
        page->handleAction(&action);
        EXPECT_EQ(action.getAction(), Action::NO_ACTION) << key;
    }
    page->getCheckBox()->setFocus();
    EXPECT_FALSE(page->editing());
    Action back(nullptr, Action::BACK);
    page->handleAction(&back);
    EXPECT_EQ(back.getAction(), Action::BACK);
}

// Leaving the page, by the screen's apply or back (both restore) or by
// another tab (the page hides), clears the PIN: the next person finds it
// locked.
TEST_F(ParentalControlPageTest, LeavingThePageLocksItAgain)
{
    type(page->getPinEdit(), ParentalControlPin::DEFAULT_PIN);
    enabled->setValue(true);
    ASSERT_TRUE(page->isUnlocked());
    page->restore();
    EXPECT_TRUE(page->getPinEdit()->text().isEmpty());
    EXPECT_FALSE(page->isUnlocked());
    EXPECT_TRUE(controlsDisabled());
    EXPECT_TRUE(page->getCheckBox()->isChecked());

    type(page->getPinEdit(), ParentalControlPin::DEFAULT_PIN);
    type(page->getNewPinEdit(), QStringLiteral("12"));
    ASSERT_TRUE(page->isUnlocked());
    page->hide();
    EXPECT_TRUE(page->getPinEdit()->text().isEmpty());
    EXPECT_TRUE(page->getNewPinEdit()->text().isEmpty());
    EXPECT_FALSE(page->isUnlocked());
    page->show();
    EXPECT_TRUE(controlsDisabled());
}

TEST_F(ParentalControlPageTest, ThePinIsChangedAfterTheCurrentOne)
{
    struct Case {
        const char* name;
        const char* newPin;
        const char* repeat;
        bool changed;
    } cases[] = {
        {"three digits", "123", "123", false},
        {"the two differ", "4321", "4322", false},
        {"changed", "4321", "4321", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        type(page->getPinEdit(), ParentalControlPin::DEFAULT_PIN);
        ASSERT_TRUE(page->isUnlocked());
        type(page->getNewPinEdit(), QLatin1String(c.newPin));
        type(page->getRepeatPinEdit(), QLatin1String(c.repeat));
        page->getChangePinButton()->click();
        EXPECT_FALSE(page->getPinStatusLabel()->text().isEmpty());
        EXPECT_TRUE(page->getNewPinEdit()->text().isEmpty());
        EXPECT_TRUE(page->getRepeatPinEdit()->text().isEmpty());
        EXPECT_EQ(storedPin().isEmpty(), !c.changed);
        // A change locks the page: the new PIN opens it.
        EXPECT_EQ(page->isUnlocked(), !c.changed);
    }
    host->keep(QStringLiteral("settings-page-parental-pin-changed"));
    // The hint of the first PIN is gone with it.
    EXPECT_FALSE(page->getPinHintLabel()->isVisibleTo(page));
    type(page->getPinEdit(), ParentalControlPin::DEFAULT_PIN);
    EXPECT_FALSE(page->isUnlocked());
    type(page->getPinEdit(), QStringLiteral("4321"));
    EXPECT_TRUE(page->isUnlocked());
    EXPECT_FALSE(storedPin().contains(QStringLiteral("4321")));

    // Locked, the change does nothing.
    page->restore();
    page->getNewPinEdit()->setText(QStringLiteral("5555"));
    page->getRepeatPinEdit()->setText(QStringLiteral("5555"));
    const QString before = storedPin();
    page->slot_changePinClicked();
    EXPECT_EQ(storedPin(), before);

    // Back to the first PIN (the entry removed): the hint comes back.
    forgetPin();
    page->restore();
    EXPECT_TRUE(page->getPinHintLabel()->isVisibleTo(page));
}

// Only a salted digest is stored; another salt each time.
TEST_F(ParentalControlPageTest, ThePinIsStoredAsASaltedDigest)
{
    QSettings settings;
    ParentalControlPin pin(&settings);
    EXPECT_TRUE(pin.matches(QStringLiteral("0000")));
    for (const char* wrong : {"", "000", "00000", "0001", "abcd", "００００"})
        EXPECT_FALSE(pin.matches(QString::fromUtf8(wrong))) << wrong;
    EXPECT_FALSE(pin.change(QStringLiteral("1111"), QStringLiteral("2222")));
    EXPECT_FALSE(pin.change(QStringLiteral("0000"), QStringLiteral("22a2")));
    EXPECT_TRUE(storedPin().isEmpty());

    ASSERT_TRUE(pin.change(QStringLiteral("0000"), QStringLiteral("2580")));
    const QString first = storedPin();
    const QStringList parts = first.split(QLatin1Char(':'));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
    EXPECT_GE(parts[1].toInt(), 50000);
    EXPECT_EQ(parts[2].size(), 32);
    EXPECT_EQ(parts[3].size(), 64);
    // The digest is PBKDF2-HMAC-SHA256 of the PIN with the stored salt and
    // rounds, as Qt's own implementation derives it.
    EXPECT_EQ(parts[3].toLatin1(),
              QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, "2580",
                                                 QByteArray::fromHex(parts[2].toLatin1()), parts[1].toInt(), 32)
                  .toHex());
    EXPECT_TRUE(pin.matches(QStringLiteral("2580")));
    EXPECT_FALSE(pin.matches(QStringLiteral("0000")));

    ASSERT_TRUE(pin.change(QStringLiteral("2580"), QStringLiteral("2580")));
    EXPECT_NE(storedPin().split(QLatin1Char(':')).at(2), parts[2]);

    // An entry that cannot be read is reported, and the default PIN holds.
    settings.setValue(ParentalControlPin::SETTINGS_KEY, QStringLiteral("pbkdf2-sha256:1:zz:zz"));
    CriticalLog log;
    EXPECT_TRUE(pin.matches(QStringLiteral("0000")));
    EXPECT_TRUE(log.contains("cannot be read"));
}

} // namespace
