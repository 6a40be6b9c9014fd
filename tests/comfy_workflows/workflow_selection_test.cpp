// Choosing a workflow on a real library in a temporary application folder:
// the settings gate, pins and their refusals, AUTO over imports and
// built-ins, the compiled chooser's skipping, the video chooser's early
// refusals, and the spliceability answer.

#include "comfy_workflows/workflow_selection.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "comfy_client/comfy_log.hpp"
#include "comfy_workflows/builtin.hpp"
#include "comfy_workflows/workflow_library.hpp"
#include "support/temp_dir.hpp"
#include "test_graphs.hpp"

namespace tolvane::imagegen::comfy {
namespace {

namespace fs = std::filesystem;
using tolvane::testing::TempDir;
using Texts = std::vector<std::string>;

// Settings that pass the gate: enabled and with an address. Pins left out stay nullopt, which
// leaves the choice to AUTO. A test that wants a closed gate starts from these and takes one half
// away.
ComfySettings in_use(std::optional<std::string> pin = std::nullopt,
                     std::optional<std::string> video_pin = std::nullopt) {
    return ComfySettings{.enabled = true,
                         .base_url = "http://127.0.0.1:8188",
                         .default_workflow_id = std::move(pin),
                         .default_video_workflow_id = std::move(video_pin)};
}

// The id must name a real built-in, because the lookup result is dereferenced without a check.
// Importing this text gives a library copy with the same graph as the built-in but an id of its
// own.
std::string builtin_text(std::string_view id) {
    return find_builtin(id)->json_text;
}

// gtest builds a new fixture for each test, so each test starts with its own folder and clock and
// with no imports. The chosen_* helpers flatten a two-layer result into one string, which lets a
// single EXPECT_EQ tell a chosen id, a refusal and "nothing" apart.
class Selection : public ::testing::Test {
protected:
    // Each import one day after the previous one, so the last is the newest.
    std::string import(const std::string& name, const std::string& text) {
        m_clock.advance(std::chrono::hours(24));
        auto info = import_workflow(m_dir.path(), name, text, std::nullopt, m_clock);
        // EXPECT and not ASSERT, since a fatal assertion returns void and cannot stand in a
        // function that returns a string. The streamed error() is evaluated only when the check
        // fails, so it is not read from a successful result.
        EXPECT_TRUE(info.has_value()) << info.error();
        return info ? info->id : std::string();
    }

    // The outer layer fails with the refusal text. A success may still hold an empty optional,
    // meaning that no workflow was chosen, and this becomes "nothing".
    std::string chosen_still(const ComfySettings& settings, const Texts& roles) {
        auto selected = select_workflow(m_dir.path(), settings, roles);
        if (!selected) return selected.error();
        return *selected ? (*selected)->workflow.id : "nothing";
    }

    // The roles are fixed to one subject, so the tests using this vary only the settings, the
    // target and the library.
    std::string chosen_compiled(const ComfySettings& settings, CompiledTarget target) {
        auto selected = select_compiled_workflow(m_dir.path(), settings, Texts{"subject"}, target);
        if (!selected) return selected.error();
        return *selected ? (*selected)->workflow.id : "nothing";
    }

    // The pin here is the render's own. The pin from the settings travels inside the settings
    // argument, so a test can set either or both.
    std::string chosen_clip(const ComfySettings& settings, std::optional<std::string_view> pin,
                            const Texts& frames, const Texts& fillable, References references) {
        auto selected =
            select_video_workflow(m_dir.path(), settings, pin, frames, fillable, references);
        if (!selected) return selected.error();
        return *selected ? (*selected)->workflow.id : "nothing";
    }

