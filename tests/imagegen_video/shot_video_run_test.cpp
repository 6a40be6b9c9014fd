// The shot video run end to end against the image server stand-in (whose
// jobs take no time) on real projects: the refusals that leave no row, the
// clip rendered from the chosen still, from first and last frames, from text
// alone and from references, and the failures after the row exists, which
// all leave it "error".

#include "imagegen/shot_video_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "comfy_client/settings_store.hpp"
#include "comfy_render/render_admission.hpp"
#include "comfy_render/run_endings.hpp"
#include "comfyui/comfy_standin.hpp"
#include "imagegen/ffmpeg_sidecar.hpp"
#include "imagegen/imagegen_fixture.hpp"
#include "imagegen/refusing_admission.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"
#include "infra/waitable_clock.hpp"
#include "shared/png_image.hpp"
#include "storyboard/asset_store.hpp"
#include "support/captured_log.hpp"
#include "support/deferred_answer.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::imagegen {
namespace {

namespace fs = std::filesystem;
using standins::comfyui::ComfyStandin;
using standins::comfyui::JobEnd;
using storyboard::ComfyQuality;
using storyboard::GenerateShotVideoInput;
using storyboard::StoryboardShotVideoGeneration;

// A real PNG of this size, so the run reads its header.
std::string png(std::uint32_t width, std::uint32_t height) {
    // Three bytes per pixel, all the same grey. The width is widened to size_t before multiplying,
    // so the product is not computed in 32 bits.
    return standins::encode_png(
        {width, height, std::string(std::size_t{width} * height * 3, '\x40')},
        standins::PngCompression::Best);
}

class ShotVideoRun : public ImagegenTest {
public:
    // For the tables' arrangements.
    using ImagegenTest::exec;
    using ImagegenTest::id;
    using ImagegenTest::insert_still_in;
    using ImagegenTest::new_shot;
    using ImagegenTest::other;
    using ImagegenTest::shot;

protected:
    void SetUp() override {
        ImagegenTest::SetUp();
        auto started = ComfyStandin::start({});
        ASSERT_TRUE(started) << started.error().display();
        m_standin = std::move(*started);
        configure(true);
    }
    void TearDown() override { m_standin->stop(); }

public:
    // Stores the settings in the application directory, which the run reads through
    // services.places. Calling it again replaces them, which is how the "ComfyUiSwitchedOff" case
    // turns rendering off after SetUp has turned it on.
    void configure(bool enabled) const {
        auto saved = comfy::save_settings(m_app_dir.path(),
                                          {.enabled = enabled, .base_url = m_standin->base_url()});
        ASSERT_TRUE(saved) << saved.error().message;
    }

