#pragma once
// Addresses as this subsystem quotes and sends them: user information typed
// into an address ("http://me:secret@gpu-box:11434") is cut out before the
// address is requested, derived into a management root, written into a
// message, a log line or a record. Credentials travel only as the provider's
// API key, and only where a request is meant to carry it.
//
// Pure; any thread.

#include <string>
#include <string_view>

namespace tolvane::gpu_coordination {

// `url` without anything up to and including the last "@" of its authority
// (the part after the scheme's ":" and its slashes, up to the first "/", "\",
// "?" or "#"); unchanged when it has no scheme or no "@" there.
std::string strip_user_info(std::string_view url);

}  // namespace tolvane::gpu_coordination
