/*
 * Stores WAV bytes as a new file in a project's audio folder and records them in the database. The
 * steps run in a fixed order: open the database, create the folder, write the file, insert the
 * row. A failure at one step ends the call, and only a failed insert has a finished file to take
 * back.
 */
#include "audio/audio_file_insert.hpp"

#include <filesystem>
#include <system_error>

#include "audio/audio_db.hpp"
#include "infra/atomic_write.hpp"
#include "infra/io_error.hpp"
#include "infra/paths.hpp"
#include "infra/sqlite.hpp"
#include "infra/time_format.hpp"
#include "infra/utf8.hpp"
#include "infra/uuid.hpp"

namespace tolvane::audio {

Result<AudioFile> insert_audio_file(const NewAudioFile& file, std::string_view wav_bytes,
                                    const Clock& clock) {
    // Opened first: a project without a database gets neither folder nor file.
    AudioDb db = TRY(open_audio_db(file.project_id));
    const std::filesystem::path folder = paths::project_audio_dir(file.project_id);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return std::unexpected(IoError::from_error_code(error));

    // The id is made here because it names both the row and the file. The size is the byte count
    // of the whole WAV, header included, and duration_secs stays unset and is left out of the
    // INSERT.
    AudioFile audio{.id = uuid_v4(),
                    .project_id = file.project_id,
                    .speaker_id = file.speaker_id,
                    .prompt_text = file.prompt_text,
                    .file_size = static_cast<std::int64_t>(wav_bytes.size()),
                    .format = "wav",
                    .created_at = rfc3339_utc(clock.now()),
                    .speaker_name = file.speaker_name,
                    .voice = file.voice,
                    .exaggeration = file.exaggeration,
                    .cfg_weight = file.cfg_weight,
                    .mix_voice = file.mix_voice,
                    .mix_ratio = file.mix_ratio,
                    .speed = file.speed};
    const std::filesystem::path path = folder / (audio.id + ".wav");
    // The file is written before the row, so a row never names a file that was not completely
    // written.
    TRY(write_file_atomically(path, wav_bytes, IfExists::Replace, clock));
    audio.file_path = utf8::to_lossy(path.native());

    // A file without its row would be listed nowhere and never removed.
    if (auto inserted = db.execute(
            "INSERT INTO audio_files (id, project_id, speaker_id, prompt_text, file_path, "
            "file_size, format, created_at, speaker_name, voice, exaggeration, cfg_weight, "
            "mix_voice, mix_ratio, speed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
            "?11, ?12, ?13, ?14, ?15)",
            audio.id, audio.project_id, audio.speaker_id, audio.prompt_text, audio.file_path,
            audio.file_size, audio.format, audio.created_at, audio.speaker_name, audio.voice,
            audio.exaggeration, audio.cfg_weight, audio.mix_voice, audio.mix_ratio, audio.speed);
        !inserted) {
        // The removal's own error is dropped, so that the caller learns why the insert failed.
        std::filesystem::remove(path, error);
        return std::unexpected(AppError(inserted.error()));
    }
    return audio;
}

}  // namespace tolvane::audio
