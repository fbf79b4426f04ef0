/*
 * Exercises the hub that runs a view's four cards, from its inputs to what the user would see.
 * Plug-in configurations bring in notifiers, setCurrentMediaObject names the content, and clicks
 * on the menu card's buttons come back as Action objects through signal_handleAction or as texts
 * on the notification card. Notifier events such as statistics, reminders and recorder errors take
 * the second way in, through connections made by configurationUpdated. A test therefore hands over
 * the configuration before it expects a feature to work, and shows the menu card before it checks
 * that a button hid it.
 */
#include "CardFaces.h"
#include "CardModel.h"
#include "CardNotifiers.h"
#include "CardTestSupport.h"

#include "Action.h"
#include "BasePluginCfgObject.h"
#include "CtxMainCardControl.h"
#include "CtxCrossFadeCard.h"
#include "CtxNotificationCard.h"
#include "CtxRecommendationCard.h"
#include "NtfBroadcastStatistics.h"
#include "NtfReminder.h"
#include "UITextArea.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QListWidget>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using cardtest::findItem;
using cardtest::findItems;
using Hub = CtxMainCardControl;

// A view's hub with its four cards in the view's scene.
struct HubStage {
    // The hub has to be initialized before its cards are asked for, since getCardView gives null
    // until then. The loop relies on the card constants running without a gap from
    // CARD_NOTIFICATION to CARD_MENU_INFO.
    explicit HubStage(bool animations = false)
    {
        scene.setSceneRect(0, 0, 1280, 720);
        hub.initialize(animations);
        for (int card = Hub::CARD_NOTIFICATION; card <= Hub::CARD_MENU_INFO; ++card)
            scene.addItem(hub.getCardView(card));
        // Whoever receives an action owns it. The handler copies what the tests compare and then
        // deletes it, so a test never holds a pointer to the action itself.
        QObject::connect(&hub, &Hub::signal_handleAction, [this](Action* action) {
            actions.push_back({action->getAction(), action->getSender(), action->getMediaList(),
                               action->getMediaObject(), action->getParam().isValid()});
            delete action;
        });
    }
    // The notification card's texts, header and subheader first.
    QStringList notification()
    {
        // The message body lives in an embedded QTextBrowser and is read as plain text, after the
        // text areas. The tests search the list by content, so they do not depend on positions.
        QStringList texts;
        auto* face = findItem<CtxNotificationCard>(hub.getCardView(Hub::CARD_NOTIFICATION));
        for (UITextArea* text : findItems<UITextArea>(face))
            texts.append(text->getText());
        if (auto* browser = cardtest::embeddedWidget<QTextBrowser>(face))
            texts.append(browser->toPlainText());
        return texts;
    }
    bool notificationShown() { return hub.getCardView(Hub::CARD_NOTIFICATION)->isVisible(); }
    // The icon has no name to search for, so it is known by its nesting: the first pixmap item in
    // the scene that has both a parent and a grandparent. The answer is whether its parent is
    // visible as seen from the grandparent, so a hidden card further up does not change it.
    // Without such an item the answer is false.
    bool alertIconShown()
    {
        auto* face = findItem<CtxNotificationCard>(hub.getCardView(Hub::CARD_NOTIFICATION));
        for (QGraphicsItem* item : face->scene()->items()) {
            auto* icon = dynamic_cast<QGraphicsPixmapItem*>(item);
            if (icon && icon->parentItem() && icon->parentItem()->parentItem())
                return icon->parentItem()->isVisibleTo(icon->parentItem()->parentItem());
        }
        return false;
    }

    // What remains of an action after its deletion. The pointers are there to be compared by
    // address, and of the parameter only its validity is kept.
    struct Seen {
        int code;
        QObject* sender;
        MediaObject* list;
        MediaObject* object;
        bool param;
    };
    // Members are destroyed in reverse order, so the hub goes before the scene its cards were
    // added to.
    QGraphicsScene scene;
    Hub hub;
    std::vector<Seen> actions;
};

