/*
 * Checks how KeyMapper and ActionMapper turn key codes and input event numbers into Action
 * templates, taken either from built-in defaults or from a properties file in the theme.
 * BindingFileTest points the theme handler at a temporary directory, the test then builds a
 * mapper, and expectBinding compares what it returns. The order matters: a mapper takes its
 * bindings from the theme in use when it is built, so useFile or restoreDefaultTheme has to come
 * first. For both mappers a last test holds the shipped theme file against the defaults.
 */
#include "ActionMapper.h"
#include "KeyMapper.h"
#include "UiTestSupport.h"

#include "TempDir.h"

#include <QMetaEnum>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A theme directory holding only the given binding file (none for an empty
// name), used by the theme handler until the test ends.
class BindingFileTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the theme handler no longer points at the
    // temporary directory when that goes away.
    void TearDown() override { uitest::restoreDefaultTheme(); }

    // The slash ends the path because the file name is appended to it directly. Calls within one
    // test share the directory, so a case that uses the same name again replaces the file of the
    // case before.
    void useFile(const QString& name, const QByteArray& contents)
    {
        const QString theme = QString::fromStdString(dir.path()) + QLatin1Char('/');
        if (!name.isEmpty())
            uitest::writeFile(theme + name, contents);
        uitest::useThemeDir(theme);
    }

    TempDir dir;
};

struct Expected {
    Action::Actions action;
    // Left empty, it demands that the action has no parameter at all, which is not the same as a
    // parameter of 0.
    std::optional<int> digit; // the int param, when there is one
};

// An empty expectation means that nothing may be bound, so the mapper has to return null. A
// failing ASSERT leaves only this helper, and the caller goes on with its next case.
void expectBinding(const Action* binding, std::optional<Expected> expected)
{
    if (!expected) {
        EXPECT_EQ(binding, nullptr);
        return;
    }
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->getAction(), expected->action);
    if (expected->digit) {
        EXPECT_EQ(binding->getParam().toInt(), *expected->digit);
    } else {
        // Reading an absent parameter with toInt() would give 0, the same as the digit of Key_0.
        // Checking validity keeps the two apart.
        EXPECT_FALSE(binding->getParam().isValid());
    }
}

using KeyMapperTest = BindingFileTest;

