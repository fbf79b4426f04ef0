// Every screen of the program drawn from the default theme in English and
// in Brazilian Portuguese, on screens of 1280 x 720 and 1920 x 1080: each
// state is kept as an image (test-output/ui/look-<screen>-<state>-<language>-
// <size>.png), every visible label, button, list row and text item is
// measured against its box, and no translation id or English text may show
// on a Portuguese screen. Time comes from the engine's clock, which stands
// still; animations are stepped to their end.
#include "GuideModel.h"
#include "TextCheck.h"
#include "UiTestSupport.h"

#include "AbstractPluginCfgObject.h"
#include "Action.h"
#include "BasePluginCfgObject.h"
#include "BuildInfo.h"
#include "ButtonBase.h"
#include "CtxMainCardControl.h"
#include "CtxNotificationCard.h"
#include "CtxNotificationCardControl.h"
#include "DictionaryHandler.h"
#include "ESGView.h"
#include "ESGViewControl.h"
#include "FFService.h"
#include "FullScreenView.h"
#include "IntroFrame.h"
#include "MaintenanceViewControl.h"
#include "MessageCard.h"
#include "NtfBroadcastStatistics.h"
#include "NtfRecorderImpl.h"
#include "NtfScan.h"
#include "NtfSettingsImpl.h"
#include "NtfUpdate.h"
#include "Option.h"
#include "OptionGroup.h"
#include "ParentalControlOption.h"
#include "PlaybackViewControl.h"
#include "PlaylistGroup.h"
#include "Properties.h"
#include "RecView.h"
#include "RecViewControl.h"
#include "ScreenGeometryUtils.h"
#include "SettingsPage.h"
#include "SettingsParentalControlWidget.h"
#include "SettingsView.h"
#include "SettingsViewControl.h"
#include "TabGraphicsWidget.h"
#include "ThemeHandler.h"
#include "ThemeResources.h"
#include "TimeSelectorView.h"
#include "Toast.h"
#include "TvViewControl.h"
#include "UIOption.h"
#include "UIOptionGroup.h"
#include "UIOptionGroupHandler.h"
#include "ViewBarView.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QPainter>
#include <QTimeLine>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using guidetest::at;

// The programme on air at the fixed time and what the guide lists: long
// titles and descriptions as broadcasts have them.
const char* const kChannels[] = {"Orvik Notícias", "TV Sul Educação", "Rede Afogados da Ingazeira", "Orvik HD",
                                 "Canal Cinco"};
// Picked by position modulo the array's size, so the lists can be longer than this array. The
// second and third titles are the long ones that strain narrow boxes.
const char* const kTitles[] = {"Debate da Noite", "Futebol: Grêmio x Internacional, ao vivo do Beira-Rio",
                               "Sessão da Tarde: Os Três Amigos na Maior Planície Alagada do Mundo",
                               "Jornal do Almoço", "Novela das Sete"};

template <typename T>
QList<T*> itemsOf(QGraphicsItem* root)
{
    QList<T*> found;
    for (QGraphicsItem* child : root ? root->childItems() : QList<QGraphicsItem*>()) {
        if (QGraphicsObject* object = child->toGraphicsObject()) {
            if (T* match = qobject_cast<T*>(object))
                found.append(match);
        }
        found.append(itemsOf<T>(child));
    }
    return found;
}

// The view bar's clock reads the local time: it shows the widest time of
// day of both languages instead ("10:58 PM", "22:58"), whenever the test runs.
void showWidestClock(ViewBarView* bar)
{
    bar->setTimeSource([] { return QDateTime(QDate(2026, 5, 4), QTime(22, 58)); });
}

// Ends every running time line of the scene: fades, flips and slides.
void finishAnimations(QGraphicsScene& scene)
{
    // Ending one animation can start the next, so the scene is searched again in each pass. The
    // number of passes is fixed because a time line that loops for ever would keep running and a
    // wait for stillness would not end.
    for (int pass = 0; pass < 4; ++pass) {
        // Handling an event can post further ones, so a single round could leave some of them
        // waiting.
        for (int round = 0; round < 5; ++round)
            bridgetest::processEvents();
        for (QGraphicsItem* item : scene.items()) {
            if (QGraphicsObject* object = item->toGraphicsObject()) {
                // The search covers all descendants of the item, not just its direct children.
                // Moving a running line to its duration sets the last frame and, for a line that
                // runs once, also emits finished, so its follow-up work happens.
                for (QTimeLine* line : object->findChildren<QTimeLine*>()) {
                    if (line->state() == QTimeLine::Running)
                        line->setCurrentTime(line->duration());
                }
            }
        }
    }
    // Delivers what the last pass has posted before the caller draws the scene.
    bridgetest::processEvents();
}

