#pragma once

#include <memory>

class DictionaryHandler;

namespace uitest {

class ThemeStyleSheet;

// What a screen's GUI test runs in, over a test environment's QApplication:
// the 1280 x 720 screen, the program's fonts (loaded once per program), the
// theme's style sheet and the English texts as the program loads them.
class ScreenTestSetUp {
public:
    ScreenTestSetUp();
    ~ScreenTestSetUp();
    ScreenTestSetUp(const ScreenTestSetUp&) = delete;
    ScreenTestSetUp& operator=(const ScreenTestSetUp&) = delete;

private:
    std::unique_ptr<ThemeStyleSheet> _styleSheet;
    std::unique_ptr<DictionaryHandler> _dictionary;
};

} // namespace uitest
