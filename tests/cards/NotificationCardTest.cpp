/*
 * Covers the notification card and its controller: showing and hiding, button answers, updates in
 * place, layout, actions and the rendered look. A test calls notify() or notifyUpdate() on the
 * controller, which fills the face, starts a fade and sets the hide timer; the result is read from
 * the face's items and the controller's signals. Each stage calls initialize() before it looks for
 * the face. Fades have to be brought to their end by hand before the final visibility or the
 * picture can be checked.
 */
#include "CardTestSupport.h"

#include "Action.h"
#include "CtxCrossFadeCard.h"
#include "CtxNotificationCard.h"
#include "CtxNotificationCardControl.h"
#include "DictionaryHandler.h"
#include "TextIconButton.h"

#include <QGraphicsGridLayout>
#include <QGraphicsPixmapItem>
#include <QGraphicsProxyWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using cardtest::findItem;
using cardtest::findItems;
using cardtest::finish;
using cardtest::ScopedTheme;
using cardtest::timeLineOf;

// A notification card in a scene of the screen's size; the controller goes
// before the scene.
struct NotificationStage {
    // The face can be looked up only after initialize(), which creates it. A failed search leaves
    // it null.
    NotificationStage()
        : control(std::make_unique<CtxNotificationCardControl>())
    {
        scene.setSceneRect(0, 0, 1280, 720);
        scene.addItem(control->getCard());
        control->initialize();
        face = findItem<CtxNotificationCard>(control->getCard());
    }
    // Showing and hiding share this time line, so a test has to finish one before it judges the
    // other.
    QTimeLine* fade() { return timeLineOf(findItem<CtxCrossFadeCard>(control->getCard())); }
    // The OK or cancel button, by its text.
    TextIconButton* button(const QString& text)
    {
        // The text is compared exactly. Without loaded translations the default texts are the
        // dictionary keys, and with them they are words such as "OK", so the caller has to ask for
        // the right one.
        for (TextIconButton* button : findItems<TextIconButton>(face)) {
            if (button->getText() == text)
                return button;
        }
        // Null means that no button bears the text. A hidden button is still found, so tests check
        // visibility separately.
        return nullptr;
    }
    // The alert icon's holder, once it has been in the header row.
    QGraphicsWidget* iconHolder()
    {
        // The search takes the first pixmap item in the whole scene and returns its parent. The
        // cast is unchecked, so it relies on a picture in this scene sitting in a widget.
        for (QGraphicsItem* item : face->scene()->items()) {
            if (auto* pixmap = dynamic_cast<QGraphicsPixmapItem*>(item))
                return static_cast<QGraphicsWidget*>(pixmap->parentItem());
        }
        return nullptr;
    }
    bool iconShown()
    {
        // Its own visibility: the face may be hidden as a whole.
        QGraphicsWidget* holder = iconHolder();
        // No holder at all also counts as not shown, which is the case while no icon has been
        // asked for.
        return holder && holder->isVisibleTo(holder->parentItem());
    }
    QGraphicsProxyWidget* messageArea()
    {
        for (QGraphicsProxyWidget* proxy : findItems<QGraphicsProxyWidget>(face)) {
            // Told from other proxies by the widget inside it, a text browser.
            if (qobject_cast<QTextBrowser*>(proxy->widget()))
                return proxy;
        }
        return nullptr;
    }
    QTextBrowser* browser() { return qobject_cast<QTextBrowser*>(messageArea()->widget()); }
    QImage render(const QString& name)
    {
        // Only the card's own rectangle is rendered, so pixel (0, 0) of the image is the card's
        // top left corner wherever the card lies in the scene.
        const QImage image = uitest::renderScene(scene, control->getCard()->sceneBoundingRect());
        uitest::keepImage(image, name);
        return image;
    }

    QGraphicsScene scene;
    std::unique_ptr<CtxNotificationCardControl> control;
    CtxNotificationCard* face = nullptr;
};

QString richMessage()
{
    return QStringLiteral("<b>Jornal Nacional</b> starts in <i>5 minutes</i> on Globo.");
}

QString longMessage()
{
    // Forty lines are far more than the 216 pixels of the message area can hold, which the cut-off
    // test needs.
    QString text;
    for (int i = 1; i <= 40; ++i)
        text += QStringLiteral("Line %1 of a long message\n").arg(i);
    return text;
}

// These are keys and not words: with no dictionary loaded the card shows the key itself.
const QString kOk = QStringLiteral("notificationcard.button.ok");
const QString kCancel = QStringLiteral("notificationcard.button.cancel");

