// The catalogue lines of the shell commands whose subsystem is not built yet.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "audio/records.hpp"
#include "auth/records.hpp"
#include "ipc/unbuilt_commands.hpp"

namespace tolvane::ipc {
namespace {

using command::Mode;
using command::Secrecy;
using command::Unit;

constexpr command::Command LINES[] = {
    unbuilt<Fallible<std::optional<tolvane::auth::User>>>(
        33, "auth_initialize", Mode::Async, "account",
        " Initialize auth by checking for existing session. Call once on app startup.", {}),
    unbuilt<Fallible<tolvane::audio::AudioFile>, tolvane::auth::GenerateTtsInput>(
        35, "generate_tts", Mode::Async, "account",
        " Generates speech audio through the cloud service, saves it to disk and inserts its "
        "database record, all in one command, so that audio bytes never cross the command "
        "boundary; the web interface plays the audio from the file path of the returned "
        "record.",
        {"input"}),
    unbuilt<Fallible<Unit>, std::string, std::string, std::string>(
        183, "download_model_file", Mode::Async, "account",
        " Download a single model file from R2 via a cloud-server presigned URL. Emits "
        "`model-download-progress` events as bytes arrive. Writes atomically: streams to "
        "`<dest_path>.tmp`, renames on completion.",
        {"model_id", "file_path", "dest_path"}),
};

}  // namespace

std::span<const command::Command> shell_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
