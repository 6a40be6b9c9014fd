// The narration module's command table. The cloud speech body binds the
// account's application directory and the real clock.

#include "audio/commands.hpp"

#include "audio/cloud_speech_file.hpp"
#include "command/routed.hpp"
#include "infra/paths.hpp"

namespace tolvane::audio {
namespace {

using command::managed;
using command::Mode;
using command::routed;

TextResult<AudioFile> generate_tts(const auth::GenerateTtsInput& input, auth::AuthState& state) {
    return generate_cloud_speech(state, input, {paths::app_data_dir(), system_clock()});
}

constexpr command::Command COMMANDS[] = {
    routed<&generate_tts>(
        35, "generate_tts", Mode::Async,
        " Generates speech audio through the cloud service, saves it to disk and inserts its "
        "database record, all in one command, so that audio bytes never cross the command "
        "boundary; the web interface plays the audio from the file path of the returned "
        "record.",
        {"input", managed("state")}),
};

}  // namespace

std::span<const command::Command> command_table() {
    return COMMANDS;
}

}  // namespace tolvane::audio