// A configuration object of one plug-in kind with its notifiers.
std::unique_ptr<BasePluginCfgObject> configuration(AbstractPluginCfgObject::PluginType type,
                                                   std::initializer_list<AbstractNotifier*> notifiers)
{
    // The notifiers stay with the caller. The tests pass stack objects declared before the
    // configuration, so that they outlive it.
    auto made = std::make_unique<BasePluginCfgObject>();
    made->setPluginType(type);
    for (AbstractNotifier* notifier : notifiers)
        made->addNotifier(notifier);
    return made;
}

// The content the buttons act on.
struct Content {
    // The plug-in has to be the first member: the channel and both lists take its address while
    // they are being constructed, and members are built in the order they are declared.
    Content()
        : channel(&plugin, "Globo", 5)
        , recordings(&plugin, "Recordings", 1, PlaylistObject::ROLE_DEFAULT)
        , favourites(&plugin, "Favourites", 2, PlaylistObject::ROLE_FAVORITES)
    {
        program = channel.addProgram(&plugin, "Jornal Nacional", "News of the day.", 20);
        recording = recordings.add<cardtest::RecordingContent>(&plugin, "Novela", "Chapter 12.", 2700);
        clip = favourites.add<cardtest::ClipContent>(&plugin, "Gol", "", "esportes", 10, 60);
    }
    cardtest::ContentPlugin plugin;
    cardtest::Channel channel;
    cardtest::ClipList recordings;
    cardtest::ClipList favourites;
    FFProgram* program;
    ClipObject* recording;
    ClipObject* clip;
};

// The array behind a namespace-scope initializer_list lives as long as the list itself, so it can
// be used from any test. ButtonSearch is in it as a button for which the hub has no reaction.
const std::initializer_list<ButtonBase::ButtonType> kAllButtons = {
    ButtonBase::ButtonExtras,       ButtonBase::ButtonFavoriteAdd, ButtonBase::ButtonRecommend,
    ButtonBase::ButtonRecordStart,  ButtonBase::ButtonRecordStop,  ButtonBase::ButtonSchedulingRemove,
    ButtonBase::ButtonRecordRemove, ButtonBase::ButtonRecordPlay,  ButtonBase::ButtonSearch};

