// The asset reference run against the cloud and image-server stand-ins: a
// render on each route, image-to-image from the starred source, the refusals
// that leave no row, failures that end the row in 'error', two first renders
// of one version at once, and the compiled sheet.

#include "imagegen/asset_reference_run.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include "comfy_client/settings_store.hpp"
#include "comfyui/comfy_standin.hpp"
#include "imagegen_figcount/gate_switch.hpp"
#include "promptkit/style_bible_store.hpp"
#include "reference_images_fixture.hpp"
#include "refusing_admission.hpp"
#include "services_fixture.hpp"
#include "support/captured_log.hpp"
#include "vips_image/image_decode.hpp"

namespace tolvane::imagegen {
namespace {

using storyboard::AssetReferenceImage;
using storyboard::GenerateAssetReferenceInput;

// Cloud is what a test gets by doing nothing. ComfyUi takes a call to use_comfy() before the
// render.
enum class Route { Cloud, ComfyUi };

const char* const COMPILED_NEEDS_COMFY =
    "Invalid input: Compiled shots render on your ComfyUI — switch the backend to ComfyUI, or "
    "turn this shot back to Freeform.";

// A file that can't be opened yields an empty string instead of an error, so callers check for
// emptiness before they trust the size. Binary mode keeps the byte count equal to the size on disk
// on platforms that translate line ends.
std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AssetReferenceRun : public ReferenceImagesTest {
protected:
    void SetUp() override {
        ReferenceImagesTest::SetUp();
        m_env.start();
    }
    void TearDown() override { m_env.stop(); }

    // Renders go to a fresh image-server stand-in from now on.
    void use_comfy() {
        auto standin = standins::comfyui::ComfyStandin::start({});
        ASSERT_TRUE(standin.has_value()) << standin.error().display();
        m_comfy = std::move(*standin);
        auto saved = comfy::save_settings(m_env.app_dir(),
                                          {.enabled = true, .base_url = m_comfy->base_url()});
        ASSERT_TRUE(saved.has_value()) << saved.error().message;
    }
    void use(Route route) {
        if (route == Route::ComfyUi) use_comfy();
    }

    // The default prompt has blanks on both sides on purpose: the render test expects "a
    // lighthouse keeper" back, which shows that the prompt is trimmed.
    std::string version_with_prompt(std::string_view prompt = "  a lighthouse keeper  ",
                                    storyboard::AssetType type = storyboard::AssetType::Character) {
        const std::string version = new_version("Mara", type);
        auto connection = db();
        EXPECT_TRUE(connection.execute(
            "UPDATE asset_versions SET visual_reference_prompt = ?1 WHERE id = ?2", prompt,
            version));
        return version;
    }
    // Structured data and a style bible, so that the version's sheet compiles.
    void make_compilable(std::string_view version, std::string_view payload) {
        // Both halves are needed. Without the payload or without the style bible, the compile step
        // refuses before a render is tried.
        auto connection = db();
        ASSERT_TRUE(connection.execute(
            "UPDATE asset_versions SET promptkit_json = ?1 WHERE id = ?2", payload, version));
        ASSERT_TRUE(promptkit::save_style_bible(
            id, {.medium = "ink wash", .palette = "indigo", .light_logic = "one lamp"}, clock));
    }

    // Everything but the two ids stays at its default, so a test sets just the field it is about.
    GenerateAssetReferenceInput input_for(const std::string& version) const {
        return {.project_id = id, .asset_version_id = version};
    }
    Result<AssetReferenceImage> generate(const GenerateAssetReferenceInput& input) {
        return without_cause(generate_asset_reference(input, m_env.services()));
    }
    // For tests in which the render must succeed. A failure is recorded and an empty image
    // returned, so the caller's later checks fail as well instead of reading a value that isn't
    // there. The error text after << is evaluated only when the check fails.
    AssetReferenceImage rendered(const GenerateAssetReferenceInput& input) {
        auto image = generate(input);
        EXPECT_TRUE(image.has_value()) << image.error().display();
        return image ? *image : AssetReferenceImage{};
    }

    // The count comes back as text, so tests compare it with "0" or "1".
    std::string rows_of(std::string_view version) const {
        return scalar("SELECT count(*) FROM asset_reference_images WHERE asset_version_id = '" +
                      std::string(version) + "'");
    }
    // image_path is relative to the project's reference image directory. An image without a path
    // gives the directory itself, not a file.
    std::filesystem::path file_of(const AssetReferenceImage& image) const {
        return storyboard::reference_images_dir(id) / image.image_path.value_or("");
    }
    // Counts requests whose method and path both match exactly. It reads m_comfy, so use_comfy()
    // must have run first.
    std::size_t comfy_requests(std::string_view method, std::string_view path) const {
        std::size_t seen = 0;
        for (const auto& entry : m_comfy->server().request_log().entries()) {
            seen += entry.method == method && entry.path == path ? 1 : 0;
        }
        return seen;
    }

    CloudServices m_env;
    // Null until use_comfy() runs. As the later member it is destroyed before m_env, which
    // TearDown() has already stopped by then.
    std::unique_ptr<standins::comfyui::ComfyStandin> m_comfy;
};

// Runs the same test once for each route, so what both must agree on is checked by the same lines
// and only the route's own fields are split by an if.
class OnEachRoute : public AssetReferenceRun, public ::testing::WithParamInterface<Route> {};

TEST_P(OnEachRoute, RendersStoresAndStarsTheFirstImageOfAVersion) {
    use(GetParam());
    const std::string version = version_with_prompt();

    const AssetReferenceImage first = rendered(input_for(version));
    EXPECT_EQ(first.status, "rendered");
    EXPECT_EQ(first.label, "primary");
    EXPECT_TRUE(first.starred);
    EXPECT_EQ(first.prompt_used, "a lighthouse keeper");
    EXPECT_EQ(first.image_path, first.id + ".png");
    EXPECT_EQ(first.absolute_path, file_of(first).string());
    EXPECT_EQ(first.source_image_id, std::nullopt);
    EXPECT_TRUE(first.rendered_at.has_value());
    // The recorded size is the written file's, not the 768 x 512 asked for.
    const std::string bytes = file_bytes(file_of(first));
    // Fatal, because an empty result means the file is missing or blank and the size checks below
    // would say nothing useful.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(first.file_size, static_cast<std::int64_t>(bytes.size()));
    const auto header = tolvane::vips_image::read_image_size(file_of(first));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(first.width, static_cast<std::int32_t>(header->width));
    EXPECT_EQ(first.height, static_cast<std::int32_t>(header->height));
    if (GetParam() == Route::Cloud) {
        EXPECT_EQ(first.backend, "cloud");
        EXPECT_EQ(first.workflow_id, std::nullopt);
        EXPECT_EQ(header->width, 1536U);  // 768 x 512 is a landscape cloud size
        EXPECT_EQ(header->height, 1024U);
    } else {
        EXPECT_EQ(first.backend, "comfyui");
        EXPECT_TRUE(first.workflow_id.has_value());
        // A missing hash turns into an empty string and fails as 0 against 64, rather than reading
        // an empty optional.
        EXPECT_EQ(first.workflow_hash.value_or("").size(), 64U);
        // A render without a source image has nothing to upload.
        EXPECT_EQ(comfy_requests("POST", "/upload/image"), 0U);
    }

    GenerateAssetReferenceInput again = input_for(version);
    // A negative seed is legal and must be recorded unchanged, not replaced by a drawn one. The
    // style LoRA is named without a strength, which should be recorded as 1.0, while the subject
    // LoRA that isn't named keeps no strength at all.
    again.seed = -5;
    again.style_lora = "ink.safetensors";
    const AssetReferenceImage second = rendered(again);
    // The first image is "primary" and numbering starts after it, so the second image of the
    // version is "pose 1", not "pose 2".
    EXPECT_EQ(second.label, "pose 1");
    EXPECT_FALSE(second.starred);
    EXPECT_EQ(second.seed_used, -5);
    EXPECT_EQ(second.style_lora_strength, 1.0F);
    EXPECT_EQ(second.subject_lora_strength, std::nullopt);
    // A later render must not take the star from the first image.
    EXPECT_EQ(starred_of(version), first.id);
}

INSTANTIATE_TEST_SUITE_P(Routes, OnEachRoute, ::testing::Values(Route::Cloud, Route::ComfyUi),
                         [](const auto& route) {
                             // GoogleTest puts this text into the test's name, so it must be
                             // unique for each value and hold only letters, digits and
                             // underscores.
                             return route.param == Route::Cloud ? "cloud" : "comfyui";
                         });

class ImageToImage : public AssetReferenceRun {
protected:
    // A starred 512 x 512 source of the version, with its seed.
    std::string plant_source(const std::string& version) {
        // The row and the file must agree in name and size, since the run finds the source through
        // the row and sends the file. The square size differs from the default 768 x 512, so the
        // result shows which canvas was used.
        add_image(
            {.id = "source", .version = version, .starred = true, .width = 512, .height = 512});
        write_png("source.png", 512, 512);
        // The seed is written separately, and 4242 is the mark by which the tests tell a kept seed
        // from a new one.
        exec("UPDATE asset_reference_images SET seed_used = 4242 WHERE id = 'source'");
        return "source";
    }
};

TEST_F(ImageToImage, OnComfyUiTheSourceFillsTheSubjectSlotAndANewSeedIsDrawn) {
    use_comfy();
    const std::string version = version_with_prompt();
    plant_source(version);
    GenerateAssetReferenceInput input = input_for(version);
    input.use_starred_as_reference = true;

    const AssetReferenceImage image = rendered(input);
    EXPECT_EQ(image.source_image_id, "source");
    EXPECT_EQ(image.source_image_path, "source.png");
    // The input sets no strength, so this is the default. The cloud test sets 0.25 to show that a
    // given value wins.
    EXPECT_EQ(image.source_strength, 0.7F);
    EXPECT_EQ(image.workflow_id, "builtin:flux2-subject-ref");
    EXPECT_EQ(comfy_requests("POST", "/upload/image"), 1U);
    EXPECT_NE(image.seed_used, 4242);
    // The planted source already holds the version's star, and it counts as the first image, hence
    // "pose 1" for this one.
    EXPECT_FALSE(image.starred);
    EXPECT_EQ(image.label, "pose 1");
}

TEST_F(ImageToImage, OnTheCloudTheSourceIsSentAndItsSeedKept) {
    const std::string version = version_with_prompt();
    plant_source(version);
    GenerateAssetReferenceInput input = input_for(version);
    input.use_starred_as_reference = true;
    input.source_strength = 0.25F;

    const AssetReferenceImage image = rendered(input);
    EXPECT_EQ(image.source_image_id, "source");
    EXPECT_EQ(image.source_strength, 0.25F);
    // The input gives no seed here either, yet the cloud route takes over the source's, where the
    // ComfyUI route draws its own.
    EXPECT_EQ(image.seed_used, 4242);
    // The source's 512 x 512 canvas asks the cloud for its square size.
    EXPECT_EQ(image.width, 1024);
    EXPECT_EQ(image.height, 1024);
}

// `change` spoils one thing in an input that would otherwise render, so the expected sentence can
// be traced to that one change. `other_project` is for the case where the project id is wrong
// instead.
struct RefusalCase {
    std::string name;
    std::function<void(GenerateAssetReferenceInput&)> change;
    std::string error;
    bool other_project = false;
};

class Refusal : public AssetReferenceRun, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, LeavesNoRow) {
    const std::string version = version_with_prompt();
    GenerateAssetReferenceInput input = input_for(version);
    // The version exists but belongs to the project `id`. Asking for it through `other` must look
    // the same as asking for a version that doesn't exist.
    if (GetParam().other_project) input.project_id = other;
    GetParam().change(input);
    auto image = generate(input);
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error().display(), GetParam().error);
    EXPECT_EQ(rows_of(version), "0");
    // The directory must not even be created, which shows that the refusal comes before any file
    // work.
    EXPECT_FALSE(std::filesystem::exists(storyboard::reference_images_dir(id)));
}

