#pragma once
// A named pipe put in place of a file at the moment this process opens it:
// what another program renaming a pipe over the file between a look at the
// path and its open leaves behind, made certain instead of raced for.
//
// The test program's own open() stands in front of the C library's; it does
// nothing but pass the call on while no swap is waiting. Threads: any.

#include <filesystem>

namespace tolvane::testing {

class PipeBeforeOpen {
public:
    // The next open of `target` first renames a new link to `pipe` (an
    // existing named pipe in the same file system) over it.
    PipeBeforeOpen(std::filesystem::path target, std::filesystem::path pipe);
    PipeBeforeOpen(const PipeBeforeOpen&) = delete;
    PipeBeforeOpen& operator=(const PipeBeforeOpen&) = delete;
    // A swap that has not happened is called off.
    ~PipeBeforeOpen();

    // Whether an open of the target has met the pipe.
    bool swapped() const;
};

}  // namespace tolvane::testing