// Without buttons: shown for the fade-out time, hidden by a click as if its
// time had run out.
TEST(NotificationCard, PlainNotificationShowsAndHidesWhenClicked)
{
    NotificationStage stage;
    ASSERT_NE(stage.face, nullptr);
    EXPECT_EQ(stage.face->getCardTypeId(), 2);
    EXPECT_FALSE(stage.control->getCard()->isVisible());
    QSignalSpy hiddenByTimer(stage.control.get(), &CtxBaseCardControl::signal_visibilityStateChanged);

    // The time of 0 stands for the default, which the timer check below finds to be 7000
    // milliseconds.
    stage.control->notify(QStringLiteral("Signal lost"), QStringLiteral("Channel 5.1"),
                          QStringLiteral("Check the antenna."), 0, false, false, false, QString(), QString());
    EXPECT_TRUE(stage.control->getCard()->isVisible());
    EXPECT_TRUE(stage.face->isVisible());
    EXPECT_EQ(stage.control->getAutoHideTimer()->interval(), 7000);
    EXPECT_TRUE(stage.control->getAutoHideTimer()->isActive());
    // The opacity reaches 1 only at the end of the fade-in, so the time line is run out before it
    // is checked.
    finish(stage.fade());
    EXPECT_EQ(stage.face->opacity(), 1.0);
    EXPECT_FALSE(stage.iconShown());
    for (TextIconButton* button : findItems<TextIconButton>(stage.face))
        EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(stage.browser()->toPlainText(), QStringLiteral("Check the antenna."));

    // The point is in the face's own coordinates and is mapped to the scene, because the click
    // goes through the scene like a real one.
    cardtest::clickAt(stage.scene, stage.face->mapToScene(QPointF(200, 60)));
    EXPECT_EQ(hiddenByTimer.count(), 1);
    // The state changes with the click, while the card stays on screen until the fade-out below
    // has ended.
    EXPECT_FALSE(stage.control->getVisibilityState());
    finish(stage.fade());
    EXPECT_FALSE(stage.control->getCard()->isVisible());
}

// With buttons: the default texts, answers passed on, the card left up, and
// a click beside the buttons does nothing.
TEST(NotificationCard, ButtonsAnswerAndLeaveTheCardUp)
{
    NotificationStage stage;
    QSignalSpy responses(stage.control.get(), &CtxNotificationCardControl::signal_notificationResponse);
    QSignalSpy clicked(stage.face, &CtxNotificationCard::signal_clicked);
    // Buttons are asked for together with a time of -2, and the hide timer is not started: the
    // card waits for an answer.
    stage.control->notify(QStringLiteral("Recording"), QStringLiteral("Stop the recording?"),
                          QStringLiteral("Jornal Nacional"), -2, true, true, true, QString(), QString());
    finish(stage.fade());
    TextIconButton* ok = stage.button(kOk);
    // Empty button texts were passed in, so both buttons are found under their default keys.
    TextIconButton* cancel = stage.button(kCancel);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(ok->isVisible());
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_EQ(ok->objectName(), QStringLiteral("CtxNotificationCard-Button"));
    EXPECT_TRUE(stage.iconShown());
    EXPECT_FALSE(stage.control->getAutoHideTimer()->isActive());

    // The same spot that hides a plain notification; here the face does not even report a click.
    cardtest::clickAt(stage.scene, stage.face->mapToScene(QPointF(200, 60)));
    EXPECT_EQ(clicked.count(), 0);
    ok->click();
    cancel->click();
    // The arguments of both answers are read next, so the test has to stop if one is missing. OK
    // answers true and cancel false, in the order of the clicks.
    ASSERT_EQ(responses.count(), 2);
    EXPECT_TRUE(responses.at(0).at(0).toBool());
    EXPECT_FALSE(responses.at(1).at(0).toBool());
    // Neither answer hides the card, so taking it down is left to whoever receives the response.
    EXPECT_TRUE(stage.control->getVisibilityState());
    EXPECT_TRUE(stage.control->getCard()->isVisible());

    // Texts of the caller replace the defaults; a card built again keeps its
    // buttons.
    stage.control->notify(QStringLiteral("Update"), QString(), QString(), 0, true, true, false,
                          QStringLiteral("Later"), QStringLiteral("Install"));
    ASSERT_NE(stage.button(QStringLiteral("Install")), nullptr);
    ASSERT_NE(stage.button(QStringLiteral("Later")), nullptr);
    // The contents are built again from what the face has stored, so both the caller's texts and
    // the buttons have to survive it.
    stage.face->updateContents();
    EXPECT_TRUE(stage.button(QStringLiteral("Install"))->isVisible());
    // The widget that holds the buttons is checked too, since a hidden parent would hide them
    // both.
    EXPECT_TRUE(stage.button(QStringLiteral("Later"))->parentWidget()->isVisible());
}