// The stored prompt is usable, so the blank override would go unnoticed if the run fell back to
// it. 770 is refused because 770 / 16 = 48.125, while 512 is 32 x 16. NaN needs a check of its
// own, since comparisons such as < and > are false for it and a plain range test can let it
// through.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    ::testing::Values(
        // An empty override is used as given, not replaced by the version's prompt.
        RefusalCase{"empty_override", [](auto& in) { in.prompt_override = " \t"; },
                    "Invalid input: prompt is empty — set the visual reference prompt or pass "
                    "prompt_override"},
        RefusalCase{"version_unknown_to_the_project", [](auto&) {},
                    "Database error: Query returned no rows", true},
        RefusalCase{"size_off_the_grid", [](auto& in) { in.width = 770; },
                    "Invalid input: dimensions 770×512 are not Flux-compatible (must be "
                    "multiples of 16, between 16 and 2048)"},
        RefusalCase{"guidance_not_finite",
                    [](auto& in) { in.guidance_scale = std::numeric_limits<float>::quiet_NaN(); },
                    "Invalid input: guidance_scale must be a finite number"},
        RefusalCase{"no_starred_source", [](auto& in) { in.use_starred_as_reference = true; },
                    "Invalid input: no starred reference image for this version — generate one "
                    "first or disable use_starred_as_reference"},
        RefusalCase{"compiled_without_structured_data", [](auto& in) { in.promptkit = true; },
                    "Invalid input: this asset version has no structured data yet — fill in the "
                    "Structured form before generating its reference image"}),
    CaseName{});