// Options as the engine and the plug-in offer them, wrapped as the bridge
// wraps them.
class Options {
public:
    // Frees from the outside in: the wrappers refer to the groups and the groups to the options.
    // The options go last, when the members are destroyed after this body.
    ~Options()
    {
        wrappers.clear();
        for (OptionGroup* group : groups)
            delete group;
    }
    // The returned pointer is borrowed and stays valid while more options are added, because the
    // vector moves only the owning pointers and not the options themselves.
    Option* add(Option::OptionType type, const char* id, const char* description, Option::OptionCategory category)
    {
        options.push_back(std::make_unique<Option>());
        options.back()->init(type, category, "LOOK", id, description, false);
        return options.back().get();
    }
    // Takes over the group, which is deleted in the destructor, and keeps the wrapper as well.
    // Callers must delete neither of them.
    UIOptionGroup* wrap(OptionGroup* group)
    {
        groups.push_back(group);
        auto* wrapper = new UIOptionGroup();
        wrapper->init(group);
        wrappers.emplace_back(wrapper);
        return wrapper;
    }
    // The members are expected to come from add, so that they outlive the group that lists them.
    UIOptionGroup* group(const std::vector<Option*>& members)
    {
        auto* group = new OptionGroup();
        group->init("LOOK", "look", "");
        for (Option* member : members)
            group->addOption(member);
        return wrap(group);
    }
    // Each call makes a new group. The settings screen and the separate parental-control page
    // therefore do not share one.
    UIOptionGroup* parentalControl()
    {
        auto* group = new ParentalControlOption();
        group->init("ContentEngine");
        return wrap(group);
    }

    // Holds the options until after the destructor's body has freed the wrappers and groups that
    // lead to them.
    std::vector<std::unique_ptr<Option>> options;
    std::vector<OptionGroup*> groups;
    std::vector<std::unique_ptr<QObject>> wrappers;
};

// Offers a fixed list of scan locations, with names short and long, and ignores the choice made on
// the screen.
class Locations : public NtfScan {
public:
    QMap<QString, QString> getCountriesAndFlags() override
    {
        // A QMap is walked in key order, not in the order written here: the Afogados entry comes
        // before "Full Scan".
        return {{"Full Scan", "fullscan.png"},
                {"Sample multiplexes", "br.png"},
                {"Afogados Da Ingazeira - PE", "br.png"},
                {"Santa Maria da Boa Vista - PE", "br.png"},
                {"São Paulo - SP", "br.png"}};
    }
    void setSelectedCountry(std::string) override {}
};

// An installation without an update server, as the program is delivered.
class NoUpdateServer : public NtfUpdate {
public:
    // The actions do nothing and the state stays idle, so no page can start a check, a download or
    // an installer while it is drawn.
    void checkForUpdatePeriodic() override {}
    void checkForUpdate() override {}
    void downloadAvailableUpdate() override {}
    void cancelDownload() override {}
    void launchInstaller() override {}
    UpdateState currentState() override { return UPDATE_IDLE; }
    void setState(UpdateState) override {}
    void provideSettings(QSettings*) override {}
    bool hasUpdateServer() override { return false; }
};

// A recorder that is recording.
class Recording : public NtfRecorderImpl {
public:
    Recording() : NtfRecorderImpl(nullptr) {}
    // Answers true from the start, so a view that gets this notifier sees a running recording
    // without any file or stream behind it.
    bool isRecording() override { return true; }
};

// Recordings and timers know their length, as the recorder's do.
class Recorded : public FakeRecording {
public:
    Recorded(Plugin* plugin, AvContent* service, std::time_t start, int seconds)
        : FakeRecording(plugin, service, start)
    {
        // The base constructor takes only the start, so the length in seconds is set here, before
        // the clip joins any playlist.
        _duration = seconds;
    }
};

// The counterpart of Recorded for timers; the length is given in seconds here too.
class Scheduled : public FakeScheduling {
public:
    Scheduled(Plugin* plugin, AvContent* service, std::time_t start, int seconds)
        : FakeScheduling(plugin, service, start)
    {
        _duration = seconds;
    }
};

// Engine playlists of recordings (or timers) as the recorder fills them.
struct RecorderLists {
    // The type tells the group whether it stands for playlists, recordings or timers, so it is set
    // before any content arrives.
    explicit RecorderLists(MediaObject::MediaObjectType type) { group.setType(type); }
    // The order matters: the updater must have stopped before the list is cleared, and events
    // already posted are delivered while the clips still exist. Only then are the clips deleted,
    // with the plug-in and service they were made with still alive.
    ~RecorderLists()
    {
        group.waitForUpdaterStop();
        group.clearList();
        bridgetest::processEvents();
        for (Clip* clip : clips)
            delete clip;
    }
    // Works in two stages: empty playlists first, then their clips, each followed by a wait for
    // the group to catch up. Call it once per object, since playlists[i] counts from the first
    // playlist ever added.
    void build(const std::vector<std::pair<std::string, int>>& lists, bool schedulings)
    {
        std::vector<Playlist*> engineLists;
        for (size_t i = 0; i < lists.size(); ++i) {
            playlists.push_back(std::make_unique<FakePlaylist>(&plugin, int(i + 1), lists[i].first));
            engineLists.push_back(playlists.back().get());
        }
        group.updateContent(engineLists, 0);
        group.startListUpdates();
        // The media lists appear while events are processed. Clips are added only when there is a
        // list for each playlist.
        uitest::processEventsUntil([&] { return group.count() == int(lists.size()); });
        for (size_t i = 0; i < lists.size(); ++i) {
            for (int n = 0; n < lists[i].second; ++n) {
                // Clips of a list start two hours apart on the fixed day: 08:00, 10:00, 12:00.
                const std::time_t start = at(2026, 5, 4, 8 + 2 * n);
                // Gives lengths of different shapes to display: 27 seconds for the first clip,
                // 2760 seconds (46 minutes) for the second and 3720 seconds (62 minutes) for the
                // third.
                const int seconds = n == 0 ? 27 : 1800 + 960 * n;
                // The cast gives both branches one type; the two clip classes do not convert to
                // each other.
                Clip* clip = schedulings ? static_cast<Clip*>(new Scheduled(&plugin, &service, start, seconds))
                                         : new Recorded(&plugin, &service, start, seconds);
                clip->setName(kTitles[size_t(n) % std::size(kTitles)]);
                clip->setDescription("Especialistas discutem a reforma da previdência e o orçamento do ano.");
                // Ownership stays here; the playlist only gets the pointer.
                clips.push_back(clip);
                playlists[i]->addClip(clip);
            }
        }
        uitest::processEventsUntil(
            [&] {
                // Every list must exist and hold exactly its number of clips, since a picture
                // taken earlier would show a list half filled.
                for (size_t i = 0; i < lists.size(); ++i)
                    if (!group.getMediaListAt(int(i)) || group.getMediaListAt(int(i))->count() != lists[i].second)
                        return false;
                return true;
            },
            200);
    }

