#pragma once

#include <functional>

class UIControl;

// The program's start-up, run and shut-down; main() only calls it. Returns
// the exit code: 0 after handing the message over to a running instance, -1
// when the theme has no "theme.svg", otherwise the event loop's result.
// A test program may pass `started`, called on the GUI thread right after
// the controller started.
int velkMain(int argc, char** argv, const std::function<void(UIControl*)>& started = {});
