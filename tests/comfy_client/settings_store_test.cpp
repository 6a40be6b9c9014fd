// comfy_settings.json: the fresh-install record, reading lenient and strict
// where it must be, the exact bytes written, the rebuild a save makes, and
// load-modify-save writers that never lose each other's change.

#include "comfy_client/settings_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "comfy_log.hpp"
#include "infra/json/codec.hpp"
#include "support/folder_with_room.hpp"
#include "support/own_text_failure.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using tolvane::testing::Cause;
using tolvane::testing::FolderWithRoom;
using tolvane::testing::is_own_text;
using tolvane::testing::read_file;
using tolvane::testing::Room;
using tolvane::testing::TempDir;
using tolvane::testing::write_file;

// The tests compare whole strings, so the key order here is part of what is checked. `configured`
// is false because no file exists yet; FRESH_CONFIGURED below differs from this text in that one
// key.
constexpr const char* FRESH_JSON =
    R"({"enabled":false,"baseUrl":"http://127.0.0.1:8188","defaultWorkflowId":null,)"
    R"("defaultVideoWorkflowId":null,"workflowOverrides":{},"figcountEnabled":false,)"
    R"("configured":false,"coordinateGpu":false,"minFreeBeforeRenderMb":null})";

TEST(LoadSettings, FreshInstallWithoutAFile) {
    TempDir dir;
    EXPECT_EQ(json::to_text(load_settings(dir.path())), FRESH_JSON);
    // Loading must not leave a file behind. A load takes `configured` from the file's existence,
    // so a read that wrote the defaults out would turn a fresh install into a configured one at
    // the next load.
    EXPECT_FALSE(std::filesystem::exists(dir / "comfy_settings.json"));
}

struct LoadCase {
    std::string what;
    std::string file;
    std::string expected;  // compact JSON of the loaded record
    // Falling back to defaults and warning are checked apart, because they do not always go
    // together: the case with a byte that is not UTF-8 expects the defaults with this warning
    // absent.
    bool warns = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LoadCase. Without it a failing case would be reported as raw bytes instead of by its
// description.
void PrintTo(const LoadCase& c, std::ostream* out) {
    *out << c.what;
}

class LoadSettingsFile : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadSettingsFile, ReadsTheFile) {
    TempDir dir;
    write_file(dir / "comfy_settings.json", GetParam().file);
    ComfyLog log;
    EXPECT_EQ(json::to_text(load_settings(dir.path())), GetParam().expected);
    // The searched text stops at `error=`, so the parser's own wording after it is left open. The
    // result is compared in both directions: a case with `warns` false fails if the line does
    // appear.
    const bool warned = log.text().find(
                            "[WARN] [comfy] comfy_settings.json is unreadable — "
                            "falling back to defaults error=") != std::string::npos;
    EXPECT_EQ(warned, GetParam().warns) << log.text();
}

// What a load gives when the file is there but cannot be used: each setting at its default, yet
// `configured` true, since that key follows the file's existence and not its content.
const std::string FRESH_CONFIGURED =
    R"({"enabled":false,"baseUrl":"http://127.0.0.1:8188","defaultWorkflowId":null,)"
    R"("defaultVideoWorkflowId":null,"workflowOverrides":{},"figcountEnabled":false,)"
    R"("configured":true,"coordinateGpu":false,"minFreeBeforeRenderMb":null})";