    // The plug-in and service come first because playlists and clips are built with their
    // addresses. The group comes last, so it is destroyed before the playlists it was filled from.
    FakeBroadcastPlugin plugin;
    FakeService service{&plugin, 5, AvContent::STREAM_TYPE_VIDEO, "Orvik Notícias"};
    std::vector<std::unique_ptr<FakePlaylist>> playlists;
    std::vector<Clip*> clips;
    PlaylistGroup group;
};

using Param = std::tuple<const char*, const char*, QSize>;

// Runs one screen in one language at one size. SetUp prepares the process-wide state (metrics,
// fonts, style, language, clock), a lookAt method builds the screen and moves it from state to
// state, and look draws and checks each state. TearDown puts the shared state back for the next
// case.
class LookTest : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override
    {
        // The metrics are in place before the style sheet and the views are made, so whatever is
        // built later measures itself for this screen.
        screenSize = std::get<2>(GetParam());
        applyScreen(screenSize);
        // Static, because application fonts stay loaded for the whole process while SetUp runs
        // again for each case.
        static bool fontsLoaded = false;
        if (!fontsLoaded) {
            ThemeResources::loadApplicationFonts();
            fontsLoaded = true;
        }
        styleSheet = std::make_unique<uitest::ThemeStyleSheet>();
        // The translations are loaded before the language is chosen, and both happen before any
        // view asks for its texts.
        dictionary = std::make_unique<DictionaryHandler>();
        dictionary->loadTranslations();
        dictionary->setLanguage(QString::fromLatin1(std::get<1>(GetParam())));
        // Monday, 20:30.
        guidetest::setClock(at(2026, 5, 4, 20, 30));
    }
    void TearDown() override
    {
        // Events still waiting are handled while the style sheet and the dictionary exist. After
        // that the clock, language and screen size are put back, since they outlive this fixture
        // and would leak into later tests.
        bridgetest::processEvents();
        CeClock::useSystemClock();
        dictionary->setLanguage(QStringLiteral("en_US"));
        styleSheet.reset();
        dictionary.reset();
        ScreenGeometryUtils::setScreenSize(QSize(1280, 720));
    }

    // The program's metrics for the screen, as the controller sets them.
    static void applyScreen(QSize size)
    {
        // The real screen size is set first, then the size the theme gives, and the unit width is
        // calculated last, when both are known.
        ScreenGeometryUtils::setScreenSize(size);
        Properties* screen = ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("screen.properties"));
        ScreenGeometryUtils::setThemeScreenSize(
            QSize(screen->getInt("width", size.width()), screen->getInt("height", size.height())));
        ScreenGeometryUtils::calculateDefaultUnitWidth(screen->getInt("margin-width", 24),
                                                       screen->getInt("minimum-default-unit-width", 240),
                                                       screen->getInt("spacer", 4));
    }

    // Compares only the start of the code: "pt_BR" counts as Portuguese, "en_US" does not.
    bool portuguese() const { return QString::fromLatin1(std::get<1>(GetParam())).startsWith(QLatin1String("pt")); }

    // Draws the scene as the screen shows it, keeps the picture and checks
    // its texts.
    void look(QGraphicsScene& scene, const QString& state, QRectF area = QRectF())
    {
        // Without this a fade or slide could be caught halfway, and texts would be measured at a
        // passing position.
        finishAnimations(scene);
        // Without an area, or with an empty one, the whole screen is taken from the origin.
        if (area.isEmpty())
            area = QRectF(QPointF(0, 0), QSizeF(screenSize));
        // The three strings are filled in by one call, then the two numbers, for example
        // look-live-volume-pt_BR-1280x720. States must have different names within a screen, or a
        // later picture would take an earlier one's name.
        const QString name = QStringLiteral("look-%1-%2-%3-%4x%5")
                                 .arg(QString::fromLatin1(std::get<0>(GetParam())), state,
                                      QString::fromLatin1(std::get<1>(GetParam())))
                                 .arg(screenSize.width())
                                 .arg(screenSize.height());
        // The image has the size of the area, so the scene is drawn at its own scale and a text
        // cut off in the picture is cut off on the screen.
        QImage image(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        // A dark ground for the places where the scene paints nothing.
        image.fill(QColor(0x0B, 0x0F, 0x17));
        {
            // The braces end the painter before the image is kept; an image should not be used
            // elsewhere while a painter is still active on it.
            QPainter painter(&image);
            scene.render(&painter, QRectF(QPointF(0, 0), area.size()), area);
        }
        // The picture is kept before the checks, so a failing state can be looked at as well.
        uitest::keepImage(image, name);
        const looktest::ScreenTexts screen = looktest::readScreen(scene, area);
        // The failures are not fatal, so one run reports every problem of the state and goes on to
        // the next states.
        for (const looktest::TextProblem& problem : screen.problems)
            ADD_FAILURE() << name.toStdString() << ": " << problem.where.toStdString() << " \""
                          << problem.text.toStdString() << "\" " << problem.why.toStdString();
        if (portuguese()) {
            for (const QString& text : screen.texts) {
                EXPECT_FALSE(translations.isEnglishLeftOver(text))
                    << name.toStdString() << ": \"" << text.toStdString() << "\" is not Portuguese";
            }
        }
        // Lets the test tell a screen that was drawn from one that returned early.
        ++looked;
    }

    // The action lives on the stack, so the control must be done with it when handleAction
    // returns. The rounds of events then let the view finish what the key has started.
    void send(AbstractViewControl& control, Action::Actions code, QVariant param = QVariant())
    {
        Action action(&elsewhere, code, param);
        control.handleAction(&action);
        for (int round = 0; round < 5; ++round)
            bridgetest::processEvents();
    }

    // Channels from the afternoon to the small hours, one programme after
    // another, each with the one on air at the fixed time as current.
    void fillGuide()
    {
        // The clock was fixed at 20:30 in SetUp, so the programme on air is the same in every run.
        const std::time_t now = CeClock::now();
        for (size_t c = 0; c < std::size(kChannels); ++c) {
            FakeService* service = guide.addService(kChannels[c]);
            // Each channel starts ten minutes after the one before, from 14:00 to 14:40, so the
            // edges of the programmes do not line up between rows of the guide.
            std::time_t start = at(2026, 5, 4, 14) + std::time_t(c) * 600;
            for (size_t n = 0; start < at(2026, 5, 5, 6); ++n) {
                // Lengths alternate between 60 and 80 minutes. On the first channel this gives
                // 14:00, 15:00, 16:20 and so on, with the sixth programme running from 19:40 to
                // 21:00, over the fixed time.
                const std::time_t end = start + 3600 + 1200 * std::time_t(n % 2);
                // The channel number shifts the titles, so neighbouring channels do not show the
                // same one at the same position.
                FakeProgram* program =
                    guide.addProgram(service, start, end, kTitles[(c + n) % std::size(kTitles)]);
                program->setDescription("Notícias da manhã com previsão do tempo e trânsito em todo o estado.");
                // The start counts and the end does not, so with programmes that follow without a
                // gap exactly one per channel is current.
                if (start <= now && now < end)
                    service->current = program;
                start = end;
            }
        }
        guide.publish();
        // The channel model takes the engine's programme on air at its next
        // merge, as the broadcast handler's refresh brings it.
        guide.model.updateCurrentPrograms();
        bridgetest::processEvents();
    }

    // One method per screen name of the parameter list. Each builds its view from local objects,
    // and a failed ASSERT inside it leaves only that method, not the test.
    void lookAtStartScreen();
    void lookAtFirstRun();
    void lookAtLiveTv();
    void lookAtPlayback();
    void lookAtGuide();
    void lookAtRecordings();
    void lookAtSettings();
    void lookAtDialogs();

    QSize screenSize;
    std::unique_ptr<uitest::ThemeStyleSheet> styleSheet;
    std::unique_ptr<DictionaryHandler> dictionary;
    looktest::Translations translations;
    // Belongs to the fixture, so the model outlives the views that the lookAt methods create on
    // their stack.
    guidetest::GuideModel guide;
    // Serves as the sender of the actions, an object that is no part of the view under test.
    QObject elsewhere;
    int looked = 0;
};