TEST_F(AssetReferenceRun, ACompiledSheetOffComfyUiIsRefusedBeforeAnyRow) {
    // The free prompt is empty and the sheet can be compiled, so the route is the only reason left
    // to refuse. use_comfy() isn't called, which leaves the run on the cloud.
    const std::string version = version_with_prompt("");
    make_compilable(version, R"({"garments":["a red cap"]})");
    GenerateAssetReferenceInput input = input_for(version);
    input.promptkit = true;
    auto image = generate(input);
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error().display(), COMPILED_NEEDS_COMFY);
    EXPECT_EQ(rows_of(version), "0");
}

TEST_F(AssetReferenceRun, APinnedWorkflowThatIsGoneIsRefusedBeforeAnyRow) {
    use_comfy();
    ASSERT_TRUE(comfy::update_settings(m_env.app_dir(), [](comfy::ComfySettings& settings) {
        // The id names no workflow, while the server itself is up and enabled, so the refusal
        // comes from the lookup and not from the connection.
        settings.default_workflow_id = "builtin:gone";
    }));
    const std::string version = version_with_prompt();
    auto image = generate(input_for(version));
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error().kind(), AppErrorKind::InvalidInput);
    EXPECT_EQ(rows_of(version), "0");
}

// `error_message` is only the start of the expected text, because what follows it may come from
// the picture decoder.
struct FailureCase {
    std::string name;
    standins::Fault fault;
    std::string error_message;
};

