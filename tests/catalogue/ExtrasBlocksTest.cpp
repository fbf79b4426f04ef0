// The pieces of the extras window on their own: the preview picture, the
// programme progress on the engine's test clock, the information blocks and
// the recommenders list with pictures from a loopback HTTP server.
#include "../cards/CardModel.h"
#include "../cards/CardNotifiers.h"
#include "CatalogueTestSupport.h"

#include "CeClock.h"
#include "Eventually.h"
#include "ExtrClipInfoWidget.h"
#include "ExtrMediaInfoPage.h"
#include "ExtrMediaInfoWidget.h"
#include "ExtrProgramInfoWidget.h"
#include "HttpTestServer.h"
#include "PreviewImageWidget.h"
#include "ProgramTimers.h"
#include "ProgramProgressMonitor.h"
#include "ProgramProgressWidget.h"
#include "ProgressBarLogic.h"
#include "ProgressInfoAreaLogic.h"
#include "ScmRecommenderListWidget.h"
#include "ScmRecommenderListWidgetItem.h"
#include "ThemeHandler.h"
#include "WebAccess.h"

#include <QBuffer>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

namespace {

using cardtest::recommendation;
using cataloguetest::CatalogueTest;

// Theme values the widgets under test are built with. The pointer comes from the theme handler's
// singleton, and the tests pass it on without deleting it.
Properties* extrasTheme()
{
    return ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("extras.properties"));
}

// A programme with a start and an end of the test's choosing.
class TimedProgram : public Program {
public:
    // Fills the inherited fields directly, so a test can place a programme at any moment without
    // an engine behind it. Title and description are taken by value and moved into place.
    TimedProgram(Plugin* plugin, Service* service, std::time_t start, std::time_t end, std::string title = "Jornal",
                 std::string description = "")
        : Program(0, plugin)
    {
        _service = service;
        _name = std::move(title);
        _description = std::move(description);
        _startTime = start;
        _endTime = end;
        // The two texts and the duration are derived from the same pair of times, so they cannot
        // disagree: 20:00 to 21:30 gives a duration of 5400 seconds. Set them together if another
        // constructor is added.
        _startTimeText = cardtest::ProgramContent::utcText(start);
        _endTimeText = cardtest::ProgramContent::utcText(end);
        _duration = int(end - start);
    }
};

// A channel of the model with programmes at the times the test gives.
struct TimedChannel {
    // Builds the chain from the bottom up: the content gets the plugin's address and the name,
    // then the list is initialised on that content.
    explicit TimedChannel(const std::string& name = "TV Cultura")
        : content(&plugin, name, 2)
    {
        list.init(&content, 0);
    }
    // Creates the backing programme, wraps it in an FFProgram, puts that into the list and returns
    // it, so the test can pass the same pointer to widgets and compare it with what they report.
    FFProgram* add(std::time_t start, std::time_t end, const std::string& title = "Jornal",
                   const std::string& description = "")
    {
        // Held through unique_ptr because the FFProgram is initialised with a raw pointer: when
        // the vector grows it moves the owners, while the programmes stay at their addresses.
        programs.push_back(std::make_unique<TimedProgram>(&plugin, &content, start, end, title, description));
        auto* program = new FFProgram();
        program->init(programs.back().get(), 0);
        list.insertObject(program);
        return program;
    }
    // The order of these members matters. The content is constructed with the plugin's address, so
    // the plugin comes first; the list comes last and is therefore destroyed before the programmes
    // and the content it was set up with.
    cardtest::ContentPlugin plugin;
    cardtest::ChannelContent content;
    std::vector<std::unique_ptr<TimedProgram>> programs;
    FFService list;
};

// A checkerboard of squares two pixels wide: (0,0) sums to 0 and is blue, (2,0) sums to 1 and is
// yellow, (2,2) sums to 2 and is blue again. Detail this fine shows up a picture that was scaled
// twice, which a plain colour would hide.
QPixmap stripes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, (x / 2 + y / 2) % 2 ? QColor(Qt::yellow) : QColor(Qt::blue));
    return QPixmap::fromImage(image);
}

