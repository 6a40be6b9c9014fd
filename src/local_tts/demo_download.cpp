/*
 * Gives the local path of a voice's demo WAV, from the cache or after a fetch. The name is checked
 * before a path is built from it, and a usable cached file ends the call before the context is
 * touched. Otherwise the folder is made and the file streamed to that same path.
 */
#include "local_tts/demo_download.hpp"

#include <system_error>

#include "infra/log.hpp"
#include "infra/utf8.hpp"
#include "local_tts/model_files.hpp"
#include "model_download/presigned_download.hpp"

namespace tolvane::local_tts {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view TARGET = "tts";

// file_size reports a missing file through `error`, so an absent file and one of 0 bytes both give
// false.
bool has_bytes(const fs::path& file) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    return !error && size > 0;
}

}  // namespace

KindedResult<std::string> download_demo(model_download::DownloadContext& context,
                                        const fs::path& app_dir, std::string_view voice) {
    if (!is_zarozav_voice(voice)) {
        return std::unexpected<std::string>(
            "Unknown voice: demos exist only for the built-in zarozav voices");
    }
    const fs::path model_dir = zarozav_model_dir(app_dir);
    const fs::path cached = demo_file(model_dir, voice);
    // This lossy text serves the log and the answer only; the file work uses `cached` itself.
    const std::string path_text = utf8::to_lossy(cached.string());
    if (has_bytes(cached)) {
        log::write(log::Level::Debug, TARGET, "zarozav demo WAV cached",
                   {{"voice", voice}, {"path", path_text}});
        return path_text;
    }
    std::error_code error;
    // A folder that already exists is not an error here.
    fs::create_directories(demos_dir(model_dir), error);
    if (error) {
        return std::unexpected(Rejection::refused_by_os("failed to create demos dir: ", error));
    }
    log::write(log::Level::Info, TARGET, "downloading zarozav demo WAV", {{"voice", voice}});
    context.temporary_name = model_download::TemporaryName::Appended;
    TRY(model_download::stream_from_r2(context, ZAROZAV_MODEL_ID, remote_demo_file(voice), cached,
                                       {}, {}));
    log::write(log::Level::Info, TARGET, "zarozav demo WAV downloaded",
               {{"voice", voice}, {"path", path_text}});
    return path_text;
}

}  // namespace tolvane::local_tts
