#pragma once
// The events of the application's run, in the order they can happen.

namespace tolvane::shell {

enum class RunEvent {
    Ready,          // the main window exists; no command has arrived yet
    ExitRequested,  // an exit was asked for (last window closed, request_exit)
    Exit,           // the loop has ended; the last code of the run
};

}  // namespace tolvane::shell