// Draws the widget into a transparent image. The flags leave out the window background that
// render() would paint by default, so a pixel the widget does not paint keeps alpha 0, which the
// tests rely on.
QImage grab(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so without this fill the alpha checks and the
    // comparisons of whole images would mean nothing.
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

using ExtrasBlocks = CatalogueTest;

TEST_F(ExtrasBlocks, PreviewPictureIsFittedCentredAndRescaledFromTheOriginal)
{
    PreviewImageWidget preview(nullptr);
    preview.resize(320, 240);
    preview.setBorderWidth(8);
    preview.setBorderColor(QColor(Qt::red));
    preview.playMarkOn = false;

    // Without a picture only the outline is drawn.
    QImage empty = grab(&preview);
    // Row 1 lies inside the top border of 8 pixels, while the centre must stay untouched.
    EXPECT_EQ(empty.pixelColor(160, 1), QColor(Qt::red));
    EXPECT_EQ(empty.pixelColor(160, 120).alpha(), 0);

    QPixmap picture(640, 360);
    picture.fill(Qt::green);
    preview.setPixmap(picture);
    preview.setPixmap(QPixmap()); // ignored
    QImage shown = grab(&preview);
    cataloguetest::keepWidget(&preview, QStringLiteral("catalogue_extras_preview"));
    // 224 high (240 less the border twice), 398 wide, centred: wider bands
    // beside it are not there, the picture overflows the sides.
    EXPECT_EQ(shown.pixelColor(160, 7), QColor(Qt::red));
    // Rows 8 to 231 are the 224 picture rows. Together with rows 7 and 232 these checks pin both
    // edges to the exact pixel.
    EXPECT_EQ(shown.pixelColor(160, 8), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(160, 231), QColor(Qt::green));
    EXPECT_EQ(shown.pixelColor(160, 232), QColor(Qt::red));

    // A narrow picture leaves bands of the border colour beside it.
    preview.setPixmap(QPixmap(stripes(QSize(100, 224))));
    shown = grab(&preview);
    EXPECT_EQ(shown.pixelColor(5, 120), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(315, 120), QColor(Qt::red));

    // Shrinking and growing again scales from the picture as given: the
    // result is the same as growing a fresh box.
    preview.resize(16, 12);
    // Lets anything posted for the tiny size run before the box grows again, so that the second
    // resize starts from a settled small state.
    QCoreApplication::processEvents();
    preview.resize(320, 240);
    QCoreApplication::processEvents();
    PreviewImageWidget fresh(nullptr);
    fresh.playMarkOn = false;
    // No border width is set on this box, so the comparison below also needs the default width to
    // draw like the 8 set on the first one.
    fresh.setBorderColor(QColor(Qt::red));
    fresh.resize(320, 240);
    fresh.setPixmap(QPixmap(stripes(QSize(100, 224))));
    // One pixel up and back sends this box through a size change after it got its picture, as the
    // first box had, but without ever passing through a tiny size.
    fresh.resize(321, 241);
    fresh.resize(320, 240);
    EXPECT_EQ(grab(&preview), grab(&fresh));

    preview.reset();
    EXPECT_FALSE(preview.hasPicture());
}

TEST_F(ExtrasBlocks, PreviewPlayMarkGrowsUnderThePointerAndEveryButtonClicks)
{
    PreviewImageWidget preview(nullptr);
    preview.resize(320, 240);
    preview.show();
    QSignalSpy clicks(&preview, &PreviewImageWidget::signal_clicked);
    // Releases without a press before them: the click is reported on the release, and for the
    // right button as well as the left.
    QTest::mouseRelease(&preview, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 2);

    const QImage normal = grab(&preview);
    // The enter event is made by hand, so the result does not depend on where the real pointer is.
    // sendEvent delivers it at once, and the next grab already shows the change.
    QEnterEvent enter(QPointF(160, 120), QPointF(160, 120), QPointF(160, 120));
    QCoreApplication::sendEvent(&preview, &enter);
    const QImage large = grab(&preview);
    EXPECT_NE(normal, large);
    uitest::keepImage(large, QStringLiteral("catalogue_extras_preview_hover"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&preview, &leave);
    // Leaving must restore the first drawing pixel for pixel, so the hover state may leave no
    // trace.
    EXPECT_EQ(grab(&preview), normal);

    preview.playMarkOn = false;
    QCoreApplication::sendEvent(&preview, &enter);
    const QImage off = grab(&preview);
    // The box has no picture, so with the mark off nothing is painted at the centre, even with the
    // pointer over it.
    EXPECT_EQ(off.pixelColor(160, 120).alpha(), 0);
}

// Calls the calculation directly with a given time, so neither the timer nor the engine's clock
// plays a part. The report carries the programme, its state, a time in seconds and a percentage.
TEST_F(ExtrasBlocks, ProgressOfAProgrammeAtAGivenTime)
{
    TimedChannel channel;
    const std::time_t start = bridgetest::localTime(20, 0);
    FFProgram* program = channel.add(start, start + 3600);
    const QDateTime begin = QDateTime::fromSecsSinceEpoch(start);
    const struct {
        const char* name;
        // Seconds from the start. The end is exclusive: 3599 still counts as running, 3600 already
        // as ended.
        int offset;
        int progress;
        // The meaning depends on the state: seconds left while running (3600 - 900 = 2700),
        // seconds until the start beforehand (90), and 0 once the programme has ended.
        int time;
        // Whole percent gone, cut and not rounded: 30 of 3600 seconds is 0.83 and gives 0, 3599
        // gives 99. Outside the running time it is -1, which keeps "no progress" apart from a real
        // 0.
        int percent;
    } rows[] = {
        {"quarter past", 900, ProgramProgressMonitor::PROGRAM_RUNNING, 2700, 25},
        {"half a minute in", 30, ProgramProgressMonitor::PROGRAM_RUNNING, 3570, 0},
        {"last second", 3599, ProgramProgressMonitor::PROGRAM_RUNNING, 1, 99},
        {"at the end", 3600, ProgramProgressMonitor::PROGRAM_ENDED, 0, -1},
        {"after the end", 7200, ProgramProgressMonitor::PROGRAM_ENDED, 0, -1},
        {"before the start", -90, ProgramProgressMonitor::PROGRAM_NOT_STARTED, 90, -1},
    };
    ProgramProgressMonitor monitor;
    QSignalSpy reports(&monitor, &ProgramProgressMonitor::signal_programProgress);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The spy collects over the whole loop, so it is emptied for index 0 to be this row's
        // report.
        reports.clear();
        monitor.calculateProgress(program, begin.addSecs(row.offset));
        ASSERT_EQ(reports.count(), 1);
        EXPECT_EQ(reports.at(0).at(0).value<FFProgram*>(), program);
        EXPECT_EQ(reports.at(0).at(1).value<ProgramProgressMonitor::ProgramProgress>(), row.progress);
        EXPECT_EQ(reports.at(0).at(2).toInt(), row.time);
        EXPECT_EQ(reports.at(0).at(3).toInt(), row.percent);
    }
}

// The monitor's tick of a widget that follows a programme.
QTimer* progressTick(QWidget* widget)
{
    // Finds the monitor by its type among the widget's descendants and then the timer below it.
    // The result is null if either is missing, so the tests assert it before they first fire the
    // tick.
    auto* monitor = widget->findChild<ProgramProgressMonitor*>();
    return monitor ? monitor->findChild<QTimer*>() : nullptr;
}

// An engine second that lasts an hour: the clock stands where the test sets
// it, and the test fires the ticks.
constexpr unsigned kStillClock = 3600 * 1000;

TEST_F(ExtrasBlocks, ProgressFollowsTheEngineClock)
{
    TimedChannel channel;
    const std::time_t start = bridgetest::localTime(20, 0);
    FFProgram* running = channel.add(start, start + 3600);
    FFProgram* later = channel.add(start + 3600, start + 7200, "Novela");
    // A quarter of an hour into the first programme. The clock is set before a programme is
    // followed, since the tick's interval is checked against this clock below.
    CeClock::setTestClock(start + 900, kStillClock);
    ProgramProgressWidget widget(extrasTheme(), nullptr);
    widget.resize(300, 40);
    ProgressInfoAreaLogic* area = widget.getProgressArea();

    ProgramProgressMonitor monitor;
    QTimer* tick = monitor.findChild<QTimer*>();
    ASSERT_NE(tick, nullptr);
    QSignalSpy reports(&monitor, &ProgramProgressMonitor::signal_programProgress);
    monitor.monitorProgram(running);
    monitor.monitorProgram(running);
    // Following a programme reports nothing by itself; the first report comes with the first tick.
    // A caller that needs a value at once has to wait for it.
    EXPECT_EQ(reports.count(), 0); // not before one tick
    EXPECT_TRUE(tick->isActive());
    EXPECT_EQ(tick->interval(), int(kStillClock)) << "a second of the engine's clock";
    // Twice per tick (followed twice), the time of the engine's clock.
    fireTimer(tick);
    ASSERT_EQ(reports.count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(reports.at(i).at(2).toInt(), 2700);
        EXPECT_EQ(reports.at(i).at(3).toInt(), 25);
    }
    CeClock::setTestClock(start + 960, kStillClock);
    fireTimer(tick);
    ASSERT_EQ(reports.count(), 4);
    // The spy was not cleared, so reports 2 and 3 belong to the second tick. At 960 seconds, 3600
    // - 960 = 2640 are left, and 960 of 3600 is 26.7 percent, cut to 26.
    EXPECT_EQ(reports.at(2).at(2).toInt(), 2640);
    EXPECT_EQ(reports.at(3).at(3).toInt(), 26);

    widget.monitorProgram(running);
    ASSERT_NE(progressTick(&widget), nullptr);
    // The widget has a monitor and a tick of its own, apart from the one above. With a tick
    // lasting an hour it would not fire during the test, so it is fired by hand.
    fireTimer(progressTick(&widget));
    EXPECT_FALSE(area->isStartsInMode());
    EXPECT_EQ(area->getBar()->value(), 26);
    cataloguetest::keepWidget(&widget, QStringLiteral("catalogue_extras_progress_running"));

    // Another programme: reports for the one before no longer show.
    widget.reset();
    // This programme starts at 3600 while the clock stands at 960, so the area has to change from
    // the progress bar to the waiting display.
    widget.monitorProgram(later);
    fireTimer(progressTick(&widget));
    EXPECT_TRUE(area->isStartsInMode());
    cataloguetest::keepWidget(&widget, QStringLiteral("catalogue_extras_progress_waiting"));

    // Reset: the tick stops, and one that came anyway finds nothing to report.
    monitor.reset();
    // Emptied after the reset, so the count below covers just the tick that is fired by hand
    // although the timer is stopped.
    reports.clear();
    EXPECT_FALSE(tick->isActive());
    fireTimer(tick);
    EXPECT_EQ(reports.count(), 0);
    // The test clock is set through a static function and outlives this test, so the system clock
    // has to be put back for those that follow.
    CeClock::useSystemClock();
}

TEST_F(ExtrasBlocks, TimeTextGivesStartEndAndDuration)
{
    TimedChannel channel;
    const struct {
        const char* name;
        std::time_t start;
        // The third argument of localTime puts the end on the following day: from 23:30 to 0:15 is
        // 2700 seconds, hence 45 min. A plain 0:15 of the same day would lie before the start.
        std::time_t end;
        // Hours are written without a leading zero, minutes with two digits, as in 9:05.
        const char* text;
    } rows[] = {
        {"over midnight", bridgetest::localTime(23, 30), bridgetest::localTime(0, 15, 1), "23:30 - 0:15 (45 min)"},
        {"two hours", bridgetest::localTime(20, 0), bridgetest::localTime(22, 0), "20:00 - 22:00 (2 h )"},
        {"under a minute", bridgetest::localTime(20, 0), bridgetest::localTime(20, 0) + 40, "20:00 - 20:00 ()"},
        {"hour and a half", bridgetest::localTime(9, 5), bridgetest::localTime(10, 35), "9:05 - 10:35 (1 h 30 min)"},
    };
    ProgramProgressWidget widget(extrasTheme(), nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(widget.getTimeText(channel.add(row.start, row.end)), QString::fromUtf8(row.text));
    }
    // The log object has to exist before the call whose message it is to catch. A null programme
    // gives an empty text and a logged message.
    CriticalLog log;
    EXPECT_TRUE(widget.getTimeText(nullptr).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("getTimeText() - invalid program")));
}

