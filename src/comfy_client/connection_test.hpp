#pragma once
// The Settings screen's "Test connection": an address as typed, normalised
// and probed without reading or writing the settings. Never an error: a
// refused address or a failed probe is `ok` false with the sentence in
// `error` (a probe's failure with its kind and record beside it) and every
// other field empty. Threads: any; blocking.

#include <string_view>

#include "comfy_client/comfy_server.hpp"
#include "comfy_client/records.hpp"

namespace tolvane::imagegen::comfy {

ComfyConnectionInfo test_connection(std::string_view typed, ServerTimeouts timeouts = {});

}  // namespace tolvane::imagegen::comfy
