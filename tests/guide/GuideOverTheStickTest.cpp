// The programme guide in the running program over the sample multiplexes:
// the engine loads the real broadcast plug-in and the middleware's plug-ins,
// the virtual stick plays the two multiplexes, a scan of their location finds
// the six services and their week of guide, and the guide shows them. The
// clocks stand on the second day of the sample guide.
#include "ProgramOverTheStick.h"

#include "ESGTableProcessThread.h"
#include "ESGView.h"
#include "ESGViewControl.h"
#include "ProgramItemRole.h"

#include <QGraphicsScene>
#include <QTableWidget>

namespace {

using bridgetest::waitFor;

const std::time_t kGuideDay = guidetest::ProgramOverTheStick::guideDay();

class GuideOverTheStick : public guidetest::ProgramOverTheStick {
protected:
    void SetUp() override
    {
        ProgramOverTheStick::SetUp();
        ASSERT_NO_FATAL_FAILURE(startProgram(QStringLiteral("guide-stick"), 50));
    }
};

TEST_F(GuideOverTheStick, TheGuideShowsTheSampleMultiplexes)
{
    ASSERT_NO_FATAL_FAILURE(scanSampleMultiplexes(60000, 20000));
    FFServices* services = control->getServices();
    // As after a first scan, the first channel plays: the receiver tunes to its
    // multiplex and takes in its guide, a service at a time. (What the scan
    // itself caught of the guide depends on how soon each multiplex told its
    // services' names.) Wait for the first programmes.
    control->play(services->getService(0));
    int richest = -1;
    ASSERT_TRUE(waitFor(
        [&] {
            for (int c = 0; c < services->getSize(); ++c)
                if (services->getService(c) && services->getService(c)->count() > 0 &&
                    (richest < 0 || services->getService(c)->count() > services->getService(richest)->count()))
                    richest = c;
            return richest >= 0;
        },
        60000));
    // A few engine seconds more for the services that follow.
    bridgetest::waitFor([] { return false; }, 3000);
    send(Action::SHOW_ESG);
    auto* guideControl = qobject_cast<ESGViewControl*>(control->getEsgViewControl());
    ASSERT_NE(guideControl, nullptr);
    ESGView* view = guideControl->getView();
    // The table follows the channel model at the next refresh tick.
    view->slot_servicesListUpdated(services);
    view->slot_tptTimerTimeout();
    guideControl->start(nullptr, false);
    QTableWidget* table = view->getTable();
    ASSERT_EQ(table->columnCount(), 6);
    ASSERT_GT(table->rowCount(), 0);

    // That service's column shows its programmes, each in the slot of its start.
    QStringList titles;
    for (int r = 0; r < table->rowCount(); ++r) {
        view->setDataForTableWidgetItemIndex(r, richest);
        titles << table->item(r, richest)->data(ProgramItemRole::ITEM_ROLE_TITLE).toString();
    }
    FFService* shown = services->getService(richest);
    for (int j = 0; j < shown->count(); ++j) {
        const QDateTime start = shown->getProgram(j)->getStartDateTime();
        if (start.date() >= QDateTime::fromSecsSinceEpoch(kGuideDay).date() &&
            start.date() < QDateTime::fromSecsSinceEpoch(kGuideDay).date().addDays(7))
            EXPECT_TRUE(titles.contains(shown->getProgram(j)->getTitle())) << j;
    }
    const QImage image = uitest::renderScene(*guideControl->getScene(), QRectF(0, 0, 1280, 720));
    EXPECT_FALSE(uitest::isBlank(image));
    uitest::keepImage(image, QStringLiteral("guide-sample-multiplexes"));
}

} // namespace