INSTANTIATE_TEST_SUITE_P(
    Files, LoadSettingsFile,
    ::testing::Values(
        LoadCase{"only the two required keys, configured from the file's existence",
                 R"({"baseUrl": "http://box:8188", "enabled": true, "configured": false})",
                 R"({"enabled":true,"baseUrl":"http://box:8188","defaultWorkflowId":null,)"
                 R"("defaultVideoWorkflowId":null,"workflowOverrides":{},"figcountEnabled":false,)"
                 R"("configured":true,"coordinateGpu":false,"minFreeBeforeRenderMb":null})"},
        LoadCase{"a retired key is ignored",
                 R"({"enabled":true,"baseUrl":"","figcount_models_url":"https://x",)"
                 R"("workflowOverrides":{"b":{"finalSteps":8},"a":{}}})",
                 R"({"enabled":true,"baseUrl":"","defaultWorkflowId":null,)"
                 R"("defaultVideoWorkflowId":null,"workflowOverrides":{"a":{"draftSteps":null,)"
                 R"("finalSteps":null},"b":{"draftSteps":null,"finalSteps":8}},)"
                 R"("figcountEnabled":false,"configured":true,"coordinateGpu":false,)"
                 R"("minFreeBeforeRenderMb":null})"},
        LoadCase{"no enabled", R"({"baseUrl":"http://box:8188"})", FRESH_CONFIGURED, true},
        LoadCase{"null overrides", R"({"enabled":true,"baseUrl":"","workflowOverrides":null})",
                 FRESH_CONFIGURED, true},
        LoadCase{"a repeated key", R"({"enabled":true,"enabled":false,"baseUrl":""})",
                 FRESH_CONFIGURED, true},
        LoadCase{"a partial file", R"({"enabled":true,"baseUrl":"htt)", FRESH_CONFIGURED, true},
        LoadCase{"bytes that are not UTF-8", "{\"enabled\":true,\"baseUrl\":\"\xff\"}",
                 FRESH_CONFIGURED, false}));

TEST(SaveSettings, WritesTheFileByteForByte) {
    TempDir dir;
    ComfySettings settings{.enabled = true,
                           .base_url = "box:8188",
                           .default_workflow_id = "builtin:flux2",
                           .workflow_overrides = {{"b", {.draft_steps = 4}}, {"a", {}}},
                           .min_free_before_render_mb = 24000};
    ASSERT_TRUE(save_settings(dir.path(), settings).has_value());
    // The layout is fixed as well as the values: two spaces for each level, one space after a
    // colon, an unset value written as null instead of left out, and no newline after the last
    // brace.
    EXPECT_EQ(read_file(dir / "comfy_settings.json"),
              "{\n"
              "  \"enabled\": true,\n"
              "  \"baseUrl\": \"http://box:8188\",\n"
              "  \"defaultWorkflowId\": \"builtin:flux2\",\n"
              "  \"defaultVideoWorkflowId\": null,\n"
              "  \"workflowOverrides\": {\n"
              "    \"a\": {\n"
              "      \"draftSteps\": null,\n"
              "      \"finalSteps\": null\n"
              "    },\n"
              "    \"b\": {\n"
              "      \"draftSteps\": 4,\n"
              "      \"finalSteps\": null\n"
              "    }\n"
              "  },\n"
              "  \"figcountEnabled\": false,\n"
              "  \"configured\": true,\n"
              "  \"coordinateGpu\": false,\n"
              "  \"minFreeBeforeRenderMb\": 24000\n"
              "}");
    // The second save goes over a longer file, so bytes left from the first would show after the
    // closing brace. It also pins that an empty override map is written as `{}` on one line, and
    // that saving the fresh-install record marks it configured.
    ASSERT_TRUE(save_settings(dir.path(), fresh_install_settings()).has_value());
    EXPECT_EQ(read_file(dir / "comfy_settings.json"),
              "{\n  \"enabled\": false,\n  \"baseUrl\": \"http://127.0.0.1:8188\",\n"
              "  \"defaultWorkflowId\": null,\n  \"defaultVideoWorkflowId\": null,\n"
              "  \"workflowOverrides\": {},\n  \"figcountEnabled\": false,\n"
              "  \"configured\": true,\n  \"coordinateGpu\": false,\n"
              "  \"minFreeBeforeRenderMb\": null\n}");
}

struct SaveCase {
    std::string what;
    ComfySettings sent;
    std::string expected;  // compact JSON of the returned record, or the error
    // When false, `expected` holds the error sentence instead of a record, and the test also
    // requires that no file was written.
    bool ok = true;
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.what;
}

// Only the address is put between quotes here. `pin` and `floor` are pasted in as raw JSON, so a
// text pin must bring its own quotes: "null" gives null, while R"("  ")" gives a string of two
// spaces. `enabled` is fixed at true, so a case using this helper has to send true.
std::string stored_json(std::string base_url, std::string pin = "null",
                        std::string floor = "null") {
    return R"({"enabled":true,"baseUrl":")" + base_url + R"(","defaultWorkflowId":)" + pin +
           R"(,"defaultVideoWorkflowId":null,"workflowOverrides":{},"figcountEnabled":false,)"
           R"("configured":true,"coordinateGpu":false,"minFreeBeforeRenderMb":)" +
           floor + "}";
}

class SaveSettingsRebuild : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveSettingsRebuild, StoresWhatItReturns) {
    TempDir dir;
    const auto saved = save_settings(dir.path(), GetParam().sent);
    // A refused record must be turned down before anything reaches the disk, so a bad address
    // cannot leave a file that would make the next load report `configured` as true.
    if (!GetParam().ok) {
        ASSERT_FALSE(saved.has_value());
        EXPECT_EQ(saved.error(), GetParam().expected);
        EXPECT_FALSE(std::filesystem::exists(dir / "comfy_settings.json"));
        return;
    }
    // This has to be an ASSERT: the next line dereferences `saved`, which is undefined when it
    // holds an error.
    ASSERT_TRUE(saved.has_value()) << saved.error().message;
    EXPECT_EQ(json::to_text(*saved), GetParam().expected);
    // Reading the file back must give the same text as the returned record, so a caller may go on
    // with the returned record without loading again.
    EXPECT_EQ(json::to_text(load_settings(dir.path())), GetParam().expected);
}

