#pragma once
// The prompt log: what each render actually sent to its engine and how the
// figure-count gate judged each result, as INFO events under the target
// "prompts". Nothing reads them back; they are there so a render can be
// reproduced and a gate decision audited from the log.
//
// Callers hand over raw values; the writers do every piece of formatting
// (workflow digest prefix, "baked" steps, reference slots, the height band).
// An absent optional field is left out of the line.
//
// Errors: none; a line that cannot be written is lost (infra/log.hpp).
// Threads: any; the writers hold no state.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::imagegen {

inline constexpr const char* PROMPT_LOG_TARGET = "prompts";

enum class RenderTargetKind { Shot, AssetReference, ShotVideo };

// What a record is about: `id` is the shot id (Shot, ShotVideo) or the asset
// version id (AssetReference). The gate records meet only Shot and AssetReference.
struct RenderTarget {
    RenderTargetKind kind = RenderTargetKind::Shot;
    std::string id;
};

enum class RenderBackend { ComfyUi, Cloud };
enum class RenderQuality { None, Draft, Final };
enum class RenderKind { Image, Video };
enum class PromptMode { Freeform, Compiled };

struct RenderWorkflow {
    std::string id;
    std::string sha256_hex;  // the whole digest; the log keeps its first 8 characters
};

struct RenderLog {
    RenderBackend backend = RenderBackend::ComfyUi;
    std::string project_id;
    std::string generation_id;
    RenderTarget target;
    std::optional<RenderWorkflow> workflow;  // none on the cloud
    RenderQuality quality = RenderQuality::None;
    std::optional<std::uint32_t> steps;  // none: the workflow's own steps stay
    std::uint64_t seed = 0;
    std::optional<std::string> dims;  // none: "auto"
    std::optional<std::string> style_lora;
    std::vector<std::string> reference_roles;  // in request order
    RenderKind kind = RenderKind::Image;
    std::optional<std::uint32_t> frames;
    PromptMode mode = PromptMode::Freeform;
    std::optional<std::string> framing;
    std::optional<std::string> scale;
    std::optional<std::uint32_t> refs_chain;
    std::string prompt;
};

enum class GateVerdict { Pass, Mismatch, Skip, Error, Advisory, AdvisoryError };

struct HeightBand {
    double low = 0;
    double high = 0;
};

struct GateAttemptLog {
    std::string project_id;
    std::string generation_id;
    RenderTarget target;
    std::uint32_t attempt = 1;
    GateVerdict verdict = GateVerdict::Pass;
    std::optional<std::string> framing;
    std::optional<std::uint64_t> expected;
    std::optional<std::uint64_t> count;
    std::optional<double> confidence;
    // Each counted figure's height in whole percent of the image height.
    std::optional<std::vector<std::uint32_t>> heights;
    std::optional<HeightBand> band;
    std::optional<std::uint64_t> reroll_seed;
    std::optional<std::string> reason;
};

struct GateExhaustedLog {
    std::string project_id;
    std::string generation_id;
    RenderTarget target;
    std::uint64_t expected = 0;
    std::vector<std::uint64_t> counts;  // one per attempt, in attempt order
    // The gate notice's message (figcount/gate_notice.hpp), so that the log
    // and the interface say the same words.
    std::string summary;
};

// One record per generation, written after its row exists and before the
// first dispatch; re-rolls add none.
void log_render(const RenderLog& record);
// One record per figure-count attempt, and the advisory counts.
void log_gate_attempt(const GateAttemptLog& record);
// The summary when every attempt mismatched.
void log_gate_exhausted(const GateExhaustedLog& record);

}  // namespace tolvane::imagegen
