/*
 * Carries one paragraph from a claimed row to a playable file. The entry point at the end takes
 * the paragraph's lock, claims the row and then runs the steps in a fixed order: speaker settings,
 * engine, raw file, final pass, rename, row update, read-back. A step that fails returns a
 * Failure, which travels up unchanged to the entry point, and that writes its text on the row
 * unless the failure is marked as recorded. Steps that need the database open it themselves and
 * let it go on return, so none of these handles stays open while an engine speaks.
 */
#include "audio_narration/paragraph_narration.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "audio/audio_db.hpp"
#include "audio/narration_rows.hpp"
#include "audio/paragraph_audio.hpp"
#include "audio/paragraph_audio_files.hpp"
#include "audio/speaker_settings.hpp"
#include "audio/wav_duration.hpp"
#include "infra/file_bytes.hpp"
#include "infra/io_error.hpp"
#include "infra/log.hpp"
#include "infra/paths.hpp"
#include "infra/task.hpp"
#include "infra/time_format.hpp"
#include "project/project_settings.hpp"

namespace tolvane::audio {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view LOG_TARGET = "tts";
// What the row and the paragraph's card say of a render that left no samples.
constexpr std::string_view NO_AUDIO = "This paragraph produced no audio";

// A narration's failure; `recorded` once its row already says so.
struct Failure {
    NarrationFailure failure;
    // Also set when the row must be left as it is, as after a failed read-back of a row that is
    // already rendered.
    bool recorded = false;
};

template <class T>
using Step = std::expected<T, Failure>;

std::unexpected<Failure> fail(NarrationFailure failure) {
    return std::unexpected(Failure{.failure = std::move(failure)});
}

std::unexpected<Failure> fail(std::string text, NarrationCause cause = NarrationCause::Other) {
    return fail(NarrationFailure(std::move(text), cause));
}

std::string now_text(const Clock& clock) {
    return rfc3339_utc(clock.now());
}

// A database that does not open becomes a failure with its display text and the default cause,
// Other.
Step<AudioDb> open_db(std::string_view project_id) {
    auto db = open_audio_db(project_id);
    if (!db) return fail(db.error().display());
    return std::move(*db);
}

// The row goes to "rendering" with this narration's hash and speaker.
Step<ClaimedParagraph> claim_row(const GenerateParagraphTtsInput& input, const Clock& clock) {
    auto db = open_db(input.project_id);
    if (!db) return std::unexpected(db.error());
    // The claim yields the row's id, from which the file names are made, and the name of the file
    // the row had before, which remove_replaced_file needs at the very end.
    auto claimed = claim_paragraph(*db, input, now_text(clock));
    if (!claimed) return fail(std::move(claimed).error());
    return std::move(*claimed);
}

// A row from before narration files were named by row keeps its old file
// until the new one is in place; then it goes, unless another row names it.
void remove_replaced_file(const GenerateParagraphTtsInput& input,
                          const std::optional<std::string>& previous, const std::string& current) {
    // When the name has not changed, the rename already replaced the old audio, and deleting by
    // that name would remove the new file.
    if (!previous || *previous == current) return;
    auto db = open_audio_db(input.project_id);
    // Clean-up is best effort: the row is rendered by now, so a database that does not open just
    // leaves the old file on disk.
    if (!db) return;
    // Read after mark_rendered has stored the new name, so the old file is listed here only on
    // another row's account.
    const auto in_use =
        audio_paths(input.project_id, project_narration_files(*db, input.project_id));
    remove_narration_files(input.project_id, *previous, in_use);
}

Step<SpeakerNarrationSettings> speaker_of(const GenerateParagraphTtsInput& input) {
    auto db = open_db(input.project_id);
    if (!db) return std::unexpected(db.error());
    auto settings = read_speaker_settings(*db, input.speaker_id);
    // An error from the settings read carries the cause SpeakerGone, whereas a database that does
    // not open keeps Other.
    if (!settings) return fail(settings.error(), NarrationCause::SpeakerGone);
    return std::move(*settings);
}

// The stored reference joined onto the voices folder; it must stay inside it,
// whatever the stored text says.
Step<fs::path> reference_path(const SpeakerNarrationSettings& speaker, const fs::path& voices) {
    if (!speaker.ref_audio_path) {
        return fail(NarrationFailure::missing_reference(
            "Clone voice selected but no reference audio configured for this speaker"));
    }
    // Joining with an absolute stored path drops the voices folder altogether, and a relative one
    // can climb out with "..", so the check below looks at the joined result and not at the stored
    // text.
    const fs::path path = voices / *speaker.ref_audio_path;
    // With voices at /data/voices, "a/../b.wav" comes out as "b.wav" and passes, while "../x.wav"
    // comes out as "../x.wav" and is refused by its first component. The result is empty when no
    // relative path can be formed, for instance when only one of the two is absolute.
    const fs::path inside = path.lexically_normal().lexically_relative(voices.lexically_normal());
    if (inside.empty() || *inside.begin() == "..") {
        return fail(fmt::format("Reference audio must lie in the voices folder: {}", path.string()),
                    NarrationCause::VoiceUnusable);
    }
    std::error_code error;
    // The overload with an error code returns false instead of throwing when the lookup itself
    // fails, so that case is reported as not found too.
    if (!fs::exists(path, error)) {
        return fail(NarrationFailure::missing_reference(
            fmt::format("Reference audio not found: {}", path.string())));
    }
    return path;
}

// How an engine job's failures read: a job that threw or could not run, and
// the job's own error.
struct JobTexts {
    std::string_view panicked;
    std::string_view failed;
};

// Runs an engine job on the blocking pool and waits for it.
template <class Job>
Step<std::string> run_blocking(const NarrationServices& services, Job job, JobTexts texts) {
    // Two results are nested here: the outer one says whether the job ran at all, the inner one is
    // the job's own answer. Only the inner one has a cause to pass on; a job that threw gets
    // Other. Because get() blocks until the job is over, the callers' lambdas may capture their
    // locals by reference; without the wait those references would dangle.
    auto outcome = post_task(*services.blocking, std::move(job)).get();
    if (!outcome) return fail(fmt::format("{}{}", texts.panicked, outcome.error().message()));
    if (!*outcome) {
        const NarrationFailure& failed = outcome->error();
        return fail(fmt::format("{}{}", texts.failed, failed.text), failed.cause);
    }
    return std::move(**outcome);
}

Step<std::string> speak_zarozav(const GenerateParagraphTtsInput& input,
                                const SpeakerNarrationSettings& speaker,
                                const NarrationServices& services) {
    // Tested before the voice, so with no engine loaded and no voice set the caller hears about
    // the engine.
    if (!services.engines.zarozav_ready()) {
        return fail("TTS engine not loaded — download models in Settings > Models",
                    NarrationCause::EngineUnavailable);
    }
    if (!speaker.voice) {
        return fail("No voice configured for this speaker", NarrationCause::VoiceUnusable);
    }
    // An unset mix ratio becomes 0 and an unset speed becomes 1. The request must outlive the job,
    // which holds it by reference.
    const ZarozavRequest request{
        .text = input.text,
        .voice = *speaker.voice,
        .mix_voice = speaker.mix_voice,
        .mix_ratio = static_cast<float>(speaker.mix_ratio.value_or(0.0)),
        .speed = static_cast<float>(speaker.speed.value_or(1.0)),
    };
    auto wav = run_blocking(
        services, [&] { return services.engines.zarozav_job(request); },
        {.panicked = "TTS generation panicked: ", .failed = "TTS generation failed: "});
    if (!wav) return wav;
    // Empty output is refused here with its own text, so the emptiness check in narrate_claimed is
    // reached only by codec output.
    if (wav->empty()) return fail("TTS engine produced empty audio");
    log::write(log::Level::Info, LOG_TARGET, "generated via Zarozav", {{"bytes", wav->size()}});
    return wav;
}

Step<std::string> speak_codec(const GenerateParagraphTtsInput& input,
                              const std::optional<fs::path>& reference,
                              const NarrationServices& services) {
    // Taken before the reference is looked at, so a refused slot is reported ahead of the message
    // about fine-tuned voices.
    auto slot = services.engines.acquire_codec_slot();
    if (!slot) return fail(std::move(slot.error()));
    // The dispatch in speak passes no reference for a fine-tuned voice, and such a voice ends here
    // without a job being posted.
    if (!reference) {
        slot->reset();
        return fail("Fine-tuned voices require MLX (not available on this platform)",
                    NarrationCause::VoiceUnusable);
    }
    // The empty prefix lets the codec job's own text reach the caller unchanged.
    auto wav =
        run_blocking(services, [&] { return services.engines.codec_job(*reference, input.text); },
                     {.panicked = "Codec panicked: ", .failed = ""});
    // Given back as soon as the job has ended and before its result is looked at, so success and
    // failure release it alike and no file or database work runs while it is held.
    slot->reset();
    if (!wav) return wav;
    log::write(log::Level::Info, LOG_TARGET, "generated via Codec",
               {{"bytes", wav->size()}, {"voice", CLONE_VOICE}});
    return wav;
}

Step<std::string> speak(const GenerateParagraphTtsInput& input,
                        const SpeakerNarrationSettings& speaker,
                        const NarrationServices& services) {
    switch (classify_voice(speaker.voice)) {
        case VoiceClass::Clone: {
            // Resolved before the codec engine is involved, so a missing or misplaced reference
            // fails without asking for a slot.
            auto reference = reference_path(speaker, services.voices_dir);
            if (!reference) return std::unexpected(reference.error());
            return speak_codec(input, *reference, services);
        }
        case VoiceClass::FineTuned:
            return speak_codec(input, std::nullopt, services);
        case VoiceClass::Zarozav:
            break;
    }
    return speak_zarozav(input, speaker, services);
}

// Replaces whatever the path held. Empty input skips the loop and leaves an empty file, which
// counts as success.
std::expected<void, IoError> write_bytes(const fs::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(IoError::from_errno());
    std::expected<void, IoError> result;
    for (std::size_t done = 0; done < bytes.size();) {
        // A write may take fewer bytes than offered: if 65536 of 100000 go out, the next turn
        // offers the remaining 34464 from that offset.
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            // Interrupted by a signal before anything was written, so the same range is tried
            // again.
            if (errno == EINTR) continue;
            result = std::unexpected(IoError::from_errno());
            break;
        }
        done += static_cast<std::size_t>(wrote);
    }
    // Closing can be the first moment a delayed write error shows, so it is checked too. An
    // earlier write error is kept, since it is the one that explains the failure.
    if (::close(fd) != 0 && result) result = std::unexpected(IoError::from_errno());
    return result;
}

