/*
 * Builds the GenerationServices and gives it to the ManagedState as a shared pointer; the managed
 * AuthState must be registered before this runs, because the pointer to it is dereferenced here.
 */
#include "imagegen/generation_setup.hpp"

#include "imagegen/generation_services.hpp"

namespace tolvane::imagegen {

void manage_generation_services(ManagedState& state, Runtime& runtime) {
    state.manage(std::make_shared<GenerationServices>(
        GenerationServices{.runtime = runtime,
                           .app = state,
                           .auth = *state.get<auth::AuthState>(),
                           .places = auth::application_places(),
                           .clock = system_waitable_clock(),
                           .render = {}}));
}

}  // namespace tolvane::imagegen
