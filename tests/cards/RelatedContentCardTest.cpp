/*
 * Drives the related-clips card at two levels: its face, where playlists become rows and keys move
 * between a search line and a list, and its controller, which links that face to a streaming
 * notifier. RelatedClips supplies the playlists, and RelatedStage puts the controller's card in a
 * scene and feeds it keys. The data is built before the stage in each test, so the controller is
 * destroyed before the playlists whose clips its card shows. The meaning of a key depends on
 * whether the search line has the focus, so the tests set or clear the focus before the keys that
 * need it.
 */
#include "CardModel.h"
#include "CardNotifiers.h"
#include "CardTestSupport.h"

#include "Action.h"
#include "CtxRelatedContentCard.h"
#include "CtxRelatedContentCardCtrl.h"
#include "TextIconButton.h"

#include <QGraphicsProxyWidget>
#include <QListWidget>
#include <QSignalSpy>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

using cardtest::findItem;
using cardtest::findItems;
using cardtest::rowTexts;
using Face = CtxRelatedContentCard;
using Ctrl = CtxRelatedContentCardCtrl;

// Related clips, and a programme among them that is no clip.
struct RelatedClips {
    RelatedClips()
        : channel(&plugin, "Globo", 5)
        , related(&plugin, "Related", 1, PlaylistObject::ROLE_RELATED_VIDEOS)
        , other(&plugin, "Other", 2, PlaylistObject::ROLE_RELATED_VIDEOS)
    {
        first = related.add<cardtest::ClipContent>(&plugin, "Gol de placa", "", "esportes", 10, 60);
        // The programme is made in the channel's list, taken out of it and inserted between the
        // adding of the two clips. With it in the playlist, a clip's row need not equal its
        // playlist index.
        FFProgram* program = channel.addProgram(&plugin, "Not a clip", "", 1);
        channel.list.removeObject(program);
        related.list.insertObject(program);
        second = related.add<cardtest::ClipContent>(&plugin, "Melhores momentos", "", "esportes", 20, 90);
        other.add<cardtest::ClipContent>(&plugin, "Entrevista", "", "tv", 1, 30);
    }
    cardtest::ContentPlugin plugin;
    cardtest::Channel channel;
    cardtest::ClipList related;
    cardtest::ClipList other;
    ClipObject* first;
    ClipObject* second;
};

// The controller's card in an active scene, shown as the base would show it.
struct RelatedStage {
    RelatedStage()
        : control(std::make_unique<Ctrl>())
    {
        scene.setSceneRect(0, 0, 1280, 720);
        scene.addItem(control->getCard());
        control->initialize();
        // Keyboard focus in a graphics scene needs an active scene, and the tests read the focus
        // of the embedded search line.
        uitest::activateScene(scene);
        face = findItem<Face>(control->getCard());
        list = cardtest::embeddedWidget<QListWidget>(face);
        searchLine = cardtest::embeddedWidget<QTextEdit>(face);
    }
    // Leaves the focus in the search line, which is where the key test starts.
    void show()
    {
        control->showCard(-2);
        face->updateContents();
    }
    Action::Actions send(Action::Actions code)
    {
        // The action lives on the stack, so the handler must be done with it when handleAction()
        // returns. A key that was taken comes back as NO_ACTION, an ignored one keeps its code.
        Action action(nullptr, code);
        control->handleAction(&action);
        return action.getAction();
    }

    QGraphicsScene scene;
    // Declared after the scene and so destroyed before it, while the scene its card was added to
    // still exists.
    std::unique_ptr<Ctrl> control;
    Face* face = nullptr;
    QListWidget* list = nullptr;
    QTextEdit* searchLine = nullptr;
};

TEST(RelatedContentCard, RowsForClipsOnlyAndOkTakesTheClipShown)
{
    RelatedClips clips;
    RelatedStage stage;
    ASSERT_NE(stage.face, nullptr);
    EXPECT_EQ(stage.face->getCardTypeId(), 19);
    EXPECT_FALSE(stage.control->getCard()->isVisible());
    stage.show();
    QSignalSpy chosen(stage.face, &Face::signal_clipClicked);

    stage.face->setPlaylist(&clips.related.list);
    EXPECT_EQ(rowTexts(stage.list), QStringList({"Gol de placa", "Melhores momentos"}));
    EXPECT_EQ(stage.list->currentRow(), 0);
    EXPECT_FALSE(stage.list->item(0)->icon().isNull());
    EXPECT_EQ(stage.list->item(0)->sizeHint().height(), 44);
    // The playlist again replaces its rows; another one adds its own.
    stage.face->setPlaylist(&clips.related.list);
    // Two rows, not four; the other playlist then brings the count to three.
    EXPECT_EQ(stage.list->count(), 2);
    stage.face->setPlaylist(&clips.other.list);
    EXPECT_EQ(rowTexts(stage.list), QStringList({"Gol de placa", "Melhores momentos", "Entrevista"}));
    // Without the reset "Entrevista" would stay in the list beside the related clips.
    stage.face->reset();
    stage.face->setPlaylist(&clips.related.list);

    // No row chosen, no clip.
    stage.list->setCurrentRow(-1);
    // With the focus in the search line ENTER would start a search instead of choosing a row.
    stage.searchLine->clearFocus();
    stage.send(Action::ENTER);
    EXPECT_EQ(chosen.count(), 0);
    // Row 1 must give the second clip although a programme was inserted before it in the playlist.
    stage.list->setCurrentRow(1);
    EXPECT_EQ(stage.send(Action::ENTER), Action::NO_ACTION);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<ClipObject*>(), clips.second);
    EXPECT_EQ(stage.list->count(), 0);
}