TEST(MainCardControl, CardButtonsBecomeActions)
{
    Content content;
    HubStage stage;
    cardtest::RecorderNotifier recorder;
    auto broadcast = configuration(AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST, {&recorder});
    QList<AbstractPluginCfgObject*> configurations{broadcast.get()};
    // The recorder has to be known before the clicks, because the stop and remove rows expect
    // actions that the hub does not send without one.
    stage.hub.configurationUpdated(&configurations);
    CtxMediaCard* menu = cardtest::menuCard(&stage.hub, kAllButtons);
    stage.hub.setFrontCard(menu, false);
    auto* buttons = findItem<cardtest::StandInButtonArea>(menu);
    QSignalSpy extras(&stage.hub, &Hub::signal_extrasButtonPressed);

    MediaList* channel = &content.channel.list;
    MediaList* recordings = &content.recordings.list;
    // An action of 0 means that no action may be sent, which is why the size check below can use
    // the field as a condition. Several rows come in pairs that differ only in the object or the
    // list, to show what the hub decides by: a recording can be played, a programme of the channel
    // cannot.
    const struct {
        const char* name;
        ButtonBase::ButtonType button;
        MediaList* list;
        MediaObject* object;
        int action; // 0: none
        bool hidesCards;
        bool extras;
    } rows[] = {
        {"extras", ButtonBase::ButtonExtras, channel, content.program, 0, false, true},
        {"extras without an object", ButtonBase::ButtonExtras, channel, nullptr, 0, false, false},
        {"favourite on the favourites", ButtonBase::ButtonFavoriteAdd, &content.favourites.list, content.clip, 0, true,
         false},
        {"favourite elsewhere", ButtonBase::ButtonFavoriteAdd, recordings, content.recording, 0, false, false},
        {"stop a recording", ButtonBase::ButtonRecordStop, channel, content.program, Action::STOP_RECORD, true, false},
        {"stop without an object", ButtonBase::ButtonRecordStop, channel, nullptr, 0, false, false},
        {"remove a scheduling", ButtonBase::ButtonSchedulingRemove, recordings, content.recording,
         Action::STOP_RECORD, true, false},
        {"remove a recording", ButtonBase::ButtonRecordRemove, recordings, content.recording, Action::STOP_RECORD,
         true, false},
        {"remove what is no recording", ButtonBase::ButtonRecordRemove, channel, content.program, 0, false, false},
        {"play a recording", ButtonBase::ButtonRecordPlay, recordings, content.recording, Action::PLAY, true, false},
        {"play what is no recording", ButtonBase::ButtonRecordPlay, channel, content.program, 0, false, false},
        {"a button of no card", ButtonBase::ButtonSearch, channel, content.program, 0, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts afresh. An earlier row may have hidden the cards, and without showing
        // the menu card again the visibility check would see that row's result.
        stage.hub.setCurrentMediaObject(row.list, row.object);
        stage.hub.showCard(Hub::CARD_MENU_INFO, 0);
        stage.actions.clear();
        extras.clear();
        buttons->button(row.button)->click();
        // This has to stop the test on a mismatch, since the lines below read the first entry.
        ASSERT_EQ(stage.actions.size(), row.action ? 1u : 0u);
        if (row.action) {
            const HubStage::Seen& seen = stage.actions[0];
            EXPECT_EQ(seen.code, row.action);
            EXPECT_EQ(seen.sender, &stage.hub);
            EXPECT_EQ(seen.list, row.list);
            EXPECT_EQ(seen.object, row.object);
            EXPECT_FALSE(seen.param);
        }
        // Hiding goes with a request that was carried out. The favourite row on the favourites
        // list shows that this can happen without an action going out through the signal.
        EXPECT_EQ(stage.hub.getVisibilityState(), !row.hidesCards);
        ASSERT_EQ(extras.count(), row.extras ? 1 : 0);
    }

    stage.actions.clear();
    // A click without a button is ignored even though its list and object are valid.
    stage.hub.slot_buttonClicked(nullptr, channel, content.program);
    EXPECT_TRUE(stage.actions.empty());

    // Without a recorder the recorder's buttons do nothing.
    auto plainBroadcast = configuration(AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST, {});
    Hub other;
    other.initialize(false);
    QList<AbstractPluginCfgObject*> withoutRecorder{plainBroadcast.get()};
    other.configurationUpdated(&withoutRecorder);
    QSignalSpy otherActions(&other, &Hub::signal_handleAction);
    ButtonBase* stop = buttons->button(ButtonBase::ButtonRecordStop);
    // The slot is called directly because this hub was given no menu card with buttons. The same
    // button, list and programme gave STOP_RECORD in the table above, so the silence comes from
    // the missing recorder.
    other.slot_buttonClicked(stop, channel, content.program);
    EXPECT_EQ(otherActions.count(), 0);
}

TEST(MainCardControl, TheRecordButtonAsksToRecordOrToStop)
{
    Content content;
    HubStage stage;
    CtxMediaCard* menu = cardtest::menuCard(&stage.hub, {ButtonBase::ButtonRecordStart});
    stage.hub.setFrontCard(menu, false);
    ButtonBase* record = findItem<cardtest::StandInButtonArea>(menu)->button(ButtonBase::ButtonRecordStart);
    stage.hub.setCurrentMediaObject(&content.channel.list, content.program);

    {
        // No broadcast plug-in: logged, nothing else.
        QtLogCapture log;
        // The block limits the log capture to this one click, so the message of the next case
        // cannot be mistaken for this one.
        record->click();
        EXPECT_TRUE(log.contains(QStringLiteral("bcast not available!")));
        EXPECT_TRUE(stage.actions.empty());
    }
    // A broadcast plug-in without a recorder gets one step further than none at all, which shows
    // in the different log message.
    auto noRecorder = configuration(AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST, {});
    QList<AbstractPluginCfgObject*> configurations{noRecorder.get()};
    stage.hub.configurationUpdated(&configurations);
    {
        QtLogCapture log;
        record->click();
        EXPECT_TRUE(log.contains(QStringLiteral("btfRecorder not available!")));
        EXPECT_TRUE(stage.actions.empty());
    }

    cardtest::RecorderNotifier recorder;
    auto broadcast = configuration(AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST, {&recorder});
    configurations = {broadcast.get()};
    stage.hub.configurationUpdated(&configurations);
    stage.hub.showCard(Hub::CARD_MENU_INFO, 0);
    // One button, two requests: the programme is not scheduled yet, so the first click asks for
    // RECORD. Once it is marked as scheduled, the second click asks for STOP_RECORD.
    record->click();
    content.channel.programs[0]->setScheduledForRecording(true);
    record->click();
    ASSERT_EQ(stage.actions.size(), 2u);
    EXPECT_EQ(stage.actions[0].code, Action::RECORD);
    EXPECT_EQ(stage.actions[1].code, Action::STOP_RECORD);
    EXPECT_EQ(stage.actions[1].object, content.program);
    // The record button leaves the menu card up, unlike the stop button, which hides the cards.
    EXPECT_TRUE(stage.hub.getCardView(Hub::CARD_MENU_INFO)->isVisible());

    // Nothing to record: the user is told.
    stage.hub.setCurrentMediaObject(&content.channel.list, nullptr);
    // The count stays at 2 because a click without a programme sends no action. It gives a plain
    // notification, without the alert icon that a recorder error carries.
    record->click();
    EXPECT_EQ(stage.actions.size(), 2u);
    ASSERT_TRUE(stage.notificationShown());
    const QStringList texts = stage.notification();
    EXPECT_TRUE(texts.contains(QStringLiteral("recording.timer.setting.failed.heading")));
    EXPECT_TRUE(texts.contains(QStringLiteral("recording.timer.setting.failed.no.program")));
    EXPECT_FALSE(stage.alertIconShown());
}

TEST(MainCardControl, EachNotifierIsConnectedOnceAndTheFeaturesFollowTheLatestList)
{
    Content content;
    HubStage stage;
    CtxMediaCard* menu = cardtest::menuCard(&stage.hub, {ButtonBase::ButtonExtras});
    stage.hub.setFrontCard(menu, false);
    NtfBroadcastStatistics statistics;
    cardtest::RecorderNotifier recorder;
    cardtest::StreamingNotifier streaming;
    cardtest::SocialNotifier social;
    NtfReminder reminders;
    auto broadcast = configuration(AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST, {&statistics, &recorder});
    auto clips = configuration(AbstractPluginCfgObject::PLUGIN_TYPE_STREAMING, {&streaming});
    auto networks = configuration(AbstractPluginCfgObject::PLUGIN_TYPE_SOCIAL_MEDIA, {&social});
    auto application = configuration(AbstractPluginCfgObject::PLUGIN_TYPE_APPLICATION, {&reminders});
    // The same recorder is listed under a second plug-in type, so the hub meets one notifier twice
    // within a single list.
    auto input = configuration(AbstractPluginCfgObject::PLUGIN_TYPE_INPUT, {&recorder});
    QList<AbstractPluginCfgObject*> all{broadcast.get(), clips.get(), networks.get(), application.get(), input.get()};

    EXPECT_FALSE(stage.hub.broadcastAvailable());
    // The same list is handed over twice on purpose. If the second pass connected the notifiers
    // again, the one statistics event below would arrive as two indicator updates.
    for (int pass = 0; pass < 2; ++pass) {
        stage.hub.configurationUpdated(&all);
        EXPECT_TRUE(stage.hub.broadcastAvailable());
        EXPECT_TRUE(stage.hub.recorderAvailable());
        EXPECT_TRUE(stage.hub.streamingAvailable());
        EXPECT_TRUE(stage.hub.socialMediaAvailable());
    }

    // Receiver statistics reach the indicators of the cards, once.
    QSignalSpy indicators(&stage.hub, &Hub::signal_updateIndicators);
    statistics.outputStatistics(557142, 6, true, 83, 40);
    ASSERT_EQ(indicators.count(), 1);
    // The 83, the 40 and the lock flag arrive as the first three arguments of the hub's signal, in
    // a different order from the notifier's call, where the flag comes first.
    EXPECT_EQ(indicators.at(0).at(0).toInt(), 83);
    EXPECT_EQ(indicators.at(0).at(1).toInt(), 40);
    EXPECT_TRUE(indicators.at(0).at(2).toBool());
    EXPECT_EQ(findItem<cardtest::StandInBottomArea>(menu)->indicators->getText(),
              QStringLiteral("signal 83 battery 40 locked"));

    // A reminder shows for a minute.
    reminders.outputReminderEvent(content.program);
    // An empty reminder after a real one must not disturb it: the checks below still find the real
    // one's texts.
    reminders.outputReminderEvent(nullptr);
    ASSERT_TRUE(stage.notificationShown());
    const QStringList texts = stage.notification();
    EXPECT_TRUE(texts.contains(QStringLiteral("reminder.title")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Jornal Nacional")));
    // The text names the programme, its start and its channel.
    const QStringList starts = texts.filter(QStringLiteral("reminder.starts.atJornal Nacional"));
    // The text identifiers appear untranslated, and the title follows its identifier directly. The
    // start time between title and channel is left out of the comparison; only the two ends are
    // checked.
    ASSERT_EQ(starts.size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(starts.first().endsWith(QStringLiteral("Globo"))) << starts.first().toStdString();

    // The flags say what the latest list offers.
    QList<AbstractPluginCfgObject*> onlyClips{clips.get()};
    // The flags are set anew from each list and do not add up. Three that were true a moment ago
    // go back to false because this list holds only the streaming plug-in.
    stage.hub.configurationUpdated(&onlyClips);
    EXPECT_FALSE(stage.hub.broadcastAvailable());
    EXPECT_FALSE(stage.hub.recorderAvailable());
    EXPECT_TRUE(stage.hub.streamingAvailable());
    EXPECT_FALSE(stage.hub.socialMediaAvailable());
    auto plainBroadcast = configuration(AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST, {&statistics});
    QList<AbstractPluginCfgObject*> noRecorder{plainBroadcast.get()};
    stage.hub.configurationUpdated(&noRecorder);
    EXPECT_TRUE(stage.hub.broadcastAvailable());
    EXPECT_FALSE(stage.hub.recorderAvailable());
    // The statistics notifier was dropped from one list and came back in another configuration.
    // Still this event adds exactly one update, from 1 to 2.
    statistics.outputStatistics(0, 0, false, 10, 90);
    EXPECT_EQ(indicators.count(), 2);
}

// Every view's hub hears the same recorder: the error is shown over a card
// that is up, and otherwise by the hub of the view on screen alone.
// A programme's title is broadcast text: the reminder shows it as it is,
// never read as markup.
TEST(MainCardControl, AReminderShowsTheTitleAsItIs)
{
    Content content;
    // Holds tags and an entity, so both kinds of reading would show. Taken as markup, the text
    // would come out as "Jogo & mais"; as it is, the tags and the "&amp;" stay visible.
    const QString title = QStringLiteral("<font color=\"#ff0000\">Jogo</font> &amp; <b>mais</b>");
    FFProgram* program = content.channel.addProgram(&content.plugin, title.toStdString(), "", 30);
    HubStage stage;
    NtfReminder reminders;
    auto application = configuration(AbstractPluginCfgObject::PLUGIN_TYPE_APPLICATION, {&reminders});
    QList<AbstractPluginCfgObject*> all{application.get()};
    stage.hub.configurationUpdated(&all);
    reminders.outputReminderEvent(program);
    ASSERT_TRUE(stage.notificationShown());
    EXPECT_EQ(stage.notification().filter(QStringLiteral("reminder.starts.at") + title).size(), 1);
    auto* face = findItem<CtxNotificationCard>(stage.hub.getCardView(Hub::CARD_NOTIFICATION));
    auto* browser = cardtest::embeddedWidget<QTextBrowser>(face);
    ASSERT_NE(browser, nullptr);
    // A browser that had read the font tag would write the colour as a style in its HTML. The
    // escaped title contains the same digits but not in this form, so only a real colour is
    // caught.
    EXPECT_FALSE(browser->toHtml().contains(QStringLiteral("color:#ff0000"))) << "no colour of the title's markup";
}

TEST(MainCardControl, ARecorderErrorIsShownEvenWithoutACardUp)
{
    cardtest::RecorderNotifier recorder;
    auto broadcast = configuration(AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST, {&recorder});
    QList<AbstractPluginCfgObject*> configurations{broadcast.get()};
    HubStage onScreen;
    HubStage elsewhere;
    onScreen.hub.configurationUpdated(&configurations);
    elsewhere.hub.configurationUpdated(&configurations);
    // Both hubs listen to the same recorder, and only this scene gets a view. That is the one
    // difference between them when the first error arrives.
    QGraphicsView view(&onScreen.scene);
    view.resize(1280, 720);
    view.show();
    ASSERT_FALSE(onScreen.hub.isAnyCardVisible());

    recorder.output_error(QStringLiteral("Recording failed"), QStringLiteral("Globo"), QStringLiteral("Disk full"));
    ASSERT_TRUE(onScreen.notificationShown());
    EXPECT_TRUE(onScreen.alertIconShown());
    EXPECT_TRUE(onScreen.notification().contains(QStringLiteral("Disk full")));
    EXPECT_FALSE(elsewhere.notificationShown());

    // A hub with a card up shows it over the card, on screen or not.
    elsewhere.hub.showCard(Hub::CARD_MENU_INFO, 0);
    // Other texts than in the first error, so that what is found on the second hub can only come
    // from this one.
    recorder.output_error(QStringLiteral("Recording failed"), QStringLiteral("Cultura"), QStringLiteral("No signal"));
    ASSERT_TRUE(elsewhere.notificationShown());
    EXPECT_TRUE(elsewhere.alertIconShown());
    EXPECT_TRUE(elsewhere.notification().contains(QStringLiteral("No signal")));
    EXPECT_TRUE(elsewhere.hub.getCardView(Hub::CARD_MENU_INFO)->isVisible());
}

TEST(MainCardControl, ShowsHidesAndStacksTheCards)
{
    {
        // This hub is never initialized and has no cards. Showing one must not fail: the state
        // signal still goes out once, while no card counts as visible.
        Hub early;
        QSignalSpy state(&early, &Hub::signal_cardVisibilityStateChanged);
        early.showCard(Hub::CARD_RELATED_CONTENT, 0);
        EXPECT_EQ(state.count(), 1);
        EXPECT_EQ(early.getCardView(Hub::CARD_RELATED_CONTENT), nullptr);
        EXPECT_FALSE(early.isAnyCardVisible());
    }
    HubStage stage;
    // The order is checked relative to the menu card, whose own value is left open: related
    // content, recommendation and notification lie 1, 2 and 3 above it.
    const qreal z = stage.hub.getCardView(Hub::CARD_MENU_INFO)->zValue();
    EXPECT_EQ(stage.hub.getCardView(Hub::CARD_RELATED_CONTENT)->zValue(), z + 1);
    EXPECT_EQ(stage.hub.getCardView(Hub::CARD_RECOMMENDATION)->zValue(), z + 2);
    EXPECT_EQ(stage.hub.getCardView(Hub::CARD_NOTIFICATION)->zValue(), z + 3);
    EXPECT_EQ(stage.hub.getCardView(5), nullptr);

    QSignalSpy state(&stage.hub, &Hub::signal_cardVisibilityStateChanged);
    stage.hub.showCard(Hub::CARD_MENU_INFO, 0);
    EXPECT_EQ(state.count(), 1);
    EXPECT_TRUE(stage.hub.isAnyCardVisible());
    EXPECT_TRUE(stage.hub.getVisibilityState());
    stage.hub.slot_notify(QStringLiteral("Note"), QString(), QStringLiteral("Text"));
    ASSERT_TRUE(stage.notificationShown());
    QTimeLine* fade = cardtest::timeLineOf(findItem<CtxCrossFadeCard>(stage.hub.getCardView(Hub::CARD_NOTIFICATION)));
    // The fade is brought to its end by hand, so that ENTER meets a notification that has settled.
    cardtest::finish(fade);

    // The notification is on top and takes ENTER first; the menu card still
    // gets it, consumed, and does not turn.
    QSignalSpy flips(findItem<CtxMediaCard>(stage.hub.getCardView(Hub::CARD_MENU_INFO)),
                     &CtxAbstractCard::signal_requestFlip);
    Action enter(nullptr, Action::ENTER);
    // The hub returns the action it was given and marks it as consumed by changing its code to
    // NO_ACTION. It must not delete it, since it lives on the test's stack.
    EXPECT_EQ(stage.hub.handleAction(&enter), &enter);
    EXPECT_EQ(enter.getAction(), Action::NO_ACTION);
    // The notification fades out.
    cardtest::finish(fade);
    EXPECT_FALSE(stage.notificationShown());
    EXPECT_EQ(flips.count(), 0);
    EXPECT_TRUE(stage.hub.getCardView(Hub::CARD_MENU_INFO)->isVisible());

    // Hiding single cards only passes on what the cards report; hiding them
    // all says so once more when all are hidden.
    QSignalSpy reported(&stage.hub, &Hub::signal_visibilityChanged);
    state.clear();
    stage.hub.hideCard(Hub::CARD_NOTIFICATION);
    stage.hub.hideAllExcept(Hub::CARD_MENU_INFO);
    // Compared with the number of reports instead of a fixed count, so the check holds however
    // many cards report a change. In the hideCards case below, n reports have to give n + 1 state
    // signals.
    EXPECT_EQ(state.count(), reported.count());
    EXPECT_TRUE(stage.hub.getCardView(Hub::CARD_MENU_INFO)->isVisible());
    state.clear();
    reported.clear();
    stage.hub.hideCards();
    EXPECT_EQ(state.count(), reported.count() + 1);
    EXPECT_FALSE(stage.hub.isAnyCardVisible());
    EXPECT_FALSE(stage.hub.getVisibilityState());

    stage.hub.setCardPosition(100, 50);
    for (int card = Hub::CARD_NOTIFICATION; card <= Hub::CARD_MENU_INFO; ++card)
        EXPECT_EQ(stage.hub.getCardView(card)->pos(), QPointF(100, 50));
    // Works out the places again, so the position set by hand just before does not last.
    stage.hub.updatePositions();
    EXPECT_NE(stage.hub.getCardView(Hub::CARD_MENU_INFO)->pos(), QPointF(100, 50));
}

TEST(MainCardControl, ActionsGoToTheVisibleCardsOnly)
{
    Content content;
    HubStage stage;
    stage.hub.setFrontCard(cardtest::clipInfoCard(stage.hub.getCardView(Hub::CARD_MENU_INFO)), false);
    stage.hub.setBackCard(cardtest::programInfoCard(stage.hub.getCardView(Hub::CARD_MENU_INFO)), false);
    stage.hub.setCurrentMediaObject(&content.recordings.list, content.recording);
    // The control case: with no card shown, ENTER comes back unconsumed. The same key is consumed
    // as soon as the menu card is up.
    Action hidden(nullptr, Action::ENTER);
    stage.hub.handleAction(&hidden);
    EXPECT_EQ(hidden.getAction(), Action::ENTER);
    stage.hub.showCard(Hub::CARD_MENU_INFO, 0);
    Action enter(nullptr, Action::ENTER);
    // ENTER turns the menu card. The stage was built without animations, so the faces can be
    // checked straight away, with no time line to finish.
    stage.hub.handleAction(&enter);
    EXPECT_EQ(enter.getAction(), Action::NO_ACTION);
    QList<CtxMediaCard*> faces = findItems<CtxMediaCard>(stage.hub.getCardView(Hub::CARD_MENU_INFO));
    int shown = 0;
    for (CtxMediaCard* face : faces) {
        if (face->isVisible()) {
            ++shown;
            EXPECT_EQ(face->getMediaObject(), content.recording);
            // Only the front card was made as a clip info card, so the missing clip area tells
            // that the visible face is the back one.
            EXPECT_EQ(findItem<CtxClipInfoArea>(face), nullptr); // the back face now
        }
    }
    // Without this count the loop would also pass if no face were visible.
    EXPECT_EQ(shown, 1);

    // Cleared content leaves the faces blank.
    stage.hub.clearContent();
    // Both faces are checked, the hidden one included, so that a later turn cannot bring up old
    // content.
    for (CtxMediaCard* face : faces)
        EXPECT_EQ(face->getMediaObject(), nullptr);
}

TEST(MainCardControl, RecommendingNeedsASocialNetwork)
{
    Content content;
    HubStage stage;
    CtxMediaCard* menu = cardtest::menuCard(&stage.hub, {ButtonBase::ButtonRecommend});
    stage.hub.setFrontCard(menu, false);
    stage.hub.setCurrentMediaObject(&content.channel.list, content.program);
    stage.hub.showCard(Hub::CARD_MENU_INFO, 0);
    ButtonBase* recommend = findItem<cardtest::StandInButtonArea>(menu)->button(ButtonBase::ButtonRecommend);
    // With no social network known, the click ends in a notification and the recommendation card
    // stays down. The same click opens that card once a network is configured.
    recommend->click();
    ASSERT_TRUE(stage.notificationShown());
    const QStringList texts = stage.notification();
    for (const char* id : {"feature.info.title.notavailable", "feature.info.heading.notavailable",
                           "feature.info.text.notavailable"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(id))) << id;
    EXPECT_FALSE(stage.hub.getCardView(Hub::CARD_RECOMMENDATION)->isVisible());

    cardtest::SocialNotifier social;
    // Only the address of this variable is used, as a pointer to fill the plug-in's first field.
    int network = 0;
    social.plugins = {{&network, QStringLiteral("Friends"), true, QStringLiteral("ana")}};
    social.recommendations = {cardtest::recommendation(QStringLiteral("Bia"), QString(), QString(),
                                                       QStringLiteral("Friends"))};
    auto networks = configuration(AbstractPluginCfgObject::PLUGIN_TYPE_SOCIAL_MEDIA, {&social});
    QList<AbstractPluginCfgObject*> configurations{networks.get()};
    stage.hub.configurationUpdated(&configurations);
    // Clears away the notification of the first click, so the second one starts with only the menu
    // card up.
    stage.hub.hideCards();
    stage.hub.showCard(Hub::CARD_MENU_INFO, 0);
    recommend->click();
    QGraphicsWidget* recommendation = stage.hub.getCardView(Hub::CARD_RECOMMENDATION);
    ASSERT_TRUE(recommendation->isVisible());
    EXPECT_GT(recommendation->zValue(), stage.hub.getCardView(Hub::CARD_MENU_INFO)->zValue());
    // One click asks the networks for their plug-ins exactly once; the refused click above came
    // before this notifier was connected.
    EXPECT_EQ(social.pluginRequests, 1);
    auto faces = findItems<CtxRecommendationCard>(recommendation);
    for (CtxRecommendationCard* face : faces) {
        if (face->isVisible()) {
            EXPECT_EQ(face->getMode(), CtxRecommendationCard::MODE_RECOMMEND_VIA);
        }
    }

    // The bottom area's recommenders button shows who recommended it.
    findItem<cardtest::StandInBottomArea>(menu)->pressRecommenders();
    EXPECT_EQ(social.recommendationRequests, 1);
    // Stays at -1 if no visible face is in the recommenders mode, which sets that failure apart
    // from an empty list with 0 entries. The one recommendation given above has to make one row.
    int recommenders = -1;
    for (CtxRecommendationCard* face : faces) {
        if (face->isVisible() && face->getMode() == CtxRecommendationCard::MODE_RECOMMENDERS)
            recommenders = cardtest::embeddedWidget<QListWidget>(face)->count();
    }
    EXPECT_EQ(recommenders, 1);

    // The outcome of a recommendation is a notification.
    emit social.signal_recommendationMessageReceived(QStringLiteral("Friends"), QStringLiteral("Posted"),
                                                     QStringLiteral("recommend.hasbeenrecommended"));
    // The signal reaches the hub through the connection made by configurationUpdated, and its
    // second argument has to turn up among the notification's texts.
    EXPECT_TRUE(stage.notification().contains(QStringLiteral("Posted")));
}

} // namespace
