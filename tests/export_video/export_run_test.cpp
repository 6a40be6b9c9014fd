// The whole export against the real sidecar: a project with shot generations
// and their stills (of differing sizes), narration clips (one at 24 kHz), and
// the MP4 read back with ffprobe. Also the progress events in order, every
// note, the failures and what they leave behind.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "export_video/commands.hpp"
#include "export_video/progress_events.hpp"
#include "export_video/storyboard_video_export.hpp"
#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "project/project_db.hpp"
#include "project/projects.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/storyboard_db.hpp"
#include "support/bare_project.hpp"
#include "support/command_call.hpp"
#include "support/run_program.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "wav/wav_writer.hpp"

namespace tolvane::export_::video {
namespace {

namespace fs = std::filesystem;
using tolvane::testing::ScopedEnv;
using tolvane::testing::TempDir;

// A copy of one progress report, kept so that the tests can look at it after the run. The percent
// runs from 0 to 100, except that matching image sizes reports -1.
struct Event {
    std::string stage;
    double percent;
    std::optional<std::string> message;
    std::optional<std::string> run_id;
};

struct Probe {
    double duration = 0;
    int width = 0, height = 0;
    std::string frame_rate;
    bool audio = false;
    int streams = 0;
};

// Reads the finished file's length and streams through ffprobe. A file that ffprobe cannot read
// fails the test here, at the exit code.
Probe probe(const fs::path& file) {
    const auto run = tolvane::testing::run_program(
        {TOLVANE_FFPROBE, "-v", "error", "-show_entries",
         "format=duration:stream=codec_type,width,height,r_frame_rate", "-of", "json",
         file.string()});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const nlohmann::json read = nlohmann::json::parse(run.output);
    Probe out;
    // ffprobe writes the duration as a JSON string, so it is parsed by hand, while width and
    // height are numbers.
    out.duration = std::stod(read["format"]["duration"].get<std::string>());
    for (const auto& stream : read["streams"]) {
        ++out.streams;
        if (stream["codec_type"] == "audio") out.audio = true;
        if (stream["codec_type"] == "video") {
            out.width = stream["width"];
            out.height = stream["height"];
            // The rate stays the fraction ffprobe prints, "10/1" for 10 frames a second.
            out.frame_rate = stream["r_frame_rate"];
        }
    }
    return out;
}

std::vector<float> tone(double seconds, std::uint32_t rate) {
    // Zero seconds give an empty vector, which is how a clip without samples is made. One second
    // at 24000 Hz gives 24000 samples.
    std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.2f * static_cast<float>(std::sin(static_cast<double>(i) * 0.05));
    }
    return samples;
}

// Gives each test its own project, data folder and temporary folder, and records every progress
// report. The tests add generations and clips, run the export, and then compare the result, the
// recorded events, the output file and what is left on disk.
class VideoExport : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = project::create_project("Film", "user-1");
        ASSERT_TRUE(made) << made.error().message;
        m_project = made->id;
        // The callback holds a pointer to the fixture, so TearDown must clear it before the
        // fixture is destroyed. The lock is needed because two exports can report from different
        // threads.
        set_progress_emitter([this](const VideoExportProgress& progress) -> TextResult<void> {
            const std::lock_guard lock(m_mutex);
            m_events.push_back(
                {progress.stage, progress.percent, progress.message, progress.run_id});
            return {};
        });
    }
    void TearDown() override { set_progress_emitter({}); }

    // A generation row of a shot, and its still at the given size (no still when width is 0).
    void add_generation(const std::string& id, const std::string& shot, int width, int height) {
        auto db = storyboard::open_storyboard_db(m_project);
        ASSERT_TRUE(db);
        // Several generations can belong to one shot, as g2 and g3 do with s2, so a shot row that
        // exists already is left alone.
        ASSERT_TRUE(
            db->execute("INSERT OR IGNORE INTO storyboard_shots (id, project_id, file_path, "
                        "start_paragraph_id, end_paragraph_id, created_at, updated_at) "
                        "VALUES (?1, ?2, 'a.md', 'p1', 'p2', 'x', 'x')",
                        shot, m_project));
        // A width of 0 stores NULL, which makes a generation without a picture. The export skips a
        // shot that chose it.
        const std::optional<std::string> image =
            width > 0 ? std::optional<std::string>(id + ".png") : std::nullopt;
        ASSERT_TRUE(
            db->execute("INSERT INTO storyboard_shot_generations (id, shot_id, project_id, status, "
                        "image_path, created_at) VALUES (?1, ?2, ?3, 'rendered', ?4, 'x')",
                        id, shot, m_project, image));
        if (width == 0) return;
        // The row holds only the file name, while the file lies in a folder named after the shot:
        // g1 of s1 is s1/g1.png. Both have to agree for the export to find the still.
        const fs::path still = storyboard::shot_images_dir(m_project) / shot / (id + ".png");
        fs::create_directories(still.parent_path());
        const auto run = tolvane::testing::run_program(
            {TOLVANE_FFMPEG_SIDECAR, "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
             "color=c=teal:s=" + std::to_string(width) + "x" + std::to_string(height), "-frames:v",
             "1", still.string()});
        // A failed assertion leaves only this helper; the test that called it goes on.
        ASSERT_EQ(run.exit_code, 0) << run.output;
    }
    void add_clip(const std::string& name, double seconds, std::uint32_t rate) {
        const fs::path path = paths::project_audio_dir(m_project) / name;
        fs::create_directories(path.parent_path());
        tolvane::testing::write_file(path, wav::encode_wav_pcm16(tone(seconds, rate), rate));
    }

    Result<ExportStoryboardVideoResult> run_export(const ExportStoryboardVideoInput& input) {
        return export_storyboard_video(input, m_sidecar);
    }
    // The same export with another program standing in for the sidecar.
    Result<ExportStoryboardVideoResult> run_export_with(const fs::path& program,
                                                        const ExportStoryboardVideoInput& input) {
        // Only the program differs. The work still runs on the fixture's own blocking threads.
        const tolvane::audio::FfmpegSidecar stand_in{.program = program,
                                                     .blocking = m_runtime.blocking_executor()};
        return export_storyboard_video(input, stand_in);
    }
    ExportStoryboardVideoInput input(std::vector<StoryboardVideoShot> shots) const {
        // One second is the default hold, so a shot without narration lasts 10 frames at this
        // rate. Tests change single fields of the returned value.
        return {.project_id = m_project,
                .output_path = (m_out / "storyboard.mp4").string(),
                .shots = std::move(shots),
                .options =
                    VideoExportOptions{
                        .width = 320, .height = 180, .fps = 10, .default_shot_secs = 1.0},
                .run_id = "abc"};
    }
    std::vector<Event> events() {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }
    // Joins neighbouring events of the same stage into one, since the number of encoding reports
    // varies. A stage that is entered again later is listed again.
    std::vector<std::string> stages() {
        std::vector<std::string> out;
        for (const Event& event : events()) {
            if (out.empty() || out.back() != event.stage) out.push_back(event.stage);
        }
        return out;
    }
    // What the run left in the temporary folder and beside the output.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const fs::path& dir : {m_tmp.path(), m_out.path()}) {
            for (const auto& entry : fs::directory_iterator(dir)) {
                names.push_back(entry.path().filename().string());
            }
        }
        // The finished video is the one file a run may leave, so an empty result means that all
        // working files are gone.
        std::erase(names, "storyboard.mp4");
        return names;
    }

    std::string m_project;
    TempDir m_out;
    // For stand-in programs; made before TMPDIR points at the run's temporary folder.
    TempDir m_bin;