    // A rendered still of `shot_id` (in this project) whose file is `bytes`.
    void add_still(std::string_view still_id, const std::string& shot_id, std::string_view bytes,
                   std::string_view status = "rendered") const {
        // The file is written below whatever the status, so a still can be "generating" and have a
        // picture on disk. That lets a test tell which of the two the run goes by.
        insert_still_in(id, shot_id, still_id, status, "2025-01-01T00:00:00+00:00");
        fs::create_directories(storyboard::shot_image_path(id, shot_id));
        // The file is named after the still's id. Cases that remove or overwrite "good.png" depend
        // on this.
        testing::write_file(
            storyboard::shot_image_path(id, shot_id) / (std::string(still_id) + ".png"), bytes);
    }
    // Binds a new character's rendered reference image as the shot's subject.
    void bind_subject() const {
        // The reference image and the shot both refer to the asset's current version, not to the
        // asset itself, so the version id is what is used below.
        auto asset = storyboard::create_asset({.project_id = id, .name = "Mara"});
        ASSERT_TRUE(asset) << asset.error().display();
        auto connection = db();
        // The row gives 64 × 48, the size of the picture written below, so row and file agree.
        auto done = connection.execute(
            "INSERT INTO asset_reference_images (id, asset_version_id, project_id, status, "
            "image_path, label, starred, created_at, width, height) VALUES ('mara-ref', ?1, ?2, "
            "'rendered', 'mara-ref.png', 'primary', 1, 't', 64, 48)",
            *asset->current_version_id, id);
        ASSERT_TRUE(done) << done.error().message;
        fs::create_directories(storyboard::reference_images_dir(id));
        testing::write_file(storyboard::reference_images_dir(id) / "mara-ref.png", png(64, 48));
        // This last step makes the image count for the shot. Without it the reference exists in
        // the project but the shot has no subject.
        exec("UPDATE storyboard_shots SET subject_asset_version_id = '" +
             *asset->current_version_id + "' WHERE id = '" + shot + "'");
    }
    // A shot row of another project that found its way into this project's database.
    std::string foreign_shot() const {
        // The row can be found by its id, so a lookup succeeds. Nothing but its project_id shows
        // that it belongs elsewhere, and the run has to compare that.
        exec(
            "INSERT INTO storyboard_shots (id, project_id, file_path, start_paragraph_id, "
            "end_paragraph_id, created_at, updated_at) VALUES ('foreign', '" +
            other + "', 'a.md', 'p1', 'p1', 't', 't')");
        return "foreign";
    }
    // Marks a still as the shot's chosen one, which the run uses when the request names no first
    // frame.
    void choose(std::string_view still_id) const {
        exec("UPDATE storyboard_shots SET chosen_generation_id = '" + std::string(still_id) +
             "' WHERE id = '" + shot + "'");
    }

protected:
    // The smallest request: no frame, workflow, seed or length is given, so each test sets just
    // what it is about. The spaces around the prompt are there to show that it is trimmed.
    GenerateShotVideoInput input() const {
        return {.project_id = id, .shot_id = shot, .prompt = "  the camera drifts left  "};
    }

    Result<StoryboardShotVideoGeneration> run(const GenerateShotVideoInput& request) {
        // The services refer to the fixture's members, so what a test puts into m_app or the
        // settings beforehand is what the run sees.
        GenerationServices services{.runtime = m_runtime,
                                    .app = m_app,
                                    .auth = m_auth,
                                    .places = {.app_dir = m_app_dir.path(), .clock = m_clock},
                                    .clock = m_clock,
                                    .render = {}};
        return testing::answer_of(generate_shot_video(request, services));
    }