// `enabled` is true to match the fixed part of stored_json; the fields not named keep their
// default member values.
ComfySettings sent(std::string base_url) {
    return {.enabled = true, .base_url = std::move(base_url)};
}

INSTANTIATE_TEST_SUITE_P(
    Saves, SaveSettingsRebuild,
    ::testing::Values(
        SaveCase{"no scheme", sent("localhost:8188"), stored_json("http://localhost:8188")},
        SaveCase{"spaces, upper-case scheme, slashes", sent(" HTTPS://127.0.0.1:8188/// "),
                 stored_json("https://127.0.0.1:8188")},
        SaveCase{"only spaces stores the empty address", sent("   "), stored_json("")},
        SaveCase{"an empty pin becomes null",
                 {.enabled = true, .base_url = "", .default_workflow_id = ""},
                 stored_json("")},
        SaveCase{"a blank pin is kept as sent",
                 {.enabled = true, .base_url = "", .default_workflow_id = "  "},
                 stored_json("", R"("  ")")},
        SaveCase{"a zero VRAM floor becomes null",
                 {.enabled = true, .base_url = "", .min_free_before_render_mb = 0},
                 stored_json("")},
        SaveCase{"a VRAM floor is kept",
                 {.enabled = true, .base_url = "", .min_free_before_render_mb = 24000},
                 stored_json("", "null", "24000")},
        SaveCase{"configured false is stored true",
                 {.enabled = true, .base_url = "", .configured = false},
                 stored_json("")},
        SaveCase{"ftp", sent("ftp://box"), "Unsupported URL scheme 'ftp' — use http or https.",
                 false},
        SaveCase{"credentials", sent("http://me:pw@box"),
                 "Credentials in the server address are not supported", false},
        SaveCase{"a bare query", sent("http://box?"),
                 "ComfyUI URL must not include a query string or fragment.", false}));

TEST(SaveSettings, RefusesWhenTheDirectoryCannotBeMade) {
    TempDir dir;
    // A regular file in the place of a parent folder makes the creation fail for every user, root
    // included, which removing write permission would not do.
    write_file(dir / "file", "");
    const auto saved = save_settings(dir / "file" / "app", sent(""));
    ASSERT_FALSE(saved.has_value());
    // Only the start is compared, because the rest is the system's own reason; the table of
    // SaveSettingsFailure below checks full texts.
    EXPECT_TRUE(saved.error().message.starts_with("Failed to create app data directory: "))
        << saved.error().message;
}

TEST(SaveSettings, RefusesWhenTheFileCannotBeWritten) {
    TempDir dir;
    // A folder bearing the settings file's name cannot be opened for writing or replaced by a
    // file. The child inside keeps it non-empty, so a plain remove would not clear it either.
    std::filesystem::create_directories(dir / "comfy_settings.json" / "in_the_way");
    const auto saved = save_settings(dir.path(), sent(""));
    ASSERT_FALSE(saved.has_value());
    EXPECT_TRUE(saved.error().message.starts_with("Failed to write ComfyUI settings: "))
        << saved.error().message;
}

// Each step of a save answers its text with no kind; one a full disk stopped
// carries the record of a full disk beside it, one that failed for another
// cause carries none.
struct SaveFailureCase {
    const char* name;
    // The table pairs NoEntries with a folder that cannot be created, NoBytes with a file that
    // cannot be written, and Plenty with failures that have nothing to do with space.
    Room room;
    // What stands in the way inside `folder`; gives the application directory there.
    std::filesystem::path (*arrange)(const std::filesystem::path& folder);
    const char* text;
    Cause cause;

    friend void PrintTo(const SaveFailureCase& c, std::ostream* out) { *out << c.name; }
};

class SaveSettingsFailure : public ::testing::TestWithParam<SaveFailureCase> {
protected:
    // The order matters: `arrange` may need to create files or folders, so it runs while there is
    // still room, and use_up comes last, just before the test body saves.
    void SetUp() override {
        m_folder = FolderWithRoom::make(GetParam().room);
        // GTEST_SKIP returns from SetUp at once, so the null pointer is not dereferenced below,
        // and GoogleTest then leaves out the test body.
        if (!m_folder) GTEST_SKIP() << "this process may not mount a file system";
        m_app_dir = GetParam().arrange(m_folder->path());
        m_folder->use_up();
    }

    // Owns the prepared folder until the fixture is destroyed; `m_app_dir` is a path inside it and
    // is of use only that long.
    std::unique_ptr<FolderWithRoom> m_folder;
    std::filesystem::path m_app_dir;
};

TEST_P(SaveSettingsFailure, AnswersItsTextAndTheRecordOfAFullDisk) {
    const auto saved = save_settings(m_app_dir, sent(""));
    ASSERT_FALSE(saved.has_value());
    EXPECT_TRUE(is_own_text(saved.error(), GetParam().text, GetParam().cause));
}

