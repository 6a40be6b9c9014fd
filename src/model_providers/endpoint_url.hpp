#pragma once
// The address rules every stored provider address obeys, and the one test of
// whether an address sends in the clear to another machine.
//
// Both validators trim white space, parse the text as an absolute URL and
// accept only http and https with a host, no query, no fragment and no user
// information; they return the address as typed (case and port unchanged)
// without trailing slashes. The endpoint address also gets "/v1" when it has
// no path. Errors are the user sentences:
//   "Endpoint URL is required." / "Management URL is required."
//   "Invalid URL: {}"                       the parser's reason
//   "Unsupported URL scheme '{}' — use http or https."
//   "URL must include a host."
//   "Endpoint URL must not include a query string or fragment."
//   "Management URL must not include a query string or fragment."
//   "Credentials in the server address are not supported"
// An endpoint address is refused with user information too: a password typed
// there would otherwise be stored, shown and sent with every request, beside
// the API key that is meant to carry the credential.
//
// Pure; any thread.

#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::model_providers {

TextResult<std::string> validate_endpoint_url(std::string_view typed);
TextResult<std::string> validate_management_url(std::string_view typed);

// Whether `url` is plain http to a host other than this machine: not
// "localhost" (any case), not an IPv4 address in 127.0.0.0/8 and not [::1].
// An address that does not parse is not.
bool is_plain_http_to_other_machine(std::string_view url);

}  // namespace tolvane::model_providers
