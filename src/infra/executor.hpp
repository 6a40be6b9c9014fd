#pragma once
// Something that runs posted work later on threads it owns: the runtime's two
// pools, the main-thread dispatcher. Tasks and their continuations are posted
// through this interface (see task.hpp).
//
// Threads: post() may be called from any thread and never runs `work` inline.
// An executor that has shut down destroys `work` without running it; a task
// posted that way reports itself cancelled.

#include <functional>

namespace tolvane {

class Executor {
public:
    virtual ~Executor() = default;
    virtual void post(std::function<void()> work) = 0;
};

}  // namespace tolvane
