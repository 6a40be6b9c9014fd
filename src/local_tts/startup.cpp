/*
 * Moves the status from checking to idle or loading, using conditional swaps so that a status set
 * meanwhile by another task is kept.
 */
#include "local_tts/startup.hpp"

#include <variant>

#include "local_tts/model_files.hpp"
#include "local_tts/progress_line.hpp"

namespace tolvane::local_tts {
namespace {

bool checking(const TtsStatus& status) {
    return std::holds_alternative<status::Checking>(status);
}

}  // namespace

void local_tts_init(TtsState& state, const ZarozavHost& host) {
    state.status->set(status::Checking{}, Announce::Yes);
    if (!all_files_present(*host.blocking, zarozav_model_dir(host.app_dir))) {
        // The result is tested for the status found before the swap, so the message prints only if
        // this task made the change.
        if (checking(state.status->replace_if(checking, status::Idle{}))) {
            print_progress(*host.out, "models not cached, waiting for user download");
        }
        return;
    }
    // Loading starts only if this swap succeeded; otherwise another task owns the status.
    if (!checking(state.status->replace_if(checking, status::Loading{}))) return;
    print_progress(*host.out, "loading engine...");
    (void)load_and_install(state, host, "Zarozav TTS ready");
}

}  // namespace tolvane::local_tts
