#pragma once
// Where the account's pair is kept and the clock its expiries and pauses are
// read on, handed to every account flow (the commands bind the application
// directory and the real clock; tests bind a temporary folder and a manual
// clock).

#include <filesystem>

#include "infra/clock.hpp"

namespace tolvane::auth {

struct AccountPlaces {
    std::filesystem::path app_dir;
    const Clock& clock;
};

}  // namespace tolvane::auth