void LookTest::lookAtStartScreen()
{
    MaintenanceViewControl screen;
    screen.initView();
    showWidestClock(screen.getViewBar());
    uitest::activateScene(*screen.getScene());
    Locations scan;
    NtfBroadcastStatistics statistics;
    BasePluginCfgObject configuration;
    configuration.setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST);
    configuration.addNotifier(&scan);
    configuration.addNotifier(&statistics);
    QList<AbstractPluginCfgObject*> configurations{&configuration};
    // The screen gets its notifiers through the configuration, so this must come before the scan
    // reports below can reach it.
    screen.configurationUpdated(&configurations);
    // The screen hands out actions made on the heap. No controller is listening here, so the
    // connection takes its place and deletes them.
    QObject::connect(&screen, &AbstractViewControl::signal_handleAction, &screen, [](Action* action) { delete action; });

    screen.slot_receiverWait();
    look(*screen.getScene(), QStringLiteral("receiver-search"));
    screen.slot_receiverTimeout();
    look(*screen.getScene(), QStringLiteral("no-receiver"));
    scan.outputScanningStarted();
    // Reports progress of 20, 40, 60 and 80 with one more channel each time. Counting starts at 1,
    // so the names are those of the second to the fifth channel.
    for (int report = 1; report <= 4; ++report)
        scan.outputScanStatus(false, true, quint32(report * 20), quint32(report), 0,
                              {QString::fromUtf8(kChannels[report])});
    look(*screen.getScene(), QStringLiteral("scan"));
    // The first argument turns true together with 100, which switches the screen to the finished
    // scan.
    scan.outputScanStatus(true, true, 100, 5, 0, {});
    look(*screen.getScene(), QStringLiteral("scan-complete"));
    send(screen, Action::DOWN);
    look(*screen.getScene(), QStringLiteral("view-bar"));
}