private:
    // The order of these members matters, since they are built from top to bottom. Each folder
    // must exist before the variable that names it is set, and m_tmp comes after the other folders
    // so that none of them is made inside it and counted as a leftover.
    TempDir m_data;
    ScopedEnv m_data_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    TempDir m_tmp;
    ScopedEnv m_tmp_env{"TMPDIR", m_tmp.path().string()};
    // Declared before m_sidecar, which takes its executor from here, and so destroyed after it.
    Runtime m_runtime{RuntimeOptions{.async_threads = 1, .blocking_threads = 2}};
    tolvane::audio::FfmpegSidecar m_sidecar{.program = fs::path(TOLVANE_FFMPEG_SIDECAR),
                                            .blocking = m_runtime.blocking_executor()};
    std::mutex m_mutex;
    std::vector<Event> m_events;
};

StoryboardVideoShot shot(std::string chosen, std::vector<StoryboardVideoClip> clips = {}) {
    return {.chosen_generation_id = std::move(chosen), .clips = std::move(clips)};
}

TEST_F(VideoExport, NarratedStoryboardWithEveryDegradation) {
    add_generation("g1", "s1", 640, 360);
    add_generation("g2", "s2", 640, 360);
    // A square still in an export of 320 by 180, so the pair also mixes two picture shapes.
    add_generation("g3", "s2", 320, 320);
    // The generation exists but has no still, so its shot is skipped together with its narration
    // and adds no time.
    add_generation("g4", "s3", 0, 0);
    // The only clip that is not at 44100 Hz, and so the one that the note for shot 1 counts as
    // converted.
    add_clip("low.wav", 1.0, 24000);
    add_clip("a.wav", 1.0, 44100);
    add_clip("b.wav", 1.0, 44100);

    // The two clips last 2.0 seconds together, and the switch at 0.5 gives g2 0.5 and g3 the other
    // 1.5. The second clip's folder does not exist; the file is found by its name among the
    // project's audio, so no note calls it missing.
    StoryboardVideoShot pair =
        shot("g2", {{"a.wav", std::nullopt}, {"/old/abs/b.wav", std::nullopt}});
    pair.end_generation_id = "g3";
    pair.end_switch_secs = 0.5;
    StoryboardVideoShot lost_end = shot("g1");
    // No generation has this id. The shot is kept and its start image fills the full second.
    lost_end.end_generation_id = "gone";
    const auto done = run_export(input({
        shot("g1", {{"low.wav", 0.5}}),
        pair,
        shot("g4", {{"a.wav", std::nullopt}}),
        shot("g1", {{"missing-1.wav", 0.25}, {"missing-2.wav", std::nullopt}}),
        lost_end,
    }));
    ASSERT_TRUE(done) << done.error().display();

    // Holds: 1.5 (clip and pause), 0.5 + 1.5 (the pair), 1.0 and 1.0 (defaults).
    EXPECT_NEAR(done->duration_secs, 5.5, 0.01);
    EXPECT_EQ(done->shot_count, 5u);
    EXPECT_EQ(done->skipped_count, 1u);
    EXPECT_EQ(done->output_path, (m_out / "storyboard.mp4").string());
    // Notes number the shots by their place in the request, so the skipped third shot leaves a gap
    // and has no note. The 5 matched images are counted by use and not by file: g1 is shown three
    // times, g2 and g3 once each. The pause of 0.25 after a missing clip is dropped with it, which
    // leaves shot 4 at the default second.
    EXPECT_EQ(done->notes,
              (std::vector<std::string>{
                  "Shot 1: converted 1 narration clip to the export's audio format.",
                  "Shot 4: 2 narration clips were missing on disk and left out of the "
                  "soundtrack.",
                  "Shot 5: the end image was missing, so the start image held the whole passage.",
                  "Matched 5 still images to the export size — they were not all the same size "
                  "and format."}));

    const Probe read = probe(m_out / "storyboard.mp4");
    // A frame lasts 0.1 seconds here, so the file may be off by about two frames, while the length
    // reported by the export must match closely.
    EXPECT_NEAR(read.duration, 5.5, 0.25);
    EXPECT_EQ(read.width, 320);
    EXPECT_EQ(read.height, 180);
    EXPECT_EQ(read.frame_rate, "10/1");
    EXPECT_TRUE(read.audio);
    EXPECT_EQ(read.streams, 2);
    EXPECT_TRUE(leftovers().empty());

    // The second "preparing" is the matching of image sizes. It comes after the audio and is
    // absent when the stills already fit.
    EXPECT_EQ(stages(),
              (std::vector<std::string>{"preparing", "audio", "preparing", "encoding", "done"}));
    const std::vector<Event> sent = events();
    // Four opening messages, at least one report from the encoder and the closing one make 6.
    ASSERT_GE(sent.size(), 6u);
    EXPECT_EQ(sent[0].message, "Resolving shots…");
    EXPECT_EQ(sent[0].percent, 0.0);
    EXPECT_EQ(sent[1].message, "Assembling narration…");
    EXPECT_EQ(sent[2].message, "Matching image sizes…");
    EXPECT_EQ(sent[2].percent, -1.0);
    EXPECT_EQ(sent[3].message, "Encoding video…");
    EXPECT_EQ(sent.back().message, "Export complete");
    EXPECT_EQ(sent.back().percent, 100.0);
    double last = 0;
    // Skips the four opening messages and the last event. In between the percent may not fall or
    // pass 99, because 100 is kept for the finished export.
    for (std::size_t i = 4; i + 1 < sent.size(); ++i) {
        EXPECT_EQ(sent[i].message, std::nullopt);
        EXPECT_GE(sent[i].percent, last);
        EXPECT_LE(sent[i].percent, 99.0);
        last = sent[i].percent;
    }
    for (const Event& event : sent) EXPECT_EQ(event.run_id, "abc");
}

