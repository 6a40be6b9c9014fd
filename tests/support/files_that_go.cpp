/*
 * Sets two threads loose on one folder at the same moment, using a latch that both must reach. The
 * jthread joins as it leaves scope, even when `remove` throws.
 */
#include "support/files_that_go.hpp"

#include <latch>
#include <string>
#include <system_error>
#include <thread>

#include "support/temp_dir.hpp"

namespace tolvane::testing {

void while_files_go(const std::filesystem::path& folder, int count,
                    const std::function<void()>& remove) {
    const auto file = [&folder](int i) { return folder / (std::to_string(i) + ".md"); };
    for (int i = 0; i < count; ++i) write_file(file(i), "x");
    std::latch start(2);
    std::jthread remover([&] {
        start.arrive_and_wait();
        for (int i = count - 1; i >= 0; --i) {
            std::error_code ignored;
            // The other removal may have taken this file already, so an error here is expected.
            std::filesystem::remove(file(i), ignored);
        }
    });
    start.arrive_and_wait();
    remove();
}

}  // namespace tolvane::testing
