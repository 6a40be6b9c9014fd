// The routed speaker, audio-file and reference commands, through their
// wrappers: the arguments decoded by key, and each command's error road
// (the display text of a store error, a command's own sentence).

#include <gtest/gtest.h>

#include <string>

#include "audio/audio_project.hpp"
#include "audio/commands.hpp"
#include "support/command_call.hpp"

namespace tolvane::audio {
namespace {

using testing::AudioProject;
using tolvane::testing::call_command;
using tolvane::testing::command_named;

// A row holds one call with its arguments as raw JSON. `ok` tells a result from an error; `reply`
// is JSON text for a result and the bare sentence for an error.
struct CallCase {
    std::string name;
    std::string command;
    std::string arguments;
    bool ok;
    std::string reply;  // the whole reply, or its start when it ends in "…"

    friend void PrintTo(const CallCase& c, std::ostream* out) { *out << c.name; }
};

// Uses WithParamInterface, not TestWithParam, because AudioProject already brings in the
// GoogleTest base class and a second copy of it would be ambiguous.
class NarrationCommands : public AudioProject, public ::testing::WithParamInterface<CallCase> {};

TEST_P(NarrationCommands, AnswerAsDeclared) {
    const CallCase& c = GetParam();
    // Added for every row, though only `ListByProjectId` shows it. The delete row names `ghost`
    // instead, so it shows that deleting an unknown speaker still answers null.
    add_speaker("s1", "Nora");
    const auto reply = call_command(command_named(command_table(), c.command), c.arguments);
    EXPECT_EQ(reply.count, 1);
    EXPECT_EQ(reply.ok, c.ok) << reply.text;
    if (c.reply.ends_with("…")) {
        // The closing "…" takes three bytes in UTF-8, hence the 3. A reply of "…" alone leaves an
        // empty start, which every text matches, so such a row pins down `ok` and the count but
        // not the wording.
        EXPECT_TRUE(reply.text.starts_with(c.reply.substr(0, c.reply.size() - 3))) << reply.text;
    } else {
        EXPECT_EQ(reply.text, c.reply);
    }
}

// The project `p1` comes with the fixture and `nope` doesn't exist. The failing rows cover three
// roads: arguments that don't decode, where the text names the argument, command and field; a
// store error, which starts with "Not found:"; and a sentence of the command's own. A string
// result keeps its JSON quotes, as in `ResolveAbsolute`.
INSTANTIATE_TEST_SUITE_P(
    Table, NarrationCommands,
    ::testing::Values(
        CallCase{"SaveNeedsAName", "save_speaker", R"({"input": {"projectId": "p1"}})", false,
                 "invalid argument `input` of command `save_speaker`: missing field `name`"},
        CallCase{"SaveOfAMissingProjectGivesTheDisplayText", "save_speaker",
                 R"({"input": {"projectId": "nope", "name": "a"}})", false,
                 "Not found: Project database not found for 'nope'"},
        CallCase{"ListByProjectId", "list_speakers", R"({"projectId": "p1"})", true,
                 R"([{"id":"s1","projectId":"p1","name":"Nora","createdAt":"x","updatedAt":"x"}])"},
        CallCase{"DeleteAnswersNull", "delete_speaker",
                 R"({"projectId": "p1", "speakerId": "ghost"})", true, "null"},
        CallCase{"ListAllAudioFiles", "list_all_audio_files", R"({"projectId": "p1"})", true, "[]"},
        CallCase{"DeleteAudioFileOfAMissingProject", "delete_audio_file",
                 R"({"projectId": "nope", "audioFileId": "a"})", false,
                 "Not found: Project database not found for 'nope'"},
        CallCase{"PeaksRefuseANegativeBucketCount", "read_audio_peaks",
                 R"({"filePath": "/x.wav", "buckets": -1})", false, "…"},
        CallCase{"PeaksOwnSentence", "read_audio_peaks",
                 R"({"filePath": "/nonexistent/x.wav", "buckets": 4})", false,
                 "Failed to read audio file: No such file or directory (os error 2)"},
        CallCase{"ResolveAbsolute", "resolve_ref_audio_path", R"({"filename": "/a/b.wav"})", true,
                 R"("/a/b.wav")"},
        CallCase{"RenameAnswersNull", "rename_ref_audio",
                 R"({"filename": "x.wav", "displayName": "X"})", true, "null"},
        CallCase{"ListRefAudiosWithoutFolder", "list_ref_audios", "{}", true, "[]"},
        CallCase{"ValidateOwnSentence", "validate_ref_audio", R"({"path": "/nonexistent.wav"})",
                 false, R"(File not found.)"}),
    [](const auto& test_case) { return test_case.param.name; });

}  // namespace
}  // namespace tolvane::audio
