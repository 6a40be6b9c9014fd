#pragma once
// A line the page writes to the program's log through the shim's log(), for what
// only the webview sees (a clip it would not play): {"log": level, "text": text},
// the level "error", "warn" or "info" and the text a string, nothing else beside.
// nullopt for any other message, which is then read as a call.
// Threads: any. Shell-internal.

#include <optional>
#include <string>
#include <string_view>

#include "infra/log.hpp"

namespace tolvane::shell {

struct PageLogLine {
    log::Level level;
    std::string text;
};

std::optional<PageLogLine> read_page_log_line(std::string_view message);

}  // namespace tolvane::shell