    // Serves as the application folder. Imports land in its comfy_workflows subfolder, one folder
    // per id, which a test below relies on to damage a single entry.
    TempDir m_dir;
    ManualClock m_clock;
};

// The gate has two halves, and each settings value closes one: the first keeps its address but is
// disabled, the second stays enabled but has no address. All three choosers must then succeed with
// "nothing" and not report the bad pin.
TEST_F(Selection, OffOrWithoutAnAddressNoChooserLooksAtTheLibrary) {
    // A pin that names nothing would fail any chooser that read it.
    ComfySettings off = in_use("builtin:gone", "builtin:gone");
    off.enabled = false;
    ComfySettings no_address = in_use("builtin:gone", "builtin:gone");
    no_address.base_url.clear();
    for (const ComfySettings& settings : {off, no_address}) {
        EXPECT_EQ(chosen_still(settings, {}), "nothing");
        EXPECT_EQ(chosen_compiled(settings, CompiledTarget::Shot), "nothing");
        EXPECT_EQ(chosen_clip(settings, "builtin:gone", {}, {"subject"}, References::Wanted),
                  "nothing");
    }
}

// Four imports compete, and the newest one, with the item:1 slot, must not win merely by its age.
// What counts first is how well a workflow's slots match the roles of the render.
TEST_F(Selection, StillAutoPrefersWhatTheReferencesFill) {
    const std::string plain = import("plain", graph_text({}));
    const std::string subject = import("subject", graph_text({.ref_slots = {"subject"}}));
    const std::string both = import("both", graph_text({.ref_slots = {"subject", "location"}}));
    import("item", graph_text({.ref_slots = { "item:1" }}));

    // "both" fills two slots, while "subject" would fill one and leave the location unused.
    EXPECT_EQ(chosen_still(in_use(), {"subject", "location"}), both);
    // "subject" fills its single slot. "both" would also fill one, but its location slot would
    // stay empty, so the exact match wins although it is older.
    EXPECT_EQ(chosen_still(in_use(), {"subject"}), subject);
    // With no roles, the slot-less import wins over the newer imports with slots, and also over
    // the slot-less built-ins.
    EXPECT_EQ(chosen_still(in_use(), {}), plain);
    // A third role fills item:1 as well: the built-in with all three wins.
    EXPECT_EQ(chosen_still(in_use(), {"subject", "location", "prop"}),
              "builtin:flux2-three-ref-location");
    // Blank pins are no pins.
    EXPECT_EQ(chosen_still(in_use("  "), {}), plain);
}

// Checks what comes back besides the id: the graph text exactly as it was imported, the address
// from the settings, and the flag that tells an AUTO choice from a pin.
TEST_F(Selection, TheChosenWorkflowComesWithItsTextAndTheStoredAddress) {
    const std::string text = graph_text({});
    const std::string id = import("plain", text);
    // Must exist before the selection runs, because the line searched for below is written during
    // it.
    ComfyLog log;
    // No built-in declares a location slot without a subject slot.
    const auto selected = select_workflow(m_dir.path(), in_use(), Texts{"location"});
    // Checks both layers, the result and the optional inside it, since the lines below dereference
    // twice.
    ASSERT_TRUE(selected && *selected);
    EXPECT_EQ((*selected)->workflow.id, id);
    EXPECT_EQ((*selected)->api_json, text);
    EXPECT_EQ((*selected)->base_url, "http://127.0.0.1:8188");
    EXPECT_FALSE((*selected)->pinned);
    // The asked role is logged although the workflow has no slot for it: slots=[] beside
    // roles=[location] shows that the reference goes unused.
    EXPECT_NE(log.text().find("[INFO] [comfy] selected ComfyUI workflow workflow_id=" + id +
                              " workflow=plain builtin=false pinned=false slots=[] "
                              "roles=[location]"),
              std::string::npos)
        << log.text();
}

// A pin skips the ranking that AUTO does, but not the checks that the id is well formed, that the
// workflow still exists and that it renders images.
TEST_F(Selection, AStillPinIsTakenAsItIsUnlessItRendersVideo) {
    const std::string with_slot = import("slot", graph_text({.ref_slots = {"location"}}));
    const std::string clip = import("Clip", graph_text({.video = true}));
    // The render cannot fill the pin's slot: the pin is still taken.
    const auto pinned = select_workflow(m_dir.path(), in_use(" " + with_slot + " "), Texts{});
    // The pin was passed with a space on either side and still resolves, so surrounding blanks are
    // trimmed before the lookup.
    ASSERT_TRUE(pinned && *pinned);
    EXPECT_EQ((*pinned)->workflow.id, with_slot);
    EXPECT_TRUE((*pinned)->pinned);

    // The pin is given by id, but the refusal names the workflow by the title it was imported
    // under.
    EXPECT_EQ(chosen_still(in_use(clip), {}),
              "'Clip' is a video workflow and cannot be the image pin. Choose Auto or an image "
              "workflow.");
    // The same id was accepted above, so the deletion alone causes the refusal that follows.
    ASSERT_TRUE(delete_workflow(m_dir.path(), with_slot));
    EXPECT_EQ(chosen_still(in_use(with_slot), {}),
              "The selected ComfyUI workflow (" + with_slot +
                  ") is no longer in the library — pick another in Settings.");
    // A malformed id gets its own message and is not reported as missing from the library. It
    // contains a path step, so it has to be turned down as an id before it could be used to build
    // a file path.
    EXPECT_EQ(chosen_still(in_use("../escape"), {}), "'../escape' is not a valid workflow id");
}

// The imports are made from oldest to newest as spliceable, unreadable, no sink and sdxl. The
// oldest must win, so each newer one has to be passed over for its own reason: a missing graph
// file, no conditioning sink, and a model that is not FLUX.2.
TEST_F(Selection, CompiledAutoSkipsWhatItCannotReadOrSpliceInto) {
    const std::string spliceable = import("spliceable", builtin_text("builtin:flux2-txt2img"));
    const std::string unreadable = import("unreadable", builtin_text("builtin:flux2-txt2img"));
    // Removes the graph but leaves the rest of the entry, so the library still lists the workflow
    // and the chooser finds the damage only when it reads the text.
    fs::remove(m_dir / "comfy_workflows" / unreadable / "workflow.api.json");
    // Newest, slot-less and FLUX.2, but without a conditioning sink.
    import("no sink", graph_text({.unet = "flux2_dev.safetensors"}));
    import("sdxl", builtin_text("builtin:sdxl-txt2img"));

    ComfyLog log;
    EXPECT_EQ(chosen_compiled(in_use(), CompiledTarget::Shot), spliceable);
    // An unreadable entry does not fail the selection, so this warning with its id is what tells
    // the user that an import was passed over.
    EXPECT_NE(log.text().find("[WARN] [comfy] skipping an unreadable workflow while selecting "
                              "for a compiled shot workflow_id=" +
                              unreadable),
              std::string::npos)
        << log.text();
    // With the usable and the damaged import gone, "no sink" and "sdxl" remain. Neither qualifies,
    // so the choice falls to the built-in even though the library is not empty.
    ASSERT_TRUE(delete_workflow(m_dir.path(), spliceable));
    ASSERT_TRUE(delete_workflow(m_dir.path(), unreadable));
    EXPECT_EQ(chosen_compiled(in_use(), CompiledTarget::Shot), "builtin:flux2-txt2img");
}

// One row of the pin table. Accepted ids and refusals share one expected field because the test
// flattens its result in the same way as the fixture's helpers.
struct CompiledPin {
    std::string what;
    std::string pin;
    CompiledTarget target;
    std::string expected;  // the chosen id, or the refusal
};

// gtest finds this through argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing row would be printed as raw bytes.
void PrintTo(const CompiledPin& c, std::ostream* out) {
    *out << c.what;
}

class CompiledPinning : public ::testing::TestWithParam<CompiledPin> {};

// One wording covers several reasons: a reference slot, a model of another family and, in a test
// further down, a missing conditioning sink. A reference sheet is refused in different words.
const std::string SHOT_PIN_REFUSAL =
    "Compiled shots build their own reference chain — pin a slot-less FLUX.2 workflow, or use "
    "Auto.";

TEST_P(CompiledPinning, AcceptsOnlyASpliceableSlotLessFlux2Workflow) {
    // An empty folder is enough here, since the pins in the table are built-in ids and need no
    // import.
    TempDir dir;
    const auto selected =
        select_compiled_workflow(dir.path(), in_use(GetParam().pin), Texts{}, GetParam().target);
    // Dereferences the inner optional whenever the call succeeds, so a row may expect an id or a
    // refusal, but not the "nothing" answer.
    EXPECT_EQ(selected ? (*selected)->workflow.id : selected.error(), GetParam().expected);
}

// Rows are named by index because gtest accepts only letters, digits and underscores in such
// names, while the descriptions contain spaces and dots. Inserting a row therefore renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompiledPinning,
    ::testing::Values(
        CompiledPin{"slot-less FLUX.2", "builtin:flux2-txt2img", CompiledTarget::Shot,
                    "builtin:flux2-txt2img"},
        CompiledPin{"FLUX.2 with a subject slot", "builtin:flux2-subject-ref", CompiledTarget::Shot,
                    SHOT_PIN_REFUSAL},
        CompiledPin{"the same pin on a reference sheet", "builtin:flux2-subject-ref",
                    CompiledTarget::ReferenceSheet,
                    "Structured references render through your ComfyUI and need a slot-less "
                    "FLUX.2 workflow — change the pin, or use Auto."},
        CompiledPin{"slot-less SDXL", "builtin:sdxl-txt2img", CompiledTarget::Shot,
                    SHOT_PIN_REFUSAL},
        CompiledPin{"a pin of no built-in", "builtin:gone", CompiledTarget::Shot,
                    "The selected ComfyUI workflow (builtin:gone) is not one of this version's "
                    "built-ins — pick another in Settings."}),
    [](const ::testing::TestParamInfo<CompiledPin>& param) { return std::to_string(param.index); });

// AUTO silently passes over this same graph in an earlier test. As a pin it must be refused, since
// falling back to another workflow would hide that the user's choice was not followed.
TEST_F(Selection, CompiledPinWithoutASinkIsRefused) {
    const std::string no_sink = import("no sink", graph_text({.unet = "flux2_dev.safetensors"}));
    EXPECT_EQ(chosen_compiled(in_use(no_sink), CompiledTarget::Shot), SHOT_PIN_REFUSAL);
}

TEST_F(Selection, ClipAutoRanksTheVideoWorkflowsAgainstTheRender) {
    // With no imports the built-ins compete among themselves, and the keyframe decides for the
    // general workflow.
    EXPECT_EQ(chosen_clip(in_use(), std::nullopt, {"first"}, {}, References::NotWanted),
              "builtin:minimax-h3-video");
    EXPECT_EQ(chosen_clip(in_use(), std::nullopt, {}, {"subject"}, References::Wanted),
              "builtin:minimax-h3-ref2vid");
    // An import declaring only "first" beats the general first/last built-in.
    const std::string first_only = import(
        "first",
        graph_text({.frame_slots = {"first"}, .unet = "minimax_h3.safetensors", .video = true}));
    // Both can take the first frame. The import then has no slot left over, while the built-in
    // still has its last-frame slot empty, so the closer fit wins.
    EXPECT_EQ(chosen_clip(in_use(), std::nullopt, {"first"}, {}, References::NotWanted),
              first_only);
    // Text-to-video: the import has one unfilled slot, the general built-in two.
    EXPECT_EQ(chosen_clip(in_use(), std::nullopt, {}, {}, References::NotWanted), first_only);
}

// The two pins are separate fields so that a row can show which one wins, or that a blank one
// gives way to the other.
struct ClipPin {
    std::string what;
    std::optional<std::string> render_pin;
    std::optional<std::string> settings_pin;
    Texts frames;
    Texts fillable;
    References references;
    std::string expected;  // the chosen id, or the refusal
};

void PrintTo(const ClipPin& c, std::ostream* out) {
    *out << c.what;
}

class ClipPinning : public ::testing::TestWithParam<ClipPin> {};

TEST_P(ClipPinning, TakesThePinOrSaysWhyNot) {
    TempDir dir;
    const auto& c = GetParam();
    std::optional<std::string_view> render_pin;
    // The view borrows the string held by the table row, which stays alive for the whole call.
    if (c.render_pin) render_pin = *c.render_pin;
    const auto selected = select_video_workflow(dir.path(), in_use(std::nullopt, c.settings_pin),
                                                render_pin, c.frames, c.fillable, c.references);
    EXPECT_EQ(selected ? (*selected)->workflow.id : selected.error(), c.expected);
}

// The rows also fix the order of the checks. Wanted references with nothing to send, and
// references combined with a keyframe, are refused before any pin is judged: the first has no pin
// at all, and the second pins a workflow that could take the keyframe. The first row shows that an
// accepted pin may have reference slots that stay unfilled.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipPinning,
    ::testing::Values(
        ClipPin{"a render's pin beats the settings' pin",
                "builtin:minimax-h3-ref2vid",
                "builtin:minimax-h3-video",
                {},
                {},
                References::NotWanted,
                "builtin:minimax-h3-ref2vid"},
        ClipPin{"a blank render pin falls back to the settings",
                " ",
                "builtin:minimax-h3-video",
                {},
                {},
                References::NotWanted,
                "builtin:minimax-h3-video"},
        ClipPin{"references wanted but nothing to send",
                std::nullopt,
                std::nullopt,
                {},
                {},
                References::Wanted,
                "This shot has no subject or location reference image to send — bind one, or "
                "render without references."},
        ClipPin{"references and a keyframe, refused even with a pin",
                "builtin:minimax-h3-video",
                std::nullopt,
                {"first"},
                {"subject"},
                References::Wanted,
                "No video workflow takes both a keyframe and reference images — render from the "
                "still (without references), or from references alone (text-to-video)."},
        ClipPin{"a still workflow",
                "builtin:sdxl-txt2img",
                std::nullopt,
                {},
                {},
                References::NotWanted,
                "'SDXL text-to-image (built-in)' renders images, not video. Choose Auto, or pin "
                "a MiniMax H3 video workflow."},
        ClipPin{"a keyframe the pin lacks",
                "builtin:minimax-h3-ref2vid",
                std::nullopt,
                {"first"},
                {},
                References::NotWanted,
                "'MiniMax H3 — Reference to Video' has no tol:frame:first slot — pin the general "
                "MiniMax H3 video workflow, or render without the first frame."},
        ClipPin{"references the pin cannot take",
                "builtin:minimax-h3-video",
                std::nullopt,
                {},
                {"subject"},
                References::Wanted,
                "'MiniMax H3 — Video (text / first frame / first+last)' has no reference slot "
                "this shot can fill — pin the MiniMax H3 reference-to-video workflow, or render "
                "without references."}),
    [](const ::testing::TestParamInfo<ClipPin>& param) { return std::to_string(param.index); });

