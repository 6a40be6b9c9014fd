/*
 * Downloads the model files that are not yet stored and reports the run through the shared status.
 * The gate admits one run, a claim object holds it until return, and fetch_missing does the work
 * between the Checking status and the final Idle or Error. File system work on the folder goes to
 * the blocking pool while the calling thread waits.
 */
#include "local_tts_codec/model_download_run.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "infra/task.hpp"
#include "model_download/presigned_download.hpp"

namespace tolvane::local_tts_codec {
namespace {

namespace fs = std::filesystem;
using Job = ModelFilesGate::Job;

template <class S>
bool holds(const CodecTtsStatus& status) {
    return std::holds_alternative<S>(status);
}

// Checking and Error are not busy, so a new attempt can start after a failed one. Ready is handled
// separately by the caller.
bool busy(const CodecTtsStatus& status) {
    return holds<status::Downloading>(status) || holds<status::Loading>(status) ||
           holds<Generating>(status);
}

// Ends the gate's download job however the download ends.
class DownloadClaim {
public:
    // Takes over a job that try_start has already granted; creating it without that grant would
    // end another run's job.
    explicit DownloadClaim(ModelFilesGate& gate) : m_gate(gate) {}
    DownloadClaim(const DownloadClaim&) = delete;
    DownloadClaim& operator=(const DownloadClaim&) = delete;
    ~DownloadClaim() { m_gate.finish(Job::Download); }

private:
    ModelFilesGate& m_gate;
};

// The fraction is cut off, not rounded: 305000000 of 2141000000 is 14.2 and gives 14. The total
// must be above zero, and done must not exceed it, which keeps the result within 0 to 100.
std::uint8_t percent_of(std::uint64_t done, std::uint64_t total) {
    return static_cast<std::uint8_t>(static_cast<double>(done) * 100.0 /
                                     static_cast<double>(total));
}

KindedResult<void> create_folder(Executor& blocking, const fs::path& folder) {
    auto made = post_task(blocking, [folder]() -> KindedResult<void> {
                    std::error_code error;
                    fs::create_directories(folder, error);
                    if (error) {
                        return std::unexpected(Rejection::os_failure(error.message(), error));
                    }
                    return {};
                }).get();
    // There are two layers of failure: the outer one means the task itself did not complete, the
    // inner one carries the result of creating the folder.
    if (!made) return std::unexpected(made.error().message());
    return *made;
}

KindedResult<void> fetch_missing(CodecStatusCell& status, const CodecServices& services,
                                 model_download::DownloadContext& transfer) {
    const fs::path folder = services.model_dir();
    TRY(create_folder(*services.blocking, folder));
    if (services.models_present()) return {};

    const std::vector<CodecModelFile> files = services.model_files();
    std::uint64_t total = 0;
    for (const CodecModelFile& file : files) total += file.approx_bytes;
    std::uint64_t done = 0;
    // x.onnx and x.onnx_data share a stem: each streams under its own name plus ".tmp".
    transfer.temporary_name = model_download::TemporaryName::Appended;
    auto progress = [&status](std::uint8_t pct) { status.announce(status::Downloading{pct}); };
    progress(0);
    for (const CodecModelFile& file : files) {
        // A stored file is skipped but its weight still counts. With both speech encoder files
        // present, the next base file starts at 14 percent instead of 0.
        if (model_file_stored(folder, file.file_name)) {
            done += file.approx_bytes;
            continue;
        }
        const std::uint8_t start = percent_of(done, total);
        done += file.approx_bytes;
        // The cap keeps 100 for the announcement after the loop, when every file is in place. For
        // the last base file, start and end are both 99.
        const std::uint8_t end = std::min<std::uint8_t>(percent_of(done, total), 99);
        TRY(model_download::stream_from_r2(transfer, CODEC_MODEL_ID, file.remote_path,
                                           folder / file.file_name, {start, end}, progress));
    }
    progress(100);
    return {};
}

}  // namespace

KindedResult<void> download_codec_models(CodecTtsState& state, const CodecServices& services,
                                         model_download::DownloadContext& transfer) {
    // Carries a second answer out of the gate's test: try_start gives false both for a ready
    // engine and for a busy one, and only this flag tells them apart.
    bool ready = false;
    const bool claimed = state.files->try_start(Job::Download, [&] {
        // One reading of the status serves both checks, so they cannot judge two different states.
        const CodecTtsStatus found = state.status->get();
        ready = holds<status::Ready>(found);
        return !ready && !busy(found);
    });
    if (ready) return {};
    if (!claimed) return std::unexpected<std::string>(DOWNLOAD_BUSY);
    const DownloadClaim claim(*state.files);

    services.print_line("[codec_tts] codec_download_models started");
    state.status->set(status::Checking{}, Announce::Yes);
    auto fetched = fetch_missing(*state.status, services, transfer);
    if (!fetched) {
        services.print_line("[codec_tts] download failed: " + fetched.error().message);
        state.status->set(status::Error{fetched.error().message}, Announce::Yes);
        return fetched;
    }
    // Having the files does not load an engine, so the status becomes Idle, not Ready. It is set
    // while the claim is still held, as the claim ends on return.
    state.status->set(status::Idle{}, Announce::Yes);
    services.print_line("[codec_tts] download complete");
    return {};
}

}  // namespace tolvane::local_tts_codec
