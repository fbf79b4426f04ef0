// The recordings view in the running program over the sample multiplexes:
// after a scan, a programme on now is recorded and a later one scheduled
// through the controller; the recordings view shows each in its group and
// day's column, keys move its focus, its cards stop, play and remove them,
// and the recorder's database and the recording's file follow.
#include "CardFades.h"
#include "ProgramOverTheStick.h"

#include "AbstractPlayerControl.h"
#include "AdvancedKineticScroller.h"
#include "ButtonBase.h"
#include "CtxMainCardControl.h"
#include "FFProgram.h"
#include "FFService.h"
#include "FFServices.h"
#include "MediaList.h"
#include "NtfRecorder.h"
#include "ProgramItemRole.h"
#include "RecView.h"
#include "RecViewControl.h"
#include "RecorderHandler.h"
#include "TextIconButton.h"
#include "ViewBarButtonFactory.h"
#include "ruda_db.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSignalSpy>
#include <QTableWidget>

#include <memory>
#include <vector>

namespace {

using bridgetest::waitFor;
using namespace ProgramItemRole;

// A scan of the two multiplexes, a recording's first packets: under ASan on a
// loaded machine.
const int kScanMs = 90000;
const int kWaitMs = 30000;
const qint64 kPacketsRecorded = 200;

// One row of the recorder's "recording" table: recordings and timers.
struct RecorderRow {
    QString name;
    QString file;
    int timer = 0;
};

std::vector<RecorderRow> recorderRows(const QString& database)
{
    std::vector<RecorderRow> rows;
    ruda_db_t* db = nullptr;
    if (ruda_db_open(database.toLocal8Bit().constData(), &db, 0) != RUDA_OK)
        return rows;
    ruda_db_result_t* result = nullptr;
    if (ruda_db_execute(db, "SELECT name, filename, is_timer FROM recording;", &result) == RUDA_OK) {
        while (ruda_db_result_next_row(result) == 0) {
            RecorderRow row;
            const char* text = nullptr;
            if (ruda_db_result_get_str(result, "name", &text) == RUDA_OK && text)
                row.name = QString::fromUtf8(text);
            text = nullptr;
            if (ruda_db_result_get_str(result, "filename", &text) == RUDA_OK && text)
                row.file = QString::fromUtf8(text);
            ruda_db_result_get_int(result, "is_timer", &row.timer);
            rows.push_back(row);
        }
    }
    ruda_db_result_free(result);
    ruda_db_close(db);
    return rows;
}

bool hasRow(const std::vector<RecorderRow>& rows, const QString& name, int timer)
{
    for (const RecorderRow& row : rows)
        if (row.name == name && row.timer == timer)
            return true;
    return false;
}

// A playlist of the recorder by its name, which a sorted list shows translated.
bool named(MediaList* list, const QString& name)
{
    const QString title = list ? list->getTitle() : QString();
    return title == name || title == QCoreApplication::translate("PlaylistObject", name.toUtf8().constData());
}

// Where an item of the view stands: its cell, playlist and object.
struct Found {
    int row = -1;
    int column = -1;
    MediaList* list = nullptr;
    MediaObject* object = nullptr;
};

class RecordingsOverTheStick : public guidetest::ProgramOverTheStick {
protected:
    // The engine's clock and the recorder's run together, at the speed of
    // the stick's stream.
    void SetUp() override
    {
        ProgramOverTheStick::SetUp();
        ASSERT_NO_FATAL_FAILURE(startProgram(QStringLiteral("recordings-stick"), 1000));
    }
    // A key as the shell hands it on, once the table stands still.
    void key(Action::Actions code)
    {
        ASSERT_TRUE(waitFor([&] { return !view->getScroller()->isScrolling(); }, kWaitMs));
        send(code);
    }
    QString recorderDatabase() const
    {
        QDirIterator files(root, {QStringLiteral("recorder.dat")}, QDir::Files, QDirIterator::Subdirectories);
        return files.hasNext() ? files.next() : QString();
    }
    // The item of that title in the view's current group.
    Found find(const QString& title) const
    {
        Found found;
        QTableWidget* table = view->getTable();
        MediaListGroup* group = view->getCurrentGroup();
        for (int c = 0; group && c < table->columnCount() && !found.object; ++c) {
            if (table->isColumnHidden(c))
                continue;
            for (int r = 0; r < table->rowCount(); ++r) {
                view->setDataForTableWidgetItemIndex(r, c);
                QTableWidgetItem* item = table->item(r, c);
                if (item && item->data(ITEM_ROLE_TITLE).toString() == title) {
                    found.row = r;
                    found.column = c;
                    found.list = group->getMediaListAt(c);
                    found.object = found.list ? found.list->at(r) : nullptr;
                    break;
                }
            }
        }
        return found;
    }
    // The card the view asks for on ENTER at the item: its list and object.
    std::pair<MediaList*, MediaObject*> cardOf(const Found& item)
    {
        QSignalSpy cards(view, &RecView::signal_showProgramInfoCard);
        // A card left open (a notice of the recorder) would take the key:
        // the cards are closed and their fades run to their end.
        recordings->slot_hideProgramInfoCard();
        recordings->getCardControl()->hideCards();
        bridgetest::processEvents();
        finishCardFades(recordings->getCardControl());
        if (recordings->getCardControl()->isAnyCardVisible())
            return {nullptr, nullptr};
        view->focusTableWidgetItem(item.row, item.column);
        view->selectTablePosition(item.row, item.column, false);
        send(Action::ENTER);
        if (cards.isEmpty())
            return {nullptr, nullptr};
        return {cards.last().at(0).value<MediaList*>(), cards.last().at(1).value<MediaObject*>()};
    }
    // Back out of the view (a card open would only close), then into it in
    // the other mode.
    void reopen(Action::Actions show)
    {
        recordings->slot_hideProgramInfoCard();
        recordings->getCardControl()->hideCards();
        bridgetest::processEvents();
        finishCardFades(recordings->getCardControl());
        ASSERT_FALSE(recordings->getCardControl()->isAnyCardVisible());
        send(Action::BACK);
        ASSERT_NE(control->getCurrentViewControl(), recordings);
        send(show);
        ASSERT_EQ(control->getCurrentViewControl(), recordings);
        ASSERT_EQ(view->getRecordingViewMode(), show == Action::SHOW_SCHEDULINGS);
    }
    // The view as large as the program's window made it.
    QImage snapshot() const { return uitest::renderScene(*recordings->getScene(), view->sceneBoundingRect()); }
    void press(ButtonBase::ButtonType type, const std::pair<MediaList*, MediaObject*>& card)
    {
        std::unique_ptr<ButtonBase> button(ViewBarButtonFactory::getButton(type, nullptr));
        recordings->getCardControl()->slot_buttonClicked(button.get(), card.first, card.second);
    }