void LookTest::lookAtFirstRun()
{
    MaintenanceViewControl screen;
    screen.initView();
    uitest::activateScene(*screen.getScene());
    Locations scan;
    NtfBroadcastStatistics statistics;
    // The status is set before the screen receives the notifier, so the screen starts from an
    // active plug-in without a database.
    statistics.outputPluginStatusChange(Plugin::PLUGIN_ACTIVE_NO_DB);
    BasePluginCfgObject configuration;
    configuration.setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST);
    configuration.addNotifier(&scan);
    configuration.addNotifier(&statistics);
    QList<AbstractPluginCfgObject*> configurations{&configuration};
    screen.configurationUpdated(&configurations);
    QObject::connect(&screen, &AbstractViewControl::signal_handleAction, &screen, [](Action* action) { delete action; });
    QObject::connect(&screen, &AbstractViewControl::signal_saveSettings, &screen, [] {});

    // The version line is handed over before the intro starts, so it is there when the pages are
    // shown.
    screen.setVersionString(BuildInfo::releaseLine());
    screen.startIntroView(true);
    // The names follow the order in which the right button leads through the intro. A page added
    // or moved there needs the same change here, or pictures are kept under the wrong name.
    const char* const pages[] = {"terms", "about", "instructions-1", "instructions-2",
                                 "instructions-3", "instructions-4", "instructions-5"};
    for (const char* page : pages) {
        // Draw first, then click: each name belongs to the page shown before the button is
        // pressed.
        look(*screen.getScene(), QString::fromLatin1(page));
        screen.getIntroFrame()->getRightButton()->click();
    }
    // The seventh click leaves the last instruction page and brings up the choice of location.
    look(*screen.getScene(), QStringLiteral("location"));
}

void LookTest::lookAtLiveTv()
{
    // The channels must be in the model before the view takes it over, since the services are
    // fetched from it by position below.
    fillGuide();
    FullScreenView overlay(nullptr);
    overlay.resize(screenSize);
    TvViewControl view;
    view.initView();
    showWidestClock(view.getViewBar());
    QList<MediaListGroup*> groups{&guide.model};
    view.initContent(&groups);
    QObject::connect(&view, &AbstractViewControl::signal_handleAction, &view, [](Action* action) { delete action; });
    // The model's current channel is set before playback is announced, so the view finds the same
    // channel in both places.
    guide.model.setCurrentService(guide.model.getService(0)->getAvContent());
    view.start(&overlay, false);
    view.handlePlaybackStart(guide.model.getService(0), 50);
    view.slot_playbackStarted(true);
    // The start of playback can bring up a card. Hiding it gives the following states a plain
    // picture to start from.
    view.getCardControl()->hideCards();

    send(view, Action::UP);
    look(*view.getScene(), QStringLiteral("channel-bar"));
    // BACK closes what the last key opened; otherwise the next picture would show two panels at
    // once.
    send(view, Action::BACK);
    send(view, Action::DOWN);
    look(*view.getScene(), QStringLiteral("view-bar"));
    send(view, Action::BACK);
    send(view, Action::ENTER);
    look(*view.getScene(), QStringLiteral("card-menu"));
    // The menu is still open, so this second ENTER acts on the menu and opens the programme's
    // card.
    send(view, Action::ENTER);
    look(*view.getScene(), QStringLiteral("card-info"));
    send(view, Action::BACK);
    send(view, Action::PAUSE);
    look(*view.getScene(), QStringLiteral("player-bar"));
    send(view, Action::BACK);
    send(view, Action::VOLUME_UP);
    look(*view.getScene(), QStringLiteral("volume"));
    send(view, Action::BACK);
    send(view, Action::NUMERIC_INPUT, 3);
    look(*view.getScene(), QStringLiteral("number-entry"));
    view.getCardControl()->hideCards();
    FFService* watched = guide.model.getService(0);
    // Recording and receiver messages are raised by calling the slots directly, so no recorder or
    // receiver is needed for their cards.
    view.slot_recordingActive(watched);
    look(*view.getScene(), QStringLiteral("recording-started"));
    view.getCardControl()->hideCards();
    // Takes the programme on air, which exists because fillGuide has marked it and updated the
    // current programmes.
    view.slot_recordingDeactivating(watched->getCurrentObject());
    look(*view.getScene(), QStringLiteral("recording-finished"));
    view.getCardControl()->hideCards();
    view.slot_pluginStatusChange(Plugin::PLUGIN_OFFLINE);
    look(*view.getScene(), QStringLiteral("receiver-unplugged"));
    view.getCardControl()->hideCards();
    // A fired reminder: its programme, start and channel.
    view.slot_reminderEvent(guide.model.getService(1)->getObjectAt(2));
    // The third programme of the second channel runs from 16:30 to 17:30: the channel starts at
    // 14:10 and 60 and 80 minutes go before.
    look(*view.getScene(), QStringLiteral("reminder"));

    // The mark of a running recording, the radio panel, the window's notice
    // (pause drops the number typed above).
    send(view, Action::PAUSE);
    send(view, Action::BACK);
    Recording recorder;
    BasePluginCfgObject configuration;
    configuration.setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST);
    configuration.addNotifier(&recorder);
    QList<AbstractPluginCfgObject*> configurations{&configuration};
    // The view learns of the recorder here, before the recording is announced again.
    view.configurationUpdated(&configurations);
    view.slot_recordingActive(watched);
    // Hides the card of the started recording, so only the lasting mark is left in the picture.
    view.getCardControl()->hideCards();
    look(*view.getScene(), QStringLiteral("recording-indicator"));
    FFService* radio = guide.model.getService(1);
    // The cast holds because fillGuide's services are all FakeService objects. The stream becomes
    // audio before playback is announced, as the view chooses between picture and radio panel from
    // then on.
    static_cast<FakeService*>(radio->getAvContent())->setStream(AvContent::STREAM_TYPE_AUDIO);
    guide.model.setCurrentService(radio->getAvContent());
    view.handlePlaybackStart(radio, 50);
    view.slot_playbackStarted(true);
    view.getCardControl()->hideCards();
    look(*view.getScene(), QStringLiteral("radio"));
    view.screenModeChanged(true);
    look(*view.getScene(), QStringLiteral("window-mode"));
    view.getCardControl()->hideCards();
    // Stopped while the overlay, the recorder and the configuration still exist.
    view.stop();
}

