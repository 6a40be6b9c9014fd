// The candidates AUTO considers and the orders it ranks them in, as tables:
// the still order, the clip order with its request context, and the
// refusals when nothing fits.

#include "comfy_workflows/workflow_candidates.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "comfy_workflows/auto_choice.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using Slots = std::vector<std::string>;

// The family is fixed at "flux2", so no ranking result can rest on it unless a test changes it
// afterwards. The built-in position keeps its default, since imports are ordered by time.
Candidate imported(std::string id, std::string created_at, Slots refs = {}, Slots frames = {}) {
    return {.builtin = false,
            .id = std::move(id),
            .ref_slots = std::move(refs),
            .frame_slots = std::move(frames),
            .created_at = std::move(created_at),
            .family = "flux2"};
}

// All built-ins share one created_at, so a case that orders them can't be passing because of their
// dates.
Candidate builtin(std::string id, std::size_t position, Slots refs = {}, Slots frames = {}) {
    return {.builtin = true,
            .builtin_position = position,
            .id = std::move(id),
            .ref_slots = std::move(refs),
            .frame_slots = std::move(frames),
            .created_at = "1970-01-01T00:00:00Z",
            .family = "flux2"};
}

std::vector<std::string> ids_of(const std::vector<Candidate>& list) {
    std::vector<std::string> ids;
    for (const Candidate& c : list) ids.push_back(c.id);
    return ids;
}

TEST(Candidates, StillsAndClipsNeverOverlapAndBuiltInsCountTheirOwnPlace) {
    auto workflow = [](std::string id, bool is_builtin, std::string kind, Slots frames,
                       std::string family) {
        // The creation time "t" is no real time; it can stay that way because nothing in this test
        // is ranked.
        ComfyWorkflowInfo info{.id = std::move(id), .created_at = "t", .builtin = is_builtin};
        info.bindings.output_kind = std::move(kind);
        info.bindings.frame_slots = std::move(frames);
        info.profile.family = std::move(family);
        return info;
    };
    // "clip-other-family" is a video, but its family is "unknown", so it ends up in neither
    // result, while stills of both "flux2" and "sdxl" are kept. Positions are counted within a
    // kind: "b-still-1" comes after "b-video" and still gets 0, and "b-video-2", the last of four
    // built-ins, gets 1.
    const std::vector<ComfyWorkflowInfo> listing = {
        workflow("still-import", false, "image", {}, "sdxl"),
        workflow("clip-import", false, "video", {"first"}, "minimax_h3"),
        workflow("clip-other-family", false, "video", {}, "unknown"),
        workflow("b-video", true, "video", {"first", "last"}, "minimax_h3"),
        workflow("b-still-1", true, "image", {}, "flux2"),
        workflow("b-still-2", true, "image", {}, "sdxl"),
        workflow("b-video-2", true, "video", {}, "minimax_h3"),
    };
    const auto stills = candidates(listing);
    EXPECT_EQ(ids_of(stills), (Slots{"still-import", "b-still-1", "b-still-2"}));
    EXPECT_EQ(stills[1].builtin_position, 0u);
    EXPECT_EQ(stills[2].builtin_position, 1u);
    EXPECT_EQ(stills[0].family, "sdxl");
    const auto clips = video_candidates(listing);
    EXPECT_EQ(ids_of(clips), (Slots{"clip-import", "b-video", "b-video-2"}));
    EXPECT_EQ(clips[2].builtin_position, 1u);
    EXPECT_EQ(clips[1].frame_slots, (Slots{"first", "last"}));
}

struct StillCase {
    std::string what;
    std::vector<Candidate> listed;
    Slots expected;
};

void PrintTo(const StillCase& c, std::ostream* out) {
    *out << c.what;
}

class StillOrder : public ::testing::TestWithParam<StillCase> {};

TEST_P(StillOrder, Ranks) {
    // Ranking reorders the list in place and GetParam() is const, so it works on a copy.
    std::vector<Candidate> ranked = GetParam().listed;
    rank_image_candidates(ranked);
    EXPECT_EQ(ids_of(ranked), GetParam().expected);
}

