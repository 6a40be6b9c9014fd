// A queued prompt's course as its client sees it on the progress socket, and
// the queue and history the instance reports on the way.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "standin_fixture.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::testing {
namespace {

using standins::comfyui::JobEnd;
using standins::comfyui::JobScript;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// A clip graph: the sampled frames become a video that "4" saves into "video/",
// "1" asking for the clip's size and length.
nlohmann::json clip_graph() {
    nlohmann::json graph = tiny_graph();
    // Replaces the whole inputs object of "1", so nothing of the tiny graph's own inputs for that
    // node remains.
    graph["1"]["inputs"] = {{"width", 96}, {"height", 48}, {"length", 30}};
    graph["5"] = {{"class_type", "CreateVideo"}, {"inputs", {{"images", {"3", 0}}, {"fps", 24.0}}}};
    // Reuses the id of the still save node, so the tests find the clip under outputs "4" just as
    // they find a picture.
    graph["4"] = {{"class_type", "SaveVideo"},
                  {"inputs", {{"video", {"5", 0}}, {"filename_prefix", "video/clip"}}}};
    return graph;
}

// The sizes of the video frames ffmpeg decodes from a file, in bytes: one
// "framecrc" line per frame, "0, dts, pts, duration, size, checksum".
std::vector<std::size_t> decoded_frame_sizes(const std::string& bytes) {
    TempDir folder;
    const fs::path file = folder.path() / "clip.mp4";
    write_file(file, bytes);
    std::error_code error;
    // The decoder is expected beside the running test program, which Linux exposes through this
    // link. With the error_code overload a failed read gives an empty path and no exception, and
    // the run below then reports the problem.
    const fs::path ffmpeg =
        fs::read_symlink("/proc/self/exe", error).parent_path() / "tolvane-ffmpeg";
    // Only errors are logged, so that the captured output holds little besides the frame lines.
    // The map option picks the first video stream, which becomes stream 0 in the listing.
    const ProgramRun run = run_program({ffmpeg.string(), "-nostdin", "-v", "error", "-i",
                                        file.string(), "-map", "0:v:0", "-f", "framecrc", "-"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::vector<std::size_t> sizes;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        // Skips the header lines, which start with '#'.
        if (!line.starts_with("0,")) continue;
        std::istringstream fields(line);
        std::string field;
        // Five reads leave the fifth field, the size, in the string. From "0, 0, 0, 1, 6912, 0x…"
        // this keeps " 6912", and stoul skips the leading blank.
        for (int i = 0; i < 5; ++i) std::getline(fields, field, ',');
        sizes.push_back(std::stoul(field));
    }
    return sizes;
}

class JobProgress : public StandinFixture {
protected:
    // The ids in the running and pending lists of /queue.
    std::pair<Strings, Strings> queue_ids() {
        // A queue entry is an array, not an object. Index 1 holds the prompt id; a test below also
        // reads the client data at index 3 and the output node ids at index 4.
        nlohmann::json queue = get_json("/queue");
        auto ids = [](const nlohmann::json& entries) {
            Strings found;
            for (const auto& entry : entries) found.push_back(entry.at(1).get<std::string>());
            return found;
        };
        return {ids(queue["queue_running"]), ids(queue["queue_pending"])};
    }
    // The answer is an object keyed by the prompt id, so callers index it once more. It is empty
    // as long as the prompt has not finished.
    nlohmann::json history_of(const std::string& prompt_id) {
        return get_json("/history/" + prompt_id);
    }
};

TEST_F(JobProgress, SuccessfulJobSendsItsMessagesInOrderAndEndsInTheHistory) {
    auto client = socket("client-a");
    const std::string prompt_id = queue("client-a", tiny_graph(3));
    // The queue's status, then the job: its nodes in dependency order, three
    // sampler steps, the saved picture, and the end.
    auto messages = client->until_prompt_over();
    // The indices used below follow from this list: 5 to 7 are the progress messages, 10 is
    // "executed" and 12 the second status. A change in the sequence shifts them all.
    EXPECT_EQ(types_of(messages),
              (Strings{"status", "execution_start", "execution_cached", "executing", "executing",
                       "progress", "progress", "progress", "executing", "executing", "executed",
                       "execution_success", "status", "executing"}));
    Strings nodes;
    for (const auto& message : messages) {
        // The closing "executing" message has no node name, which is how a client learns that the
        // prompt is over. The string test keeps it out of the node list.
        if (message["type"] == "executing" && message["data"]["node"].is_string()) {
            nodes.push_back(message["data"]["node"]);
        }
    }
    EXPECT_EQ(nodes, (Strings{"1", "2", "3", "4"}));
    EXPECT_EQ(messages[5]["data"]["value"], 1);
    EXPECT_EQ(messages[7]["data"]["max"], 3);
    // The count includes the prompt just queued, so it is 1 here and drops to 0 once the job has
    // ended.
    EXPECT_EQ(messages.front()["data"]["status"]["exec_info"]["queue_remaining"], 1);
    EXPECT_EQ(messages[12]["data"]["status"]["exec_info"]["queue_remaining"], 0);
    for (std::size_t i = 1; i < messages.size(); ++i) {
        if (messages[i]["type"] != "status") {
            EXPECT_EQ(messages[i]["data"]["prompt_id"], prompt_id) << i;
        }
    }

    // When the client hears the end, the prompt has left the queue for the history.
    EXPECT_EQ(queue_ids(), (std::pair<Strings, Strings>{}));
    nlohmann::json entry = history_of(prompt_id)[prompt_id];
    EXPECT_EQ(entry["status"]["status_str"], "success");
    EXPECT_EQ(entry["status"]["completed"], true);
    const nlohmann::json& file = entry["outputs"]["4"]["images"][0];
    // The history must name the same file that the socket announced, so a client that missed the
    // message can still find the picture.
    EXPECT_EQ(file, messages[10]["data"]["output"]["images"][0]);
    EXPECT_EQ(file["type"], "output");
    EXPECT_EQ(get("/view?filename=" + file["filename"].get<std::string>() + "&type=output").status,
              200);
}

TEST_F(JobProgress, QueueAndHistoryAgreeWhileAJobRunsAndAnotherWaits) {
    // Holds the first job after one sampler step until release(), so the queue can be read while
    // one prompt is certain to run and the other to wait. The script has to be set before the
    // prompt is queued.
    m_standin->jobs().script_next({.hold_after_step = 1});
    auto client = socket("client-a");
    const std::string first = queue("client-a");
    const std::string second = queue("client-a");
    // Waiting for the first step proves that the job has started. Without it the prompt might
    // still be listed as pending.
    client->until("progress");

    EXPECT_EQ(queue_ids(), (std::pair<Strings, Strings>{{first}, {second}}));
    EXPECT_TRUE(history_of(first).empty());
    EXPECT_TRUE(history_of(second).empty());
    nlohmann::json running = get_json("/queue")["queue_running"][0];
    EXPECT_EQ(running[3]["client_id"], "client-a");
    EXPECT_EQ(running[4], nlohmann::json::array({"4"}));

    m_standin->jobs().release();
    // One wait for each prompt. After the first alone, the second might still be running and
    // missing from the history.
    client->until_prompt_over();
    client->until_prompt_over();
    EXPECT_EQ(queue_ids(), (std::pair<Strings, Strings>{}));
    EXPECT_FALSE(history_of(first).empty());
    EXPECT_FALSE(history_of(second).empty());
}

TEST_F(JobProgress, DeletedPendingPromptNeverRuns) {
    m_standin->jobs().script_next({.hold_after_step = 1});
    auto client = socket("client-a");
    const std::string first = queue("client-a");
    const std::string second = queue("client-a");
    const std::string third = queue("client-a");
    client->until("progress");

    // The held first job keeps the second one pending, so the deletion cannot race with its start.
    EXPECT_EQ(post("/queue", {{"delete", {second}}}).status, 200);
    EXPECT_EQ(queue_ids(), (std::pair<Strings, Strings>{{first}, {third}}));
    m_standin->jobs().release();
    // Two waits for three queued prompts: the first and the third end, while the deleted one sends
    // no end to wait for.
    client->until_prompt_over();
    client->until_prompt_over();
    EXPECT_TRUE(history_of(second).empty());
    EXPECT_FALSE(history_of(third).empty());
}

TEST_F(JobProgress, InterruptStopsTheRunningJobOnly) {
    m_standin->jobs().script_next({.hold_after_step = 2});
    auto client = socket("client-a");
    const std::string first = queue("client-a");
    const std::string second = queue("client-a");
    // Reads both steps that the script lets through, so the job is standing at its hold when the
    // interrupt arrives.
    client->until("progress");
    client->until("progress");

    EXPECT_EQ(post_text("/interrupt", "").status, 200);
    auto messages = client->until("execution_interrupted");
    // Fatal, because the checks below read fields that exist only in this kind of message.
    ASSERT_EQ(messages.back()["type"], "execution_interrupted");
    EXPECT_EQ(messages.back()["data"]["prompt_id"], first);
    EXPECT_EQ(messages.back()["data"]["node_id"], "2");
    // "executed" lists finished nodes. The sampler "2" was cut off halfway, so only "1" appears.
    EXPECT_EQ(messages.back()["data"]["executed"], nlohmann::json::array({"1"}));
    // Consumes the end of the interrupted prompt. Otherwise the last wait would stop at this end
    // and not at that of the second prompt.
    client->until_prompt_over();
    client->until("execution_success");  // the second prompt runs as usual
    client->until_prompt_over();

    nlohmann::json interrupted = history_of(first)[first];
    EXPECT_EQ(interrupted["status"]["status_str"], "error");
    EXPECT_EQ(interrupted["status"]["completed"], false);
    // The history stores each message as a pair of type and data, hence the index 0 for the type.
    EXPECT_EQ(interrupted["status"]["messages"].back()[0], "execution_interrupted");
    EXPECT_TRUE(interrupted["outputs"].empty());
    EXPECT_EQ(history_of(second)[second]["status"]["status_str"], "success");
}

// An interrupt must not be remembered: if it stayed set while idle, it would stop the job queued
// after it.
TEST_F(JobProgress, InterruptWithNothingRunningSparesTheNextJob) {
    EXPECT_EQ(post_text("/interrupt", "").status, 200);
    auto client = socket("client-a");
    const std::string prompt_id = queue("client-a");
    auto messages = client->until_prompt_over();
    // A normal job ends with "execution_success", "status" and "executing", so the third message
    // from the end tells how it went.
    EXPECT_EQ(types_of(messages).end()[-3], "execution_success");
}

// One scripted way for a job to fail. The name doubles as the test's suffix, so it may hold only
// letters, digits and underscores.
struct EndCase {
    std::string name;
    JobEnd end;
    std::string last_type;
    std::string node;  // where the job stopped

    friend void PrintTo(const EndCase& end, std::ostream* out) { *out << end.name; }
};

// Adds the parameter through WithParamInterface, because TestWithParam would bring in a second
// ::testing::Test base next to the one from the fixture.
class JobEnds : public JobProgress, public ::testing::WithParamInterface<EndCase> {};

TEST_P(JobEnds, ScriptedEndReachesTheSocketAndTheHistory) {
    const EndCase& expected = GetParam();
    m_standin->jobs().script_next({.end = expected.end, .exception_message = "CUDA out of memory"});
    auto client = socket("client-a");
    const std::string prompt_id = queue("client-a");
    auto messages = client->until(expected.last_type);
    ASSERT_EQ(messages.back()["type"], expected.last_type);
    // A reference into the messages vector, which must stay unchanged while the reference is in
    // use. The later waits return vectors of their own.
    const nlohmann::json& data = messages.back()["data"];
    EXPECT_EQ(data["node_id"], expected.node);
    EXPECT_EQ(data["node_type"], "KSampler");
    // The scripted end strikes in the sampler before its first step, so no progress is sent
    // although the node had started.
    EXPECT_EQ(std::ranges::count(types_of(messages), "progress"), 0);
    // Whatever the cause, a failed job closes like a successful one, with the queue status and the
    // final "executing", so clients can wait for the same end.
    EXPECT_EQ(types_of(client->until_prompt_over()), (Strings{"status", "executing"}));

    nlohmann::json entry = history_of(prompt_id)[prompt_id];
    EXPECT_EQ(entry["status"]["status_str"], "error");
    EXPECT_EQ(entry["status"]["completed"], false);
    EXPECT_EQ(entry["status"]["messages"].back()[0], expected.last_type);
    EXPECT_TRUE(entry["status"]["messages"].back()[1].contains("executed"));
    // Both rows script an exception message, but its text and the node's inputs are checked only
    // for the error.
    if (expected.end == JobEnd::ExecutionError) {
        EXPECT_TRUE(data["current_inputs"].is_object());
        EXPECT_EQ(data["exception_message"], "CUDA out of memory");
        EXPECT_EQ(entry["status"]["messages"].back()[1]["exception_message"], "CUDA out of memory");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, JobEnds,
    ::testing::Values(EndCase{"ExecutionError", JobEnd::ExecutionError, "execution_error", "2"},
                      EndCase{"Interrupted", JobEnd::Interrupted, "execution_interrupted", "2"}),
    [](const auto& test_case) { return test_case.param.name; });

// Both sockets are open before the first prompt is queued, so neither can miss anything. The test
// then swaps the roles, to show that the separation holds in both directions.
TEST_F(JobProgress, JobMessagesReachOnlyTheirOwnClient) {
    auto mine = socket("client-a");
    auto other = socket("client-b");
    const std::string prompt_id = queue("client-a");
    auto job = mine->until_prompt_over();
    EXPECT_EQ(job.end()[-1]["data"]["prompt_id"], prompt_id);

    // The other client hears the queue grow and shrink, and nothing of the job.
    auto first = other->next();
    auto second = other->next();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(types_of({*first, *second}), (Strings{"status", "status"}));
    // Nothing may be left after the two status messages. The job has already ended by now, so any
    // message leaked from it would show up here.
    EXPECT_EQ(types_of(other->drain()), Strings{});

    queue("client-b");
    EXPECT_EQ(types_of(other->until("execution_start")), (Strings{"status", "execution_start"}));
    other->until_prompt_over();
    // The first client had read up to the end of its own prompt, so its next two messages come
    // from the other client's job.
    auto third = mine->next();
    auto fourth = mine->next();
    ASSERT_TRUE(third && fourth);
    EXPECT_EQ(types_of({*third, *fourth}), (Strings{"status", "status"}));
}

TEST_F(JobProgress, SocketWithoutClientIdIsGivenOne) {
    // Connects directly, with a bare path that carries no client id, and reads the greeting
    // itself.
    auto client = SocketClient::connect(m_standin->server().port(), "/ws");
    ASSERT_TRUE(client);
    auto greeting = client->next();
    ASSERT_TRUE(greeting);
    EXPECT_EQ((*greeting)["type"], "status");
    // 36 characters is the length of a UUID in its usual text form, 32 hex digits and four
    // hyphens.
    EXPECT_EQ((*greeting)["data"]["sid"].get<std::string>().size(), 36u);
    EXPECT_EQ((*greeting)["data"]["status"]["exec_info"]["queue_remaining"], 0);
}

TEST_F(JobProgress, SamplerStepsComeFromTheGraphUnlessTheScriptSetsThem) {
    auto client = socket("client-a");
    queue("client-a", tiny_graph(5));
    EXPECT_EQ(std::ranges::count(types_of(client->until_prompt_over()), "progress"), 5);

    // Applies to the next job only and outranks the graph: the same five-step graph now reports
    // two steps.
    m_standin->jobs().script_next({.steps = 2});
    queue("client-a", tiny_graph(5));
    EXPECT_EQ(std::ranges::count(types_of(client->until_prompt_over()), "progress"), 2);
}

// The silent prompt is queued first, so the end the client hears belongs to the second one. By
// then the silent job has finished as well and can be looked up in the history.
TEST_F(JobProgress, SilentJobIsSeenOnlyInTheQueueAndTheHistory) {
    m_standin->jobs().script_next({.silent = true});
    auto client = socket("client-a");
    const std::string silent = queue("client-a");
    const std::string loud = queue("client-a");
    auto heard = client->until_prompt_over();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back()["data"]["prompt_id"], loud);
    // Queue status messages carry no prompt id: read it only where it is.
    for (const auto& message : heard) {
        // Looks the id up by JSON pointer with an empty default, so a message without one compares
        // unequal to the silent id and does not throw.
        EXPECT_NE(message.value(nlohmann::json::json_pointer("/data/prompt_id"), std::string()),
                  silent)
            << message;
    }
    EXPECT_EQ(history_of(silent)[silent]["status"]["status_str"], "success");
}

TEST_F(JobProgress, LargeOutputIsServedWhole) {
    m_standin->jobs().script_next({.output = standins::comfyui::OutputSize::Large});
    auto client = socket("client-a");
    const std::string prompt_id = queue("client-a");
    client->until_prompt_over();
    nlohmann::json file = history_of(prompt_id)[prompt_id]["outputs"]["4"]["images"][0];
    http::Response picture = get("/view?filename=" + file["filename"].get<std::string>());
    EXPECT_EQ(picture.status, 200);
    // At least 4 MiB, which is 4,194,304 bytes. Together with the signature check this shows that
    // a long body arrives in full and from its start.
    EXPECT_GE(picture.body.size(), 4u * 1024 * 1024);
    EXPECT_TRUE(picture.body.starts_with("\x89PNG"));
}

TEST_F(JobProgress, AnimatedSaveIsMarkedAndPrefixFoldersBecomeTheSubfolder) {
    nlohmann::json graph = tiny_graph();
    // The slash in the prefix splits it: "clips" becomes the subfolder and "shot" the start of the
    // file name, giving shot_00001_.png for the first save. The file is a PNG even though the node
    // is a WEBP saver.
    graph["4"] = {{"class_type", "SaveAnimatedWEBP"},
                  {"inputs", {{"images", {"3", 0}}, {"filename_prefix", "clips/shot"}}}};
    // A second output node on the same frames, to show that a preview is stored as "temp" and does
    // not get the animated mark.
    graph["5"] = {{"class_type", "PreviewImage"}, {"inputs", {{"images", {"3", 0}}}}};
    auto client = socket("client-a");
    const std::string prompt_id = queue("client-a", graph);
    client->until_prompt_over();
    nlohmann::json outputs = history_of(prompt_id)[prompt_id]["outputs"];
    EXPECT_EQ(outputs["4"]["animated"], nlohmann::json::array({true}));
    EXPECT_EQ(outputs["4"]["images"][0],
              (nlohmann::json{
                  {"filename", "shot_00001_.png"}, {"subfolder", "clips"}, {"type", "output"}}));
    EXPECT_FALSE(outputs["5"].contains("animated"));
    EXPECT_EQ(outputs["5"]["images"][0]["type"], "temp");
}

// The video save node writes a real MP4 of the size and length the graph asks
// for; the scripted fault writes the seeded still under the same kind of name.
TEST_F(JobProgress, VideoSaveWritesAClipOfTheAskedShape) {
    struct Case {
        const char* name;
        JobScript script;
        bool still;
    };
    // Both turns queue the same graph and expect the same kind of file name and folder. Only the
    // bytes behind the name differ.
    for (const Case& c :
         {Case{"clip", {}, false}, Case{"still as clip", {.still_as_clip = true}, true}}) {
        SCOPED_TRACE(c.name);
        m_standin->jobs().script_next(c.script);
        auto client = socket("client-a");
        const std::string prompt_id = queue("client-a", clip_graph());
        client->until_prompt_over();
        nlohmann::json outputs = history_of(prompt_id)[prompt_id]["outputs"];
        EXPECT_EQ(outputs["4"]["animated"], nlohmann::json::array({true}));
        const nlohmann::json file = outputs["4"]["images"][0];
        // Checked for the faulty case too: its name promises a clip, so a client has to look at
        // the content to notice the still.
        EXPECT_TRUE(file["filename"].get<std::string>().ends_with("_.mp4")) << file;
        EXPECT_EQ(file["subfolder"], "video");
        http::Response served = get("/view?filename=" + file["filename"].get<std::string>() +
                                    "&subfolder=video&type=output");
        ASSERT_EQ(served.status, 200);
        if (c.still) {
            EXPECT_TRUE(served.body.starts_with("\x89PNG"));
            continue;
        }
        // An MP4 file opens with a box whose first four bytes are its length and the next four its
        // type, so the marker is read at offset 4.
        EXPECT_EQ(served.body.substr(4, 4), "ftyp");
        // 30 frames of 96 × 48 in yuv420p, a byte a pixel and a half.
        EXPECT_EQ(decoded_frame_sizes(served.body), std::vector<std::size_t>(30, 96 * 48 * 3 / 2));
    }
}

}  // namespace
}  // namespace tolvane::testing
