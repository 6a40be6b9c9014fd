#pragma once
// The script injected at document start into the main frame: it gives the
// interface window.__TOLVANE_IPC__ with invoke(name, args) (resolves with the
// result, rejects with the plain error text or, for an error with a kind, an
// Error with that text as its message and the kind's name as its `kind`),
// listen(name, handler) and once(name, handler) (resolve with an unlisten
// function), emit(name, payload) and log(level, text) (a line for the
// program's log, see page_log_line). Messages travel on the script message
// handler IPC_HANDLER_NAME.

#include <string_view>

namespace tolvane::shell {

inline constexpr std::string_view IPC_HANDLER_NAME = "tolvane";

std::string_view ipc_shim_source();

}  // namespace tolvane::shell