bool enhancement_on(std::string_view project_id) {
    auto settings = project::load_project_settings(project_id);
    // Enhancement is on unless settings were loaded and switch it off; unreadable or absent
    // settings count as on.
    return !settings || !*settings || (*settings)->enable_audio_enhancement;
}

// Writes the final file at `output` from the raw one; the note says which
// step fell back, none when the pass went as asked.
Step<std::optional<std::string>> final_pass(const fs::path& raw, const fs::path& output,
                                            bool enhance, const SpeakerNarrationSettings& speaker,
                                            std::string_view paragraph_id,
                                            const NarrationEffects& effects) {
    // Kept across the fallbacks so that the note can name the first step that failed even when a
    // later one succeeds.
    std::optional<std::string> effects_error;
    if (enhance) {
        auto applied = effects.apply_effects(raw, output, speaker.effects_config);
        if (applied) {
            log::write(log::Level::Info, LOG_TARGET, "audio effects applied",
                       {{"paragraph_id", paragraph_id}});
            return std::nullopt;
        }
        log::write(log::Level::Warn, LOG_TARGET, "audio effects failed, applying quality floor",
                   {{"paragraph_id", paragraph_id}, {"error", applied.error()}});
        effects_error = applied.error();
    }
    auto converted = effects.normalize_44k(raw, output);
    if (converted) {
        // With enhancement off the plain conversion is what was asked for, so there is nothing to
        // note.
        if (!effects_error) return std::nullopt;
        return fmt::format("Audio effects failed, plain conversion used: {}", *effects_error);
    }
    log::write(log::Level::Warn, LOG_TARGET, "resample failed, copying raw audio",
               {{"paragraph_id", paragraph_id}, {"error", converted.error()}});
    std::error_code error;
    // A step that failed may have left a partial output behind; without overwrite_existing the
    // copy would then fail because the file exists.
    fs::copy_file(raw, output, fs::copy_options::overwrite_existing, error);
    // The copy is the last resort, so only its failure fails the pass. Earlier failures end up in
    // the note.
    if (error) {
        return fail(
            fmt::format("Failed to copy raw audio: {}", IoError::from_error_code(error).message()));
    }
    if (effects_error) {
        return fmt::format(
            "Audio effects failed ({}) and so did the conversion, raw audio "
            "copied: {}",
            *effects_error, converted.error());
    }
    return fmt::format("Conversion failed, raw audio copied: {}", converted.error());
}

