/*
 * Deletes the model files in a fixed order: claim the gate, drop the engine, announce idle, remove
 * the folder. Dropping the engine first means its sessions are gone before their files are.
 */
#include "local_tts_codec/model_deletion.hpp"

#include <filesystem>
#include <system_error>

#include "infra/log.hpp"
#include "infra/task.hpp"
#include "model_download/blocking_files.hpp"

namespace tolvane::local_tts_codec {
namespace {

using Job = ModelFilesGate::Job;

// Ends the delete job on every way out of the scope. It does not claim anything itself, so it may
// be created only after try_start has succeeded.
class DeletionClaim {
public:
    explicit DeletionClaim(ModelFilesGate& gate) : m_gate(gate) {}
    DeletionClaim(const DeletionClaim&) = delete;
    DeletionClaim& operator=(const DeletionClaim&) = delete;
    ~DeletionClaim() { m_gate.finish(Job::Delete); }

private:
    ModelFilesGate& m_gate;
};

}  // namespace

TextResult<void> delete_codec_models(CodecTtsState& state, const CodecServices& services) {
    // The test passed in always agrees, so the gate alone decides; the engine's status is not
    // consulted.
    if (!state.files->try_start(Job::Delete, [] { return true; }))
        return std::unexpected<std::string>(DELETE_DURING_DOWNLOAD);
    const DeletionClaim claim(*state.files);

    // Waits on the blocking pool for a generation or load that holds the slot.
    (void)post_task(*services.blocking, [engine = state.engine] { drop_engine(*engine); }).get();
    // Idle is announced before the removal, so a failed removal is reported to the caller only and
    // not stored as an error status.
    state.status->set(status::Idle{}, Announce::Yes);

    const std::filesystem::path folder = services.model_dir();
    std::error_code error;
    if (std::filesystem::exists(folder, error)) {
        if (auto removed = model_download::remove_dir_blocking(*services.blocking, folder);
            !removed) {
            return std::unexpected("failed to delete codec data: " + removed.error());
        }
    }
    log::info("tts", "Deviz Ezuro models deleted");
    return {};
}

}  // namespace tolvane::local_tts_codec
