#pragma once
// Image generation's part of the application's set-up: the one
// `GenerationServices` every generation run reaches, on the runtime, the
// managed account and the real clock. It holds only references: GPU
// admission, registered later, is looked up when a render starts.
//
// Threads: the set-up hook's, once. Errors: none.

#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"

namespace tolvane::imagegen {

// Reads the managed `AuthState`.
void manage_generation_services(ManagedState& state, Runtime& runtime);

}  // namespace tolvane::imagegen
