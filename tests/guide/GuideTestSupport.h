#pragma once

#include "GuideModel.h"
#include "ScreenTestSetUp.h"
#include "UiTestSupport.h"

#include "DictionaryHandler.h"
#include "ScreenGeometryUtils.h"
#include "ThemeResources.h"

#include <QGraphicsScene>

#include <memory>

namespace guidetest {

// A GUI test of the guide: the 1280 x 720 screen, the program's fonts, the
// theme's style sheet and the English texts, over the bridge tests'
// environment; the engine's clock stands still at the fixture's time.
class GuideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen = std::make_unique<uitest::ScreenTestSetUp>();
        setClock(at(2026, 1, 31, 14, 30));
    }
    void TearDown() override
    {
        bridgetest::processEvents();
        CeClock::useSystemClock();
        screen.reset();
    }

    // Channels "Canal 1".. with an hour-long programme every hour from the
    // first to the last hour (of days counted from 31 January 2026).
    void fillHourly(int channels, int firstHour, int lastHour)
    {
        for (int c = 0; c < channels; ++c) {
            FakeService* service = guide.addService("Canal " + std::to_string(c + 1));
            for (int h = firstHour; h < lastHour; ++h) {
                const std::time_t start = at(2026, 1, 31, 0) + std::time_t(h) * 3600;
                guide.addProgram(service, start, start + 3600,
                                 "Programa " + std::to_string(c + 1) + "." + std::to_string(h));
            }
        }
        guide.publish();
    }

    std::unique_ptr<uitest::ScreenTestSetUp> screen;
    GuideModel guide;
};

} // namespace guidetest