TEST_F(Selection, AVideoPinOfAnotherFamilyIsRefused) {
    import("Other clip", graph_text({.video = true}));
    // Taking the front entry relies on the listing putting imports ahead of the built-ins. There
    // is one import, so the front is the clip.
    const std::string other = list_all_workflows(m_dir.path())->front().id;
    EXPECT_EQ(chosen_clip(in_use(), other, {}, {}, References::NotWanted),
              "'Other clip' is not a MiniMax H3 workflow — this release renders video with "
              "MiniMax H3 only.");
}

// The answer is a plain bool, so a caller cannot tell a wrong kind of workflow from an id that
// names nothing. No failure may surface as an error here.
TEST_F(Selection, SpliceabilityIsFalseForEveryFailure) {
    const std::string no_sink = import("no sink", graph_text({.unet = "flux2_dev.safetensors"}));
    const std::string imported = import("flux", builtin_text("builtin:flux2-txt2img"));
    // A built-in and its imported copy both qualify, so the answer depends on the graph and not on
    // where it is stored. The false rows range from a missing sink, a reference slot and another
    // model to ids that are unknown or malformed.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"builtin:flux2-txt2img", true},
        {imported, true},
        {no_sink, false},
        {"builtin:flux2-subject-ref", false},
        {"builtin:sdxl-txt2img", false},
        {"builtin:gone", false},
        {"0d4f7d8e-5b7a-4e43-9d7c-0f5a2c1b3e4d", false},
        {"not-a-uuid", false},
        {"", false},
    };
    for (const auto& [id, expected] : cases) {
        // The id is streamed because all the cases fail on this same line and could not be told
        // apart otherwise.
        EXPECT_EQ(workflow_spliceable(m_dir.path(), id), expected) << id;
    }
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