void LookTest::lookAtPlayback()
{
    // The playback view plays from the collection of playlists, as the
    // controller leaves it when a playlist plays.
    RecorderLists recordings(MediaObject::OBJECT_TYPE_PLAYLIST_GROUP);
    recordings.build({{"recordings.playlist.weeks.this", 3}}, false);
    MediaList* list = recordings.group.getMediaListAt(0);
    // If the list is missing the method returns with nothing drawn, and the count at the end of
    // the test fails as well.
    ASSERT_NE(list, nullptr);
    // Both levels need a current object before the view takes the content: the list within the
    // group and the clip within the list. This clip is the one of 27 seconds.
    recordings.group.setCurrentObject(list);
    list->setCurrentObject(list->getObjectAt(0));
    FullScreenView overlay(nullptr);
    overlay.resize(screenSize);
    PlaybackViewControl view;
    view.initView();
    showWidestClock(view.getViewBar());
    QList<MediaListGroup*> groups{&recordings.group};
    view.initContent(&groups);
    QObject::connect(&view, &AbstractViewControl::signal_handleAction, &view, [](Action* action) { delete action; });
    view.start(&overlay, false);
    view.handlePlaybackStart(list->getObjectAt(0), 50);
    // The recording's card shows once it plays.
    view.slot_playbackStarted(true);
    look(*view.getScene(), QStringLiteral("recording-card"));
    view.getCardControl()->hideCards();
    // The same key climbs in two steps: the first UP shows the bar of clips, the second, sent
    // while that bar is open, the player bar.
    send(view, Action::UP);
    look(*view.getScene(), QStringLiteral("clip-bar"));
    send(view, Action::UP);
    look(*view.getScene(), QStringLiteral("player-bar"));
    send(view, Action::BACK);
    send(view, Action::DOWN);
    look(*view.getScene(), QStringLiteral("view-bar"));
    send(view, Action::BACK);
    // Stops the view before the overlay and the recordings are destroyed at the end of the method.
    view.stop();
}

void LookTest::lookAtGuide()
{
    fillGuide();
    ESGViewControl control;
    control.initView();
    QList<MediaListGroup*> groups{&guide.model};
    control.initContent(&groups);
    BasePluginCfgObject configuration;
    configuration.setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_APPLICATION);
    QList<AbstractPluginCfgObject*> configurations{&configuration};
    control.configurationUpdated(&configurations);
    QObject::connect(&control, &AbstractViewControl::signal_handleAction, &control, [](Action* action) { delete action; });
    QGraphicsView graphics;
    control.start(&graphics, false);
    uitest::activateScene(*control.getScene());
    // The grid is filled while events are processed. The keys below need a focused cell, so
    // nothing is sent before there is one.
    uitest::processEventsUntil([&] { return control.getView()->getFocusedCell() != nullptr; });

    look(*control.getScene(), QStringLiteral("grid"));
    send(control, Action::ENTER);
    look(*control.getScene(), QStringLiteral("card"));
    send(control, Action::BACK);
    send(control, Action::ACTION_1);
    look(*control.getScene(), QStringLiteral("time-selector"));
    send(control, Action::BACK);
    send(control, Action::ACTION_2);
    look(*control.getScene(), QStringLiteral("list"));
    // Pressed a second time to leave the list again, so the search opens from the grid.
    send(control, Action::ACTION_2);
    send(control, Action::ACTION_3);
    look(*control.getScene(), QStringLiteral("find"));
    control.stop();
}

