#pragma once
// A folder whose files go while a removal runs, as a database connection that
// closes takes its write-ahead files or a save renames its temporary file:
// `count` files are written into `folder`, then `remove` runs on the caller's
// thread while another thread removes the files, last first. The call returns
// when both are done.

#include <filesystem>
#include <functional>

namespace tolvane::testing {

void while_files_go(const std::filesystem::path& folder, int count,
                    const std::function<void()>& remove);

}  // namespace tolvane::testing
