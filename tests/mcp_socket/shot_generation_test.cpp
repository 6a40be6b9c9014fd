// A shot generation row as the tool bridge answers it: the absolute path of
// its still under the project's shots folder, and the members left out.

#include "mcp_socket/shot_generation.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "infra/json/codec.hpp"
#include "storyboard/media_files.hpp"
#include "support/scoped_env.hpp"

namespace tolvane::mcp_socket {
namespace {

// Nothing is created there: the conversion only computes paths.
constexpr std::string_view DATA_DIR = "/srv/tolvane-data";
// Written out by hand instead of being built from shot_images_dir, so the expected texts check the
// folder layout as well. It repeats DATA_DIR's value, and the two must change together.
const std::string SHOTS = "/srv/tolvane-data/projects/proj-1/.studio/storyboard/shots";

// Every member of the row set, so that a dropped one leaking into the answer shows.
storyboard::StoryboardShotGeneration full_row() {
    // error_message is not set here; a case that needs one gets it through with().
    storyboard::StoryboardShotGeneration row;
    row.id = "gen-1";
    row.shot_id = "shot-1";
    row.project_id = "proj-1";
    row.status = "rendered";
    row.image_path = "gen-1.png";
    row.prompt_used = "a harbour at dawn";
    row.negative_prompt_used = "blur";
    row.seed_used = 42;
    row.width = 1024;
    row.height = 576;
    row.file_size = 123456;
    row.style_lora = "ink";
    row.style_lora_strength = 0.8;
    row.source_image_id = "img-1";
    row.source_image_path = "src.png";
    row.source_strength = 0.5;
    row.refs_used = 2;
    row.steps_used = 20;
    row.created_at = "2026-12-01T10:00:00Z";
    row.rendered_at = "2026-12-01T10:00:30Z";
    row.backend = "comfyui";
    row.workflow_id = "wf-1";
    row.workflow_hash = "ab";
    return row;
}

// Starts from full_row and overwrites five members, the two defaulted ones included: leaving out
// `error` stores no error, and leaving out `shot_id` stores "shot-1", the value full_row already
// has. The members a case does not name therefore stay filled.
storyboard::StoryboardShotGeneration with(std::string status, std::optional<std::string> image_path,
                                          std::optional<std::int64_t> seed,
                                          std::optional<std::string> error = std::nullopt,
                                          std::string shot_id = "shot-1") {
    storyboard::StoryboardShotGeneration row = full_row();
    row.status = std::move(status);
    row.image_path = std::move(image_path);
    row.seed_used = seed;
    row.error_message = std::move(error);
    row.shot_id = std::move(shot_id);
    return row;
}

// `what` only labels a failure. `expected` is compared as whole text, so the order of the members
// counts as much as their values.
struct Case {
    std::string what;
    storyboard::StoryboardShotGeneration row;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

// `path_member` is spliced in between status and seed and must bring its own trailing comma. An
// empty string gives a valid record without an image_path.
std::string rendered(const std::string& path_member) {
    return R"({"generation_id":"gen-1","status":"rendered",)" + path_member +
           R"("seed":42,"backend":"comfyui","created_at":"2026-12-01T10:00:00Z"})";
}

class ToShotGeneration : public ::testing::TestWithParam<Case> {
protected:
    // Built before each test body runs, so the variable is already set when the body asks for the
    // project's shots folder.
    testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", std::string(DATA_DIR)};
};

TEST_P(ToShotGeneration, WritesTheRecord) {
    EXPECT_EQ(json::to_text(
                  to_shot_generation_under(storyboard::shot_images_dir("proj-1"), GetParam().row)),
              GetParam().expected);
}

// The pairs to keep apart are seed 0, which is written, and no seed, which drops the member;
// likewise an empty stored path, which still gives the shot's folder with a closing slash, and no
// path, which gives no image_path. An absolute stored path is answered unchanged, without the
// shots folder in front. Tests are named by index because the `what` texts hold spaces, which
// GoogleTest does not allow in names; inserting a case renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Rows, ToShotGeneration,
    ::testing::Values(
        Case{"rendered still", full_row(),
             rendered(R"("image_path":")" + SHOTS + R"(/shot-1/gen-1.png",)")},
        // The file is not looked at: the path the render will write.
        Case{"still generating", with("generating", "gen-2.png", std::nullopt),
             R"({"generation_id":"gen-1","status":"generating","image_path":")" + SHOTS +
                 R"(/shot-1/gen-2.png","backend":"comfyui","created_at":"2026-12-01T10:00:00Z"})"},
        Case{
            "failed before an image or a seed",
            with("error", std::nullopt, std::nullopt, "ComfyUI returned no image"),
            R"({"generation_id":"gen-1","status":"error","backend":"comfyui","error_message":"ComfyUI returned no image","created_at":"2026-12-01T10:00:00Z"})"},
        Case{
            "seed 0 is a seed", with("rendered", std::nullopt, 0),
            R"({"generation_id":"gen-1","status":"rendered","seed":0,"backend":"comfyui","created_at":"2026-12-01T10:00:00Z"})"},
        Case{
            "most negative seed",
            with("rendered", std::nullopt, std::numeric_limits<std::int64_t>::min()),
            R"({"generation_id":"gen-1","status":"rendered","seed":-9223372036854775808,"backend":"comfyui","created_at":"2026-12-01T10:00:00Z"})"},
        Case{"absolute stored path", with("rendered", "/mnt/renders/gen-1.png", 42),
             rendered(R"("image_path":"/mnt/renders/gen-1.png",)")},
        Case{"empty stored path", with("rendered", "", 42),
             rendered(R"("image_path":")" + SHOTS + R"(/shot-1/",)")},
        Case{"stored path in a sub-folder", with("rendered", "takes/gen-1.png", 42),
             rendered(R"("image_path":")" + SHOTS + R"(/shot-1/takes/gen-1.png",)")},
        // No second separator after a folder that already ends with one.
        Case{"empty shot id", with("rendered", "gen-1.png", 42, std::nullopt, ""),
             rendered(R"("image_path":")" + SHOTS + R"(/gen-1.png",)")}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::to_string(param.index); });

}  // namespace
}  // namespace tolvane::mcp_socket
