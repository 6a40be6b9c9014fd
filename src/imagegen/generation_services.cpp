/*
 * Resolves the gate a run counts on and checks the model folder against that same gate's table, so
 * a gate set in the services is judged by its own detectors.
 */
#include "imagegen/generation_services.hpp"

#include "imagegen_figcount/gate.hpp"
#include "imagegen_figcount/model_files.hpp"

namespace tolvane::imagegen {

figcount::FigureGate& figure_gate(const GenerationServices& services) {
    return services.figure_gate != nullptr ? *services.figure_gate
                                           : figcount::process_figure_gate();
}

bool figure_models_installed(const GenerationServices& services) {
    return figcount::models_installed(figcount::models_dir(services.places.app_dir),
                                      figure_gate(services).models());
}

}  // namespace tolvane::imagegen
