#pragma once
// The CPU time (user and system) that this process's ended children have used
// so far, for benchmarks that compare work done through ffmpeg children.

#include <sys/resource.h>

namespace tolvane::bench {

inline double children_cpu_seconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace tolvane::bench