void LookTest::lookAtRecordings()
{
    RecorderLists recordings(MediaObject::OBJECT_TYPE_RECORDINGS_GROUP);
    RecorderLists schedulings(MediaObject::OBJECT_TYPE_SCHEDULINGS_GROUP);
    // Lists of two, three and one clips, so that rows of different lengths stand below each other.
    recordings.build({{"recordings.playlist.today", 2}, {"recordings.playlist.weeks.this", 3},
                      {"recordings.playlist.weeks.one", 1}},
                     false);
    schedulings.build({{"schedulings.playlist.tuesday", 2}, {"schedulings.playlist.wednesday", 1}}, true);
    RecViewControl control;
    control.initView();
    QObject::connect(&control, &AbstractViewControl::signal_handleAction, &control, [](Action* action) { delete action; });
    // Both groups go in together; the view mode decides which one is shown, false for recordings
    // and true for timers.
    QList<MediaListGroup*> groups{&recordings.group, &schedulings.group};
    control.initContent(&groups);
    control.setRecordingViewMode(false);
    control.start(nullptr, false);
    uitest::activateScene(*control.getScene());
    look(*control.getScene(), QStringLiteral("recordings"));
    // The card of the tile the focus is on.
    send(control, Action::RIGHT);
    send(control, Action::LEFT);
    send(control, Action::ENTER);
    look(*control.getScene(), QStringLiteral("recording-card"));
    send(control, Action::BACK);
    send(control, Action::ACTION_2);
    look(*control.getScene(), QStringLiteral("recordings-list"));
    // Switches to the timers in the same view, without a stop or a new start, so the change of
    // mode is drawn too.
    control.setRecordingViewMode(true);
    look(*control.getScene(), QStringLiteral("schedulings"));
    send(control, Action::RIGHT);
    send(control, Action::LEFT);
    send(control, Action::ENTER);
    look(*control.getScene(), QStringLiteral("scheduling-card"));
    send(control, Action::BACK);
    control.stop();
    // The view lets go of its content while both groups are still alive.
    control.clearContent();
}

void LookTest::lookAtSettings()
{
    // Declared first and so destroyed last, after the handler, the notifiers and the view that use
    // these options.
    Options options;
    // The program's own options, then the plug-in's and the engine's.
    UIOption* language = UIOption::createUIOption(UIOption::LANGUAGE, UIOption::CATEGORY_LANGUAGE,
                                                  QStringLiteral("settings.option.id.ui.language"),
                                                  QStringLiteral("settings.option.id.description.language"), false);
    // The choices are set before the value, which is the language of this run, so the selector
    // shows a valid entry.
    language->setPossibleStringValues(dictionary->getTranslations());
    language->setValue(QString::fromLatin1(std::get<1>(GetParam())));
    UIOption* compositing = UIOption::createUIOption(
        UIOption::BOOLEAN, UIOption::CATEGORY_GENERAL, QStringLiteral("settings.option.id.compositing.enabled"),
        QStringLiteral("settings.option.description.compositing.enabled"), false);
    compositing->setValue(true);
    UIOptionGroup* own = UIOptionGroup::createUIOptionGroup(QStringLiteral("UI_options"), QString());
    own->addOption(language);
    own->addOption(compositing);
    // The engine's side of the program's own options, freed with the rest.
    options.wrappers.emplace_back(own);
    options.wrappers.emplace_back(language);
    options.wrappers.emplace_back(compositing);
    // From here on the helper owns the engine's objects. Each may be entered only once, as a
    // second entry would free it twice.
    options.groups.push_back(own->getOptionGroup());
    options.options.emplace_back(language->getOption());
    options.options.emplace_back(compositing->getOption());

    Option* hideRadio = options.add(Option::BOOLEAN, "settings.option.id.hide.radio",
                                    "settings.option.description.hide.radio", Option::OPTION_CATEGORY_TELEVISION);
    Option* hideProtected =
        options.add(Option::BOOLEAN, "settings.option.id.hide.protected", "settings.option.description.hide.protected",
                    Option::OPTION_CATEGORY_TELEVISION);
    Option* subtitles = options.add(Option::BOOLEAN, "settings.option.id.enable.subtitles",
                                    "settings.option.description.enable.subtitles", Option::OPTION_CATEGORY_LANGUAGE);
    Option* audio = options.add(Option::LANGUAGE, "settings.option.id.audio.language",
                                "settings.option.description.audio.language", Option::OPTION_CATEGORY_LANGUAGE);
    // The audio languages are given as three-letter codes, so the page has to show a translated
    // name for each instead of the code.
    audio->setPossibleStringValuesList({"por", "eng", "spa"});
    audio->setValue(std::string("por"));
    Option* location = options.add(Option::SCAN_CONFIGURATION, "settings.option.id.location",
                                   "settings.option.description.location", Option::OPTION_CATEGORY_TELEVISION);
    // The names are spelled as in Locations, which gives a flag file for each of them.
    location->setPossibleStringValuesList(
        {"Full Scan", "Sample multiplexes", "Afogados Da Ingazeira - PE", "São Paulo - SP"});
    location->setValue(std::string("Sample multiplexes"));
    UIOptionGroupHandler handler;
    handler.addUIOptionGroup(own);
    // Options of two categories share one group, so the settings pages have to sort them by
    // category and not by group.
    handler.addUIOptionGroup(options.group({hideRadio, hideProtected, subtitles, audio, location}));
    handler.addUIOptionGroup(options.parentalControl());

    NtfSettingsImpl settingsNotifier;
    // The notifier must know the groups before the view receives it, since the pages are built
    // from them.
    settingsNotifier.setOptionGroupHandler(&handler);
    settingsNotifier.version = BuildInfo::releaseLine();
    NoUpdateServer update;
    Locations scan;
    BasePluginCfgObject application;
    application.setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_APPLICATION);
    application.addNotifier(&settingsNotifier);
    application.addNotifier(&update);
    BasePluginCfgObject broadcast;
    broadcast.setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST);
    broadcast.addNotifier(&scan);
    QList<AbstractPluginCfgObject*> configurations{&application, &broadcast};

    SettingsViewControl control;
    control.initView();
    // The order is view, configuration, start: the configuration brings the options to a view that
    // already exists, and the pages are there when it starts.
    control.configurationUpdated(&configurations);
    QGraphicsView graphics;
    control.start(&graphics, false);
    uitest::activateScene(*control.getScene());
    bridgetest::processEvents();
    const QList<SettingsPage*> pages = control.getView()->getPages();
    // Guards against missing tabs: the loop below would otherwise draw fewer pages without any
    // failure.
    ASSERT_GE(pages.size(), 5);
    for (int i = 0; i < pages.size(); ++i) {
        // Tabs are numbered from 1 in the picture names, so page 0 becomes tab-1.
        control.getView()->getTabs()->setPage(pages.at(i));
        look(*control.getScene(), QStringLiteral("tab-%1").arg(i + 1));
    }

    // The parental-control page as the engine's group makes it, with the
    // hint of the first PIN beside the PIN field.
    QGraphicsScene parentalScene;
    // Not deleted here: the proxy made by addWidget takes over the widget, and the scene owns the
    // proxy.
    auto* parental = new SettingsParentalControlWidget();
    parental->initialize(options.parentalControl());
    // On the settings screen's dark ground.
    QPalette ground = parental->palette();
    // The same colour as the ground that look paints, so the page does not stand out as a light
    // box.
    ground.setColor(QPalette::Window, QColor(0x0B, 0x0F, 0x17));
    parental->setPalette(ground);
    QGraphicsProxyWidget* proxy = parentalScene.addWidget(parental);
    // Full width and half the height, for example 1280 x 360 on the smaller screen.
    proxy->resize(screenSize.width(), screenSize.height() / 2);
    // The scene holds only this page, so the area is the proxy's size and not the whole screen.
    look(parentalScene, QStringLiteral("parental-control"), QRectF(QPointF(0, 0), proxy->size()));
}

