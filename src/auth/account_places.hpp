#pragma once
// Where the account's pair is kept, the clock its expiries and pauses are
// read on, and where the background refresh runs, handed to every account
// flow (the commands and the set-up hook use application_places(); tests
// bind a temporary folder and a manual clock).

#include <chrono>
#include <filesystem>

#include "infra/clock.hpp"
#include "infra/executor.hpp"

namespace tolvane::auth {

struct AccountPlaces {
    std::filesystem::path app_dir;
    const Clock& clock;
    // Runs the background refresh that sign-in and registration start; a flow
    // given none (run on its own, as in a test) starts no loop.
    Executor* background = nullptr;
    // The longest real pause between two readings of `clock` in the background
    // refresh's waits (see cancellation_token.hpp).
    std::chrono::milliseconds clock_reading_interval{1000};
};

// The application directory, the real clock and a thread of its own for the loop.
AccountPlaces application_places();

}  // namespace tolvane::auth
