/*
 * Builds cards through CtxCardFactory inside a hub's menu view and checks their areas, buttons,
 * signals, texts, timing and rendered picture. FactoryStage owns the hub, the scene and the
 * content; ButtonStage and InfoStage extend it with one card already on screen. A test configures
 * the plug-in features first, then builds a card, then shows it with a list and an object, because
 * the buttons a menu gets are settled when it is built. After that it drives the card by clicks,
 * actions, new content or a moved test clock and reads the result from the areas. The test clock
 * is shared by the whole process, so whoever sets it has to put the system clock back.
 */
#include "CardModel.h"
#include "CardNotifiers.h"
#include "CardTestSupport.h"

#include "Action.h"
#include "BasePluginCfgObject.h"
#include "CeClock.h"
#include "CtxButtonArea.h"
#include "CtxCardFactory.h"
#include "CtxClipInfoArea.h"
#include "CtxDescriptionArea.h"
#include "CtxMainCardControl.h"
#include "CtxMediaCard.h"
#include "CtxNameAreaWidget.h"
#include "CtxProgramInfoArea.h"
#include "TimeTexts.h"
#include "CtxRecommendationBottomArea.h"
#include "DictionaryHandler.h"
#include "IndicatorArea.h"
#include "IndicatorAreaLogic.h"
#include "ProgressBarLogic.h"
#include "ProgressInfoArea.h"
#include "ProgressInfoAreaLogic.h"
#include "TextIconButton.h"
#include "UITextArea.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using cardtest::findItem;
using cardtest::findItems;
using Hub = CtxMainCardControl;
using Builder = CtxMediaCard* (*)(CtxMainCardControl*, QGraphicsWidget*);

// A view's hub with its cards in a scene, and the content the cards show.
struct FactoryStage {
    // The channel and the clip list take the plug-in's address, so plugin has to stay declared
    // ahead of them: members are constructed in declaration order, whatever the order written
    // here.
    FactoryStage()
        : channel(&plugin, "Globo", 5)
        , clips(&plugin, "Esportes", 1, PlaylistObject::ROLE_DEFAULT)
    {
        scene.setSceneRect(0, 0, 1280, 720);
        hub.initialize(false);
        // Counts through the card constants as integers, so it relies on them being consecutive
        // from CARD_NOTIFICATION to CARD_MENU_INFO. A view has to be in the scene before its cards
        // can be shown, focused or rendered.
        for (int card = Hub::CARD_NOTIFICATION; card <= Hub::CARD_MENU_INFO; ++card)
            scene.addItem(hub.getCardView(card));
        // The receiver takes over the action it is sent: only the code is kept for the tests, and
        // the action is deleted here.
        QObject::connect(&hub, &Hub::signal_handleAction, [this](Action* action) {
            actions.push_back(action->getAction());
            delete action;
        });
        // The last argument places the start 20 hours after the tests' base time of 1700000000;
        // the reminder and rendering tests count from that.
        program = channel.addProgram(&plugin, "Jornal Nacional", "News of the day.", 20);
        clip = clips.add<cardtest::ClipContent>(&plugin, "Gol", "Every goal.", "esportes", 10, 60);
    }
    // With a recorder and, when asked, a social-media plug-in.
    void configure(bool recorder, bool socialMedia)
    {
        // The list holds plain pointers to what owned keeps alive, so it is emptied before those
        // objects are freed. Calling configure again replaces the whole feature set instead of
        // adding to it.
        configurations.clear();
        owned.clear();
        auto broadcast = std::make_unique<BasePluginCfgObject>();
        broadcast->setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_BROADCAST);
        if (recorder)
            broadcast->addNotifier(&recorderNotifier);
        configurations.append(broadcast.get());
        owned.push_back(std::move(broadcast));
        if (socialMedia) {
            auto social = std::make_unique<BasePluginCfgObject>();
            social->setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_SOCIAL_MEDIA);
            configurations.append(social.get());
            owned.push_back(std::move(social));
        }
        // The hub is told only once the list is complete. Cards built earlier keep their buttons,
        // so a test that wants the new features has to build its card after this.
        hub.configurationUpdated(&configurations);
    }
    CtxMediaCard* build(Builder builder) { return builder(&hub, hub.getCardView(Hub::CARD_MENU_INFO)); }
    // Puts the card in front of the menu view, gives the hub the list and object, and then brings
    // the view up. The object passes through the hub and not straight to the card, so the path
    // from hub to card is exercised as well. Returns the same card, which lets calls be chained
    // with build.
    CtxMediaCard* show(CtxMediaCard* card, MediaList* list, MediaObject* object)
    {
        hub.setFrontCard(card, false);
        hub.setCurrentMediaObject(list, object);
        hub.showCard(Hub::CARD_MENU_INFO, 0);
        return card;
    }

    cardtest::ContentPlugin plugin;
    cardtest::Channel channel;
    cardtest::ClipList clips;
    FFProgram* program = nullptr;
    ClipObject* clip = nullptr;
    cardtest::RecorderNotifier recorderNotifier;
    // Keeps alive the plug-in objects that configurations points to.
    std::vector<std::unique_ptr<BasePluginCfgObject>> owned;
    QList<AbstractPluginCfgObject*> configurations;
    QGraphicsScene scene;
    Hub hub;
    // Codes of the actions the hub has sent out, oldest first.
    std::vector<int> actions;
};

// Lists the button types in the area's own order, hidden buttons included. A card without a button
// area gives an empty list, which is what the information cards are expected to have.
std::vector<int> buttonTypes(CtxMediaCard* card)
{
    std::vector<int> types;
    if (auto* area = findItem<CtxButtonArea>(card)) {
        for (ButtonBase* button : area->getButtons())
            types.push_back(button->buttonType);
    }
    return types;
}