TEST_F(KeyMapperTest, DefaultsWithoutAFile)
{
    useFile(QString(), QByteArray());
    KeyMapper mapper(nullptr);
    // The inner {} is an action without a digit, while std::nullopt is a key without any binding.
    // Code 0 is looked up as well and has to give null like any unbound key.
    const std::pair<int, std::optional<Expected>> cases[] = {
        {Qt::Key_E, Expected{Action::SHOW_ESG, {}}},
        {Qt::Key_Escape, Expected{Action::CLOSE_ORVIK, {}}},
        {Qt::Key_Return, Expected{Action::ENTER, {}}},
        {Qt::Key_Enter, std::nullopt}, // the keypad Enter key has no default
        {Qt::Key_3, Expected{Action::NUMERIC_INPUT, 3}},
        {Qt::Key_0, Expected{Action::NUMERIC_INPUT, 0}},
        {Qt::Key_Plus, Expected{Action::VOLUME_UP, {}}},
        {Qt::Key_VolumeUp, Expected{Action::VOLUME_UP, {}}},
        {Qt::Key_VolumeMute, Expected{Action::MUTE, {}}},
        {Qt::Key_Tab, Expected{Action::FOCUS_NEXT, {}}},
        {Qt::Key_Backtab, Expected{Action::FOCUS_PREVIOUS, {}}},
        {Qt::Key_Backspace, Expected{Action::BACK, {}}},
        {Qt::Key_Space, Expected{Action::PAUSE, {}}},
        {Qt::Key_F, Expected{Action::TOGGLE_FULLSCREEN, {}}},
        {Qt::Key_PageUp, Expected{Action::NEXT_CHANNEL, {}}},
        {Qt::Key_Home, Expected{Action::PREV_GROUP, {}}},
        {Qt::Key_Q, std::nullopt},
        {0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        expectBinding(mapper.getAction(c.first), c.second);
    }
    // The templates are the mapper's children.
    EXPECT_EQ(mapper.getAction(Qt::Key_E)->parent(), &mapper);
    // Besides being the parent, and so the owner that deletes the templates, the mapper is also
    // named as their sender.
    EXPECT_EQ(mapper.getAction(Qt::Key_E)->getSender(), &mapper);
}

TEST_F(KeyMapperTest, FileBindingsReplaceEveryDefault)
{
    struct Case {
        const char* name;
        QByteArray file;
        std::vector<std::pair<int, std::optional<Expected>>> keys;
    };
    // One string entry is enough to drop all the defaults, even if it binds nothing:
    // "string:esg:E" names no key because of its capital letter, and Key_E still ends up unbound.
    // Int and boolean entries do not count, so the defaults stay. When two properties claim one
    // key, the order of the lines does not decide: for x the earlier line (esg) wins over info,
    // for s the later one (settings) wins over esg.
    const Case cases[] = {
        {"one string entry", "string:esg:F5\n",
         {{Qt::Key_F5, Expected{Action::SHOW_ESG, {}}}, {Qt::Key_E, std::nullopt}, {Qt::Key_Escape, std::nullopt}}},
        {"only int and boolean entries give the defaults", "int:esg:5\nboolean:poweroff:true\n",
         {{Qt::Key_E, Expected{Action::SHOW_ESG, {}}}, {Qt::Key_Escape, Expected{Action::CLOSE_ORVIK, {}}}}},
        {"names are exact", "string:esg:E\nstring:poweroff:Escape\nstring:info:f5\nstring:mute:m\n",
         {{Qt::Key_E, std::nullopt}, {Qt::Key_Escape, std::nullopt}, {Qt::Key_F5, std::nullopt},
          {Qt::Key_M, Expected{Action::MUTE, {}}}}},
        {"the property read last wins", "string:esg:x\nstring:info:x\nstring:esg:s\nstring:settings:s\n",
         {{Qt::Key_X, Expected{Action::SHOW_ESG, {}}}, {Qt::Key_S, Expected{Action::SHOW_SETTINGS, {}}}}},
        {"a property in three entries", "string:enter:return;string:enter:enter;string:enter:space\n",
         {{Qt::Key_Return, Expected{Action::ENTER, {}}}, {Qt::Key_Enter, Expected{Action::ENTER, {}}},
          {Qt::Key_Space, Expected{Action::ENTER, {}}}}},
        {"unknown properties bind nothing", "string:record:r\nstring:numeric_input_7:F7\n",
         {{Qt::Key_R, std::nullopt}, {Qt::Key_F7, Expected{Action::NUMERIC_INPUT, 7}}, {Qt::Key_7, std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its own file and then builds a new mapper, since an existing one would
        // still hold the bindings of the case before.
        useFile(QStringLiteral("keymapper.properties"), c.file);
        KeyMapper mapper(nullptr);
        for (const auto& key : c.keys) {
            SCOPED_TRACE(key.first);
            expectBinding(mapper.getAction(key.first), key.second);
        }
    }
}

// Every key name but fourteen is its Qt enumerator without "Key_", compared
// without case and underscores.
TEST_F(KeyMapperTest, KeyNamesFollowQtsEnumerators)
{
    useFile(QString(), QByteArray());
    KeyMapper mapper(nullptr);
    const QMultiMap<QString, int>& names = mapper.keyNames();
    EXPECT_EQ(names.size(), 151);
    // The map could hold one name several times. Equal counts show that no name stands for two
    // keys.
    EXPECT_EQ(names.uniqueKeys().size(), 151);

    const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
    QHash<QString, int> byPlainName;
    for (int i = 0; i < keys.keyCount(); ++i) {
        // Drops the four characters of "Key_", then case and underscores, so that Key_MediaPlay
        // becomes "mediaplay".
        QString plain = QString::fromLatin1(keys.key(i)).mid(4).toLower().remove(QLatin1Char('_'));
        // Different enumerators can fall together once case is dropped, as Key_Dead_a and
        // Key_Dead_A do. The first one listed is kept.
        if (!byPlainName.contains(plain))
            byPlainName.insert(plain, keys.value(i));
    }
    // These names do not reduce to their enumerator: "media_prev" becomes "mediaprev", but
    // Key_MediaPrevious becomes "mediaprevious", and "key_back" keeps a prefix that the plain
    // names have lost. They are looked up by their exact spelling, before any reduction.
    const QHash<QString, int> exceptions = {
        {"esc", Qt::Key_Escape}, {"key_back", Qt::Key_Back}, {"key_forward", Qt::Key_Forward},
        {"media_prev", Qt::Key_MediaPrevious}, {"media_homepage", Qt::Key_HomePage},
        {"media_favorites", Qt::Key_Favorites}, {"media_search", Qt::Key_Search},
        {"media_standby", Qt::Key_Standby}, {"media_openurl", Qt::Key_OpenUrl},
        {"media_launchmail", Qt::Key_LaunchMail}, {"media_launchmedia", Qt::Key_LaunchMedia},
        {"key_www", Qt::Key_WWW}, {"key_memo", Qt::Key_Memo}, {"key_calculator", Qt::Key_Calculator},
    };
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_NE(it.value(), 0);
        if (exceptions.contains(it.key())) {
            EXPECT_EQ(it.value(), exceptions.value(it.key()));
            continue;
        }
        const QString plain = it.key().toLower().remove(QLatin1Char('_'));
        // Ends the test at an unknown name. Otherwise value() would return 0 for it and the
        // comparison below would report a misleading number.
        ASSERT_TRUE(byPlainName.contains(plain));
        EXPECT_EQ(it.value(), byPlainName.value(plain));
    }
}

// The theme's file lists every default key, and what a remote adds.
TEST_F(KeyMapperTest, ShippedFileKeepsTheDefaultsAndAddsRemoteKeys)
{
    // The first mapper is built while the theme directory is empty and so holds the defaults; the
    // second is built after the real theme is back. Swapping these steps would compare the shipped
    // file with itself.
    useFile(QString(), QByteArray());
    KeyMapper defaults(nullptr);
    uitest::restoreDefaultTheme();
    KeyMapper shipped(nullptr);
    // Goes over the named keys only, as a binding file can reach a key only by its name. Keys
    // without a default are skipped, so the file may bind further ones.
    for (auto it = defaults.keyNames().cbegin(); it != defaults.keyNames().cend(); ++it) {
        const Action* expected = defaults.getAction(it.value());
        if (!expected)
            continue;
        SCOPED_TRACE(it.key().toStdString());
        // Rebuilds the expectation from the default template, carrying the digit over only when
        // there is a parameter, so number keys have to keep their digit too.
        expectBinding(shipped.getAction(it.value()),
                      Expected{expected->getAction(), expected->getParam().isValid()
                                                          ? std::optional<int>(expected->getParam().toInt())
                                                          : std::nullopt});
    }
    // Keys that the file has to bind in addition. Key_Enter is one that certainly has no default,
    // as the first test shows, and here it must act like Return.
    const std::pair<int, Action::Actions> remote[] = {
        {Qt::Key_MediaPlay, Action::PAUSE},    {Qt::Key_MediaNext, Action::NEXT_CHANNEL},
        {Qt::Key_MediaPrevious, Action::PREV_CHANNEL}, {Qt::Key_Back, Action::BACK},
        {Qt::Key_Enter, Action::ENTER},        {Qt::Key_Menu, Action::SHOW_SETTINGS},
        {Qt::Key_F11, Action::TOGGLE_FULLSCREEN},
    };
    for (const auto& key : remote) {
        SCOPED_TRACE(key.first);
        expectBinding(shipped.getAction(key.first), Expected{key.second, {}});
    }
}

using ActionMapperTest = BindingFileTest;

// The mapper's event numbers, for the events that these tests name. They lie within 1 to 40, and
// InputNumeric7 at 38 agrees with "input_numeric_9" at 40.
enum InputEvent { InputUp = 1, InputEnter = 14, InputInfo = 17, InputEsg = 18, InputSettings = 19, InputMenu = 20,
                  InputPlay = 21, InputRecord = 28, InputLeftToRight = 29, InputRightToLeft = 30,
                  InputNumeric7 = 38 };

TEST_F(ActionMapperTest, DefaultsWithoutAFile)
{
    useFile(QString(), QByteArray());
    // Only its address matters: the mapper has to hand back the very pointer it was given.
    int plugin = 0;
    // The file is named but absent from the empty theme, which gives the defaults. An empty file
    // name gives no bindings at all, as a later test shows.
    ActionMapper mapper(QStringLiteral("remote_events.properties"), &plugin, nullptr);
    EXPECT_EQ(mapper.getPlugin(), &plugin);
    // InputRecord is bound to NO_ACTION, which is a template and not null. Only numbers outside 1
    // to 40, here 0 and 41, return null. Menu and settings share one action.
    const std::pair<int, std::optional<Expected>> cases[] = {
        {InputUp, Expected{Action::UP, {}}},
        {InputMenu, Expected{Action::SHOW_SETTINGS, {}}},
        {InputSettings, Expected{Action::SHOW_SETTINGS, {}}},
        {InputNumeric7, Expected{Action::NUMERIC_INPUT, 7}},
        {InputRecord, Expected{Action::NO_ACTION, {}}},
        {InputLeftToRight, Expected{Action::PREV_GROUP, {}}},
        {InputRightToLeft, Expected{Action::NEXT_GROUP, {}}},
        {0, std::nullopt},
        {41, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        expectBinding(mapper.getAction(c.first), c.second);
    }
    EXPECT_EQ(mapper.inputNames().size(), 40);
    EXPECT_EQ(mapper.inputNames().value("input_numeric_9"), 40);
}

TEST_F(ActionMapperTest, FileBindingsReplaceEveryDefault)
{
    struct Case {
        const char* name;
        QByteArray file;
        std::vector<std::pair<int, std::optional<Expected>>> events;
    };
    // The same rules as for keys: any string entry replaces all the defaults, even one that names
    // no event, so INPUT_UP in capitals leaves InputUp unbound. For an event claimed twice the
    // later line loses in both examples: esg beats info, and play beats esg.
    const Case cases[] = {
        {"one string entry", "string:play:input_enter\n",
         {{InputEnter, Expected{Action::PLAY, {}}}, {InputPlay, std::nullopt}, {InputUp, std::nullopt}}},
        {"only int and boolean entries give the defaults", "int:play:3\nboolean:up:true\n",
         {{InputPlay, Expected{Action::PLAY, {}}}, {InputUp, Expected{Action::UP, {}}}}},
        {"the property read last wins", "string:esg:input_info\nstring:info:input_info\nstring:play:input_esg\nstring:esg:input_esg\n",
         {{InputInfo, Expected{Action::SHOW_ESG, {}}}, {InputEsg, Expected{Action::PLAY, {}}}}},
        {"names are exact", "string:up:INPUT_UP\nstring:down:input_sideways\n", {{InputUp, std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useFile(QStringLiteral("alpha_events.properties"), c.file);
        // The name has to be the one just written. With any other the mapper would find no file
        // and fall back to the defaults.
        ActionMapper mapper(QStringLiteral("alpha_events.properties"), nullptr, nullptr);
        for (const auto& event : c.events) {
            SCOPED_TRACE(event.first);
            expectBinding(mapper.getAction(event.first), event.second);
        }
    }
}

TEST_F(ActionMapperTest, NoFileNameMapsNothing)
{
    useFile(QString(), QByteArray());
    ActionMapper mapper(QString(), nullptr, nullptr);
    // Covers the forty events and one number beyond each end.
    for (int event = 0; event <= 41; ++event)
        EXPECT_EQ(mapper.getAction(event), nullptr) << event;
}

// The theme's model file for a remote binds every event the defaults bind.
TEST_F(ActionMapperTest, ShippedRemoteFileMatchesTheDefaults)
{
    // As with the keys, the defaults are captured under the empty theme before the real one comes
    // back.
    useFile(QString(), QByteArray());
    ActionMapper defaults(QStringLiteral("remote_events.properties"), nullptr, nullptr);
    uitest::restoreDefaultTheme();
    ActionMapper shipped(QStringLiteral("remote_events.properties"), nullptr, nullptr);
    for (int event = 1; event <= 40; ++event) {
        SCOPED_TRACE(event);
        const Action* expected = defaults.getAction(event);
        // Every event has a default template, if only NO_ACTION, so null here would be a gap in
        // the defaults.
        ASSERT_NE(expected, nullptr);
        // The defaults express "does nothing" by a template, the file by leaving the event out.
        // Because file bindings replace every default, an event left out returns null.
        if (expected->getAction() == Action::NO_ACTION) {
            EXPECT_EQ(shipped.getAction(event), nullptr); // left out of the file
            continue;
        }
        expectBinding(shipped.getAction(event),
                      Expected{expected->getAction(), expected->getParam().isValid()
                                                          ? std::optional<int>(expected->getParam().toInt())
                                                          : std::nullopt});
    }
}

} // namespace