// The icon takes its cell once however often it is asked for, and leaves the
// header row when it is not.
TEST(NotificationCard, IconTakesOneCellOfTheHeaderRow)
{
    NotificationStage stage;
    // Counts how often an item sits in a layout. The cast assumes that the parent given is a
    // layout; a null parent counts as 0.
    auto countIn = [](QGraphicsLayoutItem* layoutItem, QGraphicsLayoutItem* item) {
        auto* layout = static_cast<QGraphicsLayout*>(layoutItem);
        int count = 0;
        for (int i = 0; layout && i < layout->count(); ++i)
            count += layout->itemAt(i) == item;
        return count;
    };
    // The same content is set twice and the layout is then initialised again, three chances to add
    // the icon a second time.
    for (int i = 0; i < 2; ++i)
        stage.face->setContent(QStringLiteral("Alert"), QString(), QString(), false, false, true, QString(), QString());
    stage.face->initializeLayout();
    QGraphicsWidget* holder = stage.iconHolder();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->parentLayoutItem(), nullptr);
    // A second entry would take up another cell and push the header aside.
    EXPECT_EQ(countIn(holder->parentLayoutItem(), holder), 1);
    EXPECT_TRUE(stage.iconShown());
    EXPECT_EQ(holder->size(), QSizeF(32, 32));

    // The icon leaves the layout but is not deleted: its holder is still used in the checks that
    // follow, and can go back in later.
    stage.face->setContent(QStringLiteral("Alert"), QString(), QString(), false, false, false, QString(), QString());
    EXPECT_EQ(holder->parentLayoutItem(), nullptr);
    EXPECT_FALSE(stage.iconShown());
}

// Progress messages: one fade-in, then only new texts and a new time-out; a
// plain notify in between runs the show again.
TEST(NotificationCard, UpdatesReplaceTheContentWithoutShowingAgain)
{
    NotificationStage stage;
    QSignalSpy changed(stage.control.get(), &CtxBaseCardControl::signal_visibilityChanged);
    // Each update has the same header and time and no buttons, so only the text differs between
    // calls.
    auto update = [&](const char* text) {
        stage.control->notifyUpdate(QStringLiteral("Scanning"), QString(), QString::fromLatin1(text), 5000, false,
                                    false, false, QString(), QString());
    };
    // Nothing is on screen yet, so the first update works like a normal show, fade included.
    update("Channel 14");
    EXPECT_EQ(stage.fade()->state(), QTimeLine::Running);
    finish(stage.fade());
    EXPECT_EQ(changed.count(), 1);
    update("Channel 15");
    update("Channel 16");
    // The card is already up, so two more updates start no fade and announce no change of
    // visibility; the count stays at 1.
    EXPECT_NE(stage.fade()->state(), QTimeLine::Running);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stage.browser()->toPlainText(), QStringLiteral("Channel 16"));
    // An update still sets its own time, so progress messages keep the card up for as long as they
    // arrive in time.
    EXPECT_EQ(stage.control->getAutoHideTimer()->interval(), 5000);
    EXPECT_TRUE(stage.control->getAutoHideTimer()->isActive());

    stage.control->notify(QStringLiteral("Scanning"), QString(), QStringLiteral("Done"), 5000, false, false, false,
                          QString(), QString());
    finish(stage.fade());
    // The plain notify() has ended the run of updates. The next update therefore fades in again,
    // although the card is still visible.
    update("Channel 17");
    EXPECT_EQ(stage.fade()->state(), QTimeLine::Running);
}