    // Counts the rows of the whole database as text, so the expected values are strings such as
    // "0".
    std::string clip_rows() const {
        return scalar("SELECT COUNT(*) FROM storyboard_shot_video_generations");
    }
    fs::path shot_file(std::string_view name) const {
        return storyboard::shot_image_path(id, shot) / name;
    }
    // A picture sent to the server is one POST to this path, so the count tells how many keyframes
    // and references went out.
    std::size_t uploads() const {
        std::size_t count = 0;
        for (const auto& entry : m_standin->server().request_log().entries())
            count += entry.path == "/upload/image" ? 1 : 0;
        return count;
    }

public:
    // Public so that the case tables can script the server's jobs and put a render admission into
    // the application's state.
    std::unique_ptr<ComfyStandin> m_standin;
    ManagedState m_app;

private:
    Runtime m_runtime{{.async_threads = 2, .blocking_threads = 4}};
    auth::AuthState m_auth{auth::make_auth_config(std::nullopt)};
    testing::TempDir m_app_dir;
    const WaitableClock& m_clock = system_waitable_clock();
};

TEST_F(ShotVideoRun, RendersFromTheChosenStillShapedByItsFile) {
    // The row claims landscape; the file is portrait, and the file wins: the
    // canvas asked for is the one logged (the row records the clip's own size).
    add_still("still-1", shot, png(90, 160));
    // The request names no first frame, so the run has to fall back on this choice.
    choose("still-1");
    // Lets through a single log target at info level. The log is needed because the canvas asked
    // for is not kept in the row.
    testing::CapturedLog log("off,storyboard_shot_imagegen=info");
    GenerateShotVideoInput request = input();
    request.seed = 77;

    const StoryboardShotVideoGeneration clip = value_of(run(request));

    EXPECT_EQ(clip.status, "rendered");
    // input() puts two spaces on either side of the prompt; the row must hold it without them.
    EXPECT_EQ(clip.prompt_used, "the camera drifts left");
    EXPECT_EQ(clip.first_frame_generation_id, "still-1");
    EXPECT_EQ(clip.last_frame_generation_id, std::nullopt);
    EXPECT_EQ(clip.frames, 124);
    // 124 frames at 24 a second last about 5.1667 seconds. The length is a floating-point number,
    // so it is compared with a tolerance.
    EXPECT_NEAR(*clip.duration_secs, 124.0 / 24.0, 1e-9);
    EXPECT_EQ(clip.fps, 24);
    EXPECT_EQ(clip.seed_used, 77);
    EXPECT_EQ(clip.refs_used, 0);
    EXPECT_EQ(clip.backend, "comfyui");
    EXPECT_EQ(clip.workflow_id, "builtin:minimax-h3-video");
    // The row stores bare file names made from the clip's own id, relative to the shot's folder,
    // and not full paths.
    EXPECT_EQ(clip.video_path, clip.id + ".mp4");
    EXPECT_EQ(clip.poster_path, clip.id + ".poster.jpg");
    ASSERT_TRUE(fs::exists(shot_file(clip.id + ".mp4")));
    EXPECT_EQ(clip.file_size,
              static_cast<std::int64_t>(fs::file_size(shot_file(clip.id + ".mp4"))));
    EXPECT_GT(fs::file_size(shot_file(clip.id + ".poster.jpg")), 0U);
    EXPECT_TRUE(clip.rendered_at.has_value());
    // The first frame is the one picture sent; no last frame and no references go with it.
    EXPECT_EQ(uploads(), 1U);
    // A 90 × 160 still gives an upright 480x864, the draft canvas of 864x480 turned on its side.
    // The log shows the first eight characters of the workflow's hash, hence the substr.
    EXPECT_NE(
        log.text().find(
            "[shot-video] generate via comfyui workflow=\"builtin:minimax-h3-video\" (" +
            clip.workflow_hash->substr(0, 8) + ") family=minimax_h3 480x864 frames=124 fps=24"),
        std::string::npos)
        << log.text();
    EXPECT_NE(
        log.text().find("seed=77 refs=0 first=true last=false prompt=\"the camera drifts left\""),
        std::string::npos)
        << log.text();
}

TEST_F(ShotVideoRun, LandsOnALastFrameFromAnotherShotOfTheProject) {
    // The last frame belongs to a different shot of the same project. Frames are checked against
    // the project, so a clip can end where the next shot begins.
    const std::string next_shot = new_shot(id);
    add_still("first", shot, png(160, 90));
    add_still("last", next_shot, png(160, 100));
    GenerateShotVideoInput request = input();
    request.first_frame_generation_id = "first";
    request.last_frame_generation_id = "last";
    request.duration_secs = 15.0;
    request.quality = ComfyQuality::Final;
    testing::CapturedLog log("off,storyboard_shot_imagegen=info");

    const StoryboardShotVideoGeneration clip = value_of(run(request));

    EXPECT_EQ(clip.status, "rendered");
    EXPECT_EQ(clip.first_frame_generation_id, "first");
    EXPECT_EQ(clip.last_frame_generation_id, "last");
    // 15 seconds at 24 a second would be 360 frames, but 362 are expected: the count is not the
    // bare product of length and rate.
    EXPECT_EQ(clip.frames, 362);
    // The space before the size keeps a longer number that ends in the same digits from matching.
    EXPECT_NE(log.text().find(" 1344x768 frames=362 "), std::string::npos) << log.text();
    // Both keyframes are sent, one upload each.
    EXPECT_EQ(uploads(), 2U);
}

TEST_F(ShotVideoRun, TextOnlyIgnoresEveryFrameId) {
    GenerateShotVideoInput request = input();
    request.text_only = true;
    // Neither id exists. The run would refuse an unknown frame, so success shows that text_only
    // sets the ids aside before they are looked up.
    request.first_frame_generation_id = "no-such-still";
    request.last_frame_generation_id = "nor-this";
    testing::CapturedLog log("off,storyboard_shot_imagegen=info");

    const StoryboardShotVideoGeneration clip = value_of(run(request));

    EXPECT_EQ(clip.status, "rendered");
    EXPECT_EQ(clip.first_frame_generation_id, std::nullopt);
    EXPECT_EQ(clip.last_frame_generation_id, std::nullopt);
    // No still to shape it: 16:9 at the draft tier.
    EXPECT_NE(log.text().find(" 864x480 frames="), std::string::npos) << log.text();
    // Nothing is sent to the server but the job itself, which confirms that no frame slipped
    // through.
    EXPECT_EQ(uploads(), 0U);
}

TEST_F(ShotVideoRun, TextOnlySendsTheBoundReferencesToAReferenceWorkflow) {
    bind_subject();
    GenerateShotVideoInput request = input();
    // References need text_only here: beside a keyframe the same request is refused, as the
    // "ReferencesBesideAKeyframe" case shows.
    request.text_only = true;
    request.use_references = true;

    const StoryboardShotVideoGeneration clip = value_of(run(request));

    EXPECT_EQ(clip.status, "rendered");
    // No workflow was pinned, so asking for references is what moves the choice from the plain
    // video workflow to this one.
    EXPECT_EQ(clip.workflow_id, "builtin:minimax-h3-ref2vid");
    EXPECT_EQ(clip.refs_used, 1);
    // The single upload is the bound reference image, as no keyframe takes part.
    EXPECT_EQ(uploads(), 1U);
}

// A real MP4 made by the same ffmpeg the run uses from `inputs` (its sources
// and their codecs), as the bytes a job saves.
std::string encoded_clip(const std::vector<std::string>& inputs) {
    testing::TempDir made;
    const fs::path mp4 = made.path() / "returned.mp4";
    // -nostdin keeps ffmpeg from waiting for input, and -v error leaves just its error messages in
    // the output that a failure prints.
    std::vector<std::string> argv = {ffmpeg_sidecar_path().string(), "-nostdin", "-v", "error"};
    argv.insert(argv.end(), inputs.begin(), inputs.end());
    // -shortest ends the file with its shortest stream, so sound cannot outlast the picture. The
    // output name comes last, and its ending selects the MP4 container.
    argv.insert(argv.end(), {"-shortest", mp4.string()});
    const auto encoded = testing::run_program(argv);
    // Not fatal, because GoogleTest's ASSERT macros cannot be used in a function that returns a
    // value. The bytes are read before the temporary directory goes away at the end.
    EXPECT_EQ(encoded.exit_code, 0) << encoded.output;
    return testing::read_file(mp4);
}

// The fastest preset keeps the tests short. yuv420p halves the colour planes in both directions,
// so widths and heights in the cases have to be even.
const std::vector<std::string> H264 = {"-c:v",      "libx264",  "-preset",
                                       "ultrafast", "-pix_fmt", "yuv420p"};

// Takes the inputs by value, so the caller's list is unchanged. The codecs go last because ffmpeg
// applies options to the next file named, which is then the output.
std::vector<std::string> with(std::vector<std::string> inputs,
                              const std::vector<std::string>& codecs) {
    inputs.insert(inputs.end(), codecs.begin(), codecs.end());
    return inputs;
}

// What ComfyUI hands back need not be the canvas and length asked for: the
// row records the clip's own size, sound, frames and length, read from the
// file that was stored. Its fps stays the 24 the render asked for.
struct ReturnedClip {
    std::string name;
    // Source arguments for ffmpeg, without the video codec, which the test adds. Where there is
    // sound, its codec is part of this list.
    std::vector<std::string> ffmpeg_inputs;
    std::int32_t width;
    std::int32_t height;
    bool has_audio;
    // Follows from the source's length and rate: 0.25 seconds at 24 a second are 6 frames, 0.5
    // seconds at 16 a second are 8.
    std::int32_t frames;
    double duration_secs;
};

void PrintTo(const ReturnedClip& clip, std::ostream* out) {
    *out << clip.name;
}

class ShotVideoReturnedClip : public ShotVideoRun,
                              public ::testing::WithParamInterface<ReturnedClip> {};

TEST_P(ShotVideoReturnedClip, RecordsWhatTheStoredFileHolds) {
    const std::string bytes = encoded_clip(with(GetParam().ffmpeg_inputs, H264));
    // Has to come before the run, since it applies to the next job the server receives.
    m_standin->jobs().script_next({.output_bytes = bytes});
    GenerateShotVideoInput request = input();
    // Avoids the need for a still, so the clip that comes back is the only variable.
    request.text_only = true;

    const StoryboardShotVideoGeneration clip = value_of(run(request));

    EXPECT_EQ(clip.status, "rendered");
    EXPECT_EQ(clip.width, GetParam().width);
    EXPECT_EQ(clip.height, GetParam().height);
    EXPECT_EQ(clip.has_audio, GetParam().has_audio);
    EXPECT_EQ(clip.frames, GetParam().frames);
    ASSERT_TRUE(clip.duration_secs.has_value());
    EXPECT_NEAR(*clip.duration_secs, GetParam().duration_secs, 1e-6);
    // Stays 24 even in the "SlowerRate" case, whose file plays 16 frames a second.
    EXPECT_EQ(clip.fps, 24);
    // The stored file has as many bytes as the server returned.
    EXPECT_EQ(clip.file_size, static_cast<std::int64_t>(bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShotVideoReturnedClip,
    // Asked: 864 × 480 with sound and 124 frames (5 1/6 s), as the draft canvas
    // and default length of text-to-video on this workflow.
    ::testing::Values(ReturnedClip{"SmallerWithSound",
                                   {"-f", "lavfi", "-i", "testsrc=s=320x176:d=0.25:r=24", "-f",
                                    "lavfi", "-i", "sine=d=0.25", "-c:a", "aac"},
                                   320,
                                   176,
                                   true,
                                   6,
                                   0.25},
                      ReturnedClip{"PortraitAndSilent",
                                   {"-f", "lavfi", "-i", "testsrc=s=176x320:d=0.25:r=24"},
                                   176,
                                   320,
                                   false,
                                   6,
                                   0.25},
                      // Its length follows its own rate: 8 frames at 16 a second.
                      ReturnedClip{"SlowerRate",
                                   {"-f", "lavfi", "-i", "testsrc=s=320x176:d=0.5:r=16"},
                                   320,
                                   176,
                                   false,
                                   8,
                                   0.5}),
    [](const ::testing::TestParamInfo<ReturnedClip>& param) { return param.param.name; });

// A file that holds no moving picture is not offered as a clip: the row ends
// "error" with the sentence the user reads, and neither the file nor a poster
// stays in the shot's folder.
struct NotAVideo {
    std::string name;
    // A function instead of a ready script, because the parameters are built before any test runs.
    // The "SoundOnly" case starts ffmpeg, and that should wait until its own test.
    std::function<standins::comfyui::JobScript()> script;
    // The expected sentence is looked up from this value, so the test follows any rewording.
    comfy::RunEnding ending;
};

void PrintTo(const NotAVideo& returned, std::ostream* out) {
    *out << returned.name;
}

class ShotVideoNotAVideo : public ShotVideoRun, public ::testing::WithParamInterface<NotAVideo> {};

TEST_P(ShotVideoNotAVideo, EndsTheRowErrorWithoutAFile) {
    m_standin->jobs().script_next(GetParam().script());
    GenerateShotVideoInput request = input();
    request.text_only = true;
    const std::string sentence(comfy::run_ending_words(GetParam().ending));

    // The category prefix appears in the command's answer alone; the row checked below stores the
    // bare sentence.
    EXPECT_EQ(error_of(run(request)), "Internal error: " + sentence);

    EXPECT_EQ(scalar("SELECT status FROM storyboard_shot_video_generations"), "error");
    EXPECT_EQ(scalar("SELECT error_message FROM storyboard_shot_video_generations"), sentence);
    // Both paths must be NULL in the one row, so nothing can try to show a clip or poster that is
    // not there.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM storyboard_shot_video_generations WHERE video_path IS "
                     "NULL AND poster_path IS NULL"),
              "1");
    const fs::path folder = storyboard::shot_image_path(id, shot);
    std::error_code error;
    // The folder may never have been made, or may be left empty; either is accepted. The overloads
    // with an error code report a problem without throwing.
    EXPECT_TRUE(!fs::exists(folder, error) || fs::is_empty(folder, error));
}

// Three ways to return no moving picture: a single still, bytes that are no media at all, and a
// proper media file without a video stream. The last two share one ending.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShotVideoNotAVideo,
    ::testing::Values(
        NotAVideo{"StillUnderTheClipsName",
                  [] { return standins::comfyui::JobScript{.still_as_clip = true}; },
                  comfy::RunEnding::ClipOfOneStill},
        NotAVideo{"Text", [] { return standins::comfyui::JobScript{.output_bytes = "not a clip"}; },
                  comfy::RunEnding::ClipWithoutVideo},
        NotAVideo{"SoundOnly",
                  [] {
                      // A valid MP4 that holds a quarter of a second of sound, so refusing it
                      // takes a look at the streams and not just at whether the file opens.
                      return standins::comfyui::JobScript{
                          .output_bytes =
                              encoded_clip({"-f", "lavfi", "-i", "sine=d=0.25", "-c:a", "aac"})};
                  },
                  comfy::RunEnding::ClipWithoutVideo}),
    [](const ::testing::TestParamInfo<NotAVideo>& param) { return param.param.name; });