// Narration that holds no samples (a render of nothing) gives its shot the
// default time, as the dialog's estimate does; its pause still counts.
TEST_F(VideoExport, NarrationWithoutSamplesHoldsTheDefaultTime) {
    add_generation("g1", "s1", 320, 180);
    add_clip("empty.wav", 0.0, 44100);
    add_clip("a.wav", 1.0, 44100);
    // The default applies only when clips and pauses together come to nothing: 0 becomes 1.0, but
    // 0 with a pause of 0.5 stays 0.5. In the third shot the empty clip adds nothing to the one
    // beside it.
    const auto done = run_export(input({
        shot("g1", {{"empty.wav", std::nullopt}}),
        shot("g1", {{"empty.wav", 0.5}}),
        shot("g1", {{"a.wav", std::nullopt}, {"empty.wav", std::nullopt}}),
    }));
    ASSERT_TRUE(done) << done.error().display();
    // Holds: 1.0 (the default), 0.5 (the pause), 1.0 (the clip).
    EXPECT_NEAR(done->duration_secs, 2.5, 0.01);
    const Probe read = probe(m_out / "storyboard.mp4");
    EXPECT_NEAR(read.duration, 2.5, 0.25);
    EXPECT_TRUE(read.audio);
}

TEST_F(VideoExport, SilentStoryboardHasNoAudioStreamAndNoNotes) {
    add_generation("g1", "s1", 320, 180);
    add_generation("g2", "s2", 320, 180);
    // No shot has a clip, so the file gets a video stream only. The audio stage is still reported,
    // and without a run id the events carry none.
    ExportStoryboardVideoInput silent = input({shot("g1"), shot("g2")});
    silent.run_id.reset();
    const auto done = run_export(silent);
    ASSERT_TRUE(done) << done.error().display();
    EXPECT_DOUBLE_EQ(done->duration_secs, 2.0);
    EXPECT_EQ(done->shot_count, 2u);
    EXPECT_TRUE(done->notes.empty());
    const Probe read = probe(m_out / "storyboard.mp4");
    EXPECT_NEAR(read.duration, 2.0, 0.2);
    EXPECT_FALSE(read.audio);
    EXPECT_EQ(read.streams, 1);
    EXPECT_EQ(stages(), (std::vector<std::string>{"preparing", "audio", "encoding", "done"}));
    for (const Event& event : events()) EXPECT_EQ(event.run_id, std::nullopt);
}