// Descriptions come from plug-ins, so markup in them must reach the reader as the characters it is
// made of, while a line break still separates paragraphs.
TEST_F(ExtrasBlocks, AHostileDescriptionIsShownAsText)
{
    cardtest::ClipList playlist(nullptr, "Novelas", 0, PlaylistObject::ROLE_DEFAULT);
    cardtest::ContentPlugin plugin;
    const std::string hostile = "<b>bold</b><img src=\"file:///etc/passwd\"><a href=\"javascript:x\">link</a>\n"
                                "second line & more";
    ClipObject* clip = playlist.add<cardtest::ClipContent>(&plugin, "Clip", hostile, "canal", 3, 95);

    ExtrMediaInfoWidget block(extrasTheme(), nullptr);
    block.resize(500, 300);
    // Connected before the content is set, because the height is reported in the course of that
    // call.
    QSignalSpy heights(&block, &ExtrMediaInfoWidget::signal_heightChanged);
    block.setMediaContent(&playlist.list, clip);
    QTextDocument* document = block.getDescriptionArea()->document();
    EXPECT_EQ(document->toPlainText(),
              QStringLiteral("<b>bold</b><img src=\"file:///etc/passwd\"><a href=\"javascript:x\">link</a>\n"
                             "second line & more"));
    EXPECT_EQ(document->blockCount(), 2);
    // toHtml() writes a literal angle bracket as an entity, so a real tag in its output would mean
    // that the description had been parsed as rich text.
    EXPECT_FALSE(document->toHtml().contains(QStringLiteral("<img")));
    EXPECT_FALSE(document->toHtml().contains(QStringLiteral("<a ")));
    ASSERT_FALSE(heights.isEmpty());
    EXPECT_GT(heights.last().at(0).toInt(), 14);
    // The block itself is not shown here, so isVisible() would not do. isVisibleTo() tells whether
    // the child would appear once the block does.
    EXPECT_TRUE(block.getClipInfoWidget()->isVisibleTo(&block));
    EXPECT_FALSE(block.getProgramInfoWidget()->isVisibleTo(&block));
    cataloguetest::keepWidget(&block, QStringLiteral("catalogue_extras_hostile_description"));

    // Removal and reset differ: removal replaces the description with a notice and leaves the clip
    // details standing, while reset empties the text and hides the details too.
    block.dataRemoved();
    EXPECT_EQ(document->toPlainText(), QStringLiteral("No information is available for this item any more."));
    EXPECT_TRUE(block.getClipInfoWidget()->isVisibleTo(&block));
    block.reset();
    EXPECT_TRUE(document->toPlainText().isEmpty());
    EXPECT_FALSE(block.getClipInfoWidget()->isVisibleTo(&block));
}