// Rules in turn: more reference slots, then imports before built-ins, then position for built-ins,
// or newest first and last the id for imports. Built-in ids play no part in the registry case: b1,
// b2 and b0 sit at 0, 1 and 2. Times are compared as text, so a time with ".5" before its "+00:00"
// counts as newer than the same time without it, because '.' sorts after '+' in ASCII.
INSTANTIATE_TEST_SUITE_P(
    Cases, StillOrder,
    ::testing::Values(
        StillCase{"more reference slots first, even a built-in",
                  {imported("i", "2025", {"subject"}), builtin("b", 0, {"subject", "location"})},
                  {"b", "i"}},
        StillCase{"an import with two slots beats a built-in with one",
                  {builtin("b", 0, {"subject"}), imported("i", "2025", {"subject", "item:1"})},
                  {"i", "b"}},
        StillCase{"equal slots: an import before a built-in",
                  {builtin("b", 0, {"subject"}), imported("i", "2025", {"subject"})},
                  {"i", "b"}},
        StillCase{"two built-ins keep registry order",
                  {builtin("b2", 1), builtin("b1", 0), builtin("b0", 2)},
                  {"b1", "b2", "b0"}},
        StillCase{"imports newest first, compared as text",
                  {imported("old", "2025-03-01T09:00:00+00:00"),
                   imported("new", "2025-03-02T09:00:00+00:00"),
                   imported("newer-by-fraction", "2025-03-02T09:00:00.5+00:00")},
                  {"newer-by-fraction", "new", "old"}},
        StillCase{"equal times: the id decides",
                  {imported("b", "2025"), imported("a", "2025"), imported("c", "2025")},
                  {"a", "b", "c"}}),
    [](const ::testing::TestParamInfo<StillCase>& param) { return std::to_string(param.index); });

struct ClipCase {
    std::string what;
    // These three fields are the request. The reference slots in fillable count only when
    // want_refs is set.
    Slots frames;
    bool want_refs;
    Slots fillable;
    std::vector<Candidate> listed;
    Slots expected;
};

void PrintTo(const ClipCase& c, std::ostream* out) {
    *out << c.what;
}

class ClipOrder : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipOrder, Ranks) {
    std::vector<Candidate> ranked = GetParam().listed;
    rank_video_candidates(ranked, VideoNeeds{.frames = GetParam().frames,
                                             .want_refs = GetParam().want_refs,
                                             .fillable_refs = GetParam().fillable});
    EXPECT_EQ(ids_of(ranked), GetParam().expected);
}

// Rules in turn: more of the wanted frames or references declared, then fewer slots left unfilled,
// then the tie order. In the first-frame case "none" leaves nothing unfilled yet comes last, as it
// lacks the frame, and "first" beats the later "first-last", whose last frame stays empty. With
// references, "subject" and "subject-item" each fill one slot, but "item:1" stays empty, so
// "subject" goes ahead. When references aren't wanted, "refs" loses to a built-in although
// "subject" could be filled.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipOrder,
    ::testing::Values(
        ClipCase{"text-to-video prefers a slot-less workflow",
                 {},
                 false,
                 {},
                 {builtin("first-last", 0, {}, {"first", "last"}), builtin("plain", 1),
                  builtin("refs", 2, {"subject"})},
                 {"plain", "refs", "first-last"}},
        ClipCase{"a first frame: declaring it wins, and an unfilled last frame costs",
                 {"first"},
                 false,
                 {},
                 {imported("none", "2025"), imported("first-last", "2025", {}, {"first", "last"}),
                  imported("first", "2024", {}, {"first"})},
                 {"first", "first-last", "none"}},
        ClipCase{"both frames: the workflow declaring both first",
                 {"first", "last"},
                 false,
                 {},
                 {builtin("first", 0, {}, {"first"}), builtin("both", 1, {}, {"first", "last"})},
                 {"both", "first"}},
        ClipCase{"references: more fillable slots first, then fewer left unfilled",
                 {},
                 true,
                 {"subject", "location"},
                 {builtin("subject-item", 0, {"subject", "item:1"}),
                  builtin("subject", 1, {"subject"}), builtin("both", 2, {"subject", "location"})},
                 {"both", "subject", "subject-item"}},
        ClipCase{"references not wanted: every reference slot is unfilled",
                 {},
                 false,
                 {"subject"},
                 {imported("refs", "2025", {"subject"}), builtin("plain", 0)},
                 {"plain", "refs"}},
        ClipCase{
            "a tie: imports, then registry order, then the id",
            {},
            false,
            {},
            {builtin("b1", 1), builtin("b0", 0), imported("i-b", "2025"), imported("i-a", "2025")},
            {"i-a", "i-b", "b0", "b1"}}),
    [](const ::testing::TestParamInfo<ClipCase>& param) { return std::to_string(param.index); });

