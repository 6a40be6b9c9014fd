/*
 * Runs a generation and, if a CUDA-planned engine fails in the provider, switches to a CPU engine
 * and tries once more. The classification works on the runtime's error code first and on the
 * message text where the code is too general. Errors stay ort::Error until that decision is made,
 * and only then does as_text reduce them to their message.
 */
#include "local_tts_codec/fallback_generation.hpp"

#include <array>

#include "infra/log.hpp"

namespace tolvane::local_tts_codec {
namespace {

constexpr std::string_view TARGET = "tts";

bool names_a_cuda_library(std::string_view message) {
    std::string lower(message);
    // Only ASCII letters are folded, independently of the locale; other bytes pass unchanged.
    // "CUBLAS_STATUS" becomes "cublas_status" and so matches the mark "cublas", which is why the
    // marks must be written in lower case.
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    constexpr std::array<std::string_view, 6> MARKS = {"cuda",  "cudnn",  "cublas",
                                                       "cufft", "curand", "no kernel image"};
    for (const std::string_view mark : MARKS) {
        if (lower.find(mark) != std::string::npos) return true;
    }
    return false;
}

TextResult<local_tts::TtsSamples> as_text(ort::Expected<local_tts::TtsSamples> samples) {
    if (!samples) return std::unexpected(std::move(samples.error().message));
    return std::move(*samples);
}

}  // namespace

bool is_cuda_runtime_failure(const ort::Error& failure) {
    if (!failure.code) return names_a_cuda_library(failure.message);
    switch (*failure.code) {
        case ort::ErrorCode::EpFail:
            return true;
        case ort::ErrorCode::Fail:
        case ort::ErrorCode::RuntimeException:
        case ort::ErrorCode::EngineError:
            // The runtime reports many provider faults (a failed kernel launch,
            // a library status) only as a generic failure carrying the
            // provider's words, so those words still decide.
            return names_a_cuda_library(failure.message);
        // With these codes the message is not consulted: an InvalidArgument whose text mentions
        // "cuda" still gives false.
        case ort::ErrorCode::InvalidArgument:
        case ort::ErrorCode::NoSuchFile:
        case ort::ErrorCode::NoModel:
        case ort::ErrorCode::InvalidProtobuf:
        case ort::ErrorCode::ModelLoaded:
        case ort::ErrorCode::NotImplemented:
        case ort::ErrorCode::InvalidGraph:
        case ort::ErrorCode::Other:
            return false;
    }
    return false;
}

TextResult<local_tts::TtsSamples> generate_with_fallback(std::optional<CodecEngine>& slot,
                                                         const std::filesystem::path& model_dir,
                                                         std::string_view text,
                                                         std::span<const float> reference,
                                                         std::size_t max_tokens) {
    if (!slot) return std::unexpected(std::string("codec engine not initialized"));
    auto result = slot->generate(text, reference, max_tokens);
    // Success is tested first because error() may only be read from a failed result. An engine
    // without CUDA in its plan returns its error directly, since a CPU rebuild would change
    // nothing.
    if (result || !slot->cuda_planned() || !is_cuda_runtime_failure(result.error())) {
        return as_text(std::move(result));
    }

    log::write(log::Level::Warn, TARGET,
               "codec CUDA generation failed at run time; rebuilding CPU-only and retrying once",
               {{"error", result.error().message}});
    // Set before the rebuild: whatever it gives, this process stays off CUDA.
    slot->environment().sticky_cpu->set();
    // The environment handed over belongs to the old engine, so that engine has to stay in the
    // slot while the new one loads. This also leaves the slot filled if loading fails.
    auto rebuilt = CodecEngine::load_cpu(model_dir, slot->environment());
    if (!rebuilt) return std::unexpected(std::move(rebuilt).error());
    slot.reset();
    slot.emplace(std::move(*rebuilt));
    // The retry's result is not classified again, so one call makes at most two generation
    // attempts.
    auto retried = slot->generate(text, reference, max_tokens);
    if (retried) {
        log::write(log::Level::Info, TARGET, "codec CPU fallback retry succeeded",
                   {{"samples", retried->size()}});
    }
    return as_text(std::move(retried));
}

}  // namespace tolvane::local_tts_codec
