#pragma once
// What every model download is handed in place of the application: the
// account state (cloud address, refresh), where the application directory is
// (the token store and the `ckpt` folder the files land in), the clock, and
// the limits and stop request of this download.

#include <chrono>
#include <stop_token>

#include "auth/account_places.hpp"
#include "auth/auth_state.hpp"

namespace tolvane::model_download {

// A transfer that receives no byte for this long is given up, so a dead
// connection cannot hold a download (and its temporary file) for ever.
inline constexpr std::chrono::seconds DEFAULT_STALL_TIMEOUT{60};

// How a streamed file's temporary name is formed (destination.hpp): its
// extension replaced by "tmp", or ".tmp" appended where several files of one
// folder share a stem (x.onnx and x.onnx_data).
enum class TemporaryName { ExtensionReplaced, Appended };

struct DownloadContext {
    auth::AuthState& state;
    auth::AccountPlaces places;
    std::chrono::seconds stall_timeout = DEFAULT_STALL_TIMEOUT;
    // A requested stop abandons the download when its next piece arrives.
    std::stop_token stop;
    TemporaryName temporary_name = TemporaryName::ExtensionReplaced;
};

}  // namespace tolvane::model_download
