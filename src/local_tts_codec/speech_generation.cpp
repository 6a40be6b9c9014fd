/*
 * Runs one generation from request to file. generate_speech settles the paths, takes the heavy
 * guard, reads the reference on the calling thread and then waits while voice works on a pool
 * thread under the engine slot's mutex. The guard comes before the mutex, the same order as in the
 * prewarm. Once the status says generating, the error returns and the success return are each
 * preceded by a closing status change.
 */
#include "local_tts_codec/speech_generation.hpp"

#include <chrono>
#include <filesystem>
#include <mutex>

#include <fmt/format.h>

#include "infra/atomic_write.hpp"
#include "infra/task.hpp"
#include "memory/manager.hpp"

namespace tolvane::local_tts_codec {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view MODELS_MISSING =
    "codec models not downloaded. Call codec_download_models first.";

struct Voicing {
    std::string text;
    CodecSamples reference;
    fs::path output;
    std::size_t max_tokens = DEFAULT_MAX_TOKENS;
};

// On the blocking pool, the engine slot held throughout: the lazy load, the
// generation and the written file.
TextResult<void> voice(EngineSlot& slot, const CodecServices& services, const Clock& clock,
                       const Voicing& job) {
    const fs::path model_dir = services.model_dir();
    // Held through the generation and the write, so calls sharing the slot take turns.
    const std::lock_guard lock(slot.mutex);
    if (!slot.engine) {
        // A failed load leaves the slot empty, so the next call tries again.
        auto engine = services.engine.load(model_dir);
        if (!engine) return std::unexpected("failed to load codec engine: " + engine.error());
        slot.engine = std::move(*engine);
        services.print_line("[codec_tts] engine lazy-initialized");
    }
    // Taken after the lazy load, so the printed time covers the generation alone.
    const Clock::Instant started = clock.monotonic_now();
    auto samples =
        services.engine.generate(slot.engine, model_dir, job.text, job.reference, job.max_tokens);
    if (!samples) return std::unexpected("generation failed: " + samples.error());
    const double seconds = std::chrono::duration<double>(clock.monotonic_now() - started).count();
    services.print_line(
        fmt::format("[codec_tts] generated {} samples in {:.1f}s", samples->size(), seconds));
    // Tested before the write, so an empty result leaves no new file; the line above has then
    // reported 0 samples.
    if (samples->empty()) return std::unexpected<std::string>("codec generated empty audio");
    if (auto written = write_file_atomically(job.output, services.engine.encode_wav(*samples));
        !written) {
        return std::unexpected("failed to write output WAV: " + written.error().message());
    }
    return {};
}

}  // namespace

KindedResult<std::string> generate_speech(CodecTtsState& state, const CodecServices& services,
                                          const Clock& clock, const SpeechRequest& request) {
    const fs::path reference_path =
        TRY(resolve_reference_path(services.audio, request.ref_audio_path));
    Voicing job{.text = std::string(request.text),
                .output = TRY(resolve_output_path(services.audio, request.output_path)),
                .max_tokens = request.max_tokens};

    auto guard = services.memory->acquire_heavy(memory::ServiceId::TtsCodec);
    if (!guard) return std::unexpected(memory::display_text(guard.error()));

    services.print_line(fmt::format("[codec_tts] codec_generate called - text_len={}, ref={}",
                                    request.text.size(), request.ref_audio_path));
    // Still ahead of the first status change, so a refusal here leaves the status as it was.
    if (!services.models_present()) return std::unexpected<std::string>(MODELS_MISSING);

    CodecStatusCell& status = *state.status;
    status.set(Generating{}, Announce::Yes);
    auto reference = services.engine.read_reference(reference_path);
    if (!reference) {
        status.set(status::Error{reference.error()}, Announce::Yes);
        return std::unexpected(Rejection::unavailable(
            "failed to load reference audio: " + reference.error(), "reference_audio"));
    }
    job.reference = std::move(*reference);

    // The references stay valid because get() blocks until the task is over; job and the guard
    // live in this frame.
    auto finished = post_task(*services.blocking, [&slot = *state.engine, &services, &clock, &job] {
                        return voice(slot, services, clock, job);
                    }).get();
    // A failure of the task itself and an error from voice become one result, so both leave the
    // same way.
    TextResult<void> result =
        finished ? std::move(*finished)
                 : std::unexpected("generation panicked: " + finished.error().message());
    if (!result) {
        // The status takes the text first, because the return below moves it away.
        status.set(status::Error{result.error()}, Announce::Yes);
        return std::unexpected(std::move(result.error()));
    }
    status.set(status::Ready{}, Announce::Yes);
    // Answers the path as the caller gave it, not the resolved one.
    return std::string(request.output_path);
}

}  // namespace tolvane::local_tts_codec