struct Refusal {
    std::string name;
    // Changes a request that would otherwise have a usable first frame. It gets the fixture as
    // well, because some cases alter rows, files or settings instead of the request.
    std::function<void(ShotVideoRun&, GenerateShotVideoInput&)> arrange;
    std::string error;
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class ShotVideoRefusal : public ShotVideoRun, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ShotVideoRefusal, LeavesNoRowAndNoFile) {
    // The sound starting point: a rendered 160 × 90 still of this shot, named in the request. Each
    // case then introduces its own obstacle, so the error can be traced to it.
    add_still("good", shot, png(160, 90));
    GenerateShotVideoInput request = input();
    request.first_frame_generation_id = "good";
    // Runs after the default arrangement, so a case can overwrite the request's fields or spoil
    // the "good" still.
    GetParam().arrange(*this, request);

    EXPECT_EQ(error_of(run(request)), GetParam().error);
    EXPECT_EQ(clip_rows(), "0");
    // No request at all has reached the server, so the refusal was decided from the project and
    // the settings alone.
    EXPECT_EQ(m_standin->server().request_log().entries().size(), 0U);
}

// The full error text is compared, including the prefix for its kind. That pins which check
// answers when a request could fail in more than one way.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShotVideoRefusal,
    ::testing::Values(
        Refusal{"BlankPrompt",
                [](ShotVideoRun&, GenerateShotVideoInput& r) { r.prompt = " \t\n "; },
                "Invalid input: prompt is empty — describe the motion and camera move this clip "
                "should show"},
        Refusal{"ShotOfAnotherProject",
                [](ShotVideoRun& f, GenerateShotVideoInput& r) { r.shot_id = f.foreign_shot(); },
                "Database error: shot does not belong to this project"},
        Refusal{
            "NoFrameAndNoChosenStill",
            [](ShotVideoRun&, GenerateShotVideoInput& r) { r.first_frame_generation_id.reset(); },
            "Invalid input: pick a still for this shot first, or render text-to-video"},
        Refusal{"FirstFrameOfAnotherProject",
                [](ShotVideoRun& f, GenerateShotVideoInput& r) {
                    // The still is rendered and exists in the database, so nothing but its project
                    // speaks against it.
                    f.insert_still_in(f.other, f.new_shot(f.other), "theirs", "rendered",
                                      "2025-01-01T00:00:00+00:00");
                    r.first_frame_generation_id = "theirs";
                },
                "Invalid input: the first frame image is not in this project — pick another "
                "still"},
        Refusal{"FirstFrameStillGenerating",
                [](ShotVideoRun& f, GenerateShotVideoInput& r) {
                    // The picture is already on disk, so the status in the row must be what causes
                    // the refusal.
                    f.add_still("busy", f.shot, png(160, 90), "generating");
                    r.first_frame_generation_id = "busy";
                },
                "Invalid input: the first frame image is not rendered yet — wait for it, or pick "
                "another still"},
        Refusal{"FirstFrameWithoutAFileName",
                [](ShotVideoRun& f, GenerateShotVideoInput&) {
                    // There is no WHERE clause because "good" is the only still at this point.
                    f.exec("UPDATE storyboard_shot_generations SET image_path = NULL");
                },
                "Invalid input: the first frame image has no file on disk — pick another still"},
        Refusal{"FirstFrameFileGone",
                [](ShotVideoRun& f, GenerateShotVideoInput&) {
                    // The row still names the file, so the gap shows up when the run tries to read
                    // it.
                    fs::remove(storyboard::shot_image_path(f.id, f.shot) / "good.png");
                },
                "I/O error: first frame image could not be read (No such file or directory (os "
                "error 2)) — pick another still"},
        Refusal{"FirstFrameNotAPicture",
                [](ShotVideoRun& f, GenerateShotVideoInput&) {
                    // The file can be opened but not decoded, which gives a different reason
                    // within the same sentence as a missing file.
                    testing::write_file(storyboard::shot_image_path(f.id, f.shot) / "good.png",
                                        "not a picture");
                },
                "I/O error: first frame image could not be read (libvips could not read the "
                "image) — pick another still"},
        Refusal{"LastFrameUnknown",
                [](ShotVideoRun&, GenerateShotVideoInput& r) {
                    // Just the last frame is unknown; the first remains "good". The message must
                    // name the right one of the two.
                    r.last_frame_generation_id = "missing";
                },
                "Invalid input: the last frame image is not in this project — pick another "
                "still"},
        Refusal{"ReferencesWithNothingBound",
                [](ShotVideoRun&, GenerateShotVideoInput& r) {
                    // text_only removes the keyframe, which would be refused beside references for
                    // a reason of its own. What is left is that the shot has nothing bound.
                    r.text_only = true;
                    r.use_references = true;
                },
                "Invalid input: This shot has no subject or location reference image to send — "
                "bind one, or render without references."},
        Refusal{"ReferencesBesideAKeyframe",
                [](ShotVideoRun& f, GenerateShotVideoInput& r) {
                    // With a subject bound, the refusal cannot be about missing references. The
                    // first frame is still set, and it is the combination that no workflow takes.
                    f.bind_subject();
                    r.use_references = true;
                },
                "Invalid input: No video workflow takes both a keyframe and reference images — "
                "render from the still (without references), or from references alone "
                "(text-to-video)."},
        Refusal{"PinOfAStillWorkflow",
                [](ShotVideoRun&, GenerateShotVideoInput& r) {
                    // The workflow exists but makes images, so an explicit pin is refused and not
                    // quietly replaced by a video workflow.
                    r.workflow_id = "builtin:sdxl-txt2img";
                },
                "Invalid input: 'SDXL text-to-image (built-in)' renders images, not video. Choose "
                "Auto, or pin a MiniMax H3 video workflow."},
        Refusal{"ComfyUiSwitchedOff",
                [](ShotVideoRun& f, GenerateShotVideoInput&) { f.configure(false); },
                "Invalid input: Video renders run on your ComfyUI — enable it in Settings → "
                "Models."}),
    [](const ::testing::TestParamInfo<Refusal>& param) { return param.param.name; });

