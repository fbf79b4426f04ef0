/*
 * Gives the settings tests engine options with their UI wrappers, a widget embedded in an active
 * scene, and a whole controller started on emptied user settings. The stick fixture sets up the
 * screen, then the clock and the virtual stick, and only then builds the controller, whose
 * constructor already starts the program; teardown runs the other way. User settings, environment,
 * clock and stick outlive a single test, so changes to them are undone at the end.
 */
#include "SettingsTestSupport.h"

#include "Action.h"
#include "CeClock.h"
#include "CeHandler.h"
#include "DictionaryHandler.h"
#include "ParentalControlOption.h"
#include "SettingsViewControl.h"
#include "UIControl.h"
#include "VariableHandler.h"
#include "sms_virtual_stick.h"
#include "UIOption.h"
#include "UIOptionGroup.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSettings>

namespace settingstest {

void SettingsTest::SetUp()
{
    screen = std::make_unique<uitest::ScreenTestSetUp>();
}

void SettingsTest::TearDown()
{
    bridgetest::processEvents();
    screen.reset();
}

OptionFixture::OptionFixture() = default;

OptionFixture::~OptionFixture()
{
    // Wrappers go before the groups they were initialised with, and the options last of all:
    // _options is a member, so it is destroyed only after this body has run.
    _wrappers.clear();
    for (OptionGroup* group : _groups)
        delete group;
}

Option* OptionFixture::add(Option::OptionType type, const std::string& id, const std::string& description,
                           Option::OptionCategory category)
{
    auto option = std::make_unique<Option>();
    option->init(type, category, "TEST", id, description, false);
    _options.push_back(std::move(option));
    // The pointer stays good while more options are added: a growing vector moves the unique_ptrs,
    // not the options they own.
    return _options.back().get();
}

OptionGroup* OptionFixture::group(const std::string& id, const std::vector<Option*>& members)
{
    auto* group = new OptionGroup();
    group->init("TEST", id, "");
    for (Option* member : members)
        group->addOption(member);
    _groups.push_back(group);
    return group;
}

OptionGroup* OptionFixture::parentalControl()
{
    auto* group = new ParentalControlOption();
    group->init("ContentEngine");
    _groups.push_back(group);
    return group;
}

UIOptionGroup* OptionFixture::wrap(OptionGroup* group)
{
    auto* wrapper = new UIOptionGroup();
    wrapper->init(group);
    _wrappers.emplace_back(wrapper);
    return wrapper;
}

UIOption* OptionFixture::wrap(Option* option)
{
    auto* wrapper = new UIOption();
    wrapper->init(option);
    _wrappers.emplace_back(wrapper);
    return wrapper;
}

SceneHost::SceneHost(QWidget* widget, QSize size)
{
    uitest::activateScene(_scene);
    // On the settings screen a page lies on the view's dark panel.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(0x11, 0x17, 0x22));
    widget->setPalette(palette);
    // The scene owns the proxy and the proxy the widget, so pass a parentless widget allocated
    // with new; clearing the scene deletes both.
    _proxy = _scene.addWidget(widget);
    // A widget never shown would keep the proxy hidden.
    _proxy->show();
    widget->show();
    _proxy->resize(QSizeF(size));
    _scene.setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    bridgetest::processEvents();
}

SceneHost::~SceneHost()
{
    _scene.clear();
}

QImage SceneHost::keep(const QString& name)
{
    bridgetest::processEvents();
    // One pixel per scene unit: the default host size gives a 1000 x 500 picture.
    QImage image(_scene.sceneRect().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x11, 0x17, 0x22));
    QPainter painter(&image);
    _scene.render(&painter, QRectF(QPointF(0, 0), _scene.sceneRect().size()), _scene.sceneRect());
    painter.end();
    uitest::keepImage(image, name);
    return image;
}

