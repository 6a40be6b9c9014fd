// The preview folder's and the raw copy's failures, through their commands:
// each answers its text with no kind; one a full disk caused carries the
// record of a full disk beside it, one with another cause carries none.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>

#include "audio/commands.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"
#include "support/command_call.hpp"
#include "support/folder_with_room.hpp"
#include "support/own_text_failure.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;
using tolvane::testing::Cause;
using tolvane::testing::FolderWithRoom;
using tolvane::testing::is_own_text;
using tolvane::testing::Room;
using tolvane::testing::write_file;

// The effects of a file that holds no samples fail, so the command copies it.
std::string copy_arguments(const fs::path& folder, const fs::path& output) {
    // The contents are plain text, so reading samples from it fails in every case that uses this
    // helper. The file has to be written while the folder still has room, which holds because
    // SetUp calls `arrange` before `use_up`.
    const fs::path input = folder / "notes.wav";
    write_file(input, "these are not samples");
    // `fxConfig` is itself a string of JSON text, not a nested object.
    return nlohmann::json{
        {"inputPath", input.string()}, {"outputPath", output.string()}, {"fxConfig", "{}"}}
        .dump();
}

// One row of the table. `name` becomes the last part of the test's name, so it has to be unique
// and hold only letters, digits and underscores.
struct FileFailureCase {
    const char* name;
    Room room;
    const char* command;
    // Sets up `folder`, the data directory, and gives the command's arguments.
    std::string (*arrange)(const fs::path& folder);
    const char* text;
    Cause cause;

    // GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown
    // as the raw bytes of the struct.
    friend void PrintTo(const FileFailureCase& c, std::ostream* out) { *out << c.name; }
};

// Members are destroyed in reverse order: `m_state` first, then `m_env`, which needs to go before
// the folder its variable points into.
class FileFailures : public ::testing::TestWithParam<FileFailureCase> {
protected:
    void SetUp() override {
        m_state.manage(
            std::make_shared<Runtime>(RuntimeOptions{.async_threads = 1, .blocking_threads = 1}));
        // An empty pointer means the file system could not be set up. The skip leaves SetUp at
        // once, and GoogleTest then doesn't run the test body, so nothing below sees a null
        // folder.
        m_folder = FolderWithRoom::make(GetParam().room);
        if (!m_folder) GTEST_SKIP() << "this process may not mount a file system";
        // The path is known only once the folder exists, which is why the variable's guard is an
        // optional filled here.
        m_env.emplace("TOLVANE_DATA_DIR", m_folder->path().string());
        m_arguments = GetParam().arrange(m_folder->path());
        // Comes last: `arrange` writes files of its own, and on a folder already used up those
        // writes would fail before the command was ever called.
        m_folder->use_up();
    }

    std::unique_ptr<FolderWithRoom> m_folder;
    std::optional<tolvane::testing::ScopedEnv> m_env;
    ManagedState m_state;
    std::string m_arguments;
};

TEST_P(FileFailures, AnswerTheirTextAndTheRecordOfAFullDisk) {
    const FileFailureCase& c = GetParam();
    EXPECT_TRUE(is_own_text(
        tolvane::testing::call_command(tolvane::testing::command_named(command_table(), c.command),
                                       m_arguments, m_state),
        c.text, c.cause));
}

// Each command appears twice, once failing with error 28 (full disk) and once with another error.
// Both kinds of row expect an exact text, so only `cause` tells whether a record goes with it.
INSTANTIATE_TEST_SUITE_P(
    Table, FileFailures,
    ::testing::Values(
        FileFailureCase{"PreviewFolderOnAFullDisk", Room::NoEntries, "get_audio_preview_dir",
                        [](const fs::path&) { return std::string("{}"); },
                        "failed to create audio_preview dir: No space left on device (os error 28)",
                        Cause::FullDisk},
        FileFailureCase{"PreviewFolderWhereAFileIs", Room::Plenty, "get_audio_preview_dir",
                        [](const fs::path& folder) {
                            // A plain file on the folder's path makes the creation fail with error
                            // 20 although there is plenty of room.
                            write_file(folder / "audio_preview", "a file where the folder goes");
                            return std::string("{}");
                        },
                        "failed to create audio_preview dir: Not a directory (os error 20)",
                        Cause::Other},
        FileFailureCase{
            "RawCopyOnAFullDisk", Room::NoBytes, "apply_audio_effects",
            [](const fs::path& folder) { return copy_arguments(folder, folder / "out.wav"); },
            "failed to copy raw audio: No space left on device (os error 28)", Cause::FullDisk},
        FileFailureCase{"RawCopyIntoNoFolder", Room::Plenty, "apply_audio_effects",
                        [](const fs::path& folder) {
                            // The input exists and `no-folder` is never made, so error 2 can only
                            // come from the output side.
                            return copy_arguments(folder, folder / "no-folder" / "out.wav");
                        },
                        "failed to copy raw audio: No such file or directory (os error 2)",
                        Cause::Other}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::audio