// A failure that strikes once the clip's row has been written. Arranging it needs the fixture
// alone, as the request is the same for every case.
struct LateFailure {
    std::string name;
    std::function<void(ShotVideoRun&)> arrange;
    std::string error_prefix;  // the command's error text begins so
};

void PrintTo(const LateFailure& failure, std::ostream* out) {
    *out << failure.name;
}

class ShotVideoLateFailure : public ShotVideoRun,
                             public ::testing::WithParamInterface<LateFailure> {};

TEST_P(ShotVideoLateFailure, MarksTheRowErrorWithItsText) {
    // Comes before the run so that the scripted job, the admission or the blocked folder is
    // already in place.
    GetParam().arrange(*this);
    GenerateShotVideoInput request = input();
    request.text_only = true;

    const std::string error = error_of(run(request));

    EXPECT_TRUE(error.starts_with(GetParam().error_prefix)) << error;
    // Unlike a refusal, the row is kept, so the failed attempt stays on record with its reason.
    EXPECT_EQ(clip_rows(), "1");
    EXPECT_EQ(scalar("SELECT status FROM storyboard_shot_video_generations"), "error");
    const std::string stored =
        scalar("SELECT error_message FROM storyboard_shot_video_generations");
    // Needed for the next check: every text ends with an empty one, so an empty message would pass
    // there unnoticed.
    EXPECT_FALSE(stored.empty());
    // The command's answer is the stored text with the kind of error in front, so the two may
    // differ at the beginning but not at the end.
    EXPECT_TRUE(error.ends_with(stored)) << error << " / " << stored;
    EXPECT_EQ(scalar("SELECT video_path FROM storyboard_shot_video_generations"), "");
}

