#pragma once
// The modes a chat host plays with the server's scripted faults: a silent host
// has every chat route never answer, a redirecting one has every chat route
// answer `redirect_status` with a Location under REDIRECT_TARGET. The faults
// are set on the routes under `prefix` and nothing else, so an image server
// sharing the port keeps answering; clearing the fault script ends the mode.
//
// The redirect targets serve what the route would have answered, so a client
// that follows a redirect gets a plausible answer, and each such request is
// flagged as a followed redirect.

#include <memory>
#include <string>

#include "chat_host/chat_host_mode.hpp"
#include "chat_host/misuse_log.hpp"
#include "shared/fault_script.hpp"
#include "shared/route_table.hpp"

namespace tolvane::standins::chat_host {

void script_mode_faults(FaultScript& faults, const std::string& prefix, ChatHostMode mode,
                        int redirect_status);

// `answers` holds the chat routes under `prefix` as a host that does not redirect serves them.
void add_redirect_targets(RouteTable& routes, const std::string& prefix,
                          std::shared_ptr<const RouteTable> answers,
                          std::shared_ptr<MisuseLog> misuses);

}  // namespace tolvane::standins::chat_host
