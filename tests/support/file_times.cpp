/*
 * Sets a file's modification time through utimensat and throws when that fails, so that no test
 * goes on with a wrong age.
 */
#include "support/file_times.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <stdexcept>

namespace tolvane::testing {

void set_modification_time(const std::filesystem::path& path, Clock::WallTime when) {
    using namespace std::chrono;
    const auto since_epoch = when.time_since_epoch();
    const auto seconds = duration_cast<std::chrono::seconds>(since_epoch);
    // The first entry is the access time, left as it is. The second splits the time: 1.5 s after
    // the epoch gives 1 and 500000000.
    const timespec times[2] = {
        {.tv_sec = 0, .tv_nsec = UTIME_OMIT},
        {.tv_sec = static_cast<time_t>(seconds.count()),
         .tv_nsec = static_cast<long>(duration_cast<nanoseconds>(since_epoch - seconds).count())},
    };
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        throw std::runtime_error("utimensat failed for " + path.string());
    }
}

}  // namespace tolvane::testing