// The refusal's record rides the run's error to the command's answer.
TEST_F(ShotVideoRun, ARefusedRenderCarriesTheRefusalsRecord) {
    // The run finds the admission through the application's state, so it is registered under the
    // interface's type and not under that of the refusing class.
    m_app.manage<comfy::RenderAdmission>(std::make_shared<RefusingAdmission>());
    GenerateShotVideoInput request = input();
    request.text_only = true;
    const auto outcome = run(request);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().display(), "Internal error: The GPU is busy with a chat reply.");
    // The plain text alone would lose the record, so it is read from the rejection that the
    // command would answer with.
    EXPECT_EQ(display_rejection(outcome.error()).record, REFUSAL_RECORD);
}

// The cases fail at different points: in the server's job, at the admission, and at the shot's
// folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShotVideoLateFailure,
    ::testing::Values(LateFailure{"RenderFails",
                                  [](ShotVideoRun& f) {
                                      // The server accepts the job and then ends it with an
                                      // execution error, so the failure arrives while the run is
                                      // waiting for its result.
                                      f.m_standin->jobs().script_next(
                                          {.end = JobEnd::ExecutionError});
                                  },
                                  "Internal error: "},
                      LateFailure{"AdmissionRefuses",
                                  [](ShotVideoRun& f) {
                                      f.m_app.manage<comfy::RenderAdmission>(
                                          std::make_shared<RefusingAdmission>());
                                  },
                                  "Internal error: The GPU is busy with a chat reply."},
                      // A file where the shot's folder belongs.
                      LateFailure{"ShotFolderBlocked",
                                  [](ShotVideoRun& f) {
                                      // The parent folder is made first so that the file can take
                                      // the shot's own place in it. No directory can then be
                                      // created under that name, and the clip has nowhere to go.
                                      fs::create_directories(storyboard::shot_images_dir(f.id));
                                      testing::write_file(storyboard::shot_image_path(f.id, f.shot),
                                                          "file");
                                  },
                                  "I/O error: "}),
    [](const ::testing::TestParamInfo<LateFailure>& param) { return param.param.name; });

}  // namespace
}  // namespace tolvane::imagegen