struct FinalFile {
    std::string name;
    std::int64_t size = 0;
    // Empty when no duration could be worked out, which does not fail the narration.
    std::optional<double> duration;
    std::optional<std::string> note;
};

// Steps from the engine's bytes to the final file in place.
Step<FinalFile> file_audio(const GenerateParagraphTtsInput& input, const std::string& row_id,
                           std::string_view wav, const SpeakerNarrationSettings& speaker,
                           const NarrationServices& services) {
    const fs::path folder = paths::project_audio_dir(input.project_id);
    std::error_code error;
    // A folder that already exists is not an error here.
    fs::create_directories(folder, error);
    if (error) {
        return fail(fmt::format("Failed to create audio dir: {}",
                                IoError::from_error_code(error).message()));
    }
    FinalFile final{.name = narration_file_name(row_id)};
    const fs::path raw =
        paths::project_audio_file_path(input.project_id, raw_audio_file_name(final.name));
    // The raw file stays on disk whatever happens next; later failures discard only the partial
    // file.
    if (auto written = write_bytes(raw, wav); !written) {
        return fail(fmt::format("Failed to write raw audio file: {}", written.error().message()));
    }
    const fs::path target = paths::project_audio_file_path(input.project_id, final.name);
    // Named so that no row ever names it: a pass that fails leaves no file under the row.
    const fs::path partial = paths::project_audio_file_path(input.project_id, row_id + ".part.wav");
    // Removal is best effort and its result is ignored. It overwrites the shared error variable,
    // which is harmless to the rename failure below because that message is built before this body
    // runs.
    auto discard = [&](Failure failure) {
        fs::remove(partial, error);
        return std::unexpected(std::move(failure));
    };
    auto note = final_pass(raw, partial, enhancement_on(input.project_id), speaker,
                           input.paragraph_id, services.effects);
    if (!note) return discard(note.error());
    final.note = std::move(*note);
    // Size and duration are taken from the finished bytes before the rename, so a take that turns
    // out silent is dropped while the previous final file is still in place.
    auto bytes = read_file_bytes(partial);
    if (!bytes) {
        return discard({fmt::format("Failed to read final audio: {}", bytes.error().message())});
    }
    final.duration =
        wav_duration_secs({reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size()});
    // Trim Silence over a silent take leaves a header and no samples: nothing to play.
    if (final.duration && *final.duration <= 0) return discard({std::string(NO_AUDIO)});
    // Source and target are in the project's audio folder, so this replaces an earlier final file
    // in one step instead of exposing a half-written one.
    fs::rename(partial, target, error);
    if (error) {
        return discard({fmt::format("Failed to move final audio into place: {}",
                                    IoError::from_error_code(error).message())});
    }
    final.size = static_cast<std::int64_t>(bytes->size());
    return final;
}