    RecViewControl* recordings = nullptr;
    RecView* view = nullptr;
};

TEST_F(RecordingsOverTheStick, RecordScheduleBrowsePlayAndRemove)
{
    ASSERT_NO_FATAL_FAILURE(scanSampleMultiplexes(kScanMs, kWaitMs));
    FFServices* services = control->getServices();
    ASSERT_TRUE(waitFor([&] { return control->getRecorderNotifier() && control->getRecorderNotifier()->isAvailable(); },
                        kWaitMs));

    // The first channel plays, so its multiplex's guide comes in: a programme
    // on now and one that starts an hour or more later.
    FFService* channel = services->getService(0);
    control->play(channel);
    FFProgram* now = nullptr;
    FFProgram* later = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            now = later = nullptr;
            const QDateTime clock = QDateTime::fromSecsSinceEpoch(CeClock::now());
            for (int j = 0; j < channel->count(); ++j) {
                FFProgram* program = channel->getProgram(j);
                if (program->getStartDateTime() <= clock && clock.addSecs(120) < program->getEndDateTime())
                    now = program;
                else if (!later && program->getStartDateTime() > clock.addSecs(3600))
                    later = program;
            }
            return now && later;
        },
        kWaitMs * 2));
    const QString recordedTitle = now->getTitle();
    const QString scheduledTitle = later->getTitle();
    const QDateTime scheduledStart = later->getStartDateTime();
    ASSERT_NE(recordedTitle, scheduledTitle) << "the sample guide repeats a title this soon";

    // Both through the controller, as the guide's record button does it,
    // once the channel plays in the live view: the search's screen, still
    // shown for a moment after the search, takes no record key.
    ASSERT_TRUE(waitFor(
        [&] { return control->isPlaying() && control->getCurrentViewControl() == control->getTvViewControl(); },
        kWaitMs));
    send(Action::RECORD, channel, now);
    send(Action::RECORD, channel, later);
    ASSERT_TRUE(waitFor([&] { return control->getCeHandler()->getRecorderHandler()->isRecording(); }, kWaitMs));

    send(Action::SHOW_RECORDINGS);
    recordings = qobject_cast<RecViewControl*>(control->getRecViewControl());
    ASSERT_NE(recordings, nullptr);
    ASSERT_EQ(control->getCurrentViewControl(), recordings);
    view = recordings->getView();
    EXPECT_FALSE(view->getRecordingViewMode());

    // The recording in this week's column of the recordings.
    Found recorded;
    ASSERT_TRUE(waitFor([&] { return (recorded = find(recordedTitle)).object != nullptr; }, kWaitMs));
    EXPECT_EQ(view->getCurrentGroup()->getType(), MediaObject::OBJECT_TYPE_RECORDINGS_GROUP);
    EXPECT_TRUE(named(recorded.list, QStringLiteral("recordings.playlist.weeks.this")))
        << recorded.list->getTitle().toStdString();
    EXPECT_TRUE(recorded.object->isActiveRecording());
    EXPECT_FALSE(find(scheduledTitle).object) << "a scheduling is not a recording";

    // Keys: the focus comes to the first shown cell, moves across the shown
    // columns and back, and pages within the column.
    QTableWidget* table = view->getTable();
    std::vector<int> shown;
    for (int c = 0; c < table->columnCount(); ++c)
        if (!table->isColumnHidden(c))
            shown.push_back(c);
    ASSERT_FALSE(shown.empty());
    view->focusTableWidgetItem(0, shown.front());
    for (size_t i = 1; i < shown.size(); ++i) {
        key(Action::RIGHT);
        EXPECT_EQ(view->getFocusColumn(), shown[i]);
    }
    key(Action::RIGHT);
    EXPECT_EQ(view->getFocusColumn(), shown.back()) << "the last column stays";
    for (size_t i = shown.size() - 1; i > 0; --i) {
        key(Action::LEFT);
        EXPECT_EQ(view->getFocusColumn(), shown[i - 1]);
    }
    key(Action::PREV_CHANNEL);
    const int lastRow = view->getFocusRow();
    EXPECT_GE(lastRow, 0);
    key(Action::NEXT_CHANNEL);
    EXPECT_EQ(view->getFocusRow(), 0);
    key(Action::DOWN);
    EXPECT_EQ(view->getFocusRow(), std::min(1, table->rowCount() - 1));
    key(Action::UP);
    EXPECT_EQ(view->getFocusRow(), 0);
    const QImage image = snapshot();
    uitest::keepImage(image, QStringLiteral("recordings-over-the-stick"));
    // The title in the top bar; the focused recording's cell in the accent
    // blue with its title in white.
    const auto white = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; };
    const auto accent = [](QColor c) { return c.blue() - c.red() > 80 && c.blue() > 150; };
    EXPECT_GT(uitest::inkOf(image, white, QRect(0, 0, 400, 50)).width(), 120) << "the title";
    const QRect focused = uitest::inkOf(image, accent, QRect(0, 50, image.width(), image.height() - 50));
    EXPECT_GT(focused.width(), 150) << "the focused cell";
    EXPECT_GT(focused.height(), 50) << "the focused cell";
    EXPECT_GT(uitest::inkOf(image, white, focused).width(), 60) << "its title";

    // The scheduling in its day's column of the schedulings.
    ASSERT_NO_FATAL_FAILURE(reopen(Action::SHOW_SCHEDULINGS));
    Found scheduled;
    ASSERT_TRUE(waitFor([&] { return (scheduled = find(scheduledTitle)).object != nullptr; }, kWaitMs));
    EXPECT_EQ(view->getCurrentGroup()->getType(), MediaObject::OBJECT_TYPE_SCHEDULINGS_GROUP);
    const QString day = QLocale::c().dayName(scheduledStart.toLocalTime().date().dayOfWeek()).toLower();
    EXPECT_TRUE(named(scheduled.list, QStringLiteral("schedulings.playlist.") + day))
        << scheduled.list->getTitle().toStdString();
    EXPECT_FALSE(scheduled.object->isRecording());
    uitest::keepImage(snapshot(),
                      QStringLiteral("recordings-over-the-stick-schedulings"));

    const QString database = recorderDatabase();
    ASSERT_FALSE(database.isEmpty());
    std::vector<RecorderRow> rows = recorderRows(database);
    EXPECT_TRUE(hasRow(rows, scheduledTitle, 1));
    QString file;
    for (const RecorderRow& row : rows)
        if (row.name == recordedTitle)
            file = QFileInfo(database).dir().filePath(row.file);
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(waitFor([&] { return QFileInfo(file).size() >= 188 * kPacketsRecorded; }, kWaitMs))
        << file.toStdString();

    // The scheduling's card removes it.
    const auto schedulingCard = cardOf(scheduled);
    ASSERT_EQ(schedulingCard.second, scheduled.object);
    EXPECT_TRUE(recordings->getCardControl()->isAnyCardVisible());
    press(ButtonBase::ButtonSchedulingRemove, schedulingCard);
    EXPECT_TRUE(waitFor([&] { return !find(scheduledTitle).object; }, kWaitMs));
    EXPECT_FALSE(hasRow(recorderRows(database), scheduledTitle, 1));

    // The active recording's card stops it; the finished one plays through
    // the broadcast player.
    ASSERT_NO_FATAL_FAILURE(reopen(Action::SHOW_RECORDINGS));
    ASSERT_TRUE(waitFor([&] { return (recorded = find(recordedTitle)).object != nullptr; }, kWaitMs));
    const auto activeCard = cardOf(recorded);
    ASSERT_EQ(activeCard.second, recorded.object);
    press(ButtonBase::ButtonRecordStop, activeCard);
    ASSERT_TRUE(waitFor([&] { return !control->getCeHandler()->getRecorderHandler()->isRecording(); }, kWaitMs));
    ASSERT_TRUE(waitFor(
        [&] {
            recorded = find(recordedTitle);
            return recorded.object && recorded.object->isRecording() && !recorded.object->isActiveRecording();
        },
        kWaitMs));
    const qint64 recordedSize = QFileInfo(file).size();
    EXPECT_GE(recordedSize, 188 * kPacketsRecorded);

    const auto recordingCard = cardOf(recorded);
    ASSERT_EQ(recordingCard.second, recorded.object);
    press(ButtonBase::ButtonRecordPlay, recordingCard);
    EXPECT_EQ(control->getPlayingObject(), recorded.object);
    ASSERT_TRUE(waitFor(
        [&] {
            AbstractPlayerControl* player = control->getPlayerControl();
            return control->getPlayingObject() == recorded.object &&
                   control->getCurrentViewControl() == control->getPlaybackViewControl() && control->isPlaying() &&
                   player &&
                   player->getPlayerType() == AbstractPlayerControl::PLAYER_TYPE_BROADCAST && player->isStarted();
        },
        kWaitMs));

    // Back on the channel, the recording's card removes it: gone from the
    // view, from the recorder's database and from the disk.
    control->play(channel);
    ASSERT_TRUE(waitFor(
        [&] {
            return control->getPlayingObject() == channel &&
                   control->getCurrentViewControl() == control->getTvViewControl() && control->isPlaying();
        },
        kWaitMs));
    send(Action::SHOW_RECORDINGS);
    ASSERT_EQ(control->getCurrentViewControl(), recordings);
    recorded = find(recordedTitle);
    ASSERT_NE(recorded.object, nullptr);
    const auto removedCard = cardOf(recorded);
    ASSERT_EQ(removedCard.second, recorded.object);
    press(ButtonBase::ButtonRecordRemove, removedCard);
    EXPECT_TRUE(waitFor([&] { return !find(recordedTitle).object; }, kWaitMs));
    EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(file); }, kWaitMs)) << file.toStdString();
    rows = recorderRows(database);
    EXPECT_FALSE(hasRow(rows, recordedTitle, 0));
    EXPECT_FALSE(hasRow(rows, scheduledTitle, 1));
    uitest::keepImage(snapshot(),
                      QStringLiteral("recordings-over-the-stick-emptied"));
}

} // namespace
