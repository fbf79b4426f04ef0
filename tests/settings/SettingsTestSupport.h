#pragma once

#include "BridgeTestSupport.h"
#include "ScreenTestSetUp.h"
#include "UiTestSupport.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "DictionaryHandler.h"
#include "NtfScan.h"
#include "NtfUpdate.h"
#include "Option.h"
#include "OptionGroup.h"

class SettingsViewControl;
class UIControl;
class UIOption;
class UIOptionGroup;

namespace settingstest {

// A GUI test of the settings screen: the 1280 x 720 screen, the program's
// fonts and the theme's style sheet, over the bridge tests' environment
// (its QApplication and per-process user settings).
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<uitest::ScreenTestSetUp> screen;
};

// Engine options the test owns, wrapped as the settings view wraps them.
class OptionFixture {
public:
    OptionFixture();
    ~OptionFixture();
    OptionFixture(const OptionFixture&) = delete;
    OptionFixture& operator=(const OptionFixture&) = delete;

    Option* add(Option::OptionType type, const std::string& id, const std::string& description = "",
                Option::OptionCategory category = Option::OPTION_CATEGORY_GENERAL);
    // A plain group holding the options, in that order.
    OptionGroup* group(const std::string& id, const std::vector<Option*>& members);
    // The engine's parental-control group as the engine builds it.
    OptionGroup* parentalControl();
    // A wrapper of the group, as the engine bridge makes one.
    UIOptionGroup* wrap(OptionGroup* group);
    UIOption* wrap(Option* option);

private:
    std::vector<std::unique_ptr<Option>> _options;
    std::vector<OptionGroup*> _groups;
    std::vector<std::unique_ptr<QObject>> _wrappers;
};

// A widget embedded in an active scene, as the settings screen embeds its
// pages, so that its widgets can hold the keyboard focus.
class SceneHost {
public:
    explicit SceneHost(QWidget* widget, QSize size = QSize(1000, 500));
    ~SceneHost();
    QGraphicsScene& scene() { return _scene; }
    // Draws the widget and keeps it under test-output/ui/<name>.png.
    QImage keep(const QString& name);

private:
    QGraphicsScene _scene;
    QPointer<QGraphicsProxyWidget> _proxy;
};

// The program's controller on a data directory of its own, as at a first
// start (the terms not yet accepted, so it starts no scan by itself), with
// the engine loading the real broadcast plug-in and the middleware's
// plug-ins over the virtual stick, or no plug-in at all.
class ControllerHost {
public:
    ControllerHost(const QString& name, bool broadcastPlugin);
    ~ControllerHost();
    ControllerHost(const ControllerHost&) = delete;
    ControllerHost& operator=(const ControllerHost&) = delete;

    UIControl* control() const { return _control.get(); }
    SettingsViewControl* settings() const;
    // Sends an action as the overlay's key map does.
    void send(int code);
    // The settings screen made current (past the first-run pages) and its
    // scene active.
    SettingsViewControl* showSettings();

private:
    // The controller picks its language from the environment: English for
    // the tests' texts whatever the machine's locale, put back at the end.
    QByteArray _lcAll;
    bool _hadLcAll = false;
    // The controller deletes it.
    QPointer<DictionaryHandler> _dictionary;
    std::unique_ptr<UIControl> _control;
};

// The running program over the real broadcast plug-in and the virtual stick
// playing the sample multiplexes, on the test clock, at a first start.
class OverTheStickTest : public SettingsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    UIControl* control() const { return host->control(); }
    int pluginState() const;

    std::unique_ptr<ControllerHost> host;
};

// An update notifier whose state the test sets; it records the requests.
class FakeUpdateNotifier : public NtfUpdate {
public:
    void checkForUpdatePeriodic() override {}
    void checkForUpdate() override { requests << QStringLiteral("check"); }
    void downloadAvailableUpdate() override { requests << QStringLiteral("download"); }
    void cancelDownload() override { requests << QStringLiteral("cancel"); }
    void launchInstaller() override { requests << QStringLiteral("install"); }
    UpdateState currentState() override { return state; }
    void setState(UpdateState next) override
    {
        state = next;
        emit signal_stateChanged();
    }
    void provideSettings(QSettings*) override {}

    UpdateState state = UPDATE_IDLE;
    QStringList requests;
};

// A scan notifier that remembers the location it was told.
class FakeScanNotifier : public NtfScan {
public:
    QMap<QString, QString> getCountriesAndFlags() override { return {}; }
    void setSelectedCountry(std::string country) override { selected.push_back(country); }
    std::vector<std::string> selected;
};

} // namespace settingstest