// Called only once the file is in place, so the row does not turn "rendered" ahead of its audio.
// The fallback note goes along with it.
Step<void> mark_rendered(const GenerateParagraphTtsInput& input, const FinalFile& final,
                         const Clock& clock) {
    auto db = open_db(input.project_id);
    if (!db) return std::unexpected(db.error());
    const RenderedNarration rendered{.file_name = final.name,
                                     .size = final.size,
                                     .duration_secs = final.duration,
                                     .note = final.note};
    if (auto recorded = record_rendered(*db, input, rendered, now_text(clock)); !recorded)
        return fail(std::move(recorded).error());
    log::write(log::Level::Info, LOG_TARGET, "paragraph audio saved",
               {{"paragraph_id", input.paragraph_id}, {"file", final.name}, {"size", final.size}});
    return {};
}

// Returns the row as the database now holds it rather than piecing it together from the values at
// hand.
Step<ParagraphAudio> read_back(const GenerateParagraphTtsInput& input) {
    auto db = open_db(input.project_id);
    if (!db) return std::unexpected(db.error());
    auto audio = read_paragraph(*db, input);
    if (!audio) return fail(std::move(audio).error());
    return std::move(*audio);
}

// Everything after the row was claimed.
Step<ParagraphAudio> narrate_claimed(const GenerateParagraphTtsInput& input,
                                     const ClaimedParagraph& claimed,
                                     const NarrationServices& services) {
    auto speaker = speaker_of(input);
    if (!speaker) return std::unexpected(speaker.error());
    // The log gets the length of the text in bytes, not the text itself.
    std::vector<log::Field> fields{{"paragraph_id", input.paragraph_id},
                                   {"text_len", input.text.size()}};
    if (speaker->voice) fields.emplace_back("voice", *speaker->voice);
    log::write_fields(log::Level::Info, LOG_TARGET, "generate_paragraph_tts", fields);

    auto wav = speak(input, *speaker, services);
    if (!wav) return std::unexpected(wav.error());
    // The row and the caller get different texts here, so the row is written on the spot, and the
    // recorded flag keeps the entry point from replacing that text with the returned one.
    if (wav->empty()) {
        record_paragraph_failure(input.project_id, input.file_path, input.paragraph_id,
                                 "Empty audio data received", *services.clock);
        return std::unexpected(
            Failure{.failure = {"No audio data received from TTS server"}, .recorded = true});
    }
    auto final = file_audio(input, claimed.id, *wav, *speaker, services);
    if (!final) return std::unexpected(final.error());
    if (auto marked = mark_rendered(input, *final, *services.clock); !marked) {
        return std::unexpected(marked.error());
    }
    // Must follow mark_rendered: had that failed, the function would have returned above with the
    // old file still there.
    remove_replaced_file(input, claimed.previous_file, final->name);
    auto row = read_back(input);
    // The row is rendered by now: a failed read must not turn it into an error.
    if (!row) row.error().recorded = true;
    return row;
}

}  // namespace

NarrationResult<ParagraphAudio> generate_paragraph_tts_inner(const GenerateParagraphTtsInput& input,
                                                             const NarrationServices& services,
                                                             ParagraphLocks& locks) {
    // Needs a name to live until the function returns. It therefore covers the recording of a
    // failure as well, and a waiting narration of the same paragraph, which would use the same
    // file names, cannot start in between.
    const auto held = locks.lock(input.project_id, input.file_path, input.paragraph_id);
    auto claimed = claim_row(input, *services.clock);
    // A failed claim is only returned, not written on the row, since this narration never got hold
    // of it.
    if (!claimed) return std::unexpected(std::move(claimed.error().failure));
    auto narrated = narrate_claimed(input, *claimed, services);
    if (narrated) return std::move(*narrated);
    if (!narrated.error().recorded) {
        record_paragraph_failure(input.project_id, input.file_path, input.paragraph_id,
                                 narrated.error().failure.text, *services.clock);
    }
    return std::unexpected(std::move(narrated.error().failure));
}

}  // namespace tolvane::audio
