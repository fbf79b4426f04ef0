/*
 * Checks the toast controller, which queues recommendations and shows one per timer period, and
 * the toast view with its growth and fading. Batches enter through a notifier's signal, wait in
 * the controller and reach the view as HTML, which plain() turns back into readable text. The
 * controller tests do not wait for real time: each fire() stands for one elapsed period. Batches
 * count only after start(), and stop() keeps what is queued for the next start().
 */
#include "CardNotifiers.h"
#include "CardTestSupport.h"

#include "BasePluginCfgObject.h"
#include "FFTextBrowser.h"
#include "QtLogCapture.h"
#include "ScreenGeometryUtils.h"
#include "Toast.h"
#include "ToastCtrl.h"

#include <QGraphicsScene>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using cardtest::clickAt;
using cardtest::ScopedTheme;

SocialMediaRecommendation entry(const QString& name, const QString& channel, const QString& programme,
                                const QString& clip = QString())
{
    SocialMediaRecommendation made;
    made.recommenderName = name;
    made.channel = channel;
    made.programme = programme;
    made.clip = clip;
    return made;
}

// The toast's texts as a person reads them.
QString plain(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().trimmed();
}

// Runs the timer's slots at once, even when the timer is inactive. The tests use that to show that
// nothing is left to display.
void fire(QTimer* timer)
{
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

struct ToastStage {
    ToastStage() : control(std::make_unique<ToastCtrl>())
    {
        scene.setSceneRect(0, 0, 1280, 720);
        scene.addItem(control->getView());
        control->initialize(false);
        // findChild() returns one matching child, so a second timer inside the controller could
        // put the wrong one here.
        timer = control->findChild<QTimer*>();
        configurations.append(social.get());
        social->setPluginType(AbstractPluginCfgObject::PLUGIN_TYPE_SOCIAL_MEDIA);
        social->addNotifier(&notifier);
        control->configurationUpdated(&configurations);
        // Repeated on purpose: if the same notifier were connected twice, each batch would be
        // queued twice and the first heading would read 1/6 instead of 1/3.
        control->configurationUpdated(&configurations);
    }
    ~ToastStage()
    {
        // A scene deletes the items it still holds when it is destroyed, so the view is taken out
        // first.
        scene.removeItem(control->getView());
    }
    void deliver(QList<SocialMediaRecommendation> batch)
    {
        emit notifier.signal_notifySocialMediaRecommendations(nullptr, batch);
    }
    QString heading() { return plain(control->getView()->getHeading()); }
    QString body() { return plain(control->getView()->getText()); }

    // The notifier, the configuration, its list and the scene are declared before the controller,
    // so they outlive it.
    cardtest::SocialNotifier notifier;
    std::unique_ptr<BasePluginCfgObject> social = std::make_unique<BasePluginCfgObject>();
    QList<AbstractPluginCfgObject*> configurations;
    QGraphicsScene scene;
    std::unique_ptr<ToastCtrl> control;
    QTimer* timer = nullptr;
};

TEST(ToastCtrl, ABatchIsShownOneEntryPerPeriod)
{
    ToastStage stage;
    Toast* toast = stage.control->getView();
    ASSERT_NE(stage.timer, nullptr);
    EXPECT_EQ(stage.timer->interval(), 4000);

    stage.deliver({entry("Ana", "TV Sul", "Jornal do Almoço")});
    EXPECT_FALSE(stage.timer->isActive()) << "dropped while the view is stopped";
    stage.control->start();
    // Starting with an empty queue leaves the timer off; the next batch switches it on.
    EXPECT_FALSE(stage.timer->isActive());

    stage.deliver({entry("Ana", "TV Sul", "Jornal do Almoço"), entry("Bia", "", "", "Receita de pão"),
                   entry("Caio", "", "")});
    EXPECT_TRUE(stage.timer->isActive());
    EXPECT_FALSE(toast->isVisible()) << "the first toast comes one period later";
    fire(stage.timer);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(stage.heading(), QStringLiteral("Recommendation 1/3"));
    EXPECT_EQ(stage.body(), QStringLiteral("Ana recommends Jornal do Almoço from channel TV Sul"));
    uitest::keepImage(uitest::renderScene(stage.scene, toast->geometry()), QStringLiteral("card_toast"));

    // A batch arriving meanwhile is appended.
    stage.deliver({entry("Davi", "Orvik HD", "Bom Dia Brasil")});
    fire(stage.timer);
    EXPECT_EQ(stage.heading(), QStringLiteral("Recommendation 2/4"));
    EXPECT_EQ(stage.body(), QStringLiteral("Bia recommends Clip Receita de pão"));
    // The third entry has nothing to show but still uses up its number and its period, so the
    // heading after it is 4/4.
    fire(stage.timer);
    EXPECT_FALSE(toast->isVisible()) << "an entry without channel or clip shows nothing";
    fire(stage.timer);
    EXPECT_EQ(stage.heading(), QStringLiteral("Recommendation 4/4"));
    EXPECT_TRUE(stage.timer->isActive());
    // The last entry gets a full period too: the timer stops at the timeout after it, not when it
    // is shown.
    fire(stage.timer);
    EXPECT_FALSE(stage.timer->isActive()) << "the queue is done";

    // Once the queue has run out the numbering starts afresh, giving 1/1 and not 5/5.
    stage.deliver({entry("Eva", "TV Sul", "Galpão Crioulo")});
    fire(stage.timer);
    EXPECT_EQ(stage.heading(), QStringLiteral("Recommendation 1/1"));
}

TEST(ToastCtrl, AClickDropsTheRestAndStopKeepsIt)
{
    ToastStage stage;
    Toast* toast = stage.control->getView();
    stage.control->start();
    stage.deliver({entry("Ana", "TV Sul", "Jornal"), entry("Bia", "TV Sul", "Novela"), entry("Caio", "TV Sul", "Filme")});
    fire(stage.timer);
    stage.control->stop();
    EXPECT_FALSE(stage.timer->isActive());
    EXPECT_TRUE(toast->isVisible()) << "stop freezes, it does not hide";
    stage.control->start();
    EXPECT_TRUE(stage.timer->isActive());

    QSignalSpy clicked(toast, &Toast::signal_clicked);
    clickAt(stage.scene, toast->geometry().topLeft() + QPointF(2, 2));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(toast->isVisible());
    EXPECT_FALSE(stage.timer->isActive());
    // Two entries were still waiting at the click. Had it only hidden the toast, this timeout
    // would bring up the second one.
    fire(stage.timer);
    EXPECT_FALSE(toast->isVisible()) << "nothing left to show";
}

TEST(ToastCtrl, TextsFromOutsideAreNotMarkup)
{
    // The fields hold characters that mean something in HTML. They come back unchanged from
    // plain() only if they were escaped on the way in.
    SocialMediaRecommendation hostile = entry("<b>Ana</b>", "<img src=x>", "A & B");
    // An unescaped quote would end the attribute value and let the rest of the name act as a new
    // attribute.
    hostile.networkIcon = QStringLiteral("icon\"onerror=\"x.png");
    const QString body = ToastCtrl::bodyFor(hostile);
    EXPECT_EQ(plain(body), QStringLiteral("<b>Ana</b> recommends A & B from channel <img src=x>"));
    EXPECT_FALSE(body.contains(QStringLiteral("<b>Ana")));
    const QString heading = ToastCtrl::headingFor(hostile, 1, 2);
    EXPECT_FALSE(heading.contains(QStringLiteral("\"onerror")));
    EXPECT_TRUE(ToastCtrl::bodyFor(entry("Ana", "", "")).isEmpty());
}

TEST(ToastCtrl, DisabledToastsNeverStart)
{
    // Comes before the stage so that the setting holds while the controller is built and
    // initialized, and until it is gone.
    ScopedTheme theme(QStringLiteral("toasts-off"), {{QStringLiteral("toast.properties"), "boolean:toast-enabled:false\n"}});
    ToastStage stage;
    stage.control->start();
    stage.deliver({entry("Ana", "TV Sul", "Jornal")});
    EXPECT_FALSE(stage.timer->isActive());
    fire(stage.timer);
    EXPECT_FALSE(stage.control->getView()->isVisible());
}

TEST(Toast, GrowsUpwardFromTheCornerAndFades)
{
    QGraphicsScene scene(0, 0, 1280, 720);
    QtLogCapture log(true);
    auto toast = std::make_unique<Toast>(nullptr);
    // Graphics widgets take few widget attributes: no warning at every start.
    EXPECT_EQ(log.count(QStringLiteral("setAttribute")), 0) << log.lines().join(QLatin1Char('\n')).toStdString();
    // The scene now owns the item as well, but the toast is declared later and destroyed first,
    // and a destroyed item leaves its scene, so it is deleted once.
    scene.addItem(toast.get());
    toast->setDefaultSizeAndPosition();
    // A box of 219 by 100, set 24 from the right edge and 12 from the bottom, starts at (1037,
    // 608).
    EXPECT_EQ(toast->pos(), QPointF(1280 - 24 - 219, 720 - 12 - 100));
    toast->setText(QStringLiteral("Heading"),
                   QStringLiteral("<p>one line</p><p>and another line</p><p>and a third line of text</p>"));
    const QRectF grown = toast->geometry();
    EXPECT_GT(grown.height(), 100);
    // The top has to move up instead: a height of 130, for example, would put it at 578.
    EXPECT_EQ(grown.bottom(), 720 - 12) << "the bottom edge stays in place";
    EXPECT_EQ(grown.right(), 1280 - 24);

    EXPECT_EQ(toast->getCornerRadius(), 0);
    QSignalSpy finished(toast.get(), &Toast::signal_hideFinished);
    toast->hide();
    EXPECT_EQ(finished.count(), 1) << "without animations at once, even when hidden";

    toast->enableAnimations(true);
    EXPECT_EQ(toast->getCornerRadius(), 12);
    toast->show();
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->opacity(), 0.0);
    // qWaitFor() runs the event loop that the animation needs. The 10000 milliseconds are an upper
    // limit, not a fixed delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return toast->opacity() == 1.0; }, 10000));
    toast->hide();
    // Still one: with animations the signal waits for the fade to end.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, 10000));
    EXPECT_FALSE(toast->isVisible());
    // The opacity is restored after the fade, so a hidden toast is not left transparent.
    EXPECT_EQ(toast->opacity(), 1.0);
}

} // namespace