TEST(AutoImageChoice, TakesTheBestFitAndRefusesWhenNothingFits) {
    // A still workflow fits only if all its reference slots are among those the render can fill;
    // of those that fit, the best ranked is taken. "item" is the newest import, yet none of the
    // calls below picks it, as none offers "item:1".
    const std::vector<Candidate> listed = {
        imported("subject", "2025", {"subject"}),
        imported("subject-location", "2024", {"subject", "location"}),
        imported("item", "2026", {"item:1"}),
        builtin("plain", 0),
    };
    EXPECT_EQ(auto_image_choice(listed, Slots{"subject", "location"}).value(), "subject-location");
    // With only a subject, "subject-location" would rank higher, but nothing fills its location
    // slot, so it is out.
    EXPECT_EQ(auto_image_choice(listed, Slots{"subject"}).value(), "subject");
    EXPECT_EQ(auto_image_choice(listed, Slots{}).value(), "plain");
    // An empty request leaves just slot-less workflows, and this list has none.
    const auto none = auto_image_choice({imported("subject", "2025", {"subject"})}, Slots{});
    EXPECT_EQ(none.error(),
              "No ComfyUI workflow can run this generation — every workflow available declares a "
              "reference image this render doesn't have. Import a text-to-image workflow, or pin "
              "one in Settings → Models → ComfyUI.");
}

// Two newer imports are left out: "sdxl" for its family, "slots" for its reference slot. What
// stays is ranked as stills are, so the built-in listed first comes last.
TEST(CompiledCandidateOrder, KeepsSlotLessFlux2InStillOrder) {
    Candidate sdxl = imported("sdxl", "2027");
    sdxl.family = "sdxl";
    const auto ordered = compiled_candidate_order({builtin("b", 0), imported("old", "2024"),
                                                   imported("slots", "2026", {"subject"}), sdxl,
                                                   imported("new", "2025")});
    EXPECT_EQ(ids_of(ordered), (Slots{"new", "old", "b"}));
}

struct ClipChoiceCase {
    std::string what;
    Slots frames;
    bool want_refs;
    Slots fillable;
    std::vector<Candidate> listed;
    std::string expected;  // an id, or the start of the refusal
};

void PrintTo(const ClipChoiceCase& c, std::ostream* out) {
    *out << c.what;
}

class AutoVideoChoice : public ::testing::TestWithParam<ClipChoiceCase> {};

TEST_P(AutoVideoChoice, TakesOrRefuses) {
    const auto chosen =
        auto_video_choice(GetParam().listed, VideoNeeds{.frames = GetParam().frames,
                                                        .want_refs = GetParam().want_refs,
                                                        .fillable_refs = GetParam().fillable});
    // Both outcomes are strings, so one comparison covers them. A refusal is compared whole, and
    // an unexpected one shows its text in the failure.
    EXPECT_EQ(chosen ? *chosen : chosen.error(), GetParam().expected);
}

// "general" takes a first frame and no references, "refs" takes references and no frame. Neither
// takes a last frame or "item:1", which two of the refusal cases rely on.
const std::vector<Candidate> GENERAL_AND_REFS = {
    builtin("general", 0, {}, {"first"}),
    builtin("refs", 1, {"subject", "location"}),
};

// The specific refusals come when no candidate declares the last frame or can use a reference. If
// "first" and "last" are each declared, but by different workflows, the general refusal is given.
// Unlike stills, a clip workflow may keep slots unfilled: a request with just "location" still
// takes "refs", whose "subject" stays empty. With no frames and no references both candidates fit,
// and "general" wins with one unfilled slot against two.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoVideoChoice,
    ::testing::Values(
        ClipChoiceCase{"no clip workflow at all",
                       {},
                       false,
                       {},
                       {},
                       "No ComfyUI workflow can render video. Import a MiniMax H3 workflow, or "
                       "restore the built-in templates."},
        ClipChoiceCase{"a last frame nothing declares",
                       {"first", "last"},
                       false,
                       {},
                       GENERAL_AND_REFS,
                       "No video workflow can take a last frame — import a MiniMax H3 workflow "
                       "that declares tol:frame:last, or render without it."},
        ClipChoiceCase{"references nothing can use",
                       {},
                       true,
                       {"item:1"},
                       GENERAL_AND_REFS,
                       "No video workflow can use this shot's references — import a MiniMax H3 "
                       "reference-to-video workflow, or render without references."},
        ClipChoiceCase{"frames declared, but not together in one workflow",
                       {"first", "last"},
                       false,
                       {},
                       {builtin("first", 0, {}, {"first"}), builtin("last", 1, {}, {"last"})},
                       "No ComfyUI workflow can render video. Import a MiniMax H3 workflow, or "
                       "restore the built-in templates."},
        ClipChoiceCase{"a first frame", {"first"}, false, {}, GENERAL_AND_REFS, "general"},
        ClipChoiceCase{"references", {}, true, {"location"}, GENERAL_AND_REFS, "refs"},
        ClipChoiceCase{"neither fits every candidate", {}, false, {}, GENERAL_AND_REFS, "general"}),
    [](const ::testing::TestParamInfo<ClipChoiceCase>& param) {
        // GoogleTest allows only letters, digits and underscores in the names of generated tests,
        // so the index is used and not the description with its spaces.
        return std::to_string(param.index);
    });

}  // namespace
}  // namespace tolvane::imagegen::comfy
