// Project store commands end to end through the dispatcher: JSON arguments
// in, the reply's JSON or error text out.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "dispatch_harness.hpp"

namespace tolvane::app {
namespace {

using nlohmann::json;
using testing::DispatchHarness;
using testing::Reply;

// Each test runs against a fresh harness. The two helpers split the outcomes: ok parses a
// successful reply, and error hands back the refusal's text as it came.
class Routing : public ::testing::Test {
protected:
    // Also checks that the command replied exactly once. On a refusal it returns null and the test
    // goes on, so later expectations on that value may fail too; the first message printed is the
    // one to read.
    json ok(const std::string& name, const json& arguments) {
        Reply reply = m_harness.call(name, arguments.dump());
        EXPECT_TRUE(reply.ok) << name << ": " << reply.text;
        EXPECT_EQ(reply.count, 1);
        return reply.ok ? json::parse(reply.text) : json();
    }
    // Takes the arguments as raw text, not as a JSON value, so tests can send what a JSON value
    // can't hold: malformed text or repeated keys.
    std::string error(const std::string& name, const std::string& arguments) {
        Reply reply = m_harness.call(name, arguments);
        EXPECT_FALSE(reply.ok) << name << ": " << reply.text;
        return reply.text;
    }
    std::string new_project() {
        return ok("create_project", {{"name", "Novel"}, {"userId", "u1"}})["id"].get<std::string>();
    }
    DispatchHarness m_harness;
};

TEST_F(Routing, Projects) {
    json created = ok("create_project", {{"name", "Novel"}, {"userId", "u1"}});
    std::string id = created["id"];
    EXPECT_EQ(created["user_id"], "u1");
    // Exactly one project is listed, so the harness must start from an empty store; a project left
    // over from elsewhere would break this count.
    EXPECT_EQ(ok("list_projects", json::object()).size(), 1u);
    EXPECT_EQ(ok("get_project", {{"projectId", id}})["name"], "Novel");
    // A null name means "leave it as it is": the answer still says Novel. The next call gives a
    // real name and the answer changes to Saga.
    EXPECT_EQ(ok("update_project", {{"projectId", id}, {"name", nullptr}})["name"], "Novel");
    EXPECT_EQ(ok("update_project", {{"projectId", id}, {"name", "Saga"}})["name"], "Saga");
    json with_tree = ok("get_project_with_tree", {{"projectId", id}});
    EXPECT_TRUE(with_tree["tree"].is_array());
    EXPECT_EQ(ok("delete_project", {{"projectId", id}}), nullptr);
}

TEST_F(Routing, TreeAndContents) {
    std::string id = new_project();
    json node =
        ok("create_tree_node",
           {{"projectId", id}, {"parentPath", nullptr}, {"name", "a.md"}, {"nodeType", "file"}});
    EXPECT_EQ(node["node_type"], "file");
    EXPECT_TRUE(node["parent_id"].is_null());
    // The editor's document travels as a string that contains JSON, not as a nested object. It is
    // read back below as the same string, while the Markdown goes in as the plain content.
    json saved = ok("save_file_with_dual_format", {{"projectId", id},
                                                   {"filePath", "a.md"},
                                                   {"jsonContent", R"({"type":"doc"})"},
                                                   {"markdownContent", "one two"}});
    EXPECT_EQ(saved["content"], "one two");
    json read = ok("get_file_content_with_json", {{"projectId", id}, {"filePath", "a.md"}});
    EXPECT_EQ(read["json_content"], R"({"type":"doc"})");
    EXPECT_EQ(read["has_json"], true);
    EXPECT_EQ(ok("update_file_content",
                 {{"projectId", id}, {"filePath", "a.md"}, {"content", "x"}})["version"],
              1);
    EXPECT_EQ(ok("get_file_content", {{"projectId", id}, {"filePath", "a.md"}})["content"], "x");
    EXPECT_EQ(ok("list_project_files", {{"projectId", id}}).at(0)["path"], "a.md");
    EXPECT_EQ(ok("get_tree", {{"projectId", id}}).size(), 1u);
    // Renaming changes the node's path, so the two deletions below must use b.md. The JSON
    // companion goes first, while the node it belongs to still exists.
    EXPECT_EQ(ok("update_tree_node",
                 {{"projectId", id}, {"oldPath", "a.md"}, {"newName", "b.md"}})["name"],
              "b.md");
    EXPECT_EQ(ok("delete_file_json", {{"projectId", id}, {"filePath", "b.md"}}), nullptr);
    EXPECT_EQ(ok("delete_tree_node", {{"projectId", id}, {"nodePath", "b.md"}}), nullptr);
    EXPECT_EQ(error("get_file_content", json{{"projectId", id}, {"filePath", "../x"}}.dump()),
              "Invalid path '../x': '..' is not allowed");
    // No node "a" exists, yet the complaint is about the new name: the name is checked before the
    // node is looked up. A slash would turn a rename into a move to another folder.
    EXPECT_EQ(error("update_tree_node",
                    json{{"projectId", id}, {"oldPath", "a"}, {"newName", "x/y"}}.dump()),
              "Invalid name 'x/y'");
}

TEST_F(Routing, ChatFileIsATriple) {
    // The chat attaches only a project's files.
    std::string path = (m_harness.data() / "projects" / new_project() / "note.md").string();
    {
        // The file has to be closed before the command reads it, because stdio may keep "hello" in
        // its buffer until then. The 5 in the expected triple is the length of that text.
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs("hello", f);
        std::fclose(f);
    }
    EXPECT_EQ(ok("read_file_content_for_chat", {{"filePath", path}}),
              json::parse(R"(["hello","text/markdown",5])"));
}

TEST_F(Routing, TreeStateAndSettings) {
    std::string id = new_project();
    // A project whose tree state was never saved answers null, and so do its settings further
    // down. The page can tell "nothing saved" from an error.
    EXPECT_EQ(ok("get_tree_state", {{"projectId", id}}), nullptr);
    json state = ok("save_tree_state", {{"projectId", id},
                                        {"lastSelectedFilePath", "a.md"},
                                        {"expandedFolderPaths", {"x"}},
                                        {"scrollPosition", 4}});
    EXPECT_EQ(state["scroll_position"], 4);
    EXPECT_EQ(ok("get_tree_state", {{"projectId", id}})["last_selected_file_path"], "a.md");
    EXPECT_EQ(ok("clear_tree_state", {{"projectId", id}}), nullptr);
    EXPECT_EQ(ok("get_project_settings", {{"projectId", id}}), nullptr);
    json settings =
        ok("save_project_settings", {{"input", {{"projectId", id}, {"genre", "noir"}}}});
    EXPECT_EQ(settings["genre"], "noir");
    EXPECT_EQ(ok("delete_project_settings", {{"projectId", id}}), nullptr);
    EXPECT_TRUE(ok("get_writing_stats", json::object()).is_object());
}

TEST_F(Routing, SpeechText) {
    // A run of four line breaks is cut to two, which keeps the paragraph break and nothing more.
    EXPECT_EQ(ok("get_tts_content", {{"content", "One.\n\n\n\nTwo."}}), "One.\n\nTwo.");
}

TEST_F(Routing, ShellCommands) {
    EXPECT_EQ(ok("get_platform", json::object()), "linux");
    EXPECT_EQ(ok("get_platform", {{"anything", 1}}), "linux");
    EXPECT_EQ(ok("set_telemetry_consent", {{"consent", {{"crash_reporting", false}}}}), nullptr);
    EXPECT_EQ(ok("get_telemetry_consent", json::object()),
              json::parse(R"({"crash_reporting":false})"));
    // The braces around true build a one-element array, so the record is read by position: its
    // first member, crash_reporting, becomes true. The query below confirms it over the false
    // stored before.
    EXPECT_EQ(ok("set_telemetry_consent", {{"consent", {true}}}), nullptr);
    EXPECT_EQ(ok("get_telemetry_consent", json::object())["crash_reporting"], true);
}

TEST_F(Routing, Storyboard) {
    std::string id = new_project();
    EXPECT_EQ(ok("list_assets", {{"projectId", id}}), json::array());
    EXPECT_EQ(ok("list_storyboard_shots", {{"projectId", id}, {"filePath", nullptr}}),
              json::array());
    EXPECT_TRUE(ok("list_asset_categories", {{"projectId", id}}).is_array());
    // The project "p" was never created. The lookup fails at the project's database, before any
    // asset is searched for, and the sentence names the project and not the asset.
    EXPECT_EQ(error("get_asset", json{{"projectId", "p"}, {"assetId", "a"}}.dump()),
              "Not found: Project database not found for 'p'");
    EXPECT_EQ(error("create_asset", R"({"input":7})"),
              "invalid argument `input` of command `create_asset`: invalid type: integer, expected "
              "struct CreateAssetInput");
}

// One call and its expected reply. The text is compared raw: JSON for a success, so a null answer
// is the four letters "null", and a plain sentence for a refusal.
struct FixedAnswer {
    std::string name;
    std::string arguments;
    bool ok;
    std::string text;
};

// Commands whose feature is absent still decode their arguments first. Bad arguments therefore get
// the usual decoding error, and only a well-formed call reaches the fixed answer.
TEST_F(Routing, FeaturesNotInThisBuildAnswerAfterDecoding) {
    // A complete, valid set of arguments, so that the refusal it meets comes from the command
    // itself and not from decoding.
    const std::string flux =
        R"({"prompt":"p","width":1,"height":2,"numSteps":3,"seed":4,"loras":[["a",0.5]],"variant":"v"})";
    // The number cases sit at the edges of their types. A width of 4294967296 is one above the
    // largest u32, 4294967295, and 256 is one above the largest u8, 255; both are an invalid
    // value, as -1 is. A width of 2.5 is an invalid type. The three short width cases lack later
    // arguments, but decoding stops at the first fault, so width is the one named.
    const FixedAnswer cases[] = {
        {"codec_mlx_list_voices", "{}", true, "[]"},
        {"codec_mlx_check_models", "{}", false, "MLX not available (feature not enabled)"},
        {"codec_mlx_generate", R"({"text":"t","outputPath":"o"})", false,
         "MLX not available (feature not enabled)"},
        {"codec_mlx_generate", R"({"text":"t"})", false,
         "invalid argument `outputPath` of command `codec_mlx_generate`: missing required key"},
        {"flux_check_models", R"({"variant":""})", true, "false"},
        {"flux_generate", flux, false,
         "Local image generation is archived in this build (cloud-only)."},
        {"flux_generate", R"({"prompt":"p","width":-1})", false,
         "invalid argument `width` of command `flux_generate`: invalid value: integer, expected "
         "u32"},
        {"flux_generate", R"({"prompt":"p","width":2.5})", false,
         "invalid argument `width` of command `flux_generate`: invalid type: floating point, "
         "expected u32"},
        {"flux_generate", R"({"prompt":"p","width":4294967296})", false,
         "invalid argument `width` of command `flux_generate`: invalid value: integer, expected "
         "u32"},
        {"flux_generate",
         R"({"prompt":"p","width":1,"height":2,"numSteps":3,"seed":4,"loras":[["a",0.5,1]],"variant":"v"})",
         false,
         "invalid argument `loras` of command `flux_generate`: invalid length 3, expected a tuple "
         "of size 2"},
        {"flux_generate_img2img",
         R"({"prompt":"p","width":1,"height":2,"numSteps":3,"seed":4,"referenceImages":[[[256],1,1]],"loras":[],"variant":"v"})",
         false,
         "invalid argument `referenceImages` of command `flux_generate_img2img`: invalid value: "
         "integer, expected u8"},
        {"denoise_delete", "{}", true, "null"},
        {"denoise_status", "{}", true, R"({"status":"idle"})"},
        {"denoise_download", "{}", false,
         "Local image generation is archived in this build (cloud-only)."},
    };
    for (const FixedAnswer& c : cases) {
        Reply reply = m_harness.call(c.name, c.arguments);
        EXPECT_EQ(reply.ok, c.ok) << c.name << " " << c.arguments;
        EXPECT_EQ(reply.text, c.text) << c.name << " " << c.arguments;
        EXPECT_EQ(reply.count, 1);
    }
}

TEST_F(Routing, DecodingRefusals) {
    // Covers a wrongly cased key, a null, a wrong type, an array in place of the object, and text
    // that isn't JSON. The array counts as an object without the key, and in each case the message
    // still names the command's first parameter.
    const std::pair<std::string, std::string> cases[][1] = {
        {{R"({"project_id":"p"})",
          "invalid argument `projectId` of command `get_project`: missing required key"}},
        {{R"({"projectId":null})",
          "invalid argument `projectId` of command `get_project`: invalid type: null, expected a "
          "string"}},
        {{R"({"projectId":5})",
          "invalid argument `projectId` of command `get_project`: invalid type: integer, expected "
          "a string"}},
        {{R"([1])", "invalid argument `projectId` of command `get_project`: missing required key"}},
        {{R"(not json)",
          "invalid argument `projectId` of command `get_project`: the arguments are not JSON"}},
    };
    for (const auto& c : cases) EXPECT_EQ(error("get_project", c[0].first), c[0].second);
    // The first of two missing parameters is named.
    EXPECT_EQ(error("create_project", "{}"),
              "invalid argument `name` of command `create_project`: missing required key");
    // A record given as a string is refused; given as an array it reads in order.
    EXPECT_EQ(
        error("set_telemetry_consent", R"({"consent":"yes"})"),
        "invalid argument `consent` of command `set_telemetry_consent`: invalid type: string, "
        "expected struct TelemetryConsent");
}

TEST_F(Routing, KeysDecodeInAnyOrderAndExtraKeysAreIgnored) {
    json created = ok("create_project", {{"userId", "u2"}, {"extra", {1, 2}}, {"name", "Late"}});
    EXPECT_EQ(created["name"], "Late");
    EXPECT_EQ(created["user_id"], "u2");
    // A key no argument reads is skipped, however often it comes.
    Reply reply = m_harness.call("get_platform", R"({"a":1,"a":2})");
    EXPECT_TRUE(reply.ok);
}

// Repeated keys are refused in a command's own arguments and inside its records, even when both
// values are equal. The column is where the second key ends: in the first case that key, quotes
// included, fills columns 18 to 28. The settings cases count on a 36-character project id: 47
// characters of other text and the id give column 83.
TEST_F(Routing, RepeatedKeysAreRefusedAndNothingRuns) {
    const std::string id = new_project();
    const FixedAnswer cases[] = {
        {"get_project", R"({"projectId":"x","projectId":"y"})", false,
         "invalid argument `projectId` of command `get_project`: duplicate field `projectId` at "
         "line 1 column 28"},
        {"save_project_settings",
         R"({"input":{"projectId":")" + id + R"(","genre":"noir","genre":"farce"}})", false,
         "invalid argument `input` of command `save_project_settings`: duplicate field `genre` "
         "at line 1 column 83"},
        {"save_project_settings", R"({"input":{"projectId":")" + id + R"(","projectId":"other"}})",
         false,
         "invalid argument `input` of command `save_project_settings`: duplicate field "
         "`projectId` at line 1 column 72"},
        {"set_telemetry_consent",
         R"({"consent":{"crash_reporting":false,"crash_reporting":false}})", false,
         "invalid argument `consent` of command `set_telemetry_consent`: duplicate field "
         "`crash_reporting` at line 1 column 53"},
        {"set_telemetry_consent", R"({"consent":{"crash_reporting":true},"consent":[false]})",
         false,
         "invalid argument `consent` of command `set_telemetry_consent`: duplicate field "
         "`consent` at line 1 column 45"},
    };
    for (const FixedAnswer& c : cases) {
        Reply reply = m_harness.call(c.name, c.arguments);
        EXPECT_EQ(reply.ok, c.ok) << c.name << " " << c.arguments;
        EXPECT_EQ(reply.text, c.text) << c.name << " " << c.arguments;
    }
    // No refused call changed anything.
    EXPECT_EQ(ok("get_telemetry_consent", json::object())["crash_reporting"], true);
    // Two of the refused calls carried valid settings for this very project apart from the
    // repeated key. Null here shows that neither value was stored, not even the first of the pair.
    EXPECT_EQ(ok("get_project_settings", {{"projectId", id}}), nullptr);
    // Given once, the same keys are read as before.
    ok("save_project_settings", {{"input", {{"projectId", id}, {"genre", "farce"}}}});
    EXPECT_EQ(ok("get_project_settings", {{"projectId", id}})["genre"], "farce");
    EXPECT_EQ(ok("set_telemetry_consent", {{"consent", {{"crash_reporting", false}}}}), nullptr);
    EXPECT_EQ(ok("get_telemetry_consent", json::object())["crash_reporting"], false);
}

TEST_F(Routing, UnmanagedStateIsRefused) {
    // A dispatcher whose state registry lacks DirtyTimestamps.
    ManagedState empty;
    // This test builds its own runtime and dispatcher instead of using the fixture's harness,
    // whose registry is already filled.
    Runtime runtime{RuntimeOptions{1, 1}};
    Dispatcher dispatcher(all_commands(), empty, runtime);
    // The reply, its mutex and its condition variable are shared with the channel, which is
    // written to from another thread. Shared ownership keeps them alive for whichever side
    // finishes last.
    auto reply = std::make_shared<testing::Reply>();
    auto mutex = std::make_shared<std::mutex>();
    auto ready = std::make_shared<std::condition_variable>();
    dispatcher.dispatch(command::CommandRequest{
        "get_writing_stats", "{}",
        command::Responder(std::make_unique<testing::RecordingChannel>(reply, mutex, ready))});
    // The command answers from the async pool.
    std::unique_lock lock(*mutex);
    // The predicate covers both orders: if the reply came before the lock was taken, count is
    // already 1 and the wait returns at once. The lock is still held for the checks below, so they
    // read a finished reply.
    ready->wait(lock, [&] { return reply->count > 0; });
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->text, "state `dirty` of command `get_writing_stats` is not managed");
}

}  // namespace
}  // namespace tolvane::app
