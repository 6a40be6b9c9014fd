#pragma once
// Random (version 4) UUIDs in their 36-character hyphenated lowercase form.
// The bytes come from infra/crypto's random bytes. Never fails; any thread.

#include <string>

namespace tolvane {

std::string uuid_v4();

}  // namespace tolvane
