#pragma once
// Random (version 4) UUIDs in their 36-character hyphenated lowercase form.
// The generator is kept per thread and seeded from the operating system.

#include <string>

namespace tolvane {

std::string uuid_v4();

}  // namespace tolvane