// A failed folder creation ends in the bare system text, while a failed write adds the number,
// such as 28 for no space and 21 for a directory on Linux. FileOnAFullDisk returns the existing
// folder itself, so the folder step passes and the failure comes from the write. The names become
// part of the test names, so they may hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveSettingsFailure,
    ::testing::Values(
        SaveFailureCase{"FolderOnAFullDisk", Room::NoEntries,
                        [](const std::filesystem::path& folder) { return folder / "app"; },
                        "Failed to create app data directory: No space left on device",
                        Cause::FullDisk},
        SaveFailureCase{"FolderUnderAFile", Room::Plenty,
                        [](const std::filesystem::path& folder) {
                            write_file(folder / "file", "");
                            return folder / "file" / "app";
                        },
                        "Failed to create app data directory: Not a directory", Cause::Other},
        SaveFailureCase{"FileOnAFullDisk", Room::NoBytes,
                        [](const std::filesystem::path& folder) { return folder; },
                        "Failed to write ComfyUI settings: No space left on device (os error 28)",
                        Cause::FullDisk},
        SaveFailureCase{
            "FileWhereAFolderIs", Room::Plenty,
            [](const std::filesystem::path& folder) {
                std::filesystem::create_directories(folder / "comfy_settings.json" / "in_the_way");
                return folder;
            },
            "Failed to write ComfyUI settings: Is a directory (os error 21)", Cause::Other}),
    [](const auto& test) { return std::string(test.param.name); });

// The two records differ only in the order in which their overrides are listed. The second folder
// is saved twice, so writing over an existing file is shown to be stable too.
TEST(SaveSettings, TheSameRecordTwiceWritesTheSameBytes) {
    TempDir first;
    TempDir second;
    ComfySettings forwards = sent("box");
    forwards.workflow_overrides = {{"z", {.final_steps = 30}}, {"a", {.draft_steps = 4}}};
    ComfySettings backwards = sent("box");
    backwards.workflow_overrides = {{"a", {.draft_steps = 4}}, {"z", {.final_steps = 30}}};
    ASSERT_TRUE(save_settings(first.path(), forwards).has_value());
    ASSERT_TRUE(save_settings(second.path(), backwards).has_value());
    ASSERT_TRUE(save_settings(second.path(), backwards).has_value());
    EXPECT_EQ(read_file(first / "comfy_settings.json"), read_file(second / "comfy_settings.json"));
}

TEST(UpdateSettings, ConcurrentChangesAreAllKept) {
    TempDir dir;
    // A file with a non-default address comes first, so the check at the end can tell a kept
    // record from one that fell back to defaults.
    ASSERT_TRUE(save_settings(dir.path(), sent("box")).has_value());
    constexpr int WRITERS = 8;
    constexpr int CHANGES = 10;
    std::vector<std::thread> writers;
    for (int w = 0; w < WRITERS; ++w) {
        // `w` is captured by value because the loop changes it while the threads run. The rest is
        // captured by reference, which holds because the threads are joined before those locals go
        // away.
        writers.emplace_back([&, w] {
            for (int c = 0; c < CHANGES; ++c) {
                const auto id = "w" + std::to_string(w) + "-" + std::to_string(c);
                // Loading, changing and saving must act as one step. If two writers loaded the
                // same record, the later save would drop the other's id. A failed ASSERT here ends
                // only this writer's lambda, not the whole test.
                ASSERT_TRUE(update_settings(dir.path(), [&](ComfySettings& s) {
                                s.workflow_overrides[id].draft_steps = c;
                            }).has_value());
            }
        });
    }
    for (auto& writer : writers) writer.join();
    const ComfySettings loaded = load_settings(dir.path());
    // Ids run from w0-0 to w7-9 with no repeats, so 8 writers with 10 changes each must leave
    // exactly 80 entries; a smaller count means a change was lost.
    EXPECT_EQ(loaded.workflow_overrides.size(), std::size_t{WRITERS * CHANGES});
    EXPECT_EQ(loaded.base_url, "http://box");
}

// A save keeps a blank pin as it was sent, so blanks are dealt with here, at the point of use: "
// " counts as no pin, and " builtin:flux2\n" loses its outer white space.
TEST(PinnedWorkflowId, TrimsAndTreatsBlankAsNoPin) {
    ComfySettings settings;
    EXPECT_EQ(pinned_workflow_id(settings), std::nullopt);
    settings.default_workflow_id = "  ";
    EXPECT_EQ(pinned_workflow_id(settings), std::nullopt);
    settings.default_workflow_id = " builtin:flux2\n";
    EXPECT_EQ(pinned_workflow_id(settings), "builtin:flux2");
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
