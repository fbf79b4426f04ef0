// The first-run pages in their intro frame on the start screen: the order of
// the pages, the navigation column, the keys of the frame, the terms answer
// (stored by the controller in the user's settings) and each page's look.
#include "StartScreenTestSupport.h"

#include "Action.h"
#include "ScreenGeometryUtils.h"
#include "ButtonBase.h"
#include "ContentPage.h"
#include "FFTextBrowser.h"
#include "InstructionView.h"
#include "IntroEula.h"
#include "IntroFrame.h"
#include "LocationView.h"
#include "SettingsAboutPage.h"
#include "TextIconButton.h"
#include "UIControl.h"
#include "ViewBarView.h"

#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTextDocument>

#include <memory>

namespace {

class FirstRunPages : public startscreentest::StartScreenTest {
protected:
    IntroFrame* frame() const { return screen->getIntroFrame(); }
    QString shownTitle() const { return frame()->getCurrentPage()->getTitleText(); }
    // Sends a key as the controller does, and says what is left of it.
    int send(Action::Actions code)
    {
        Action action(nullptr, code);
        screen->handleAction(&action);
        return action.getAction();
    }
};

TEST_F(FirstRunPages, TermsAboutAndFiveInstructionsThenTheLocationPage)
{
    QSignalSpy finished(screen.get(), &MaintenanceViewControl::signal_introductionFinished);
    QSignalSpy saved(screen.get(), &AbstractViewControl::signal_saveSettings);
    screen->setVersionString(QStringLiteral("2.4.1 (build 77)"));
    screen->startIntroView(true);
    ASSERT_TRUE(screen->_introRunning);
    EXPECT_EQ(frame()->scene(), screen->getScene());
    EXPECT_EQ(screen->getViewBar()->scene(), nullptr);

    QStringList kinds;
    for (ContentPage* page : screen->getPages())
        kinds.append(page->objectName());
    EXPECT_EQ(kinds, (QStringList{"IntroEula", "SettingsAboutPage", "InstructionView", "InstructionView",
                                  "InstructionView", "InstructionView", "InstructionView"}));
    // One entry per title: the five instruction pages share theirs.
    EXPECT_EQ(frame()->getNavigationTitles(), (QStringList{"Terms of use", "About", "Getting started"}));

    const QStringList expectedTitles{"Terms of use", "About", "Getting started", "Getting started",
                                     "Getting started", "Getting started", "Getting started"};
    const int highlighted[] = {0, 1, 2, 2, 2, 2, 2};
    const char* images[] = {"first-run-terms",          "first-run-about",          "first-run-instructions-1",
                            "first-run-instructions-2", "first-run-instructions-3", "first-run-instructions-4",
                            "first-run-instructions-5"};
    for (int page = 0; page < 7; ++page) {
        SCOPED_TRACE(page);
        ASSERT_EQ(frame()->getCurrentPage(), screen->getPages().at(page));
        EXPECT_EQ(shownTitle(), expectedTitles.at(page));
        EXPECT_EQ(frame()->getHighlightedEntry(), highlighted[page]);
        // Both buttons, the right one focused.
        EXPECT_TRUE(frame()->getLeftButton()->isVisible());
        EXPECT_TRUE(frame()->getRightButton()->isVisible());
        EXPECT_EQ(frame()->getFocusedButton(), frame()->getRightButton());
        startscreentest::keepScreen(screen.get(), QString::fromLatin1(images[page]));
        frame()->getRightButton()->click();
    }
    // Accepting was said once, on the terms page.
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.at(0).at(0).toString(), IntroFrame::REGISTRY_ID_EULA);
    EXPECT_EQ(saved.at(0).at(1), QVariant(true));

    // After the fifth instruction: the location page, which has no back
    // button and no entry of its own.
    LocationView* location = screen->getLocationView();
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(frame()->getCurrentPage(), location);
    EXPECT_EQ(shownTitle(), QStringLiteral("Location"));
    EXPECT_EQ(frame()->getHighlightedEntry(), -1);
    EXPECT_FALSE(frame()->getLeftButton()->isVisible());
    EXPECT_EQ(frame()->getFocusedButton(), frame()->getRightButton());
    startscreentest::keepScreen(screen.get(), QStringLiteral("first-run-location-searching"));
    EXPECT_EQ(finished.count(), 0);

    // The next step ends the intro: bar and cards are back in the scene.
    frame()->getRightButton()->click();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(screen->_introRunning);
    EXPECT_EQ(frame()->scene(), nullptr);
    EXPECT_EQ(screen->getViewBar()->scene(), screen->getScene());
    EXPECT_TRUE(screen->getPages().isEmpty());
}

// Back on the terms page is the reject button: false is stored before the
// application is asked to close. Previous elsewhere steps back; on the
// terms page the left button is the only way back, and it declines.
TEST_F(FirstRunPages, DecliningTheTermsStoresTheAnswerThenQuits)
{
    QList<QString> events;
    QObject::connect(screen.get(), &AbstractViewControl::signal_saveSettings, screen.get(),
            [&](const QString& key, const QVariant& value) { events << key + QLatin1Char('=') + value.toString(); });
    QObject::connect(screen.get(), &AbstractViewControl::signal_handleAction, screen.get(), [&](Action* action) {
        events << QString::number(action->getAction());
        delete action;
    });
    screen->startIntroView(true);
    // To the about page and back with the keys.
    EXPECT_EQ(send(Action::NEXT_CHANNEL), Action::NO_ACTION);
    EXPECT_EQ(shownTitle(), QStringLiteral("About"));
    EXPECT_EQ(send(Action::PREV_CHANNEL), Action::NO_ACTION);
    EXPECT_EQ(frame()->getCurrentPage(), screen->getPages().first());
    events.clear();

    EXPECT_EQ(send(Action::BACK), Action::NO_ACTION);
    EXPECT_EQ(events, (QList<QString>{IntroFrame::REGISTRY_ID_EULA + QStringLiteral("=false"),
                                      QString::number(Action::CLOSE_ORVIK)}));
    // Still the terms page.
    EXPECT_EQ(frame()->getCurrentPage(), screen->getPages().first());
}

