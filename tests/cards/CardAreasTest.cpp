/*
 * Tests the name, clip-info and description areas of a card on their own, each placed in a scene
 * at the width a card gives it. A test passes content to the area through setMediaContent and
 * reads back the texts and the icon of its child items; the description is judged by comparing
 * rendered images. The input tests send clicks, drags and key actions and look at the signals that
 * come out. Where an area fills child items, initializeLayout has to come before the content.
 */
#include "CardModel.h"
#include "CardTestSupport.h"

#include "Action.h"
#include "CtxClipInfoArea.h"
#include "CtxDescriptionArea.h"
#include "CtxNameAreaWidget.h"
#include "SwipeGesture.h"
#include "TextIconButton.h"
#include "TimeTexts.h"
#include "UITextArea.h"

#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

using cardtest::findItem;
using cardtest::findItems;

// Areas at the width the default theme's card gives them, in a scene.
struct AreaStage {
    // A fixed scene rectangle keeps the scene from growing with its items.
    AreaStage() { scene.setSceneRect(0, 0, 1280, 720); }
    template <typename Area>
    Area* make(qreal height)
    {
        auto* area = new Area(nullptr);
        // The scene takes ownership, so the returned pointer is valid for as long as the stage
        // lives.
        scene.addItem(area);
        area->setPreferredWidth(448);
        area->resize(448, height);
        return area;
    }
    QGraphicsScene scene;
};

QString nameOf(CtxNameAreaWidget* area)
{
    return findItem<UITextArea>(area)->getText();
}

QPixmap iconOf(CtxNameAreaWidget* area)
{
    // An area without an embedded label is treated like one whose label shows no picture.
    auto* label = cardtest::embeddedWidget<QLabel>(area);
    return label ? label->pixmap() : QPixmap();
}

QPixmap filled(QColor colour)
{
    // Twice the size at which the area shows a logo, so that the size check proves it was scaled:
    // 64 pixels become 32.
    QPixmap pixmap(64, 64);
    pixmap.fill(colour);
    return pixmap;
}