TEST(RelatedContentCard, KeysMoveBetweenTheSearchLineAndTheRows)
{
    RelatedClips clips;
    RelatedStage stage;
    stage.show();
    QSignalSpy searches(stage.face, &Face::signal_newSearch);
    QSignalSpy back(stage.face, &Face::signal_cancelButtonClicked);
    ASSERT_TRUE(stage.searchLine->hasFocus());

    // In the search line BACK belongs to the owner.
    EXPECT_EQ(stage.send(Action::BACK), Action::BACK);
    EXPECT_EQ(back.count(), 0);
    // DOWN with no rows stays in the line; ENTER searches even for nothing.
    EXPECT_EQ(stage.send(Action::DOWN), Action::NO_ACTION);
    EXPECT_TRUE(stage.searchLine->hasFocus());
    EXPECT_EQ(stage.send(Action::ENTER), Action::NO_ACTION);
    ASSERT_EQ(searches.count(), 1);
    EXPECT_EQ(searches.at(0).at(0).toString(), QString());

    // A search takes the focus from the line, as checked below, so it is put back before the next
    // text is entered.
    stage.searchLine->setFocus();
    stage.searchLine->setPlainText(QStringLiteral("novela"));
    stage.send(Action::ENTER);
    ASSERT_EQ(searches.count(), 2);
    EXPECT_EQ(searches.at(1).at(0).toString(), QStringLiteral("novela"));
    EXPECT_TRUE(stage.searchLine->toPlainText().isEmpty());
    EXPECT_FALSE(stage.searchLine->hasFocus());

    stage.face->setPlaylist(&clips.related.list);
    ASSERT_TRUE(stage.searchLine->hasFocus());
    // Filling the list made row 0 current, so a single DOWN both leaves the line and moves to row
    // 1. The way back takes two presses of UP: from row 1 to row 0, then from row 0 to the line.
    stage.send(Action::DOWN);
    EXPECT_FALSE(stage.searchLine->hasFocus());
    EXPECT_EQ(stage.list->currentRow(), 1);
    stage.send(Action::UP);
    EXPECT_EQ(stage.list->currentRow(), 0);
    stage.send(Action::UP);
    EXPECT_TRUE(stage.searchLine->hasFocus());

    // CLOSE_ORVIK passes; any other key stops at the card.
    EXPECT_EQ(stage.send(Action::CLOSE_ORVIK), Action::CLOSE_ORVIK);
    EXPECT_EQ(stage.send(Action::PLAY), Action::NO_ACTION);

    // Laid out again and again, the back button still answers once.
    stage.face->initializeLayout();
    stage.face->initializeLayout();
    // Out of the search line BACK acts as the back button: it is taken, signalled once and empties
    // the list. A layout run that connected the button again would raise the count above one.
    stage.searchLine->clearFocus();
    EXPECT_EQ(stage.send(Action::BACK), Action::NO_ACTION);
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(stage.list->count(), 0);
}

TEST(RelatedContentCardCtrl, SearchesAndShowsTheRelatedClipsWhileVisible)
{
    RelatedClips clips;
    RelatedStage stage;
    cardtest::StreamingNotifier streaming;
    cardtest::StreamingNotifier previous;
    stage.control->setNotifier(&previous);
    // The second notifier replaces the first, which must get no more searches and cause no more
    // updates.
    stage.control->setNotifier(&streaming);
    streaming.related = {&clips.related.list, &clips.other.list};
    // A different playlist from the one expected, so an update wrongly taken from the replaced
    // notifier would show up as "Entrevista".
    previous.related = {&clips.other.list};

    // Hidden, the card takes no update and no key.
    emit streaming.signal_relatedContentUpdated();
    EXPECT_EQ(stage.list->count(), 0);
    EXPECT_EQ(stage.send(Action::PLAY), Action::PLAY);

    stage.show();
    stage.searchLine->setPlainText(QStringLiteral("futebol"));
    stage.send(Action::ENTER);
    ASSERT_EQ(streaming.searches.size(), 1);
    EXPECT_EQ(streaming.searches[0], QStringList({"futebol"}));
    EXPECT_EQ(streaming.roles[0], PlaylistObject::ROLE_RELATED_VIDEOS);
    EXPECT_TRUE(previous.searches.isEmpty());

    emit previous.signal_relatedContentUpdated();
    EXPECT_EQ(stage.list->count(), 0);
    emit streaming.signal_relatedContentUpdated();
    emit streaming.signal_relatedContentUpdated();
    // Only the first of the notifier's two related playlists gives rows, and the second update
    // replaces them rather than doubling them to four.
    EXPECT_EQ(rowTexts(stage.list), QStringList({"Gol de placa", "Melhores momentos"}));

    // The chosen clip goes to the owner and the card goes at once.
    QSignalSpy chosen(stage.control.get(), &Ctrl::signal_clipClicked);
    stage.searchLine->clearFocus();
    stage.list->setCurrentRow(0);
    stage.send(Action::ENTER);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<ClipObject*>(), clips.first);
    EXPECT_FALSE(stage.control->getCard()->isVisible());

    // The back button closes it and says so.
    stage.show();
    // Set up after show(), so that only changes made by closing are counted.
    QSignalSpy visibility(stage.control.get(), &CtxBaseCardControl::signal_visibilityChanged);
    stage.searchLine->clearFocus();
    stage.send(Action::BACK);
    EXPECT_FALSE(stage.control->getCard()->isVisible());
    EXPECT_GE(visibility.count(), 1);
}

} // namespace
