#pragma once
// What the start-up sweeps of the data folder share: every entry of a folder
// that `picks` chooses is removed whole; one that cannot be removed is logged
// as a warning ("could not remove what {what} left") and left for the next
// start. A folder that cannot be listed removes nothing.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

namespace tolvane::project {

// Answers how many entries went.
std::size_t remove_entries_where(
    const std::filesystem::path& folder,
    const std::function<bool(const std::filesystem::directory_entry&)>& picks,
    std::string_view what);

}  // namespace tolvane::project