TEST(NameArea, ShowsTheListsNameAndLogo)
{
    // Plug-in and lists are declared before the stage, so the area is destroyed before the content
    // it was given.
    cardtest::ContentPlugin plugin;
    cardtest::Channel globo(&plugin, "Globo", 5);
    globo.list.setLogo(&globo.list, filled(Qt::red));
    cardtest::Channel unnamed(&plugin, "", 7);
    unnamed.list.setDefaultLogo(&unnamed.list, filled(Qt::blue));
    cardtest::ClipList sortedUnnamed(&plugin, "", 1, PlaylistObject::ROLE_SORTED_ASCENDING);
    cardtest::ClipList sortedNamed(&plugin, "Mais vistos", 2, PlaylistObject::ROLE_SORTED_DESCENDING);
    cardtest::ClipList favourites(&plugin, "", 3, PlaylistObject::ROLE_FAVORITES);

    AreaStage stage;
    auto* area = stage.make<CtxNameAreaWidget>(44);
    // Content before the layout leaves the area as it was made.
    area->setMediaContent(&globo.list, nullptr);
    EXPECT_EQ(nameOf(area), QString());
    area->initializeLayout();

    const QString none = QStringLiteral("channel.info.name.notavailable");
    // A missing name is shown in two ways: a sorted list falls back to the "not available" text,
    // while a channel or another list stays blank. The order of the rows helps too, as a row
    // without a logo follows one with a logo and shows that the old icon is taken away.
    const struct {
        const char* name;
        MediaList* list;
        QString shown;
        QColor logo; // invalid: no logo
    } rows[] = {
        {"no list", nullptr, none, QColor()},
        {"a channel", &globo.list, QStringLiteral("Globo"), Qt::red},
        {"a channel without a name, its default logo", &unnamed.list, QString(), Qt::blue},
        {"a sorted list without a name", &sortedUnnamed.list, none, QColor()},
        {"a sorted list", &sortedNamed.list, QStringLiteral("Mais vistos"), QColor()},
        {"another list without a name", &favourites.list, QString(), QColor()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        area->setMediaContent(row.list, nullptr);
        EXPECT_EQ(nameOf(area), row.shown);
        const QPixmap icon = iconOf(area);
        EXPECT_EQ(icon.isNull(), !row.logo.isValid());
        if (row.logo.isValid()) {
            EXPECT_EQ(icon.size(), QSize(32, 32));
            // The middle pixel is compared, away from edges that scaling could blend.
            EXPECT_EQ(icon.toImage().pixelColor(16, 16), row.logo);
        }
    }
    area->setMediaContent(&globo.list, nullptr);
    area->reset();
    EXPECT_EQ(nameOf(area), none);
    EXPECT_TRUE(iconOf(area).isNull());

    // The flip button, and a click anywhere on the area, ask to turn the card.
    QSignalSpy clicked(area, &CtxCardMediaWidget::signal_clicked);
    auto* flip = findItem<TextIconButton>(area);
    ASSERT_NE(flip, nullptr);
    EXPECT_EQ(flip->getIconId(), QStringLiteral("icon_rotate"));
    EXPECT_FALSE(flip->getToolButton()->icon().isNull());
    flip->click();
    // The point lies inside the area of 448 by 44. The button and this click add one signal each.
    cardtest::clickAt(stage.scene, area->mapToScene(QPointF(200, 20)));
    EXPECT_EQ(clicked.count(), 2);
}

struct ClipInfoLines {
    explicit ClipInfoLines(CtxClipInfoArea* area)
    {
        // The lines are told apart only by the order in which the area's items are found, so a new
        // text item placed among them would shift the names. A line that isn't there gives a null
        // pointer.
        const QList<UITextArea*> lines = findItems<UITextArea>(area);
        title = lines.value(0);
        uploader = lines.value(1);
        views = lines.value(2);
        duration = lines.value(3);
    }
    UITextArea* title;
    UITextArea* uploader;
    UITextArea* views;
    UITextArea* duration;
};

TEST(ClipInfoArea, ShowsTitleUploaderViewsAndDuration)
{
    cardtest::ContentPlugin plugin;
    cardtest::ClipList clips(&plugin, "Clips", 1, PlaylistObject::ROLE_DEFAULT);
    // 3599 and 3600 seconds lie on either side of the hour, where the style of the duration
    // changes.
    ClipObject* hourLess = clips.add<cardtest::ClipContent>(&plugin, "Gol do Brasil", "", "esportes", 1520, 3599);
    ClipObject* hour = clips.add<cardtest::ClipContent>(&plugin, "Novela", "", "tv", 1, 3600);
    ClipObject* recording = clips.add<cardtest::RecordingContent>(&plugin, "Jornal Nacional", "", 1800);
    ClipObject* scheduling = clips.add<cardtest::SchedulingContent>(&plugin, "Futebol");
    const std::string longTitle(300, 'x');
    ClipObject* long_ = clips.add<cardtest::ClipContent>(&plugin, longTitle, "", "", 0, 0);

    AreaStage stage;
    auto* area = stage.make<CtxClipInfoArea>(104);
    area->initializeLayout();
    // The sum is 104, the height the stage gives the area.
    EXPECT_EQ(area->preferredHeight(), 26 + 70 + 2 * 4);
    ClipInfoLines lines(area);
    // The last line being there means that the three before it are there too.
    ASSERT_NE(lines.duration, nullptr);
    // Texts appear as their key followed by the value, so 1520 views read
    // "clip.info.viewcount1520".
    EXPECT_EQ(lines.views->getText(), QStringLiteral("clip.info.viewcount0"));

    // The order matters: the last row passes no object and expects the count of 3 left by the
    // scheduling before it. Recordings and schedulings hide the view count but still set its text.
    const struct {
        const char* name;
        MediaObject* object;
        QString title;
        QString uploader;
        bool viewsShown;
        QString views;
        QString duration;
    } rows[] = {
        // Lengths in the one style of durations ("59 min", "1 h").
        {"a clip under an hour", hourLess, "Gol do Brasil", "esportes", true, "clip.info.viewcount1520",
         "clip.info.duration" + TimeTexts::duration(3599)},
        {"a clip of an hour", hour, "Novela", "tv", true, "clip.info.viewcount1",
         "clip.info.duration" + TimeTexts::duration(3600)},
        {"a recording", recording, "Jornal Nacional", "", false, "clip.info.viewcount12",
         "clip.info.duration" + TimeTexts::duration(1800)},
        {"a scheduling", scheduling, "Futebol", "", false, "clip.info.viewcount3", "clip.info.duration"},
        // Without an object the count last shown stays.
        {"nothing", nullptr, "", "", false, "clip.info.viewcount3", "clip.info.duration00:00:00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        area->setMediaContent(&clips.list, row.object);
        EXPECT_EQ(lines.title->getText(), row.title);
        EXPECT_EQ(lines.uploader->getText(), row.uploader);
        if (row.object) {
            // Asked relative to the area, so whether the area itself is visible plays no part.
            EXPECT_EQ(lines.views->isVisibleTo(area), row.viewsShown);
        }
        EXPECT_EQ(lines.views->getText(), row.views);
        EXPECT_EQ(lines.duration->getText(), row.duration);
    }

    // A title wider than the area ends in an ellipsis; the others are not cut.
    area->setMediaContent(&clips.list, long_);
    const QString shown = lines.title->getText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // The title had 300 characters, so a shorter text shows that it was really cut and not just
    // given an ellipsis.
    EXPECT_LT(shown.size(), 300);

    // Unlike passing no object, a reset also sets the view count back to 0.
    area->reset();
    EXPECT_EQ(lines.title->getText(), QString());
    EXPECT_EQ(lines.views->getText(), QStringLiteral("clip.info.viewcount0"));
    EXPECT_EQ(lines.duration->getText(), QStringLiteral("clip.info.duration00:00:00"));
}

TEST(ClipInfoArea, ASwipeOverItMovesTheCardAndAClickTurnsIt)
{
    AreaStage stage;
    auto* area = stage.make<CtxClipInfoArea>(104);
    area->initializeLayout();
    QSignalSpy swipes(area, &CtxCardMediaWidget::signal_triggerSwipe);
    QSignalSpy clicks(area, &CtxCardMediaWidget::signal_clicked);
    // 200 to the left and 5 down: the larger horizontal movement makes it a swipe to the left.
    cardtest::dragOver(stage.scene, area, QPointF(300, 50), QPointF(100, 55));
    ASSERT_EQ(swipes.count(), 1);
    auto* gesture = swipes.at(0).at(0).value<SwipeGesture*>();
    ASSERT_NE(gesture, nullptr);
    EXPECT_EQ(gesture->getSwipeDirection(), SwipeGesture::SWIPE_LEFT);
    // The swipe's release is the recogniser's: no click.
    EXPECT_EQ(clicks.count(), 0);
    // A movement of 2 is too short for a swipe, so press and release count as a click.
    cardtest::dragOver(stage.scene, area, QPointF(300, 50), QPointF(302, 50));
    EXPECT_EQ(swipes.count(), 1);
    EXPECT_EQ(clicks.count(), 1);
}

QImage renderArea(AreaStage& stage, CtxDescriptionArea* area)
{
    return uitest::renderScene(stage.scene, area->sceneBoundingRect());
}

TEST(DescriptionArea, PaintsOneParagraphCutToTheArea)
{
    cardtest::ContentPlugin plugin;
    cardtest::Channel channel(&plugin, "Globo", 5);
    QString longText;
    for (int i = 0; i < 60; ++i)
        longText += QStringLiteral("Palavra%1 ").arg(i);
    // The two texts differ only in a line break against a space. Equal images show that breaks are
    // painted as spaces.
    FFProgram* withBreaks = channel.addProgram(&plugin, "a", "Primeira linha\nsegunda linha", 1);
    FFProgram* asOneLine = channel.addProgram(&plugin, "b", "Primeira linha segunda linha", 2);
    FFProgram* empty = channel.addProgram(&plugin, "c", "", 3);
    FFProgram* longOne = channel.addProgram(&plugin, "d", longText.toStdString(), 4);
    // Begins exactly like the long text and differs only after the point where the area cuts it.
    FFProgram* longer = channel.addProgram(&plugin, "e", (longText + QStringLiteral("e mais um fim")).toStdString(), 5);

    AreaStage stage;
    // The height the default theme's card gives it.
    auto* area = stage.make<CtxDescriptionArea>(162);
    EXPECT_EQ(area->preferredHeight(), 150);
    // Sets the content and paints it at once, so that each comparison below stands for two
    // contents in the same area.
    auto render = [&](MediaObject* object) {
        area->setMediaContent(&channel.list, object);
        return renderArea(stage, area);
    };
    EXPECT_EQ(render(withBreaks), render(asOneLine));
    // One line of light text from the left edge, no second line.
    const auto light = [](QColor c) { return c.red() > 150 && c.green() > 150 && c.blue() > 150; };
    // Finds the rectangle around the light pixels. A height under 25 leaves room for one line of
    // text only.
    const QRect line = uitest::inkOf(render(withBreaks), light);
    EXPECT_GT(line.width(), 150);
    EXPECT_LT(line.left(), 25);
    EXPECT_LT(line.height(), 25);
    const QImage notAvailable = render(nullptr);
    EXPECT_EQ(render(empty), notAvailable);
    area->reset();
    EXPECT_EQ(renderArea(stage, area), notAvailable);
    // Guards the comparisons above: they would also hold if the area painted the same picture for
    // each content.
    EXPECT_NE(render(asOneLine), notAvailable);

    // A description longer than the area ends on one line cut with an
    // ellipsis: how it goes on past that makes no difference.
    const QImage cut = render(longOne);
    EXPECT_EQ(render(longer), cut);
    uitest::keepImage(cut, QStringLiteral("card-area-description-cut"));
}

TEST(DescriptionArea, ArrowKeysBecomeSwipes)
{
    AreaStage stage;
    auto* area = stage.make<CtxDescriptionArea>(150);
    // Filled while handleAction runs, so it can be read as soon as the call returns.
    std::vector<int> directions;
    QObject::connect(area, &CtxCardMediaWidget::signal_triggerSwipe, [&](SwipeGesture* gesture) {
        EXPECT_EQ(gesture->state(), Qt::GestureFinished);
        directions.push_back(gesture->getSwipeDirection());
    });
    const struct {
        Action::Actions action;
        int direction; // 0: not a swipe
    } rows[] = {{Action::UP, SwipeGesture::SWIPE_UP},     {Action::DOWN, SwipeGesture::SWIPE_DOWN},
                {Action::LEFT, SwipeGesture::SWIPE_LEFT}, {Action::RIGHT, SwipeGesture::SWIPE_RIGHT},
                {Action::ENTER, 0},                       {Action::BACK, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        directions.clear();
        Action action(nullptr, row.action);
        area->handleAction(&action);
        // An action turned into a swipe is used up and becomes NO_ACTION, so that nothing else
        // acts on it. Other actions pass through unchanged.
        EXPECT_EQ(action.getAction(), row.direction ? Action::NO_ACTION : row.action);
        EXPECT_EQ(directions, row.direction ? std::vector<int>{row.direction} : std::vector<int>{});
    }
    directions.clear();
    // An action made with the area itself as its first argument is left alone: no swipe, and it
    // stays RIGHT for others to handle.
    Action own(area, Action::RIGHT);
    area->handleAction(&own);
    EXPECT_TRUE(directions.empty());
    EXPECT_EQ(own.getAction(), Action::RIGHT);
}

} // namespace
