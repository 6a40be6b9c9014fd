/*
 * Runs a model download from status check to loaded engine. download_into_state claims the status,
 * waits for the files lock and holds it to its return, calls zarozav_download_model, then hands
 * over to load_and_install. zarozav_download_model creates the folders, fetches the model file and
 * then the absent voices, passing progress through the callback that updates the status. Folder
 * creation is posted to the blocking executor and waited for, and a step that fails ends the rest.
 */
#include "local_tts/zarozav_download.hpp"

#include <algorithm>
#include <mutex>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "infra/task.hpp"
#include "local_tts/model_files.hpp"
#include "local_tts/progress_line.hpp"

namespace tolvane::local_tts {
namespace {

namespace fs = std::filesystem;
using model_download::ProgressWindow;

constexpr ProgressWindow MODEL_WINDOW{0, 80};
constexpr std::size_t VOICES_START = 80;
constexpr std::size_t VOICES_SPAN = 18;

struct MissingVoice {
    std::string_view voice;
    fs::path dest;
};

KindedResult<void> create_folders(Executor& blocking, const fs::path& model_dir) {
    auto created = post_task(blocking, [model_dir]() -> KindedResult<void> {
                       std::error_code error;
                       fs::create_directories(voices_dir(model_dir), error);
                       if (error) {
                           return std::unexpected(Rejection::refused_by_os("", error));
                       }
                       return {};
                   }).get();
    // Two layers of failure: the outer result says the task itself failed, the inner one that the
    // folders could not be made.
    if (!created) return std::unexpected(created.error().message());
    return *created;
}

std::vector<MissingVoice> missing_voices(Executor& blocking, const fs::path& model_dir) {
    std::vector<MissingVoice> missing;
    for (std::string_view voice : ZAROZAV_VOICES) {
        fs::path dest = voice_file(model_dir, voice);
        if (!file_present(blocking, dest)) missing.push_back({voice, std::move(dest)});
    }
    return missing;
}

template <class S>
bool holds(const TtsStatus& status) {
    return std::holds_alternative<S>(status);
}

// Ready is refused here too, and the caller turns that case into success.
bool may_start(const TtsStatus& status) {
    return holds<status::Idle>(status) || holds<status::Checking>(status) ||
           holds<status::Error>(status);
}

}  // namespace

ProgressWindow voice_window(std::size_t i, std::size_t n) {
    // Multiplying before dividing makes neighbouring windows meet and the last one end at 98: for
    // n = 4 they are 80–84, 84–89, 89–93 and 93–98. n must not be 0.
    return {static_cast<std::uint8_t>(VOICES_START + VOICES_SPAN * i / n),
            static_cast<std::uint8_t>(VOICES_START + VOICES_SPAN * (i + 1) / n)};
}

KindedResult<void> zarozav_download_model(model_download::DownloadContext& context,
                                          Executor& blocking, const fs::path& app_dir,
                                          const ProgressAnnounce& announce) {
    const fs::path model_dir = zarozav_model_dir(app_dir);
    TRY(create_folders(blocking, model_dir));
    if (all_files_present(blocking, model_dir)) return {};

    // Set on the caller's context, where it stays after the return.
    context.temporary_name = model_download::TemporaryName::Appended;
    announce(0);
    TRY(model_download::stream_from_r2(context, ZAROZAV_MODEL_ID, ZAROZAV_MODEL_FILE,
                                       model_dir / ZAROZAV_MODEL_FILE, MODEL_WINDOW, announce));

    const std::vector<MissingVoice> missing = missing_voices(blocking, model_dir);
    if (!missing.empty()) {
        std::vector<std::string> remote;
        // Same order as `missing`, since urls[i] is later stored at missing[i].dest.
        for (const MissingVoice& entry : missing) remote.push_back(remote_voice_file(entry.voice));
        const auto urls = TRY(model_download::presign_batch(context, ZAROZAV_MODEL_ID, remote));
        // A shorter answer fetches only the voices it names.
        const std::size_t pairs = std::min(missing.size(), urls.size());
        for (std::size_t i = 0; i < pairs; ++i) {
            // Sized by all missing voices rather than by the pairs, so after a shorter answer
            // progress jumps to 100 from below 98.
            const ProgressWindow window = voice_window(i, missing.size());
            announce(window.start);
            TRY(model_download::stream_url_to_file(context, urls[i], missing[i].dest, window,
                                                   announce));
        }
    }
    announce(100);
    return {};
}

KindedResult<void> download_into_state(TtsState& state, const ZarozavHost& host,
                                       model_download::DownloadContext& context) {
    // `found` is the status before the swap, so testing it again below tells whether this call
    // started the download. Announce::No, since the first percentage is announced only once there
    // is something to fetch.
    const TtsStatus found =
        state.status->replace_if(may_start, status::Downloading{0}, Announce::No);
    if (holds<status::Ready>(found)) return {};
    if (!may_start(found)) return std::unexpected<std::string>("TTS download already in progress");

    // A deletion still removing the folder ends first.
    const std::lock_guard files(*state.files);
    std::ostream& out = *host.out;
    print_progress(out, "tts_download started");
    auto fetched = zarozav_download_model(
        context, *host.blocking, host.app_dir,
        [&state](std::uint8_t pct) { state.status->announce(status::Downloading{pct}); });
    if (!fetched) {
        print_progress(out, "download failed: " + fetched.error().message);
        // Error is one of the states may_start accepts, so a later call can try again.
        state.status->set(status::Error{fetched.error().message}, Announce::Yes);
        return fetched;
    }
    state.status->set(status::Loading{}, Announce::Yes);
    print_progress(out, "loading engine...");
    return load_and_install(state, host, "Zarozav TTS ready after download");
}

}  // namespace tolvane::local_tts
