// The programme guide in the running program over the sample multiplexes:
// the engine loads the real broadcast plug-in and the middleware's plug-ins,
// the virtual stick plays the two multiplexes, a scan of their location finds
// the six services and their week of guide, and the guide shows them. The
// clocks stand on the second day of the sample guide.
#include "ProgramOverTheStick.h"

#include "ESGTableProcessThread.h"
#include "ESGView.h"
#include "ESGViewControl.h"
#include "GuideTheme.h"
#include "ProgramItemRole.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QTableWidget>

#include <cstdlib>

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

// Where a table cell lies in the guide's scene.
QRectF sceneRectOf(QTableWidget* table, QTableWidgetItem* item)
{
    const QRect inViewport = table->visualItemRect(item);
    QWidget* embedded = table->window();
    QGraphicsProxyWidget* proxy = embedded->graphicsProxyWidget();
    if (!proxy)
        return QRectF();
    const QPoint topLeft = table->viewport()->mapTo(embedded, inViewport.topLeft());
    return proxy->mapRectToScene(QRectF(topLeft, inViewport.size()));
}

// Pixels of the cell's area close to the colour.
int pixelsOf(const QImage& image, const QRectF& area, const QColor& colour)
{
    int count = 0;
    const QRect pixels = area.toAlignedRect().intersected(image.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            if (std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green()) +
                    std::abs(seen.blue() - colour.blue()) < 30)
                ++count;
        }
    }
    return count;
}

TEST_F(GuideOverTheStick, TheGuideShowsTheSampleMultiplexes)
{
    ASSERT_NO_FATAL_FAILURE(scanSampleMultiplexes(60000, 20000));
    FFServices* services = control->getServices();
    // As after a first scan, the first channel plays: the receiver tunes to
    // its multiplex, which carries the four Orvik services, and takes in the
    // guide of each of them, a service at a time. (What the scan itself
    // caught of the guide depends on how soon each multiplex told its
    // services' names.)
    control->play(services->getService(0));
    QList<int> multiplex;
    for (int c = 0; c < services->getSize(); ++c) {
        if (services->getService(c)->getTitle().contains(QLatin1String("Orvik")))
            multiplex << c;
    }
    ASSERT_EQ(multiplex.size(), 4);
    ASSERT_TRUE(waitFor(
        [&] {
            for (int c : multiplex) {
                if (services->getService(c)->count() == 0)
                    return false;
            }
            return true;
        },
        60000));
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

    // Each of those services' columns shows its programmes of the week, each
    // in the slot of its start.
    for (int c : multiplex) {
        FFService* shown = services->getService(c);
        SCOPED_TRACE(shown->getTitle().toStdString());
        QStringList titles;
        for (int r = 0; r < table->rowCount(); ++r) {
            view->setDataForTableWidgetItemIndex(r, c);
            titles << table->item(r, c)->data(ProgramItemRole::ITEM_ROLE_TITLE).toString();
        }
        for (int j = 0; j < shown->count(); ++j) {
            const QDateTime start = shown->getProgram(j)->getStartDateTime();
            if (start.date() >= QDateTime::fromSecsSinceEpoch(kGuideDay).date() &&
                start.date() < QDateTime::fromSecsSinceEpoch(kGuideDay).date().addDays(7)) {
                EXPECT_TRUE(titles.contains(shown->getProgram(j)->getTitle())) << j;
            }
        }
    }

    // On screen, the title of the programme on air is in the selected colour;
    // that of a programme later on is not (focused and selected cells aside,
    // which fill with it).
    const QImage image = uitest::renderScene(*guideControl->getScene(), QRectF(0, 0, 1280, 720));
    uitest::keepImage(image, QStringLiteral("guide-sample-multiplexes"));
    const QColor selected = guideRgbaColor(guideTheme(ESG_PROPERTIES_FILENAME), "selected-color", "4c8aa5ff");
    using namespace ProgramItemRole;
    int onAirSeen = 0;
    int laterSeen = 0;
    for (int c : multiplex) {
        for (int r = 0; r < table->rowCount(); ++r) {
            view->setDataForTableWidgetItemIndex(r, c);
            QTableWidgetItem* cell = table->item(r, c);
            if (cell->data(ITEM_ROLE_ID).toString().isEmpty() || cell->data(ITEM_ROLE_FOCUSED).toBool() ||
                cell->data(ITEM_ROLE_SELECTED).toBool() ||
                !table->viewport()->rect().contains(table->visualItemRect(cell)))
                continue;
            const QRectF area = sceneRectOf(table, cell);
            ASSERT_FALSE(area.isEmpty());
            SCOPED_TRACE(cell->data(ITEM_ROLE_TITLE).toString().toStdString());
            if (cell->data(ITEM_ROLE_PLAYING_NOW).toBool()) {
                EXPECT_GT(pixelsOf(image, area, selected), 0);
                ++onAirSeen;
            } else {
                EXPECT_EQ(pixelsOf(image, area, selected), 0);
                ++laterSeen;
            }
        }
    }
    EXPECT_GT(onAirSeen, 0);
    EXPECT_GT(laterSeen, 0);
}

} // namespace
