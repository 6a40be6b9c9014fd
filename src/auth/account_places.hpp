#pragma once
// Where the account's pair is kept, the clock its expiries and pauses are
// read on, and where the background refresh runs, handed to every account
// flow (the commands and the set-up hook use application_places(); tests
// bind a temporary folder and a manual or virtual clock).

#include <filesystem>
#include <optional>

#include "infra/clock.hpp"
#include "infra/executor.hpp"
#include "infra/waitable_clock.hpp"

namespace tolvane::auth {

// Where the background refresh runs, and the clock its waits go by, which
// reads the same time as the flows' clock.
struct BackgroundRefresh {
    Executor& executor;
    const WaitableClock& clock;
};

struct AccountPlaces {
    std::filesystem::path app_dir;
    const Clock& clock;
    // For the background refresh that sign-in and registration start; a flow
    // given none (run on its own, as in a test) starts no loop.
    std::optional<BackgroundRefresh> background;
};

// The application directory, the real clock and a thread of its own for the loop.
AccountPlaces application_places();

}  // namespace tolvane::auth