TEST_F(VideoExport, TwoRunsToOneOutputBothFinishWhole) {
    add_generation("g1", "s1", 320, 180);
    const ExportStoryboardVideoInput both = input({shot("g1")});
    // Starts as an error, so the check below passes only if the thread stored a real result.
    Result<ExportStoryboardVideoResult> other = std::unexpected(AppError::internal("not run"));
    // Both runs share the output path and the run id, so neither can be used to tell their working
    // files apart. Whichever finishes last provides the file, and it must be whole.
    std::thread second([&] { other = run_export(both); });
    const auto first = run_export(both);
    // Joined before any fatal assertion, since leaving the test with a joinable thread would end
    // the whole program.
    second.join();
    ASSERT_TRUE(first) << first.error().display();
    ASSERT_TRUE(other) << other.error().display();
    EXPECT_NEAR(probe(m_out / "storyboard.mp4").duration, 1.0, 0.2);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(VideoExport, FailedEncodeLeavesThePreviousFileWhole) {
    add_generation("g1", "s1", 320, 180);
    tolvane::testing::write_file(m_out / "storyboard.mp4", "the earlier export");
    ExportStoryboardVideoInput broken = input({shot("g1")});
    // An unknown encoder makes ffmpeg itself fail, after the stills and the audio have been
    // prepared.
    broken.options->video_codec = "no-such-encoder";
    const auto failed = run_export(broken);
    ASSERT_FALSE(failed);
    const std::string text = failed.error().display();
    EXPECT_TRUE(text.starts_with("Internal error: ffmpeg exited with status 1. ")) << text;
    EXPECT_NE(text.find("no-such-encoder"), std::string::npos) << text;
    // The earlier file can survive only if the encoder writes elsewhere and the output is replaced
    // after it has succeeded.
    EXPECT_EQ(tolvane::testing::read_file(m_out / "storyboard.mp4"), "the earlier export");
    EXPECT_TRUE(leftovers().empty());
    // A failed run ends without a "done" event; the caller learns of it from the returned error.
    EXPECT_EQ(stages(), (std::vector<std::string>{"preparing", "audio", "encoding"}));
}

// A stand-in encoder that writes one progress line in two pieces, then a
// long error output, and fails: the line is read whole and only the end of
// the error output reaches the message.
TEST_F(VideoExport, SplitProgressLineAndBoundedErrorTail) {
    add_generation("g1", "s1", 320, 180);
    // The two pieces join to out_time_us=500000, half of the one-second video. Taken too early,
    // the first piece would read as 5 microseconds. The 20000 bytes of error output are well over
    // the limit checked below.
    tolvane::testing::write_file(
        m_bin / "encoder",
        "#!/bin/sh\nprintf 'out_time_us=5'; sleep 0.2; printf '00000\\nprogress=end\\n'\n"
        "head -c 20000 /dev/zero | tr '\\0' x >&2\necho ' the end' >&2\nexit 3\n");
    // The script is started as a program, so it needs the right to execute.
    fs::permissions(m_bin / "encoder", fs::perms::owner_all);
    ExportStoryboardVideoInput given = input({shot("g1")});
    given.options->video_codec = "libx264";
    const auto failed = run_export_with(m_bin / "encoder", given);
    ASSERT_FALSE(failed);
    const std::string prefix = "Internal error: ffmpeg exited with status 3. ";
    const std::string text = failed.error().display();
    ASSERT_TRUE(text.starts_with(prefix)) << text.substr(0, 200);
    // The limit holds for the error output alone, so the fixed opening of the message is taken off
    // first.
    EXPECT_LE(text.size() - prefix.size(), 8192u);
    EXPECT_TRUE(text.ends_with("xxx the end"));
    // Events with a message are left out, as "Encoding video…" belongs to the same stage. One
    // report of 50 must remain, so the closing progress=end line may not add another.
    std::vector<double> encoding;
    for (const Event& event : events()) {
        if (event.stage == "encoding" && !event.message) encoding.push_back(event.percent);
    }
    EXPECT_EQ(encoding, std::vector<double>{50.0});
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(VideoExport, OutputFolderThatDoesNotExistFailsInTheEncode) {
    add_generation("g1", "s1", 320, 180);
    ExportStoryboardVideoInput nowhere = input({shot("g1")});
    // The export does not make a missing output folder. The failure comes from ffmpeg, and its
    // exit status is left open.
    nowhere.output_path = (m_out / "no-folder" / "storyboard.mp4").string();
    const auto failed = run_export(nowhere);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().display().starts_with("Internal error: ffmpeg exited with status "))
        << failed.error().display();
    EXPECT_FALSE(fs::exists(m_out / "no-folder"));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(VideoExport, RefusalsBeforeAnyEncode) {
    add_generation("g0", "s0", 0, 0);
    struct Case {
        const char* name;
        std::string project;
        std::vector<StoryboardVideoShot> shots;
        std::string error;
        std::vector<std::string> stages;
    };
    tolvane::testing::make_bare_project("bare");
    // The stages show how far each request gets. An empty list is refused before the first event,
    // a missing database after "preparing", and shots without pictures only after "audio". A
    // generation without a still and an id that is not in the database count alike as skipped.
    const std::vector<Case> cases = {
        {"no_shots",
         m_project,
         {},
         "Invalid input: No shots to export. Add at least one shot with a chosen image.",
         {}},
        {"no_database",
         "bare",
         {shot("g0")},
         "Not found: Project database not found for 'bare'",
         {"preparing"}},
        {"every_shot_skipped",
         m_project,
         {shot("g0"), shot("unknown")},
         "Not found: None of the selected shots have a rendered image to export.",
         {"preparing", "audio"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportStoryboardVideoInput refused = input(c.shots);
        refused.project_id = c.project;
        // The fixture gathers the events of all cases in one list, so only those after this mark
        // belong to the current one.
        const std::size_t before = events().size();
        const auto failed = run_export(refused);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().display(), c.error);
        std::vector<std::string> seen;
        const std::vector<Event> sent = events();
        for (std::size_t i = before; i < sent.size(); ++i) seen.push_back(sent[i].stage);
        EXPECT_EQ(seen, c.stages);
        EXPECT_TRUE(leftovers().empty());
        EXPECT_FALSE(fs::exists(m_out / "storyboard.mp4"));
    }
}

TEST_F(VideoExport, CommandAnswersTheDisplayText) {
    ManagedState state;
    state.manage(
        std::make_shared<Runtime>(RuntimeOptions{.async_threads = 1, .blocking_threads = 1}));
    // Goes through the command table with JSON, as a caller of the command would. Options and run
    // id may be absent, and the empty shot list is refused before the project is looked up, so "p"
    // need not exist.
    const auto reply = tolvane::testing::call_command(
        tolvane::testing::command_named(command_table(), "export_storyboard_video"),
        R"({"input":{"projectId":"p","outputPath":"/o.mp4","shots":[]}})", state);
    // The command must answer exactly once, also when it fails.
    EXPECT_EQ(reply.count, 1);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text,
              "Invalid input: No shots to export. Add at least one shot with a chosen image.");
}

}  // namespace
}  // namespace tolvane::export_::video
