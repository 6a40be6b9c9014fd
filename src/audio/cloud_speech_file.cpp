/*
 * Fetches speech for a text from the cloud service, then files the audio in the project. Nothing
 * is stored unless the fetch succeeds, and the log records how the saving ended.
 */
#include "audio/cloud_speech_file.hpp"

#include "audio/audio_file_insert.hpp"
#include "audio/speaker_name.hpp"
#include "auth/cloud_speech.hpp"
#include "infra/log.hpp"

namespace tolvane::audio {

TextResult<AudioFile> generate_cloud_speech(auth::AuthState& state,
                                            const auth::GenerateTtsInput& input,
                                            const auth::AccountPlaces& places,
                                            const auth::TtsLimits& limits) {
    const std::string wav = TRY(auth::fetch_cloud_speech(state, input, places, limits));
    // A speaker name that cannot be read becomes "Unknown", so a failed lookup does not throw away
    // audio already fetched. The mix fields stay empty because this input sets none.
    NewAudioFile file{
        .project_id = input.project_id,
        .speaker_id = input.speaker_id,
        .prompt_text = input.text,
        .speaker_name = get_speaker_name(input.project_id, input.speaker_id).value_or("Unknown"),
        .voice = input.voice,
        .exaggeration = input.exaggeration,
        .cfg_weight = input.cfg_weight,
        .speed = input.speed};
    // The clock in places also dates the row, so one injected clock serves the whole command.
    auto saved = insert_audio_file(file, wav, places.clock);
    if (!saved) {
        std::string error = saved.error().display();
        log::write(log::Level::Error, auth::TTS_LOG_TARGET, "failed to save audio",
                   {{"error", error}});
        return std::unexpected(std::move(error));
    }
    log::write(log::Level::Info, auth::TTS_LOG_TARGET, "audio saved",
               {{"path", saved->file_path}, {"size", saved->file_size}});
    return std::move(*saved);
}

}  // namespace tolvane::audio
