#pragma once
// The process's soft limit on open descriptors: raised for what the process
// itself holds, while every program it starts gets the limit the process was
// given. A program handed a limit far above the usual 1,024 may size its
// tables by it or wait with select(), which cannot take a descriptor past
// 1,023; ffmpeg, the engines and the players never need more than they were
// given.
//
// Errors: none; a limit that cannot be raised stays as it was. Threads: any.

#include <cstddef>

namespace tolvane {

// Raises the soft limit to `wanted`, or to the hard limit when that is lower;
// never lowers it. The soft limit in force before the first raise that
// changed it is the one the programs the process starts are given. Answers the
// soft limit now in force (0 when it cannot be read).
std::size_t raise_descriptor_soft_limit(std::size_t wanted);

// For a new process between fork and exec: puts back the soft limit the
// process was given, when a raise changed it. Async-signal-safe (plain system
// calls, no lock); a limit that cannot be put back stays raised.
void restore_given_descriptor_limit();

}  // namespace tolvane
