#pragma once
// The identity of a GPU host throughout coordination: "host:port" of an
// address, with the host as the URL standard serialises it (a lower-case
// domain, a dotted IPv4 address, a bracketed IPv6 address) and the port the
// explicit one or the scheme's default. Pools, readings, refusals, waits and
// events are keyed by it; the local pool has none and logs as "local".
//
// The address is trimmed of Unicode white space and parsed by the ComfyUI
// client's address parser, so only http, https, ws and wss addresses have a
// key; a host outside ASCII (which would need IDNA) has none either.
//
// Pure; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace tolvane::gpu_coordination {

// None when the text does not parse as such an address or its host is empty.
std::optional<std::string> host_key(std::string_view url);

}  // namespace tolvane::gpu_coordination