// A 400-pixel card with the default margin of 4.
TEST(NotificationCard, LaysOutForTheCardWidth)
{
    // The theme is set before the stage is built, because the sizes checked below come from it.
    ScopedTheme theme(QStringLiteral("notification-layout"),
                      {{"ctxbasecard.properties", "int:width:400\nint:height:380\n"}});
    NotificationStage stage;
    QGraphicsProxyWidget* message = stage.messageArea();
    ASSERT_NE(message, nullptr);
    // The card's width less the margin of 4 on each side: 400 - 8 = 392.
    EXPECT_EQ(message->preferredWidth(), 392);
    EXPECT_EQ(message->size().height(), 216);
    // The body carries the main layout; the header row is the row of the
    // header's height.
    QGraphicsLayout* main = nullptr;
    int headerRows = 0;
    // The main layout is found as that of a direct child of the face, and the header row by its
    // preferred height of 40. The rows are counted so that a second widget of that height makes
    // the test fail.
    for (QGraphicsWidget* widget : findItems<QGraphicsWidget>(stage.face)) {
        if (widget->parentItem() == stage.face && widget->layout())
            main = widget->layout();
        if (widget->layout() && widget->preferredHeight() == 40) {
            ++headerRows;
            EXPECT_EQ(widget->preferredWidth(), 392);
        }
    }
    EXPECT_EQ(headerRows, 1);
    ASSERT_NE(main, nullptr);
    qreal left = 0, top = 0, right = 0, bottom = 0;
    main->getContentsMargins(&left, &top, &right, &bottom);
    // The side margins are 8, twice the 4 at top and bottom.
    EXPECT_EQ(left, 8);
    EXPECT_EQ(top, 4);
    EXPECT_EQ(right, 8);
    EXPECT_EQ(bottom, 4);
    // Between the margins, not over the right one.
    EXPECT_EQ(message->geometry().left(), 8);
    // With 8 left free on the right, 400 - 8 = 392. The message spans 8 to 392, so it gets 384,
    // less than the 392 it prefers.
    EXPECT_EQ(message->geometry().right(), 392);
}