TEST_F(ExtrasBlocks, ProgrammeBlockShowsChannelTimesAndProgress)
{
    TimedChannel channel("TV Cultura");
    // Twice as high as the label's 32 pixels, so the logo has to be scaled down to pass the check
    // below.
    QPixmap tall(40, 64);
    tall.fill(Qt::white);
    channel.list.setLogo(tall);
    const std::time_t start = bridgetest::localTime(20, 0);
    // 120 wide letters cannot fit a block of 500 pixels, so the title must be shortened and end in
    // an ellipsis. The line break in the description must give two paragraphs.
    FFProgram* program = channel.add(start, start + 5400, std::string(120, 'W'), "Notícias\ndo dia");
    CeClock::setTestClock(start + 600, kStillClock);

    ExtrMediaInfoWidget block(extrasTheme(), nullptr);
    block.resize(500, 300);
    block.setMediaContent(&channel.list, program);
    ExtrProgramInfoWidget* info = block.getProgramInfoWidget();
    EXPECT_EQ(info->getCurrentProgram(), program);
    EXPECT_EQ(info->getServiceLabel()->text(), QStringLiteral("TV Cultura"));
    EXPECT_EQ(info->getLogoLabel()->pixmap().height(), 32);
    EXPECT_EQ(info->getTimeLabel()->text(), QStringLiteral("20:00 - 21:30 (1 h 30 min)"));
    EXPECT_TRUE(info->getProgramLabel()->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(block.getDescriptionArea()->document()->blockCount(), 2);
    ProgressInfoAreaLogic* area = info->getProgressWidget()->getProgressArea();
    ASSERT_NE(progressTick(info->getProgressWidget()), nullptr);
    fireTimer(progressTick(info->getProgressWidget()));
    EXPECT_EQ(area->getBar()->value(), 11) << "10 of the 90 minutes gone";
    cataloguetest::keepWidget(&block, QStringLiteral("catalogue_extras_programme_block"));

    // A clip object leaves the programme block as it was, without programme.
    cardtest::ClipList playlist(nullptr, "Novelas", 0, PlaylistObject::ROLE_DEFAULT);
    ClipObject* clip = playlist.add<cardtest::ClipContent>(&channel.plugin, "Clip", "", "canal", 3, 95);
    // Handed to the programme part directly, because the surrounding block shows a clip in its
    // clip part. The current programme becomes null, but the channel name stays until something
    // replaces it.
    info->setMediaContent(&playlist.list, clip);
    EXPECT_EQ(info->getCurrentProgram(), nullptr);
    EXPECT_EQ(info->getServiceLabel()->text(), QStringLiteral("TV Cultura"));
    CeClock::useSystemClock();
}

// Runs three clips through one block, so each row also shows that the texts of the clip before are
// replaced.
TEST_F(ExtrasBlocks, ClipBlockShowsListUploaderViewsAndDuration)
{
    cardtest::ContentPlugin plugin;
    cardtest::ClipList playlist(&plugin, "Novelas", 0, PlaylistObject::ROLE_DEFAULT);
    const struct {
        const char* name;
        // 1 takes the singular, 0 and 2 the plural.
        int views;
        // Seconds appear just for clips under a minute: 59 gives "59 s", 600 gives "10 min", and
        // 3725, which is 1 h 2 min 5 s, loses its last 5 seconds.
        int seconds;
        const char* viewText;
        const char* durationText;
    } rows[] = {
        {"long", 1, 3725, "1 view", "Duration: 1 h 2 min"},
        {"short", 0, 59, "0 views", "Duration: 59 s"},
        {"many", 2, 600, "2 views", "Duration: 10 min"},
    };
    ExtrClipInfoWidget block(extrasTheme(), nullptr);
    block.resize(500, 140);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ClipObject* clip = playlist.add<cardtest::ClipContent>(&plugin, row.name, "", "canal", row.views, row.seconds);
        block.setMediaContent(&playlist.list, clip);
        EXPECT_EQ(block.getCurrentClip(), clip);
        EXPECT_EQ(block.getViewCountLabel()->text(), QString::fromUtf8(row.viewText));
        EXPECT_EQ(block.getDurationLabel()->text(), QString::fromUtf8(row.durationText));
        EXPECT_EQ(block.getUploaderLabel()->text(), QStringLiteral("canal"));
        EXPECT_EQ(block.getListTitleLabel()->text(), QStringLiteral("Novelas"));
    }
    // A playlist object leaves the block as it was.
    block.reset();
    // The list itself is passed as the object. The reset before it matters: without it the last
    // row's clip and title would still be there and the checks could not tell that the playlist
    // was ignored.
    block.setMediaContent(&playlist.list, &playlist.list);
    EXPECT_EQ(block.getCurrentClip(), nullptr);
    EXPECT_TRUE(block.getTitleLabel()->text().isEmpty());

    // With pictures off an outside picture changes nothing.
    block.showPreviewImage(false);
    QPixmap picture(100, 100);
    picture.fill(Qt::red);
    block.setPreviewImage(picture);
    EXPECT_TRUE(block.getPictureLabel()->pixmap().isNull());
}

