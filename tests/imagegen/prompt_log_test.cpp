// The prompt log's lines: which fields each record carries, in which order,
// and how the writers format the raw values they are handed.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "imagegen/prompt_log.hpp"
#include "support/captured_log.hpp"

namespace tolvane::imagegen {
namespace {

// The one "prompts" line written by `write`, from its message on.
std::string logged(const std::function<void()>& write) {
    // Declared outside the block so that the text outlives the capture, which ends with the inner
    // scope.
    std::string text;
    {
        // Everything is off except "prompts" from info up, so lines of other categories cannot get
        // into the text.
        tolvane::testing::CapturedLog log("off,prompts=info");
        write();
        text = log.text();
    }
    const std::string marker = "[INFO] [prompts] ";
    const auto at = text.find(marker);
    // With no line, or more than one, the whole capture is returned. The caller's comparison then
    // fails and prints everything that was logged.
    if (at == std::string::npos || text.find(marker, at + 1) != std::string::npos) return text;
    std::string line = text.substr(at + marker.size());
    // Takes off just the line's own newline; other trailing characters stay, so stray spaces would
    // still fail a comparison.
    if (line.ends_with('\n')) line.pop_back();
    return line;
}

// The record that the render cases start from. Backend, kind, mode, dims and steps keep their
// defaults, which the baked_steps row shows as comfyui, image, freeform, auto and baked.
RenderLog comfy_shot() {
    RenderLog record;
    record.project_id = "p1";
    record.generation_id = "g1";
    record.target = {RenderTargetKind::Shot, "s1"};
    // Longer than the eight characters that the log keeps, so the cut is visible: flux@01234567.
    record.workflow = RenderWorkflow{"flux", "0123456789abcdef"};
    record.quality = RenderQuality::Draft;
    record.seed = 42;
    record.prompt = "a quiet street";
    return record;
}

// A case is an edit to the record of comfy_shot and the complete line expected afterwards, so a
// field that appears, vanishes or moves fails it.
struct RenderCase {
    std::string name;
    std::function<void(RenderLog&)> change;
    std::string line;
};

class RenderRecord : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderRecord, FormatsItsFieldsInOrder) {
    // A fresh record for each case, so one case's edit cannot reach another.
    RenderLog record = comfy_shot();
    GetParam().change(record);
    EXPECT_EQ(logged([&] { log_render(record); }), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderRecord,
    ::testing::Values(
        RenderCase{"baked_steps", [](RenderLog&) {},
                   "shot backend=comfyui project_id=p1 generation_id=g1 shot_id=s1 "
                   "workflow=flux@01234567 quality=draft steps=baked seed=42 dims=auto kind=image "
                   "mode=freeform prompt=a quiet street"},
        RenderCase{"twelve_steps_short_hash",
                   [](RenderLog& r) {
                       r.steps = 12;
                       // A hash shorter than eight characters is printed whole, as flux@abc.
                       r.workflow->sha256_hex = "abc";
                       r.quality = RenderQuality::Final;
                       r.dims = "1024x1536";
                   },
                   "shot backend=comfyui project_id=p1 generation_id=g1 shot_id=s1 "
                   "workflow=flux@abc quality=final steps=12 seed=42 dims=1024x1536 kind=image "
                   "mode=freeform prompt=a quiet street"},
        // A cloud render has neither workflow nor steps, even with a step count.
        RenderCase{"cloud_drops_workflow_and_steps",
                   [](RenderLog& r) {
                       r.backend = RenderBackend::Cloud;
                       r.workflow.reset();
                       r.steps = 12;
                       r.quality = RenderQuality::None;
                   },
                   "shot backend=cloud project_id=p1 generation_id=g1 shot_id=s1 quality=none "
                   "seed=42 dims=auto kind=image mode=freeform prompt=a quiet street"},
        RenderCase{"compiled_with_refs_and_lora",
                   [](RenderLog& r) {
                       // The name is printed with its spaces. Its trailing space and the field
                       // separator make the two spaces before "refs=" in the expected line.
                       r.style_lora = " ink ";
                       // The count covers all four roles, repeats included, but the list names
                       // "subject" once. "item" and "prop" share one numbering, which gives item:1
                       // and item:2.
                       r.reference_roles = {"subject", "item", "subject", "prop"};
                       r.mode = PromptMode::Compiled;
                       r.framing = "wide_establishing";
                       r.scale = "distant";
                       r.refs_chain = 3;
                   },
                   "shot backend=comfyui project_id=p1 generation_id=g1 shot_id=s1 "
                   "workflow=flux@01234567 quality=draft steps=baked seed=42 dims=auto "
                   "style_lora= ink  refs=4 (subject,item:1,item:2) kind=image mode=compiled "
                   "framing=wide_establishing scale=distant refs_chain=3 prompt=a quiet street"},
        RenderCase{"blank_lora_left_out",
                   [](RenderLog& r) {
                       // A name of spaces alone counts as no name, and the field is dropped rather
                       // than printed empty.
                       r.style_lora = "   ";
                       r.reference_roles = {"subject", "item"};
                   },
                   "shot backend=comfyui project_id=p1 generation_id=g1 shot_id=s1 "
                   "workflow=flux@01234567 quality=draft steps=baked seed=42 dims=auto "
                   "refs=2 (subject,item:1) kind=image mode=freeform prompt=a quiet street"},
        RenderCase{"asset_reference_compiled_plate",
                   [](RenderLog& r) {
                       // The target's kind decides both the first word of the line and the key of
                       // its id: here asset_reference and asset_version_id=v7, in place of shot
                       // and shot_id=s1.
                       r.target = {RenderTargetKind::AssetReference, "v7"};
                       r.mode = PromptMode::Compiled;
                       // Zero is a value of its own and is printed as refs_chain=0; only a record
                       // that leaves it unset, like the base one, has no such field.
                       r.refs_chain = 0;
                   },
                   "asset_reference backend=comfyui project_id=p1 generation_id=g1 "
                   "asset_version_id=v7 workflow=flux@01234567 quality=draft steps=baked seed=42 "
                   "dims=auto kind=image mode=compiled refs_chain=0 prompt=a quiet street"},
        RenderCase{"video_clip",
                   [](RenderLog& r) {
                       r.target = {RenderTargetKind::ShotVideo, "s1"};
                       r.kind = RenderKind::Video;
                       r.frames = 81;
                       // 2^53 - 1, the top of the range in which a double holds every integer
                       // exactly. It must appear digit for digit, without rounding or an exponent.
                       r.seed = 9007199254740991;
                   },
                   "shot_video backend=comfyui project_id=p1 generation_id=g1 shot_id=s1 "
                   "workflow=flux@01234567 quality=draft steps=baked seed=9007199254740991 "
                   "dims=auto kind=video frames=81 mode=freeform prompt=a quiet street"}),
    [](const auto& case_info) { return case_info.param.name; });

// Holds a finished record instead of an edit, because the verdicts fill such different fields that
// each has its own builder below.
struct GateCase {
    std::string name;
    GateAttemptLog record;
    std::string line;
};

class GateRecord : public ::testing::TestWithParam<GateCase> {};

TEST_P(GateRecord, FormatsItsFieldsInOrder) {
    EXPECT_EQ(logged([&] { log_gate_attempt(GetParam().record); }), GetParam().line);
}

// The fields shared by the gate records. The attempt number is left at its default, which the
// expected lines show as attempt=1.
GateAttemptLog attempt(GateVerdict verdict) {
    GateAttemptLog record;
    record.project_id = "p1";
    record.generation_id = "g1";
    record.target = {RenderTargetKind::Shot, "s1"};
    record.verdict = verdict;
    return record;
}

GateAttemptLog mismatch_with_reroll() {
    GateAttemptLog record = attempt(GateVerdict::Mismatch);
    record.attempt = 2;
    record.expected = 2;
    record.count = 3;
    // Confidence is printed with one decimal, so 0.93 becomes 0.9.
    record.confidence = 0.93;
    record.heights = std::vector<std::uint32_t>{41, 38, 12};
    record.reroll_seed = 77;
    return record;
}

GateAttemptLog advisory_with_band() {
    GateAttemptLog record = attempt(GateVerdict::Advisory);
    record.framing = "pov";
    record.expected = 1;
    record.count = 1;
    record.confidence = 0.5;
    // Set but empty, which prints "heights=" with nothing after it. A record that never sets the
    // heights, such as skip_on_asset, has no such field at all.
    record.heights = std::vector<std::uint32_t>{};
    // Both edges lie on a half and give 40-65. The upper one tells the rounding rules apart:
    // rounding halves to even would turn 64.5 into 64.
    record.band = HeightBand{39.5, 64.5};
    return record;
}

GateAttemptLog skip_on_asset() {
    GateAttemptLog record = attempt(GateVerdict::Skip);
    record.target = {RenderTargetKind::AssetReference, "v7"};
    record.reason = "not_a_location_plate";
    return record;
}

GateAttemptLog advisory_error() {
    GateAttemptLog record = attempt(GateVerdict::AdvisoryError);
    // Free text with a space in it. The reason comes last in the line, after the band, so its
    // spaces cannot be mistaken for the start of another field.
    record.reason = "models missing";
    // -2.5 rounds away from zero to -3, and a NaN edge is printed as 0. In "band=-3-0" the first
    // dash is therefore a sign and the second the separator.
    record.band = HeightBand{-2.5, std::numeric_limits<double>::quiet_NaN()};
    return record;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GateRecord,
    ::testing::Values(
        GateCase{"mismatch_with_reroll", mismatch_with_reroll(),
                 "figcount project_id=p1 generation_id=g1 shot_id=s1 attempt=2 verdict=mismatch "
                 "expected=2 count=3 confidence=0.9 heights=41,38,12 reroll_seed=77"},
        GateCase{"advisory_band_rounds_halves_away_from_zero", advisory_with_band(),
                 "figcount project_id=p1 generation_id=g1 shot_id=s1 attempt=1 verdict=advisory "
                 "framing=pov expected=1 count=1 confidence=0.5 heights= band=40-65"},
        GateCase{"skip_on_asset", skip_on_asset(),
                 "figcount project_id=p1 generation_id=g1 asset_version_id=v7 attempt=1 "
                 "verdict=skip reason=not_a_location_plate"},
        GateCase{"advisory_error_band_not_a_number", advisory_error(),
                 "figcount project_id=p1 generation_id=g1 shot_id=s1 attempt=1 "
                 "verdict=advisory_error band=-3-0 reason=models missing"}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(GateExhaustedRecord, CountsJoinTightWhileTheSummaryKeepsItsOwnWords) {
    // Filled by position, so the order of the struct's members matters here: project, generation,
    // target, expected count, counts seen, summary. No number of attempts is passed; attempts=3 in
    // the line matches the three counts.
    GateExhaustedLog record{"p1",
                            "g1",
                            {RenderTargetKind::Shot, "s1"},
                            2,
                            {3, 1, 3},
                            "Figure count checks failed on all 3 attempts (expected 2, saw 3, 1, "
                            "3) \u2014 the kept image may show the wrong number of characters."};
    // The counts field is joined without spaces as 3,1,3, while the summary keeps its "3, 1, 3"
    // and its dash unescaped. The summary ends the line because it contains spaces.
    EXPECT_EQ(logged([&] { log_gate_exhausted(record); }),
              "figcount project_id=p1 generation_id=g1 shot_id=s1 verdict=exhausted expected=2 "
              "attempts=3 counts=3,1,3 summary=Figure count checks failed on all 3 attempts "
              "(expected 2, saw 3, 1, 3) \u2014 the kept image may show the wrong number of "
              "characters.");
}

}  // namespace
}  // namespace tolvane::imagegen
