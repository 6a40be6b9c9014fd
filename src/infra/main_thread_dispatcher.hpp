#pragma once
// The hand-off to the main thread, which owns the window and the webview: the
// desktop shell implements it on its event loop. Work posted from any thread
// runs on the main thread in the order it was posted. Anything that must touch
// the window posts here; nothing running on the main thread may wait for a
// task that needs the main thread.

#include "infra/executor.hpp"

namespace tolvane {

class MainThreadDispatcher : public Executor {};

}  // namespace tolvane