// Follows one page through a change of list, a late picture, the removal of the shown object and
// the choice of its height. The lists' signals are emitted by hand, so each step happens exactly
// where the test wants it.
TEST_F(ExtrasBlocks, InformationPageFollowsItsListAndSizesToTheTallerColumn)
{
    cardtest::ContentPlugin plugin;
    cardtest::ClipList first(&plugin, "Novelas", 0, PlaylistObject::ROLE_DEFAULT);
    cardtest::ClipList second(&plugin, "Esportes", 1, PlaylistObject::ROLE_DEFAULT);
    ClipObject* clip = first.add<cardtest::ClipContent>(&plugin, "Abertura", "A abertura.", "canal", 3, 95);
    ClipObject* other = second.add<cardtest::ClipContent>(&plugin, "Gol", "O gol.", "canal", 3, 30);
    QPixmap picture(480, 360);
    picture.fill(Qt::red);

    ExtrMediaInfoPage programmePage(extrasTheme(), nullptr);
    programmePage.setMediaContent(&first.list, clip);
    // The picture stays on the clip after this step, which is why the second page below has one as
    // soon as it is given the same clip.
    clip->setLogo(picture);
    emit first.list.signal_logoUpdated(&first.list, clip);
    EXPECT_FALSE(programmePage.getPreviewImage()->hasPicture()); // no preview on this page

    ExtrMediaInfoPage page(extrasTheme(), nullptr);
    page.resize(900, 600);
    page.showPreviewImageWidget(true);
    page.socialMediaAvailable(true);
    page.setMediaContent(&first.list, clip);
    EXPECT_TRUE(page.getPreviewImage()->hasPicture());
    page.reset();
    EXPECT_FALSE(page.getPreviewImage()->hasPicture());

    // After a switch to another list, the first list's reports do nothing.
    page.setMediaContent(&second.list, other);
    // This clip has no picture yet. The preview stays visible with its outline, unlike after a
    // removal, when it is hidden.
    EXPECT_FALSE(page.getPreviewImage()->hasPicture()); // the empty outline
    EXPECT_TRUE(page.getPreviewImage()->isVisibleTo(&page));
    emit first.list.signal_objectIsToRemoved(&first.list, clip);
    EXPECT_EQ(page.getMediaObject(), other);
    other->setLogo(picture);
    emit second.list.signal_logoUpdated(&second.list, other);
    EXPECT_TRUE(page.getPreviewImage()->hasPicture());

    // The shown object leaves its list: the no-data text, no picture, no
    // recommenders.
    page.setRecommenders({recommendation(QStringLiteral("Ana"), QString(), QString(), QStringLiteral("twitter"))});
    emit second.list.signal_objectIsToRemoved(&second.list, other);
    EXPECT_EQ(page.getMediaObject(), nullptr);
    EXPECT_EQ(page.getInfoWidget()->getDescriptionArea()->toPlainText(),
              QStringLiteral("No information is available for this item any more."));
    EXPECT_FALSE(page.getPreviewImage()->isVisibleTo(&page));
    // One recommender was set just before the removal, so the zero shows that the list was emptied
    // and not merely never filled.
    EXPECT_EQ(page.getRecommenders()->getList()->count(), 0);

    // Height: the taller of the left column and the recommenders.
    page.setPreferredPageHeight(300);
    page.slot_infoWidgetHeightChanged(200);
    // The left column comes to 447 with the picture shown, more than the preferred 300, so it
    // decides the height.
    EXPECT_EQ(page.minimumHeight(), 200 + 7 + 240);
    page.showPreviewImageWidget(false);
    // Reported again after the picture is switched off. The left column is now lower than 300, and
    // the preferred height becomes the minimum.
    page.slot_infoWidgetHeightChanged(200);
    EXPECT_EQ(page.minimumHeight(), 300);
}