class FailedRender : public AssetReferenceRun, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedRender, EndsTheRowInErrorWithItsText) {
    // The fault must be in place before generate(), which sends the request it applies to.
    m_env.cloud().faults().set("POST", "/v1/images/generate", GetParam().fault);
    const std::string version = version_with_prompt();
    auto image = generate(input_for(version));
    ASSERT_FALSE(image.has_value());
    // The row keeps the text without the kind's prefix, as a failed render's.
    const std::string message = scalar("SELECT error_message FROM asset_reference_images");
    // The two texts differ by the prefix alone: the row holds "Cloud image generation failed (HTTP
    // 500): ..." and the caller sees "Internal error: " in front of it.
    EXPECT_EQ(image.error().display(), "Internal error: " + message);
    EXPECT_TRUE(message.starts_with(GetParam().error_message)) << message;
    EXPECT_EQ(rows_of(version), "1");
    EXPECT_EQ(scalar("SELECT status FROM asset_reference_images"), "error");
    // A failed first render must not take the star, or the version would point to an image without
    // a picture.
    EXPECT_EQ(starred_of(version), "");
}

// The first case fails on the HTTP status. The second answers 200 with a well-formed body, so it
// gets past that check and fails only when the picture's size is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedRender,
    ::testing::Values(
        FailureCase{"service_refuses",
                    {.status = 500, .body = R"({"error":"down"})"},
                    R"(Cloud image generation failed (HTTP 500): {"error":"down"})"},
        // Bytes that are no picture never become a 'rendered' row with a made-up size.
        FailureCase{"answer_is_no_picture",
                    {.status = 200, .body = R"({"image_b64":"bm90IGEgcGljdHVyZQ=="})"},
                    "the rendered picture cannot be read: "}),
    CaseName{});

TEST_F(AssetReferenceRun, AFailedComfyUiRenderEndsTheRowInError) {
    use_comfy();
    // Applies to the next job, so it has to be set before generate(). The server takes the job and
    // then reports an execution error, which is a different path from a request that is turned
    // down.
    m_comfy->jobs().script_next({.end = standins::comfyui::JobEnd::ExecutionError});
    const std::string version = version_with_prompt();
    auto image = generate(input_for(version));
    ASSERT_FALSE(image.has_value());
    EXPECT_TRUE(image.error().display().starts_with("Internal error: ")) << image.error().display();
    EXPECT_EQ(scalar("SELECT status FROM asset_reference_images"), "error");
    EXPECT_EQ("Internal error: " + scalar("SELECT error_message FROM asset_reference_images"),
              image.error().display());
}