// The frame's keys: arrows move the focus between the shown buttons with
// wrap-around, ENTER presses the focused one, the quit request passes and
// other keys are swallowed while pages are shown.
TEST_F(FirstRunPages, FrameKeys)
{
    screen->startIntroView(true);
    send(Action::NEXT_CHANNEL);
    ASSERT_EQ(frame()->getCurrentPage(), screen->getPages().at(1));
    ButtonBase* left = frame()->getLeftButton();
    ButtonBase* right = frame()->getRightButton();
    ASSERT_EQ(frame()->getFocusedButton(), right);
    const struct {
        Action::Actions code;
        ButtonBase* focused;
    } moves[] = {{Action::RIGHT, left}, {Action::RIGHT, right}, {Action::LEFT, left},
                 {Action::UP, right},   {Action::DOWN, left},   {Action::FOCUS_NEXT, right}};
    for (const auto& move : moves) {
        EXPECT_EQ(send(move.code), Action::NO_ACTION);
        EXPECT_EQ(frame()->getFocusedButton(), move.focused) << move.code;
    }
    for (Action::Actions passes : {Action::CLOSE_ORVIK, Action::START_SCAN})
        EXPECT_EQ(send(passes), passes);
    for (Action::Actions swallowed : {Action::NUMERIC_INPUT, Action::VOLUME_UP, Action::SHOW_ESG, Action::INFO})
        EXPECT_EQ(send(swallowed), Action::NO_ACTION) << swallowed;

    // ENTER with the right button focused moves on, like a click; ENTER is
    // left to the owner.
    Action enter(nullptr, Action::ENTER);
    frame()->handleAction(&enter);
    EXPECT_EQ(enter.getAction(), Action::ENTER);
    EXPECT_EQ(frame()->getCurrentPage(), screen->getPages().at(2));
    // With the left button focused it goes back.
    send(Action::LEFT);
    frame()->handleAction(&enter);
    EXPECT_EQ(frame()->getCurrentPage(), screen->getPages().at(1));
}

// A terms file that cannot be read says so on the page, which can still be
// answered; the instruction picture is 20 pixels narrower than the text.
TEST_F(FirstRunPages, MissingTermsAndThePictureSize)
{
    IntroEula missing(QStringLiteral("no-such-terms.html"));
    EXPECT_TRUE(missing.getTextBrowser()->toPlainText().startsWith(QStringLiteral("Couldn't open ")));
    EXPECT_TRUE(missing.getTextBrowser()->toPlainText().contains(QStringLiteral("no-such-terms.html")));
    QSignalSpy answered(&missing, &IntroEula::signal_eula_accepted);
    missing.rigthButtonAction();
    ASSERT_EQ(answered.count(), 1);
    EXPECT_TRUE(answered.at(0).at(0).toBool());

    IntroEula terms(QStringLiteral("eula.html"));
    EXPECT_TRUE(terms.getTextBrowser()->toPlainText().contains(QStringLiteral("Please read these terms")));

    InstructionView page(QStringLiteral("Heading"), QStringLiteral("Text"), QStringLiteral("instruction1.png"));
    const QImage picture = page.getTextBrowser()
                               ->document()
                               ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("instruction1.png")))
                               .value<QImage>();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), page.getContentWidth() - 20);
    // At the picture's own aspect ratio (2:1).
    EXPECT_NEAR(picture.height(), (page.getContentWidth() - 20) / 2.0, 1.0);
    InstructionView plain(QStringLiteral("Heading"), QStringLiteral("Text"), QString());
    EXPECT_LT(plain.getTextBrowser()->minimumHeight(), page.getTextBrowser()->minimumHeight());

    // The version from the engine is shown as text.
    SettingsAboutPage about(QStringLiteral("1.0 <beta>"));
    EXPECT_TRUE(about.getVersionLabel()->text().contains(QStringLiteral("<p>1.0 &lt;beta&gt;</p>")));
    EXPECT_TRUE(about.getAboutBox()->toPlainText().contains(QStringLiteral("Legal notice")));
}

// The controller stores the answer in the user's settings, and the intro's
// end lets it go on.
TEST_F(FirstRunPages, TheControllerKeepsTheAcceptedTerms)
{
    screen.reset();
    settingstest::ControllerHost host(QStringLiteral("first-run-terms"), false);
    MaintenanceViewControl* start = host.control()->getMaintenanceViewControl();
    ASSERT_TRUE(start->_introRunning);
    start->getIntroFrame()->getRightButton()->click();
    QSettings settings;
    EXPECT_TRUE(settings.value(IntroFrame::REGISTRY_ID_EULA).toBool());
    for (int page = 1; page < 8; ++page)
        start->getIntroFrame()->getRightButton()->click();
    EXPECT_FALSE(start->_introRunning);
}

} // namespace