// Encodes a plain picture in memory, so the server can answer with real PNG data and no file is
// needed.
QByteArray png(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, since a buffer has no file suffix to derive it from, and the
    // buffer must already be open for writing.
    image.save(&buffer, "PNG");
    return bytes;
}

// What the desktop would have opened, while it exists.
struct OpenedUrls {
    // Puts a recording function in place of the opener and keeps the one it replaces. The function
    // holds this object's address, so the object must stay where it was made for as long as it is
    // installed.
    OpenedUrls()
    {
        previous = WebAccess::setUrlOpener([this](const QUrl& url) {
            urls.append(url);
            // Reports success to the caller, although the address is just noted and nothing is
            // opened.
            return true;
        });
    }
    // Restores the earlier opener, since the installed function must not be called once this
    // object is gone.
    ~OpenedUrls() { WebAccess::setUrlOpener(previous); }
    QList<QUrl> urls;
    WebAccess::UrlOpener previous;
};

TEST_F(ExtrasBlocks, RecommendersShowPicturesFromTheServerAndOpenOnlyWebLinks)
{
    const QByteArray picture = png(QSize(64, 48), Qt::red);
    // The handler refers to the picture by reference, so the picture is declared first and
    // outlives the server. Any target other than the one picture gets a 404.
    HttpTestServer server([&](const HttpTestServer::Request& request) {
        HttpTestServer::Response response;
        if (request.target == "/ana.png") {
            response.headers = {"Content-Type: image/png"};
            response.body = picture.toStdString();
        } else {
            response.status = 404;
        }
        return response;
    });
    ASSERT_GT(server.port(), 0);
    const QString ana = QString::fromStdString(server.url("/ana.png"));

    ScmRecommenderListWidget widget(extrasTheme(), nullptr);
    widget.resize(210, 400);
    widget.show();
    widget.reset();
    EXPECT_EQ(widget.getTitleLabel()->text(), QStringLiteral("Recommended by"));
    // Three kinds of link: a web address, a local file and a script. Ana alone has a picture
    // address, and Caio's network is one without an icon.
    widget.setRecommenders({recommendation(QStringLiteral("Ana"), ana, QStringLiteral("https://friends.example/ana"),
                                           QStringLiteral("Twitter")),
                            recommendation(QStringLiteral("Bia"), QString(), QStringLiteral("file:///etc/passwd"),
                                           QStringLiteral("facebook")),
                            recommendation(QStringLiteral("Caio"), QString(), QStringLiteral("javascript:alert(1)"),
                                           QStringLiteral("nonetwork"))});
    QListWidget* list = widget.getList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Twitter\nAna"));
    EXPECT_EQ(list->item(0)->type(), ScmRecommenderListWidgetItem::ItemType);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    auto decoration = [&](int row) { return list->item(row)->data(Qt::DecorationRole).value<QPixmap>(); };
    // The size tells the two pictures apart: the network's icon is 32 by 32, while the downloaded
    // 64 by 48 picture becomes 32 by 24 when fitted to the same width.
    EXPECT_EQ(decoration(0).size(), QSize(32, 32)); // the network's icon first
    EXPECT_TRUE(decoration(2).isNull());            // no icon for this network

    // A click opens the link also while the picture is still on its way.
    OpenedUrls opened;
    CriticalLog log;
    for (int row = 0; row < 3; ++row)
        widget.slot_recommenderItemClicked(list->item(row));
    // Three clicks leave one address, the https one; the other two schemes are turned away and the
    // refusal is logged.
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.first(), QUrl(QStringLiteral("https://friends.example/ana")));
    EXPECT_TRUE(log.contains(QStringLiteral("refused to open")));

    // qWaitFor keeps the event loop running, which the download needs to finish. It returns as
    // soon as the size changes; the 20 seconds are the upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return decoration(0).size() == QSize(32, 24); }, 20000));
    EXPECT_EQ(decoration(0).toImage().pixelColor(16, 12), QColor(Qt::red));
    // A single request: rows without a picture address must not ask the server for anything.
    EXPECT_EQ(server.requestCount(), 1u);
    cataloguetest::keepWidget(&widget, QStringLiteral("catalogue_extras_recommenders"));

    // A second call leaves only its own rows.
    widget.setRecommenders({recommendation(QStringLiteral("Dora"), ana, QString(), QStringLiteral("linkedin"))});
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("linkedin\nDora"));

    const int title = widget.getTitleLabel()->height();
    // The preferred height covers title and list together. A height equal to the title leaves
    // nothing for the list and is refused with a message; one pixel more is accepted and gives a
    // list 1 pixel high.
    widget.setPreferredHeight(title);
    EXPECT_TRUE(log.contains(QStringLiteral("setPreferredHeight() - invalid height")));
    widget.setPreferredHeight(title + 1);
    EXPECT_EQ(list->height(), 1);
}

} // namespace