// Plain and rich messages show without scroll bars; a long one is cut off
// at the message area.
TEST(NotificationCard, MessagesShowWithoutScrollBars)
{
    NotificationStage stage;
    for (const QString& text : {QStringLiteral("A plain message."), richMessage(), longMessage()}) {
        SCOPED_TRACE(text.toStdString());
        stage.control->notify(QStringLiteral("Reminder"), QStringLiteral("Globo"), text, 0, false, true, true,
                              QString(), QString());
        finish(stage.fade());
        QTextBrowser* browser = stage.browser();
        EXPECT_EQ(browser->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(browser->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_FALSE(browser->verticalScrollBar()->isVisible());
        // The long message must not make its area grow: the height stays within 216 for all three
        // texts.
        EXPECT_LE(stage.messageArea()->size().height(), 216);
    }
    // The last text of the loop was the long one and is still loaded. Its document is taller than
    // the area, so the rest is cut off.
    EXPECT_GT(stage.browser()->document()->size().height(), stage.messageArea()->size().height());
    stage.control->notify(QString(), QString(), richMessage(), 0, false, false, false, QString(), QString());
    // A font weight in the HTML shows that the bold tag was read as markup. Had it been taken as
    // plain text, the tag itself would be on screen.
    EXPECT_TRUE(stage.browser()->toHtml().contains(QStringLiteral("font-weight")));
}

TEST(NotificationCard, HidingActionsHideAVisibleNotification)
{
    const struct {
        Action::Actions action;
        bool hides;
    } rows[] = {{Action::ACTION_1, true}, {Action::ACTION_4, true}, {Action::ENTER, true},
                {Action::INFO, true},     {Action::BACK, false},    {Action::RIGHT, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        // Each row gets a new stage, because a card hidden or shown by one action would spoil the
        // start of the next.
        NotificationStage stage;
        Action hidden(nullptr, row.action);
        // Before the first notification the card is hidden and must leave the action alone, even
        // one that would hide it later.
        stage.control->handleAction(&hidden);
        EXPECT_EQ(hidden.getAction(), row.action);

        stage.control->notify(QStringLiteral("Note"), QString(), QString(), 0, false, false, false, QString(),
                              QString());
        Action action(nullptr, row.action);
        stage.control->handleAction(&action);
        // An action that hides the card is used up and becomes NO_ACTION. BACK and RIGHT keep
        // their codes, so others can still act on them.
        EXPECT_EQ(action.getAction(), row.hides ? Action::NO_ACTION : row.action);
        EXPECT_EQ(stage.control->getVisibilityState(), !row.hides);
    }
}

TEST(NotificationCard, BackgroundColourReachesTheFace)
{
    NotificationStage stage;
    // The face starts with the controller's colour, and a later change reaches it at once, with no
    // new notification needed.
    EXPECT_EQ(stage.face->getBackgroundColor(), stage.control->getBackgroundColor());
    stage.control->setBackgroundColor(QColor(0x40, 0x10, 0x10));
    EXPECT_EQ(stage.face->getBackgroundColor(), QColor(0x40, 0x10, 0x10));
}

// A notification asked for before the card exists is logged and dropped.
TEST(NotificationCard, NotifyBeforeInitializeIsLogged)
{
    // The capture has to exist before the call, or the message would go past it.
    QtLogCapture log;
    CtxNotificationCardControl control;
    control.notify(QStringLiteral("Early"), QString(), QString(), 0, false, false, false, QString(), QString());
    EXPECT_FALSE(control.getCard()->isVisible());
    EXPECT_TRUE(log.contains(QStringLiteral("not initialised")));
}

// The card as the program shows it, from the default theme, its style sheet
// and the English texts, rendered for a person to look at.
TEST(NotificationCard, RendersFromTheDefaultTheme)
{
    // Style sheet and language are set up before the stage, so that the card is built with them.
    // From here on the buttons bear "OK" and "Cancel" instead of the dictionary keys.
    uitest::ThemeStyleSheet styleSheet;
    DictionaryHandler dictionary;
    dictionary.loadTranslations();
    dictionary.setLanguage(QStringLiteral("en_US"));
    NotificationStage stage;
    const struct {
        const char* image;
        QString subheader;
        QString text;
        // One flag for both buttons and the alert icon, so a row shows either all three or none.
        bool buttons;
    } rows[] = {
        {"card-notification", QStringLiteral("Jornal Nacional starts in 5 minutes"),
         QStringLiteral("Globo, 20:30 - 21:15.\nSwitch to the channel now?"), true},
        {"card-notification-plain", QStringLiteral("Channel 5.1"), QStringLiteral("Check the antenna."), false},
        {"card-notification-rich", QStringLiteral("Reminder"), richMessage(), false},
        {"card-notification-long", QStringLiteral("Cut off"), longMessage(), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.image);
        stage.control->notify(QStringLiteral("Reminder"), row.subheader, row.text, 0, row.buttons, row.buttons,
                              row.buttons, QString(), QString());
        // A picture taken during the fade would have blended colours, and the colour limits below
        // would miss them.
        finish(stage.fade());
        const QImage image = stage.render(QString::fromLatin1(row.image));
        // As tall as its content, never taller than the theme's card.
        EXPECT_EQ(image.width(), 460);
        EXPECT_LE(image.height(), 380);
        // A point near the left edge at half height has to be fully opaque, so the card's
        // background is really drawn.
        EXPECT_EQ(qAlpha(image.pixel(5, image.height() / 2)), 255);
        // The header in white, right of the alert icon when there is one;
        // the subheader in the accent blue below it; the buttons' light
        // frames in the bottom band only when asked for.
        const auto white = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; };
        const auto amber = [](QColor c) { return c.red() > 200 && c.green() > 120 && c.blue() < 90; };
        const auto accent = [](QColor c) { return c.blue() - c.red() > 80 && c.blue() > 150; };
        // Looked for in the top left corner only. In rows without buttons this same area must hold
        // no amber at all.
        const QRect icon = uitest::inkOf(image, amber, QRect(0, 0, 60, 50));
        EXPECT_EQ(!icon.isNull(), row.buttons) << "the alert icon";
        // With an icon the search for the header starts just right of it, so the header can only
        // be found beside it. Without one it starts at the edge.
        const int headerFrom = icon.isNull() ? 0 : icon.right() + 1;
        const QRect header = uitest::inkOf(image, white, QRect(headerFrom, 0, 460 - headerFrom, 50));
        ASSERT_FALSE(header.isNull());
        if (row.buttons)
            EXPECT_LT(header.left() - icon.right(), 15) << "the header just after the icon";
        else
            EXPECT_LT(header.left(), 25);
        // Only the 40 rows below the header are searched, which ties the subheader to its place.
        const QRect subheader = uitest::inkOf(image, accent, QRect(0, header.bottom() + 1, 460, 40));
        ASSERT_FALSE(subheader.isNull());
        // The left edge may lie from 13 to 19, which leaves room for the shape of the first
        // letter.
        EXPECT_NEAR(subheader.left(), 16, 3);
        TextIconButton* ok = stage.button(QStringLiteral("OK"));
        ASSERT_NE(ok, nullptr);
        // The button's scene rectangle is moved by the card's corner to fit the image. With the
        // card at x = 410, a button at 500 would be looked for at 90. Rounding outwards keeps its
        // edge pixels in.
        const QRect okArea = ok->sceneBoundingRect().translated(-stage.control->getCard()->sceneBoundingRect().topLeft()).toAlignedRect();
        // The OK button exists in every row, shown or not, so its place can also be checked to be
        // empty when no buttons were asked for.
        EXPECT_EQ(!uitest::inkOf(image, white, okArea).isNull(), row.buttons) << "the OK button's text";
    }
    EXPECT_NE(stage.button(QStringLiteral("OK")), nullptr);
    EXPECT_NE(stage.button(QStringLiteral("Cancel")), nullptr);
}

} // namespace