// Which kind each slot holds, top to bottom, by the areas' own classes.
QStringList areaKinds(CtxMediaCard* card)
{
    QStringList kinds;
    for (CtxCardMediaWidget* area : findItems<CtxCardMediaWidget>(card)) {
        // Only direct children of the card count as slots; an area nested inside another one is
        // left out. The order is the one findItems returns, and the table below expects the bottom
        // area before the description or the buttons.
        if (area->parentItem() == card)
            kinds.append(QString::fromLatin1(area->metaObject()->className()));
    }
    return kinds;
}

// Builds one card per factory function with both features on, so that the menus carry their full
// button sets. The numbers are ButtonBase::ButtonType values; the tests further down show 10 as
// extras, 11 as favourite, 12 as recommend, 20 as record, 28 as remove, 29 as play and 41 as
// remind.
TEST(CardFactory, SevenKindsWithTheirAreasAndButtons)
{
    FactoryStage stage;
    stage.configure(true, true);
    const QString name = QStringLiteral("CtxNameAreaWidget");
    const QString programInfo = QStringLiteral("CtxProgramInfoArea");
    const QString clipInfo = QStringLiteral("CtxClipInfoArea");
    const QString bottom = QStringLiteral("CtxRecommendationBottomArea");
    const QString buttons = QStringLiteral("CtxButtonArea");
    const QString description = QStringLiteral("CtxDescriptionArea");
    const struct {
        const char* kind;
        Builder builder;
        QStringList areas; // in the order the factory makes them
        std::vector<int> buttons;
    } rows[] = {
        {"programme info", &CtxCardFactory::createProgramInfoCard, {name, programInfo, bottom, description}, {}},
        {"programme menu", &CtxCardFactory::createProgramMenuCard, {name, programInfo, bottom, buttons}, {11, 12, 10, 20, 41}},
        {"clip info", &CtxCardFactory::createClipInfoCard, {name, clipInfo, bottom, description}, {}},
        {"clip menu", &CtxCardFactory::createClipMenuCard, {name, clipInfo, bottom, buttons}, {11, 12, 10, 28}},
        {"scheduling menu", &CtxCardFactory::createSchedulingMenuCard, {name, clipInfo, bottom, buttons}, {10, 36}},
        {"recording menu", &CtxCardFactory::createRecordingMenuCard, {name, clipInfo, bottom, buttons}, {10, 28, 29}},
        {"active recording menu", &CtxCardFactory::createRecordingActiveMenuCard, {name, clipInfo, bottom, buttons},
         {10, 21, 29}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        CtxMediaCard* card = stage.build(row.builder);
        // The factory has to parent the card to the view it was given and take over that view's
        // size.
        EXPECT_EQ(card->parentItem(), stage.hub.getCardView(Hub::CARD_MENU_INFO));
        EXPECT_EQ(card->size(), stage.hub.getCardView(Hub::CARD_MENU_INFO)->size());
        EXPECT_EQ(areaKinds(card), row.areas);
        EXPECT_EQ(buttonTypes(card), row.buttons);
        // Removes the card from the view, so the next kind is built into a view without it.
        delete card;
    }
}

// Without a social-media plug-in type 12 is missing, and without a recorder type 20 is. The
// programme menu therefore goes from 11, 10, 41 to 11, 10, 20, 41 once a recorder is configured,
// while type 12 stays away.
TEST(CardFactory, MenuButtonsFollowTheFeaturesAtBuildTime)
{
    FactoryStage stage;
    stage.configure(false, false);
    CtxMediaCard* before = stage.build(&CtxCardFactory::createProgramMenuCard);
    EXPECT_EQ(buttonTypes(before), (std::vector<int>{11, 10, 41}));
    EXPECT_EQ(buttonTypes(stage.build(&CtxCardFactory::createClipMenuCard)), (std::vector<int>{11, 10, 28}));

    stage.configure(true, false);
    // The card built before the change is read again: a new configuration must not alter the
    // buttons of an existing card.
    EXPECT_EQ(buttonTypes(before), (std::vector<int>{11, 10, 41}));
    EXPECT_EQ(buttonTypes(stage.build(&CtxCardFactory::createProgramMenuCard)), (std::vector<int>{11, 10, 20, 41}));
}

TEST(CardFactory, CardsAreWiredToTheHub)
{
    FactoryStage stage;
    stage.configure(true, true);
    QSignalSpy extras(&stage.hub, &Hub::signal_extrasButtonPressed);
    // The kind of card and the kind of object are independent here: even the scheduling menu is
    // shown with a programme, since only the wiring matters.
    for (Builder builder : {&CtxCardFactory::createSchedulingMenuCard, &CtxCardFactory::createProgramInfoCard,
                            &CtxCardFactory::createProgramMenuCard}) {
        CtxMediaCard* card = stage.show(stage.build(builder), &stage.channel.list, stage.program);
        auto* bottom = findItem<CtxRecommendationBottomArea>(card);
        ASSERT_NE(bottom, nullptr);
        // The spy is made anew for each card's own bottom area, so a count of one means this
        // card's click alone.
        QSignalSpy recommenders(bottom, &CtxRecommendationBottomArea::signal_recommendersClicked);
        bottom->getRecommendersButton()->click();
        EXPECT_EQ(recommenders.count(), 1);
        EXPECT_EQ(recommenders.at(0).at(1).value<MediaObject*>(), stage.program);

        // Sent from the hub, so it arrives only if the factory connected the card. The battery
        // value passes through as 30, but a signal of 45 without a lock is shown as -1; the rows
        // in RecommendersOrIndicators cover that limit.
        emit stage.hub.signal_updateIndicators(45, 30, false);
        EXPECT_EQ(bottom->getBatteryIndicator()->getLogic()->getValue(), 30);
        EXPECT_EQ(bottom->getSignalIndicator()->getLogic()->getValue(), -1);
    }
    // The programme menu card's extras button reaches the hub with the card's object.
    CtxMediaCard* menu = stage.show(stage.build(&CtxCardFactory::createProgramMenuCard), &stage.channel.list,
                                    stage.program);
    // Position 2 of 11, 12, 10, 20, 41 is the extras button and position 3, used below, is the
    // record button. Both positions hold only because recorder and social media were configured.
    findItem<CtxButtonArea>(menu)->getButtons().at(2)->click();
    ASSERT_EQ(extras.count(), 1);
    EXPECT_EQ(extras.at(0).at(1).value<MediaObject*>(), stage.program);
    // The record button becomes a RECORD action.
    findItem<CtxButtonArea>(menu)->getButtons().at(3)->click();
    // Comparing the whole vector also proves that the recommenders and extras clicks before it
    // sent no action through the hub.
    EXPECT_EQ(stage.actions, (std::vector<int>{Action::RECORD}));
}

// The button area of a menu card on screen, as the views show it.
struct ButtonStage : FactoryStage {
    // Opens the card with the clip whatever the builder, so a programme menu starts out with an
    // object that is not a programme. Tests that need a programme hand it to the area themselves.
    explicit ButtonStage(Builder builder, bool socialMedia = true)
    {
        configure(true, socialMedia);
        card = show(build(builder), &clips.list, clip);
        // Items in a graphics scene take focus only while the scene is active, and the focus tests
        // depend on that.
        uitest::activateScene(scene);
        area = findItem<CtxButtonArea>(card);
        QObject::connect(area, &CtxButtonArea::signal_buttonClicked,
                         [this](ButtonBase* button, MediaList*, MediaObject* object) {
                             // Only the type and the object are recorded, which is enough to tell
                             // which button was reported and for what.
                             clicks.push_back({button->buttonType, object});
                         });
    }
    struct Click {
        int type;
        MediaObject* object;
    };
    // Reported clicks in order; tests clear it when they want to count from a certain point.
    std::vector<Click> clicks;
    // The position of the focused button, -1 for none.
    int focused() const
    {
        const QList<ButtonBase*> buttons = area->getButtons();
        for (int i = 0; i < buttons.size(); ++i) {
            if (buttons.at(i)->hasButtonFocus())
                return i;
        }
        return -1;
    }
    // Hands the action to the area; true when it was consumed.
    bool press(Action::Actions code)
    {
        // The action lives on the stack and is only lent to the area. Consuming it means setting
        // its code to NO_ACTION, so the code left after the call is the answer.
        Action action(nullptr, code);
        area->handleAction(&action);
        return action.getAction() == Action::NO_ACTION;
    }
    CtxMediaCard* card = nullptr;
    CtxButtonArea* area = nullptr;
};

// ACTION_1 stands for position 0, so ACTION_2 reaches position 1 of the clip menu's 11, 12, 10,
// 28, the recommend button.
TEST(CardButtonArea, ActionKeysClickByPosition)
{
    ButtonStage stage(&CtxCardFactory::createClipMenuCard);
    EXPECT_TRUE(stage.press(Action::ACTION_2));
    ASSERT_EQ(stage.clicks.size(), 1u);
    EXPECT_EQ(stage.clicks.at(0).type, ButtonBase::ButtonRecommend);
    EXPECT_EQ(stage.clicks.at(0).object, stage.clip);

    ButtonStage recording(&CtxCardFactory::createRecordingMenuCard);
    // The recording menu has three buttons, so ACTION_4 finds none and stays unconsumed. The count
    // of one below shows that it clicked nothing either.
    EXPECT_FALSE(recording.press(Action::ACTION_4));
    EXPECT_TRUE(recording.press(Action::ACTION_3));
    ASSERT_EQ(recording.clicks.size(), 1u);
    EXPECT_EQ(recording.clicks.at(0).type, ButtonBase::ButtonRecordPlay);
}

TEST(CardButtonArea, FocusWalksTheButtonsAndClearsAtTheEnd)
{
    ButtonStage stage(&CtxCardFactory::createRecordingMenuCard);
    // A finished recording: every button of the card is shown.
    cardtest::ClipList recordings(&stage.plugin, "Recordings", 3, PlaylistObject::ROLE_DEFAULT);
    ClipObject* recording = recordings.add<cardtest::RecordingContent>(&stage.plugin, "Novela", "", 2700);
    // Both the hub and the area get the recording, so that they agree on the current object.
    stage.hub.setCurrentMediaObject(&recordings.list, recording);
    stage.area->setMediaContent(&recordings.list, recording);
    // The rows run in sequence, each starting from the focus the one before left. FOCUS_NEXT past
    // the last button drops the focus and leaves the action to others, whereas RIGHT at the same
    // place is refused but keeps the focus. FOCUS_PREVIOUS without a focus enters at the last
    // button, LEFT without one does nothing, and BACK clears the focus without consuming the
    // action.
    const struct {
        Action::Actions key;
        bool consumed;
        int focused;
    } steps[] = {
        {Action::FOCUS_NEXT, true, 0},      {Action::FOCUS_NEXT, true, 1},  {Action::FOCUS_NEXT, true, 2},
        {Action::FOCUS_NEXT, false, -1},    {Action::FOCUS_PREVIOUS, true, 2}, {Action::LEFT, true, 1},
        {Action::RIGHT, true, 2},           {Action::RIGHT, false, 2},      {Action::BACK, false, -1},
        {Action::LEFT, false, -1},
    };
    int step = 0;
    for (const auto& each : steps) {
        SCOPED_TRACE(step++);
        EXPECT_EQ(stage.press(each.key), each.consumed);
        EXPECT_EQ(stage.focused(), each.focused);
    }
    EXPECT_FALSE(stage.press(Action::ENTER)) << "no focused button: the card flips instead";
    // With nothing focused, the first step lands on position 0, the extras button, which ENTER
    // then clicks.
    stage.press(Action::FOCUS_NEXT);
    EXPECT_TRUE(stage.press(Action::ENTER));
    ASSERT_EQ(stage.clicks.size(), 1u);
    EXPECT_EQ(stage.clicks.at(0).type, ButtonBase::ButtonExtras);

    // Shown again, the card starts without a focused button.
    stage.hub.hideCards();
    stage.card->hide();
    stage.card->show();
    // Lets events posted by the hide and show run before the focus is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(stage.focused(), -1);
}

TEST(CardButtonArea, FavouriteButtonTogglesTheMarkAndNotifies)
{
    ButtonStage stage(&CtxCardFactory::createClipMenuCard);
    // Arguments 0 and 1 of the signal are the title and the name of the object. No dictionary is
    // loaded here, so titles and labels come back as their translation keys.
    QSignalSpy notes(stage.area, &CtxButtonArea::signal_notify);
    ButtonBase* favourite = stage.area->getButtons().at(0);
    ASSERT_FALSE(stage.clip->isFavorite());

    favourite->click();
    EXPECT_TRUE(stage.clip->isFavorite());
    ASSERT_EQ(notes.count(), 1);
    EXPECT_EQ(notes.at(0).at(0).toString(), QStringLiteral("favoritecard.title.added"));
    EXPECT_EQ(notes.at(0).at(1).toString(), QStringLiteral("Gol"));
    // The label names what the next click will do, so it says remove as soon as the mark is set.
    EXPECT_EQ(static_cast<TextIconButton*>(favourite)->getText(), QStringLiteral("button.favorite.remove"));

    favourite->click();
    EXPECT_FALSE(stage.clip->isFavorite());
    EXPECT_EQ(notes.at(1).at(0).toString(), QStringLiteral("favoritecard.title.removed"));
    EXPECT_EQ(static_cast<TextIconButton*>(favourite)->getText(), QStringLiteral("button.favorite.add"));

    // Without an object: an error notification and no change.
    stage.hub.setCurrentMediaObject(nullptr, nullptr);
    stage.area->setMediaContent(nullptr, nullptr);
    favourite->click();
    EXPECT_EQ(notes.at(2).at(0).toString(), QStringLiteral("favoritecard.title.error"));

    // A hidden favourite button clicked through ACTION_1 leaves the mark but is reported.
    stage.area->setMediaContent(&stage.clips.list, stage.clip);
    // Hidden only after the content is set, since new content can change which buttons are
    // visible. The clicks are then cleared so that the count covers ACTION_1 alone.
    favourite->setVisible(false);
    stage.clicks.clear();
    EXPECT_TRUE(stage.press(Action::ACTION_1));
    EXPECT_FALSE(stage.clip->isFavorite());
    EXPECT_EQ(stage.clicks.size(), 1u);
}

TEST(CardButtonArea, LabelsAndVisibilityFollowTheObject)
{
    ButtonStage programme(&CtxCardFactory::createProgramMenuCard);
    // Reads position 3, the record button, afresh at each call, because its label changes with the
    // object.
    auto recordLabel = [&] {
        return static_cast<TextIconButton*>(programme.area->getButtons().at(3))->getText();
    };
    programme.area->setMediaContent(&programme.channel.list, programme.program);
    EXPECT_EQ(recordLabel(), QStringLiteral("button.record.start"));
    // The flag is set on the content behind the programme, and the same programme is handed over
    // again so that the label is worked out anew.
    programme.channel.programs.front()->setScheduledForRecording(true);
    programme.area->setMediaContent(&programme.channel.list, programme.program);
    EXPECT_EQ(recordLabel(), QStringLiteral("button.scheduling.remove"));

    // The remove button of a clip menu: only for a finished recording.
    ButtonStage clipMenu(&CtxCardFactory::createClipMenuCard);
    // Position 3 of 11, 12, 10, 28 is the remove button.
    ButtonBase* remove = clipMenu.area->getButtons().at(3);
    clipMenu.area->setMediaContent(&clipMenu.clips.list, clipMenu.clip);
    EXPECT_FALSE(remove->isVisible());
    cardtest::ClipList recordings(&clipMenu.plugin, "Recordings", 3, PlaylistObject::ROLE_DEFAULT);
    ClipObject* recording = recordings.add<cardtest::RecordingContent>(&clipMenu.plugin, "Novela", "", 2700);
    clipMenu.area->setMediaContent(&recordings.list, recording);
    EXPECT_TRUE(remove->isVisible());
}

TEST(CardButtonArea, ReminderButtonSetsAndClearsAReminderForAProgrammeToCome)
{
    struct Clock {
        // The guard puts the system clock back however the test ends; a failed ASSERT returns from
        // the function early and would skip a plain call at the end.
        Clock() { CeClock::setTestClock(1700000000, 1000000); }
        ~Clock() { CeClock::useSystemClock(); }
    } clock;
    // The interface language's locale (the dictionary makes it the default),
    // whatever the machine's is.
    struct Language {
        // Guarded like the clock, since the default locale is also shared by the whole process.
        Language() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
        ~Language() { QLocale::setDefault(QLocale::system()); }
    } language;
    ButtonStage stage(&CtxCardFactory::createProgramMenuCard);
    QSignalSpy notes(stage.area, &CtxButtonArea::signal_notify);
    // Position 4 is the reminder button, the last of the programme menu. It is hidden at first
    // because ButtonStage opened the card with a clip.
    ButtonBase* remind = stage.area->getButtons().at(4);
    auto label = [remind] { return static_cast<TextIconButton*>(remind)->getText(); };
    // A clip has no reminder; the programme starts in 20 hours.
    EXPECT_FALSE(remind->isVisible());
    stage.area->setMediaContent(&stage.channel.list, stage.program);
    EXPECT_TRUE(remind->isVisible());
    EXPECT_EQ(label(), QStringLiteral("button.reminder.set"));

    remind->click();
    EXPECT_TRUE(stage.program->isReminded());
    ASSERT_EQ(notes.count(), 1);
    EXPECT_EQ(notes.at(0).at(0).toString(), QStringLiteral("remindercard.title.added"));
    EXPECT_EQ(notes.at(0).at(1).toString(), QStringLiteral("Jornal Nacional"));
    // The note says when the reminder comes (the lead time before the
    // start), with the day, which is not today, and the lead in minutes: in
    // the interface language's short forms ("Tue 14 10:03 PM"), not the
    // machine locale's ("11/14/23 22:03:20" in C).
    const QDateTime comes = stage.program->getReminderDateTime();
    ASSERT_TRUE(comes.isValid());
    const QString note = notes.at(0).at(2).toString();
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The untranslated key comes first, then the short day, a space, the time, and directly after
    // it the lead in whole minutes. The expected day and time come from the programme's own
    // reminder time, so the test does not fix the lead itself.
    EXPECT_EQ(note, QStringLiteral("remindercard.text.added") + english.toString(comes.date(), "ddd d") +
                        QLatin1Char(' ') + english.toString(comes.time(), "h:mm AP") +
                        QString::number(comes.secsTo(stage.program->getStartDateTime()) / 60));
    EXPECT_EQ(label(), QStringLiteral("button.reminder.remove"));
    ASSERT_FALSE(stage.clicks.empty());
    EXPECT_EQ(stage.clicks.back().type, ButtonBase::ButtonRemind);

    remind->click();
    EXPECT_FALSE(stage.program->isReminded());
    EXPECT_EQ(notes.at(1).at(0).toString(), QStringLiteral("remindercard.title.removed"));
    EXPECT_EQ(label(), QStringLiteral("button.reminder.set"));

    // Once the programme began, a card still open refuses the reminder; shown
    // again, the card has no reminder button for it.
    CeClock::setTestClock(1700000000 + 21 * 3600, 1000000);
    // The clock now stands 21 hours after the base time, one hour past the start. The card has not
    // been given its content again, so the button is still there to be clicked.
    remind->click();
    EXPECT_FALSE(stage.program->isReminded());
    EXPECT_EQ(notes.at(2).at(0).toString(), QStringLiteral("remindercard.title.error"));
    EXPECT_EQ(label(), QStringLiteral("button.reminder.set"));
    stage.area->setMediaContent(&stage.channel.list, stage.program);
    EXPECT_FALSE(remind->isVisible());

    // A channel whose programme is not known yet: no reminder is offered.
    CeClock::setTestClock(1700000000, 1000000);
    // With the clock back before the start the button returns, so its disappearance below can only
    // come from the missing programme.
    stage.area->setMediaContent(&stage.channel.list, stage.program);
    ASSERT_TRUE(remind->isVisible());
    stage.area->setMediaContent(&stage.channel.list, nullptr);
    EXPECT_FALSE(remind->isVisible());
}

// Programme info area: times in local time, the clock set by the test.
std::time_t localTime(int hour, int minute, int dayOffset = 0)
{
    // Built from a fixed date in the machine's own time zone, so the same hour and minute are
    // shown wherever the tests run. dayOffset moves the date on for programmes that end after
    // midnight.
    return std::time_t(QDateTime(QDate(2026, 5, 4).addDays(dayOffset), QTime(hour, minute)).toSecsSinceEpoch());
}

// A programme with a chosen start and end, where the base class is given only the start.
class TimedProgram : public cardtest::ProgramContent {
public:
    TimedProgram(Plugin* plugin, Service* service, std::time_t start, std::time_t end)
        : ProgramContent(plugin, service, "Programa", "", start)
    {
        // End, end text and duration are replaced together, as they describe the same fact and
        // have to agree.
        _endTime = end;
        _endTimeText = utcText(end);
        _duration = int(end - start);
    }
};

// Shows a programme information card with no recorder or social media configured. Its destructor
// restores the system clock, so tests using this stage may move the clock freely.
struct InfoStage : FactoryStage {
    InfoStage()
    {
        configure(false, false);
        card = show(build(&CtxCardFactory::createProgramInfoCard), &channel.list, program);
        area = findItem<CtxProgramInfoArea>(card);
    }
    ~InfoStage() { CeClock::useSystemClock(); }
    FFProgram* programme(std::time_t start, std::time_t end)
    {
        // The FFProgram is set up from a plain pointer to this content, so the stage keeps the
        // content. Holding it by unique_ptr keeps its address fixed when the vector grows.
        timed.push_back(std::make_unique<TimedProgram>(&plugin, &channel.content, start, end));
        auto* object = new FFProgram();
        object->init(timed.back().get(), 0);
        channel.list.insertObject(object);
        return object;
    }
    // The clock stands still at that moment.
    static void clockAt(std::time_t now) { CeClock::setTestClock(now, 1000000); }
    ProgressInfoAreaLogic* progress() const { return area->getProgress()->getLogic(); }

    std::vector<std::unique_ptr<TimedProgram>> timed;
    CtxMediaCard* card = nullptr;
    CtxProgramInfoArea* area = nullptr;
};

TEST(CardProgramInfoArea, TimeLineShowsStartEndAndDuration)
{
    // Expected times go through the same formatter as the area, so the rows check the arrangement
    // and the duration and not the clock format.
    InfoStage stage;
    // The default theme's format: the clock of the interface language.
    auto at = [](int hour, int minute) { return TimeTexts::clock(QTime(hour, minute)); };
    // The duration is split into hours and minutes and a part that is zero is left out: 20:00 to
    // 21:30 gives 1 and 30, 18:00 to 20:00 only 2 hours, 6:10 to 6:50 only 40 minutes. The row
    // across midnight must give 1 hour, which needs the end on the next day. The unit words appear
    // as untranslated keys right after their numbers.
    const struct {
        const char* name;
        std::time_t start;
        std::time_t end;
        QString expected;
    } rows[] = {
        {"an hour and a half", localTime(20, 0), localTime(21, 30),
         at(20, 0) + " - " + at(21, 30) + " (1program.info.progress.hour 30program.info.progress.minute)"},
        {"across midnight", localTime(23, 30), localTime(0, 30, 1),
         at(23, 30) + " - " + at(0, 30) + " (1program.info.progress.hour)"},
        {"two hours exactly", localTime(18, 0), localTime(20, 0),
         at(18, 0) + " - " + at(20, 0) + " (2program.info.progress.hour)"},
        {"forty minutes", localTime(6, 10), localTime(6, 50),
         at(6, 10) + " - " + at(6, 50) + " (40program.info.progress.minute)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        stage.area->setTimeAreaStatus(stage.programme(row.start, row.end));
        EXPECT_EQ(stage.area->getTimeText()->getText(), row.expected);
    }
}

TEST(CardProgramInfoArea, ProgressRunsWhileTheProgrammeIsOn)
{
    InfoStage stage;
    FFProgram* news = stage.programme(localTime(20, 0), localTime(21, 0));

    InfoStage::clockAt(localTime(20, 45));
    stage.area->setMediaContent(&stage.channel.list, news);
    EXPECT_FALSE(stage.progress()->isStartsInMode());
    // 45 of 60 minutes have passed, so the bar stands at 75; at 20:15 below it is 15 of 60, or 25.
    EXPECT_EQ(stage.progress()->getBar()->value(), 75);

    InfoStage::clockAt(localTime(19, 30));
    // Calls the refresh slot directly instead of waiting for the timer. Moving the clock back
    // before the start has to switch the area to its countdown.
    stage.area->slot_timeout();
    EXPECT_TRUE(stage.progress()->isStartsInMode());

    InfoStage::clockAt(localTime(20, 15));
    stage.area->slot_timeout();
    EXPECT_FALSE(stage.progress()->isStartsInMode());
    EXPECT_EQ(stage.progress()->getBar()->value(), 25);

    // A tick that would show the same minutes and percent leaves the area
    // alone; the next change is shown.
    InfoStage::clockAt(localTime(20, 15) + 10);
    // This tick settles the area inside the minute before the marker text goes in, as the minutes
    // left may differ between 20:15:00 and 20:15:10.
    stage.area->slot_timeout();
    // A marker written behind the area's back: it survives exactly as long as the area does not
    // write its label.
    stage.progress()->setText(QStringLiteral("untouched"));
    InfoStage::clockAt(localTime(20, 15) + 20);
    stage.area->slot_timeout();
    EXPECT_EQ(stage.progress()->getLabel()->text(), QStringLiteral("untouched"));
    InfoStage::clockAt(localTime(20, 16));
    stage.area->slot_timeout();
    EXPECT_NE(stage.progress()->getLabel()->text(), QStringLiteral("untouched"));
    // 16 of 60 minutes is 26.67 percent, and the bar shows the whole part.
    EXPECT_EQ(stage.progress()->getBar()->value(), 26);
}

// A card moved on to a channel without a programme (or whose programmes are
// not known yet) says so and shows nothing of the programme before: no
// time left, no bar. The same programme again shows its progress again.
TEST(CardProgramInfoArea, AnotherObjectLeavesNothingOfTheOneBefore)
{
    InfoStage stage;
    FFProgram* film = stage.programme(localTime(20, 0), localTime(21, 22));
    // The film has just begun, so a time left and a bar are on show; otherwise there would be
    // nothing to see cleared.
    InfoStage::clockAt(localTime(20, 0));
    stage.area->setMediaContent(&stage.channel.list, film);
    const QString left = stage.progress()->getLabel()->text();
    ASSERT_FALSE(left.isEmpty());
    ASSERT_FALSE(stage.progress()->getBar()->isHidden());

    const struct {
        const char* name;
        MediaObject* object;
    } rows[] = {{"no programme", nullptr}, {"the channel itself", &stage.channel.list}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The film goes in again for each row, so that every case starts from a filled area.
        stage.area->setMediaContent(&stage.channel.list, film);
        stage.area->setMediaContent(&stage.channel.list, row.object);
        EXPECT_EQ(stage.area->getTimeText()->getText(), QString());
        EXPECT_EQ(stage.progress()->getLabel()->text(), QString());
        EXPECT_TRUE(stage.progress()->getBar()->isHidden());
        EXPECT_FALSE(stage.progress()->isStartsInMode());
        // The refresh finds nothing to show either.
        stage.area->slot_timeout();
        EXPECT_EQ(stage.progress()->getLabel()->text(), QString());
    }
    // The last row handed over the channel's list itself, so the name is the channel's title. With
    // no object at all, the name becomes the not-available text instead.
    EXPECT_EQ(stage.area->getNameText()->getText(), stage.channel.list.getTitle());
    stage.area->setMediaContent(&stage.channel.list, nullptr);
    EXPECT_EQ(stage.area->getNameText()->getText(),
              QCoreApplication::translate("CtxProgramInfoArea", "program.info.name.notavailable"));

    stage.area->setMediaContent(&stage.channel.list, film);
    // The clock has not moved, so the label has to match the one saved at the beginning.
    EXPECT_EQ(stage.progress()->getLabel()->text(), left);
    EXPECT_FALSE(stage.progress()->getBar()->isHidden());
}

TEST(CardProgramInfoArea, RefreshWaitsForTheNextChangeShown)
{
    const QDateTime start = QDateTime::fromSecsSinceEpoch(localTime(20, 0));
    // 6030 seconds are 100 and a half minutes, so the minutes left and the percent change at
    // different moments and either can come first.
    const QDateTime end = start.addSecs(6030); // a percent is 60.3 s
    auto at = [&](qint64 ms) { return start.addMSecs(ms); };
    // The wait runs to the nearest change plus 20 ms. Ten seconds in, 6020 s are left: the minute
    // changes at 6000 s, 20 s away, while the percent needs another 50.3 s. Sixty seconds in, the
    // percent changes at 60.3 s, after 300 ms. With 30.4 s left, the next whole second is 400 ms
    // off. Before the start the same counting runs towards the start, so 5.25 s ahead gives 250
    // ms. After the end the wait is a flat 60000 ms, without the margin.
    const struct {
        const char* name;
        QDateTime now;
        int expected;
    } rows[] = {
        {"on, the minute left changes first", at(10 * 1000), 20 * 1000 + 20},
        {"on, the percent changes first", at(60 * 1000), 300 + 20},
        {"in the last minute, each second", end.addMSecs(-30400), 400 + 20},
        {"an hour before the start", start.addSecs(-3600).addMSecs(-15000), 15000 + 20},
        {"seconds before the start", start.addMSecs(-5250), 250 + 20},
        {"over", end.addSecs(5), 60000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CtxProgramInfoArea::msUntilProgressChanges(row.now, start, end), row.expected);
    }
}

TEST(CardProgramInfoArea, LongTitlesBreakAfterTheLastWholeWord)
{
    const QFontMetricsF metrics(QFont(QStringLiteral("DejaVu Sans"), 12));
    // The width is measured from the text and not fixed, so the test holds whichever font the
    // machine supplies for that name.
    const int width = int(metrics.horizontalAdvance(QStringLiteral("Jornal Nacional edição")));
    EXPECT_EQ(CtxProgramInfoArea::fitTitle(QStringLiteral("Jornal"), metrics, width), QStringLiteral("Jornal"));

    const QString longTitle = QStringLiteral("Jornal Nacional edição especial de sábado com os gols da rodada");
    const QString fitted = CtxProgramInfoArea::fitTitle(longTitle, metrics, width);
    EXPECT_TRUE(fitted.startsWith(QStringLiteral("Jornal Nacional "))) << fitted.toStdString();
    // 9 is the length of "Nacional " with its space, so tail is what follows the first two words.
    const QString tail = fitted.mid(fitted.indexOf(QStringLiteral("Nacional ")) + 9);
    EXPECT_TRUE(tail.endsWith(QChar(0x2026))) << fitted.toStdString();
    // Measures the tail after its first space; without a space indexOf gives -1 and the whole tail
    // is measured. One unit of slack allows for width having been cut to an integer.
    EXPECT_LE(metrics.horizontalAdvance(tail.mid(tail.indexOf(QLatin1Char(' ')) + 1)), width + 1);

    // A first word wider than the width is one elided part.
    const QString word = QStringLiteral("Supercalifragilisticexpialidocious total");
    const QString single = CtxProgramInfoArea::fitTitle(word, metrics, width / 2);
    EXPECT_TRUE(single.endsWith(QChar(0x2026)));
    EXPECT_LE(metrics.horizontalAdvance(single), width / 2 + 1);
}

// The bottom area shows either the recommenders button with its count or the two indicators. A
// clip without recommendations, with no social-media plug-in configured, gets the indicators.
TEST(CardRecommendationBottomArea, RecommendersOrIndicators)
{
    FactoryStage stage;
    stage.configure(false, false);
    CtxMediaCard* card = stage.show(stage.build(&CtxCardFactory::createClipInfoCard), &stage.clips.list, stage.clip);
    auto* bottom = findItem<CtxRecommendationBottomArea>(card);
    EXPECT_FALSE(bottom->getRecommendersButton()->isVisible());
    EXPECT_TRUE(bottom->getSignalIndicator()->isVisible());

    // Without a lock a signal of 45 is shown as -1, while 46 is shown as it is; with a lock 45 is
    // shown too.
    const struct {
        int signal;
        bool locked;
        int shown;
    } rows[] = {{45, false, -1}, {45, true, 45}, {46, false, 46}};
    for (const auto& row : rows) {
        bottom->slot_updateIndicators(row.signal, 50, row.locked);
        EXPECT_EQ(bottom->getSignalIndicator()->getLogic()->getValue(), row.shown);
    }

    // The count is changed on the content behind the clip, then the clip is handed over again so
    // that the area chooses anew.
    stage.clips.items.back()->setRecommendationsCount(3);
    bottom->setMediaContent(&stage.clips.list, stage.clip);
    EXPECT_TRUE(bottom->getRecommendersButton()->isVisible());
    EXPECT_TRUE(bottom->getCountText()->isVisible());
    EXPECT_FALSE(bottom->getSignalIndicator()->isVisible());
    EXPECT_FALSE(bottom->getBatteryIndicator()->isVisible());
}

// What each card must show, found in its picture at its items' places: the
// card's name and the title in white, a programme's progress in the accent
// blue along a third of its bar (20 of its 60 minutes gone), each menu
// button's icon (the record button's red) and white label in its own box,
// the info card's description and no buttons, the signal's green bars.
TEST(CardFactoryRendering, MenuAndInfoCardsFromTheTheme)
{
    // Theme and dictionary are set up before the stage, so the cards are built with the real looks
    // and English texts instead of keys.
    uitest::ThemeStyleSheet styleSheet;
    DictionaryHandler dictionary;
    dictionary.loadTranslations();
    dictionary.setLanguage(QStringLiteral("en_US"));
    FactoryStage stage;
    stage.configure(true, true);
    // 20 hours to the start plus 1200 s puts the programme 20 minutes in, a third of its hour.
    InfoStage::clockAt(std::time_t(1700000000) + 20 * 3600 + 1200);
    emit stage.hub.signal_updateIndicators(83, 60, true);
    // The colour tests use wide limits, so that smoothed edges and small theme differences still
    // count. The description is looked for with the looser light test, the title and labels with
    // white.
    const auto white = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; };
    const auto light = [](QColor c) { return c.red() > 150 && c.green() > 150 && c.blue() > 150; };
    const auto accent = [](QColor c) { return c.blue() - c.red() > 80 && c.blue() > 150; };
    const auto red = [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
    const auto green = [](QColor c) { return c.green() > 150 && c.red() < 120 && c.blue() < 120; };
    // The counts are of visible buttons. The programme menu has five, but the programme has begun,
    // so the reminder button is hidden and 4 remain. The clip menu has four, but the clip is not a
    // recording, so the remove button is hidden and 3 remain. The scheduling menu shows both of
    // its own.
    const struct {
        Builder builder;
        bool programme;
        const char* name;
        const char* title;
        int buttons; // 0: an info card
    } rows[] = {
        {&CtxCardFactory::createProgramMenuCard, true, "card-factory-programme-menu", "Jornal Nacional", 4},
        {&CtxCardFactory::createProgramInfoCard, true, "card-factory-programme-info", "Jornal Nacional", 0},
        {&CtxCardFactory::createClipMenuCard, false, "card-factory-clip-menu", "Gol", 3},
        {&CtxCardFactory::createSchedulingMenuCard, false, "card-factory-scheduling-menu", "Gol", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CtxMediaCard* card = stage.show(stage.build(row.builder),
                                        row.programme ? static_cast<MediaList*>(&stage.channel.list) : &stage.clips.list,
                                        row.programme ? static_cast<MediaObject*>(stage.program) : stage.clip);
        QGraphicsWidget* view = stage.hub.getCardView(Hub::CARD_MENU_INFO);
        const QImage image = uitest::renderScene(stage.scene, view->sceneBoundingRect());
        uitest::keepImage(image, QString::fromLatin1(row.name));
        // The picture covers just the view, so an item's scene rectangle is shifted by the view's
        // corner to get its place in the image. toAlignedRect rounds outwards, which keeps edge
        // pixels inside the box.
        const auto box = [&](QGraphicsItem* item) {
            return item->sceneBoundingRect().translated(-view->sceneBoundingRect().topLeft()).toAlignedRect();
        };
        // Finds a visible text item by its exact text; a shortened or differently translated title
        // gives null and fails the check after it.
        const auto textItem = [&](const char* text) -> UITextArea* {
            for (UITextArea* area : findItems<UITextArea>(card)) {
                if (area->isVisible() && area->getText() == QLatin1String(text))
                    return area;
            }
            return nullptr;
        };

        auto* name = findItem<CtxNameAreaWidget>(card);
        ASSERT_NE(name, nullptr);
        EXPECT_FALSE(uitest::inkOf(image, white, box(name)).isNull()) << "the card's name";
        UITextArea* title = textItem(row.title);
        ASSERT_NE(title, nullptr);
        EXPECT_GT(uitest::inkOf(image, white, box(title)).width(), 20) << "the title";

        if (row.programme) {
            ProgressInfoArea* progress = findItem<CtxProgramInfoArea>(card)->getProgress();
            const QWidget* bar = progress->getLogic()->getBar();
            // The bar is a widget inside the progress area's own widget, not a scene item, so its
            // place is found in two steps: the area's box in the picture, plus the bar's offset
            // within that widget.
            const QRect track(box(progress).topLeft() + bar->mapTo(progress->getLogic(), QPoint(0, 0)), bar->size());
            const QRect gone = uitest::inkOf(image, accent, track);
            ASSERT_FALSE(gone.isNull()) << "the progress";
            EXPECT_NEAR(gone.left(), track.left(), 2);
            // The filled part starts at the bar's left edge and covers a third of it, give or take
            // 5 percent of the bar's width.
            EXPECT_NEAR(gone.width(), track.width() / 3.0, track.width() * 0.05);
        }

        auto* buttons = findItem<CtxButtonArea>(card);
        QList<ButtonBase*> shown;
        // An information card has no button area, so the null check gives an empty list and a
        // count of 0.
        for (ButtonBase* button : buttons && buttons->isVisible() ? buttons->getButtons() : QList<ButtonBase*>()) {
            if (button->isVisible())
                shown.append(button);
        }
        EXPECT_EQ(shown.size(), row.buttons);
        for (ButtonBase* button : shown) {
            const QRect area = box(button);
            // The record button is the exception with a red icon; the others are searched for the
            // accent colour.
            const bool record = button->buttonType == ButtonBase::ButtonRecordStart;
            SCOPED_TRACE(button->buttonType);
            EXPECT_FALSE(uitest::inkOf(image, record ? red : accent, area).isNull()) << "the icon";
            const QRect label = uitest::inkOf(image, white, area);
            EXPECT_GT(label.width(), 25) << "the label";
        }
        if (row.buttons == 0) {
            auto* description = findItem<CtxDescriptionArea>(card);
            ASSERT_NE(description, nullptr);
            EXPECT_GT(uitest::inkOf(image, light, box(description)).width(), 60) << "the description";
        }
        auto* bottom = findItem<CtxRecommendationBottomArea>(card);
        ASSERT_NE(bottom, nullptr);
        EXPECT_FALSE(uitest::inkOf(image, green, box(bottom->getSignalIndicator())).isNull()) << "the signal";
    }
    // This test uses FactoryStage, which does not restore the clock as InfoStage does, so it is
    // done here.
    CeClock::useSystemClock();
}

} // namespace
