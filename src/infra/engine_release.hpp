#pragma once
// What an engine gives the application's shutdown: a way to stop its running
// work at the next check, and a way to drop its loaded models (under its own
// load lock, so a load in flight ends first). The shutdown raises every
// engine's flags before it drops any engine's models.
//
// Threads: both are called from the shutdown's thread.

#include <functional>
#include <string_view>

namespace tolvane {

struct EngineRelease {
    // The engine's module, as the shutdown's order names it.
    std::string_view name;
    std::function<void()> raise_abort_flags;
    std::function<void()> drop_models;
};

}  // namespace tolvane