void LookTest::lookAtDialogs()
{
    // The question before quitting while recordings run.
    MessageCard card(nullptr);
    // The texts are translated at this moment, so the dictionary must already have its language.
    // The long football title and its channel fill the middle line, to test the width of the card.
    card.setContent(QCoreApplication::translate("UIControl", "messagecard.question.ongoing.recordings"),
                    QCoreApplication::translate("UIControl", "messagecard.confirm.following.recordings.stop"),
                    QStringLiteral("\n%1 (%2)\n").arg(QString::fromUtf8(kTitles[1]), QString::fromUtf8(kChannels[0])),
                    true, true, true, QString(), QString());
    // The card lives in a scene of its own with its own size, so that scene's rectangle is drawn
    // instead of the screen's.
    QGraphicsScene* scene = card.getCard()->scene();
    ASSERT_NE(scene, nullptr);
    look(*scene, QStringLiteral("quit-question"), scene->sceneRect());
}

TEST_P(LookTest, EveryTextFitsItsBoxInItsLanguage)
{
    const std::string screen = std::get<0>(GetParam());
    // Maps each name of the parameter list to its method. An unknown name makes at() throw and the
    // test fail, so a new screen needs an entry both here and in the list below.
    const std::map<std::string, std::function<void()>> screens{
        {"start", [this] { lookAtStartScreen(); }},   {"first-run", [this] { lookAtFirstRun(); }},
        {"live", [this] { lookAtLiveTv(); }},         {"playback", [this] { lookAtPlayback(); }},
        {"guide", [this] { lookAtGuide(); }},         {"recordings", [this] { lookAtRecordings(); }},
        {"settings", [this] { lookAtSettings(); }},   {"dialogs", [this] { lookAtDialogs(); }},
    };
    screens.at(screen)();
    // Catches a method that returned before its first picture.
    EXPECT_GT(looked, 0);
}

// Eight screens in two languages and two sizes give 32 cases.
INSTANTIATE_TEST_SUITE_P(
    Screens, LookTest,
    ::testing::Combine(::testing::Values("start", "first-run", "live", "playback", "guide", "recordings", "settings",
                                         "dialogs"),
                       ::testing::Values("en_US", "pt_BR"), ::testing::Values(QSize(1280, 720), QSize(1920, 1080))),
    [](const ::testing::TestParamInfo<Param>& info) {
        // Test names may hold only letters, digits and underscores, so the hyphen is replaced:
        // first_run_pt_BR_1280x720. The picture names keep the hyphen.
        std::string name = std::get<0>(info.param);
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name + "_" + std::get<1>(info.param) + "_" + std::to_string(std::get<2>(info.param).width()) + "x" +
               std::to_string(std::get<2>(info.param).height());
    });

} // namespace
