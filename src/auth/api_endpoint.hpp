#pragma once
// Which endpoints the authenticated API client appends to the cloud's base
// address. The bearer token may only ever reach the configured host, so an
// endpoint is a path of that host and nothing that could change where the
// request goes: it begins with exactly one "/" (anything else would run on
// into the host name or the user part: "https://api.example" + ".evil.io"),
// and it holds no "\", no control character and no ".." segment, also not
// one spelled with percent escapes ("%2e%2e", ".%2E"). The empty endpoint
// names the base address itself. A query or fragment is not inspected.
//
// Errors: "Invalid endpoint: {}" with the endpoint as given.
// Threads: any.

#include <string_view>

#include "infra/result.hpp"

namespace tolvane::auth {

TextResult<void> check_api_endpoint(std::string_view endpoint);

}  // namespace tolvane::auth