ControllerHost::ControllerHost(const QString& name, bool broadcastPlugin)
    : _lcAll(qgetenv("LC_ALL")), _hadLcAll(qEnvironmentVariableIsSet("LC_ALL"))
{
    // The initialiser list has already read the old value. The flag is kept beside it because
    // qgetenv returns an empty array both for an unset and for an empty variable.
    qputenv("LC_ALL", "en_US.UTF-8");
    QSettings settings;
    settings.clear();
    settings.sync();
    bridgetest::queuePlugins({});
    bridgetest::preparePluginDirectories(name);
    if (broadcastPlugin) {
        const QString library =
            VariableHandler::getInstance()->getVariable(QStringLiteral("RUDA_SYS_VARIABLE_LIB_PATH"), true).toString();
        const QString build = QStringLiteral(ORVIK_LIBRARY_DIR);
        for (const char* plugin : {"libtvplugin.so", "libsitables.so", "libtuner.so"})
            QFile::link(build + QLatin1Char('/') + QLatin1String(plugin), library + QLatin1Char('/') + QLatin1String(plugin));
        // QFile::copy creates no directories, so this one has to exist before the files under it
        // are copied.
        QDir().mkpath(library + QStringLiteral("/locations"));
        for (const char* file : {"scan_conf.txt", "locations/fullscan.txt", "locations/sample-multiplexes.txt",
                                 "locations/br-sp-SaoPaulo.txt"})
            QFile::copy(build + QLatin1Char('/') + QLatin1String(file), library + QLatin1Char('/') + QLatin1String(file));
    }
    _dictionary = new DictionaryHandler();
    _dictionary->loadTranslations();
    _control = std::make_unique<UIControl>(QSettings::UserScope);
    if (!_control->init(_dictionary)) {
        // An ASSERT macro cannot be used in a constructor, so the failure is only recorded: the
        // test body still runs, with a control on which slot_start was never called.
        ADD_FAILURE() << "the controller did not start";
        return;
    }
    _control->slot_start();
}

ControllerHost::~ControllerHost()
{
    if (_control && !_control->isQuitRequested())
        _control->quit();
    _control.reset();
    bridgetest::processEvents();
    // Does nothing if the dictionary is already gone, as the QPointer is then null. That is why
    // the control is reset and pending events run first.
    delete _dictionary.data();
    QSettings settings;
    settings.clear();
    if (_hadLcAll)
        qputenv("LC_ALL", _lcAll);
    else
        qunsetenv("LC_ALL");
}

SettingsViewControl* ControllerHost::settings() const
{
    return _control ? static_cast<SettingsViewControl*>(_control->getSettingsViewControl()) : nullptr;
}

void ControllerHost::send(int code)
{
    _control->slot_actionReceived(new Action(nullptr, Action::Actions(code)));
}

SettingsViewControl* ControllerHost::showSettings()
{
    // What SHOW_SETTINGS does; the first-run pages, which take every key
    // while they show, would swallow the key.
    _control->setNewViewControl(settings());
    SettingsViewControl* control = settings();
    uitest::activateScene(*control->getScene());
    bridgetest::processEvents();
    return control;
}

void OverTheStickTest::SetUp()
{
    SettingsTest::SetUp();
    CeClock::setTestClock(CeClock::now(), 50);
    sms_virtual_stick_reset();
    sms_virtual_stick_set_folder(ORVIK_SAMPLE_MULTIPLEX_DIR);
    sms_virtual_stick_set_speed(4);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Comes last because the constructor starts the engine at once, on the clock and stick set
    // above. A test Finds in a suite Scan gets the name stick-Scan-Finds.
    host = std::make_unique<ControllerHost>(
        QStringLiteral("stick-%1-%2").arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name())),
        true);
}

void OverTheStickTest::TearDown()
{
    // The program goes first, while the stick and the test clock it runs on are still in place.
    host.reset();
    sms_virtual_stick_reset();
    CeClock::useSystemClock();
    SettingsTest::TearDown();
}

int OverTheStickTest::pluginState() const
{
    return control()->getCeHandler()->getPluginState(Plugin::BROADCAST_PLUGIN);
}

} // namespace settingstest
