#pragma once
// Hands a URL to the desktop's default handler (the browser, the mail
// program). Errors: a failure to launch is logged and returned as its text.
// Threads: main thread.

#include <string>

#include "infra/result.hpp"

namespace tolvane::shell {

TextResult<void> open_with_system(const std::string& url);

}  // namespace tolvane::shell
