/*
 * Formats a time point by splitting it into a calendar day and the time within it.
 */
#include "infra/time_format.hpp"

#include <fmt/format.h>

namespace tolvane {

std::string rfc3339_utc(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // Rounds down, not toward zero, so the time of day is never negative: half a second before
    // 1970 is 1969-12-31, 23:59:59.5.
    const auto day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss time{floor<nanoseconds>(when - day)};
    std::string out =
        fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", static_cast<int>(date.year()),
                    static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                    time.hours().count(), time.minutes().count(), time.seconds().count());
    const auto nanos = time.subseconds().count();
    if (nanos != 0) {
        // 120'000'000 ns gives ".120"; 1'500 ns is no whole number of microseconds and gives
        // ".000001500".
        if (nanos % 1'000'000 == 0) {
            out += fmt::format(".{:03}", nanos / 1'000'000);
        } else if (nanos % 1'000 == 0) {
            out += fmt::format(".{:06}", nanos / 1'000);
        } else {
            out += fmt::format(".{:09}", nanos);
        }
    }
    return out + "+00:00";
}

}  // namespace tolvane