TEST_F(AssetReferenceRun, ARefusedComfyUiRenderCarriesTheRefusalsRecord) {
    use_comfy();
    // Must be registered before the render, which asks it for permission. Unlike the refusals of
    // bad input, this one comes after the row was added, so the row stays and ends in 'error'.
    m_env.app().manage<comfy::RenderAdmission>(std::make_shared<RefusingAdmission>());
    auto image = generate(input_for(version_with_prompt()));
    ASSERT_FALSE(image.has_value());
    EXPECT_EQ(image.error().display(), "Internal error: " + std::string(REFUSAL_SENTENCE));
    // The record travels with the error beside its displayed sentence, so turning the failure into
    // an "Internal error" must not drop it.
    EXPECT_EQ(display_rejection(image.error()).record, REFUSAL_RECORD);
    EXPECT_EQ(scalar("SELECT status FROM asset_reference_images"), "error");
}

TEST_F(AssetReferenceRun, TwoFirstRendersOfOneVersionAtOnceStarExactlyOne) {
    const std::string version = version_with_prompt();
    Result<AssetReferenceImage> results[2];
    // Each thread writes only its own slot and both are joined before the slots are read, so the
    // test needs no lock of its own.
    std::thread first([&] { results[0] = generate(input_for(version)); });
    std::thread second([&] { results[1] = generate(input_for(version)); });
    first.join();
    second.join();
    for (const auto& result : results) {
        ASSERT_TRUE(result.has_value()) << result.error().display();
        EXPECT_EQ(result->status, "rendered");
    }
    EXPECT_NE(results[0]->id, results[1]->id);
    // Two bools that differ mean exactly one is true. If both runs looked for an existing star
    // before either had set one, both would be true and this would fail.
    EXPECT_NE(results[0]->starred, results[1]->starred);
    // The table must agree with what the callers were told, not just hold a single star.
    EXPECT_EQ(starred_of(version), results[0]->starred ? results[0]->id : results[1]->id);
}

TEST_F(AssetReferenceRun, ACompiledSheetRendersFinalOnComfyUiThroughTheFigureGate) {
    use_comfy();
    ASSERT_TRUE(figcount::store_gate_switch(m_env.app_dir(), true));
    // Capturing starts before the render because the log text is searched afterwards.
    const testing::CapturedLog log("off,prompts=info");
    // No free text is needed, and the starred source is neither loaded nor required.
    const std::string version = version_with_prompt("", storyboard::AssetType::Location);
    make_compilable(version, R"({"terrain_noun":"a hall"})");
    GenerateAssetReferenceInput input = input_for(version);
    input.promptkit = true;
    // No source is planted. In a freeform render this flag would be refused with "no starred
    // reference image", so a success shows that the compiled path ignores it.
    input.use_starred_as_reference = true;
    // Draft is asked for and "quality=final" is expected in the log, so a compiled sheet overrides
    // the caller's choice.
    input.quality = storyboard::ComfyQuality::Draft;

    const AssetReferenceImage image = rendered(input);
    EXPECT_EQ(image.status, "rendered");
    EXPECT_NE(image.prompt_used.value_or("").find("a hall"), std::string::npos);
    EXPECT_EQ(image.source_image_id, std::nullopt);
    EXPECT_EQ(image.workflow_id, "builtin:flux2-txt2img");
    EXPECT_EQ(comfy_requests("POST", "/upload/image"), 0U);
    const std::string logged = log.text();
    EXPECT_NE(logged.find("mode=compiled"), std::string::npos) << logged;
    EXPECT_NE(logged.find("quality=final"), std::string::npos) << logged;
    // Without detector models the plate's count is skipped, and the picture kept.
    EXPECT_NE(logged.find("generation_id=" + image.id + " asset_version_id=" + version +
                          " attempt=1 verdict=skip reason=models_missing"),
              std::string::npos)
        << logged;
}

TEST_F(AssetReferenceRun, AFreeformRenderOnComfyUiIsNotCounted) {
    use_comfy();
    // The gate is switched on here too, so a missing verdict is due to the freeform mode and not
    // to the switch.
    ASSERT_TRUE(figcount::store_gate_switch(m_env.app_dir(), true));
    const testing::CapturedLog log("off,prompts=info");
    rendered(input_for(version_with_prompt()));
    // Shows that the run was logged at all. Without it, the check for an absent verdict would also
    // pass on an empty log.
    EXPECT_NE(log.text().find("mode=freeform"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("verdict="), std::string::npos) << log.text();
}

}  // namespace
}  // namespace tolvane::imagegen
