// Each tool's one bridge request (method, target with its query, compact body
// with absent optionals left out) and what a reply becomes for the agent.

#include <gtest/gtest.h>

#include "sidecar_fixture.hpp"

namespace tolvane::mcp {
namespace {

using testing::FakeBridge;
using testing::SidecarOnFakeBridge;

// Drives MCP tools through a sidecar wired to a fake bridge, which records what it receives and
// gives a reply set by the test. Two tables do most of the work: RequestCase rows are checked
// against the recorded request, and ResultCase rows against the answer or error handed back. The
// tests after them cover arguments refused before a request is made, moving synthesized audio to
// an output folder, the time allowed for an answer, and answers over the size limit. Every test
// builds its own fixture, so recorded requests and replies do not carry over from one test to
// another.
struct RequestCase {
    const char* tool;
    // JSON text, parsed just before the call. Its key order need not match the expected body:
    // update_project is given name before project_id and must still send project_id first.
    const char* arguments;
    // The method decides where the arguments travel: GET rows expect them in the query with an
    // empty body, while the POST, PUT, PATCH and DELETE rows expect a bare path and a JSON body.
    const char* method;
    // Compared as text, so the order of the query parameters and their escaping are both fixed. A
    // space becomes %20, a slash %2F and an ampersand %26, and other letters are escaped per UTF-8
    // byte: é.md is sent as %C3%A9.md.
    const char* target;
    // Also compared as text, so key order and number form count. A speed is written as a
    // floating-point number, which turns 3 into 3.0 for upsert_speaker. text_to_speech also holds
    // it between 0.25 and 4.0: 10 is sent as 4.0, 0 as 0.25, and an absent speed as 1.0.
    const char* body;
};

// Carries nothing but the row. The sidecar and bridge are built inside the test body, so each row
// starts with an empty request log.
class ToolRequest : public ::testing::TestWithParam<RequestCase> {};

// The bridge answers 500 with an empty body, so the call's result says nothing about the request
// and is discarded. The row passes or fails on what the bridge recorded.
TEST_P(ToolRequest, SendsOneRequestOfItsForm) {
    const RequestCase& c = GetParam();
    // Whatever the reply, the request is what is under test here.
    SidecarOnFakeBridge fixture(FakeBridge::always(500, ""));
    (void)fixture.call(c.tool, nlohmann::json::parse(c.arguments));
    // Read after the call has returned, when the tool has finished with the bridge and its request
    // is in the log.
    auto requests = fixture.bridge.requests();
    // Stops the row here unless there is exactly one request. With none, the indexing below would
    // read past the end; with two, the tool would have asked again after the 500, which is not
    // allowed either.
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].method, c.method);
    EXPECT_EQ(requests[0].target, c.target);
    EXPECT_EQ(requests[0].body, c.body);
}

// Unknown keys are dropped and text is passed on untrimmed: create_project given "  Dune  " and an
// extra key sends {"name":"  Dune  "}. A null optional counts as absent. Empty text depends on the
// argument: list_projects drops an empty project_id, but read_file needs both of its texts and
// sends project_id=&file_path=. A missing confirm goes out as false for delete_project, while
// set_project_settings adds no flag the caller left out.
INSTANTIATE_TEST_SUITE_P(
    Core, ToolRequest,
    ::testing::Values(
        RequestCase{"get_health", R"({"x":1})", "GET", "/healthz", ""},
        RequestCase{"list_projects", "{}", "GET", "/v1/projects", ""},
        RequestCase{"list_projects", R"({"project_id":null})", "GET", "/v1/projects", ""},
        RequestCase{"list_projects", R"({"project_id":""})", "GET", "/v1/projects", ""},
        RequestCase{"list_projects", R"({"project_id":"a b/c"})", "GET",
                    "/v1/projects?project_id=a%20b%2Fc", ""},
        RequestCase{"create_project", R"({"name":"  Dune  ","extra":true})", "POST", "/v1/projects",
                    R"({"name":"  Dune  "})"},
        RequestCase{"update_project", R"({"name":"N","project_id":"p1"})", "PATCH", "/v1/projects",
                    R"({"project_id":"p1","name":"N"})"},
        RequestCase{"delete_project", R"({"project_id":"p1"})", "DELETE", "/v1/projects",
                    R"({"project_id":"p1","confirm":false})"},
        RequestCase{"set_project_settings", R"({"project_id":"p1"})", "PATCH",
                    "/v1/projects/settings", R"({"project_id":"p1"})"},
        RequestCase{"set_project_settings",
                    R"({"genre":"","description":null,"enable_tts":true,"project_id":"p1"})",
                    "PATCH", "/v1/projects/settings",
                    R"({"project_id":"p1","enable_tts":true,"genre":""})"},
        RequestCase{
            "read_file", R"({"project_id":"p1","file_path":"Chapters/chapter 1 & notes.md"})",
            "GET", "/v1/files?project_id=p1&file_path=Chapters%2Fchapter%201%20%26%20notes.md", ""},
        RequestCase{"read_file",
                    R"({"project_id":"p1","file_path":"é.md","include_paragraphs":true})", "GET",
                    "/v1/files?project_id=p1&file_path=%C3%A9.md&include_paragraphs=true", ""},
        RequestCase{"read_file", R"({"project_id":"","file_path":""})", "GET",
                    "/v1/files?project_id=&file_path=", ""},
        RequestCase{"write_file",
                    R"({"content":"# A\n\n\"q\"","file_path":"a.md","project_id":"p"})", "PUT",
                    "/v1/files",
                    R"({"project_id":"p","file_path":"a.md","content":"# A\n\n\"q\""})"},
        RequestCase{"delete_path", R"({"project_id":"p","path":""})", "DELETE", "/v1/files",
                    R"({"project_id":"p","path":""})"}));

// In list_shots a non-empty shot_id wins and file_path is dropped; an empty one gives way to
// file_path. Flags such as include_generations reach the query when true and are left out when
// false. In upsert_shot, a clear that is present goes out with its four flags filled in, and may
// come as a list read by position: [false,false,true] sets location. Items may be lists as well,
// so ["b",null,"item"] is asset_id b and role item. An empty tags, items or paragraph_ids list is
// sent, but a null one is left out.
INSTANTIATE_TEST_SUITE_P(
    Production, ToolRequest,
    ::testing::Values(
        RequestCase{
            "list_shots",
            R"({"project_id":"p1","file_path":"chapters/one two.md","include_generations":true})",
            "GET",
            "/v1/storyboard/"
            "shots?project_id=p1&file_path=chapters%2Fone%20two.md&include_generations=true",
            ""},
        RequestCase{"list_shots", R"({"project_id":"p1","shot_id":"s1","file_path":"a.md"})", "GET",
                    "/v1/storyboard/shots?project_id=p1&shot_id=s1", ""},
        RequestCase{"list_shots", R"({"project_id":"p1","shot_id":"","file_path":"chapters/a.md"})",
                    "GET", "/v1/storyboard/shots?project_id=p1&file_path=chapters%2Fa.md", ""},
        RequestCase{
            "upsert_shot",
            R"({"items":[{"role":null,"asset_id":"a1"}],"clear":{},"title":null,"framing":"none","project_id":"p1"})",
            "POST", "/v1/storyboard/shots",
            R"({"project_id":"p1","framing":"none","clear":{"subject":false,"subject_image":false,"location":false,"location_image":false},"items":[{"asset_id":"a1"}]})"},
        RequestCase{
            "upsert_shot", R"({"project_id":"p1","clear":[false,false,true],"items":[]})", "POST",
            "/v1/storyboard/shots",
            R"({"project_id":"p1","clear":{"subject":false,"subject_image":false,"location":true,"location_image":false},"items":[]})"},
        RequestCase{"delete_shot", R"({"project_id":"p1","shot_id":"s1","generation_id":null})",
                    "DELETE", "/v1/storyboard/shots", R"({"project_id":"p1","shot_id":"s1"})"},
        RequestCase{"list_assets", R"({"project_id":"p 1/x"})", "GET",
                    "/v1/storyboard/assets?project_id=p%201%2Fx", ""},
        RequestCase{
            "list_assets",
            R"({"include_reference_images":true,"asset_id":"a","project_id":"p","x":1})", "GET",
            "/v1/storyboard/assets?project_id=p&asset_id=a&include_reference_images=true", ""},
        RequestCase{"list_assets", R"({"project_id":"p","include_reference_images":null})", "GET",
                    "/v1/storyboard/assets?project_id=p", ""},
        RequestCase{"list_shots", R"({"project_id":"","shot_id":"","file_path":""})", "GET",
                    "/v1/storyboard/shots?project_id=", ""},
        RequestCase{
            "list_shots",
            R"({"project_id":"p","file_path":"Kapitel/Über.md","include_generations":false})",
            "GET", "/v1/storyboard/shots?project_id=p&file_path=Kapitel%2F%C3%9Cber.md", ""},
        RequestCase{"upsert_shot", R"({"project_id":"p1"})", "POST", "/v1/storyboard/shots",
                    R"({"project_id":"p1"})"},
        RequestCase{
            "upsert_shot",
            R"({"items":[{"role":"subject","asset_version_id":"v","asset_id":"a"},["b",null,"item"]],
                "clear":{"location_image":true},"chosen_generation_id":"g","end_paragraph_id":"e",
                "start_paragraph_id":"s","file_path":"a.md","shot_id":"","title":"","project_id":"p"})",
            "POST", "/v1/storyboard/shots",
            R"({"project_id":"p","shot_id":"","file_path":"a.md","start_paragraph_id":"s","end_paragraph_id":"e","title":"","chosen_generation_id":"g","clear":{"subject":false,"subject_image":false,"location":false,"location_image":true},"items":[{"asset_id":"a","asset_version_id":"v","role":"subject"},{"asset_id":"b","role":"item"}]})"},
        RequestCase{"delete_shot", R"({"project_id":"p","shot_id":"s","generation_id":""})",
                    "DELETE", "/v1/storyboard/shots",
                    R"({"project_id":"p","shot_id":"s","generation_id":""})"},
        RequestCase{"list_assets",
                    R"({"project_id":"p","asset_id":"","include_reference_images":false})", "GET",
                    "/v1/storyboard/assets?project_id=p", ""},
        RequestCase{"upsert_asset", R"({"project_id":"p","snapshot":{},"tags":[]})", "POST",
                    "/v1/storyboard/assets",
                    R"({"project_id":"p","tags":[],"snapshot":{"label":""}})"},
        RequestCase{
            "upsert_asset",
            R"({"set_current_version_id":"v1","version_label":{"label":"young","version_id":"v2"},
                "snapshot":{"label":"before the fire"},"change_note":"n","tags":["a"],
                "shot_prompt":"s","visual_reference_prompt":"v","description":"d","name":"Elara",
                "category_id":"c","asset_type":"character","asset_id":"","project_id":"p"})",
            "POST", "/v1/storyboard/assets",
            R"({"project_id":"p","asset_id":"","asset_type":"character","category_id":"c","name":"Elara","description":"d","visual_reference_prompt":"v","shot_prompt":"s","tags":["a"],"change_note":"n","snapshot":{"label":"before the fire"},"version_label":{"version_id":"v2","label":"young"},"set_current_version_id":"v1"})"},
        RequestCase{
            "delete_asset",
            R"({"reference_image_id":"","version_id":"v","asset_id":"a","project_id":"p"})",
            "DELETE", "/v1/storyboard/assets",
            R"({"project_id":"p","asset_id":"a","version_id":"v","reference_image_id":""})"},
        RequestCase{"delete_asset", R"({"project_id":"p","asset_id":"a","version_id":"v"})",
                    "DELETE", "/v1/storyboard/assets",
                    R"({"project_id":"p","asset_id":"a","version_id":"v"})"},
        RequestCase{"set_style_bible", R"({"project_id":"p","line":""})", "PATCH",
                    "/v1/storyboard/style-bible", R"({"project_id":"p","line":""})"},
        RequestCase{
            "set_style_bible",
            R"({"aspect":" poster ","line":null,"light_logic":"","palette":"teal",
                        "medium":"ink","project_id":"p","mood":"x"})",
            "PATCH", "/v1/storyboard/style-bible",
            R"({"project_id":"p","medium":"ink","palette":"teal","light_logic":"","aspect":" poster "})"},
        RequestCase{"generate_shot_image",
                    R"({"project_id":"p","shot_id":"s","prompt":"x","seed":-3})", "POST",
                    "/v1/imagegen/shot",
                    R"({"project_id":"p","shot_id":"s","prompt":"x","seed":-3})"},
        RequestCase{
            "generate_shot_image",
            R"({"from_style_bible":false,"use_subject_reference":false,"quality":" Final ",
                        "height":null,"width":768,"seed":-1,"prompt":"","shot_id":"s",
                        "project_id":"p","negative_prompt":"blur"})",
            "POST", "/v1/imagegen/shot",
            R"({"project_id":"p","shot_id":"s","prompt":"","seed":-1,"width":768,"quality":" Final ","use_subject_reference":false,"from_style_bible":false})"},
        RequestCase{
            "generate_asset_reference",
            R"({"from_style_bible":true,"prompt_override":"","asset_version_id":"v",
                        "project_id":"p","seed":7})",
            "POST", "/v1/imagegen/asset-reference",
            R"({"project_id":"p","asset_version_id":"v","prompt_override":"","seed":7,"from_style_bible":true})"},
        RequestCase{"generate_asset_reference",
                    R"({"project_id":"p","asset_version_id":"v","width":1344,"height":768})",
                    "POST", "/v1/imagegen/asset-reference",
                    R"({"project_id":"p","asset_version_id":"v","width":1344,"height":768})"},
        RequestCase{
            "narrate_file",
            R"({"project_id":"p1","file_path":"Chapters/chapter-1.md","speaker_id":"s1"})", "POST",
            "/v1/narration/jobs",
            R"({"project_id":"p1","file_path":"Chapters/chapter-1.md","speaker_id":"s1","force":false})"},
        RequestCase{"get_narration", R"({"project_id":"p1","file_path":"a b/c.md"})", "GET",
                    "/v1/narration?project_id=p1&file_path=a%20b%2Fc.md", ""},
        RequestCase{"delete_narration",
                    R"({"project_id":"p","file_path":"a.md","paragraph_ids":[]})", "DELETE",
                    "/v1/narration", R"({"project_id":"p","file_path":"a.md","paragraph_ids":[]})"},
        RequestCase{"delete_narration",
                    R"({"project_id":"p","file_path":"a.md","paragraph_ids":null})", "DELETE",
                    "/v1/narration", R"({"project_id":"p","file_path":"a.md"})"},
        RequestCase{
            "narrate_file",
            R"({"force":true,"paragraph_ids":[],"voice":"x","speaker_id":"s","file_path":"a.md","project_id":"p"})",
            "POST", "/v1/narration/jobs",
            R"({"project_id":"p","file_path":"a.md","speaker_id":"s","paragraph_ids":[],"force":true})"},
        RequestCase{
            "narrate_file",
            R"({"project_id":"p","file_path":"a.md","speaker_id":"s","paragraph_ids":null})",
            "POST", "/v1/narration/jobs",
            R"({"project_id":"p","file_path":"a.md","speaker_id":"s","force":false})"},
        RequestCase{"upsert_speaker", R"({"project_id":"p","name":"Narrator"})", "POST",
                    "/v1/narration/speakers", R"({"project_id":"p","name":"Narrator"})"},
        RequestCase{
            "upsert_speaker",
            R"({"speed":3,"voice":"bf_alice","name":"  ","speaker_id":"","project_id":"p"})",
            "POST", "/v1/narration/speakers",
            R"({"project_id":"p","speaker_id":"","name":"  ","voice":"bf_alice","speed":3.0})"},
        RequestCase{"list_voices", "{}", "GET", "/v1/tts/voices", ""},
        RequestCase{"text_to_speech", R"({"text":"Hi","voice":"","speed":10})", "POST",
                    "/v1/tts/synthesize", R"({"text":"Hi","voice":"am_default","speed":4.0})"},
        RequestCase{"text_to_speech", R"({"text":"Hi","voice":" bf_alice ","speed":0})", "POST",
                    "/v1/tts/synthesize", R"({"text":"Hi","voice":" bf_alice ","speed":0.25})"},
        RequestCase{"text_to_speech", R"({"text":"Hi"})", "POST", "/v1/tts/synthesize",
                    R"({"text":"Hi","voice":"am_default","speed":1.0})"}));

// One canned reply and what the tool must make of it. A row expects either structured content or
// an error, and the unused one of the last two fields is an empty string.
struct ResultCase {
    // Becomes the end of the test's name through the lambda that closes the table, so it must be
    // unique there and hold only letters, digits and underscores, as GoogleTest requires.
    const char* name;
    const char* tool;
    const char* arguments;
    // The status matters apart from the body: get_health is refused on 204 and list_voices on 201,
    // and a 404 from list_assets ends as the same internal error data as a malformed reply.
    int status;
    // Sent to the tool as it stands, so it may be broken on purpose: empty, lacking a required
    // field, or holding the same key twice. Narration paragraphs may also come as lists read by
    // position, as in ["p2","pending","00000000",null,null,null,1], where the last value is
    // sort_order; a list of two values is too short and fails the reply.
    const char* reply;
    const char* structured;  // compact, keys in byte order; empty: an error
    // Unused when the row expects success. It covers the error's data alone; the message is not
    // compared, just printed if the check fails.
    const char* error_data;  // compact data of the expected error
};

// Like ToolRequest it holds the row and no other state, but it is a type of its own because
// GoogleTest ties a parameter table to one fixture class and its parameter type.
class ToolResult : public ::testing::TestWithParam<ResultCase> {};

// Takes one of two paths, chosen by the row: the error path checks code and data and returns
// early, and the success path checks both forms in which the result is given to the agent.
TEST_P(ToolResult, ComesBackAsStructuredContentAndTheSameText) {
    const ResultCase& c = GetParam();
    SidecarOnFakeBridge fixture(FakeBridge::always(c.status, c.reply));
    auto answer = fixture.call(c.tool, nlohmann::json::parse(c.arguments));
    // An empty expectation cannot be mistaken for a result, since even an empty object would be
    // written as {}. A row whose text is left empty by accident therefore demands a failure.
    if (std::string_view(c.structured).empty()) {
        // Has to be an ASSERT: the lines below read error(), which is there to be read only when
        // the call has failed. The unexpected answer is printed to show what was accepted.
        ASSERT_FALSE(answer) << answer->dump();
        EXPECT_EQ(answer.error().code, INTERNAL_ERROR);
        // Dumping gives compact text with sorted keys, so the whole data object is compared and an
        // additional key would fail the row.
        EXPECT_EQ(answer.error().data.dump(), c.error_data) << answer.error().message;
        // Ends the error path; going on would dereference an answer that holds no value.
        return;
    }
    ASSERT_TRUE(answer) << answer.error().message;
    // nlohmann::json keeps object keys sorted, so the dump does not depend on the order the bridge
    // used: style-bible fields sent as medium, palette, light_logic, aspect are expected as
    // aspect, light_logic, medium, palette. Lists keep their order. If structuredContent is
    // missing, the index operator yields null, whose dump matches no row.
    EXPECT_EQ((*answer)["structuredContent"].dump(), c.structured);
    // The flag must be written out as false. If it were left out, the lookup would give null,
    // which is not equal to false.
    EXPECT_EQ((*answer)["isError"], false);
    // Guards the two lookups at index 0. A missing content reads as null, whose size is 0, so that
    // case is caught here too.
    ASSERT_EQ((*answer)["content"].size(), 1U);
    EXPECT_EQ((*answer)["content"][0]["type"], "text");
    // The text is the same compact dump, byte for byte, so a client that reads text and one that
    // reads structuredContent see the same result.
    EXPECT_EQ((*answer)["content"][0]["text"], c.structured);
}

// A reply needs its key fields and gets defaults for others: narration_state_defaults turns a lone
// running flag into empty lists and tts_enabled false, but without running it is an error. Null is
// judged by field: an absent pin is left out, a shot's null title fails the reply, and the image
// tools write null for an unknown generation_id or reference_image_id. Ranges differ as well:
// 3000000000 exceeds the signed 32-bit maximum of 2147483647 and is refused as version_number, yet
// kept as asset_count.
INSTANTIATE_TEST_SUITE_P(
    Table, ToolResult,
    ::testing::Values(
        ResultCase{
            "health_defaults", "get_health", "{}", 200,
            R"({"status":"ok","user_id":"u1","mcp_session_id":"s1","extra":2})",
            R"({"capabilities":[],"default_voice":"am_michael","engine_ready":false,"user_id":"u1"})",
            ""},
        ResultCase{"health_without_user_id", "get_health", "{}", 200,
                   R"({"status":"ok","mcp_session_id":"s1"})", "", R"({"error_code":"internal"})"},
        ResultCase{"health_empty_body", "get_health", "{}", 200, "", "",
                   R"({"error_code":"internal"})"},
        ResultCase{"health_accepts_only_200", "get_health", "{}", 204, "", "",
                   R"({"error_code":"internal"})"},
        ResultCase{
            "project_without_settings", "list_projects", R"({"project_id":"p1"})", 200,
            R"({"projects":[{"updated_at":"u","id":"p1","name":"N","created_at":"c","files":[]}]})",
            R"({"projects":[{"created_at":"c","files":[],"id":"p1","name":"N","updated_at":"u"}]})",
            ""},
        ResultCase{
            "settings_missing_flags_read_false", "set_project_settings", R"({"project_id":"p1"})",
            200, R"({"enable_tts":true,"genre":null})",
            R"({"enable_audio_enhancement":false,"enable_image_gen":false,"enable_tts":true})", ""},
        ResultCase{"write_without_paragraphs_reads_empty", "write_file",
                   R"({"project_id":"p","file_path":"a.txt","content":""})", 200,
                   R"({"file_path":"a.txt"})", R"({"file_path":"a.txt","paragraphs":[]})", ""},
        ResultCase{"read_without_paragraphs_leaves_them_out", "read_file",
                   R"({"project_id":"p","file_path":"a.md"})", 200, R"({"content":"x","more":1})",
                   R"({"content":"x"})", ""},
        ResultCase{"create_with_empty_reply", "create_project", R"({"name":"n"})", 200, "", "",
                   R"({"error_code":"internal"})"},
        ResultCase{
            "style_bible_keys_in_byte_order", "set_style_bible",
            R"({"project_id":"p","medium":"ink"})", 200,
            R"({"medium":"ink","palette":"teal","light_logic":"one lamp","aspect":"screen"})",
            R"({"aspect":"screen","light_logic":"one lamp","medium":"ink","palette":"teal"})", ""},
        ResultCase{"image_ids_are_null_until_known", "generate_shot_image",
                   R"({"project_id":"p","shot_id":"s","prompt":"x"})", 200,
                   R"({"shot_id":"s","status":"generating"})",
                   R"({"generation_id":null,"prompt":null,"shot_id":"s","status":"generating"})",
                   ""},
        ResultCase{
            "shot_defaults_and_absent_pins", "list_shots", R"({"project_id":"p"})", 200,
            R"({"shots":[{"shot_id":"s","subject_asset_version_id":null,"pending_job":{"status":"running","message":null}}]})",
            R"({"shots":[{"anchor_position":"","beat_description":"","camera_height":"","created_at":"","end_paragraph_id":"","file_path":"","framing":"","items":[],"pending_job":{"status":"running"},"prompt_text":"","shot_id":"s","sort_order":0,"start_paragraph_id":"","status":"","style_id":"","subject_placement":"","subject_pose":"","subject_scale":"","title":"","updated_at":""}]})",
            ""},
        ResultCase{"image_status_defaults_and_shot_id_is_required", "generate_shot_image",
                   R"({"project_id":"p","shot_id":"s","prompt":"x"})", 200,
                   R"({"generation_id":"g","prompt":"ink, x","shot_id":"s","eta":3})",
                   R"({"generation_id":"g","prompt":"ink, x","shot_id":"s","status":""})", ""},
        ResultCase{"image_reply_without_shot_id", "generate_shot_image",
                   R"({"project_id":"p","shot_id":"s","prompt":"x"})", 200,
                   R"({"generation_id":"g","status":"generating"})", "",
                   R"({"error_code":"internal"})"},
        ResultCase{
            "reference_reply_nulls_are_written", "generate_asset_reference",
            R"({"project_id":"p","asset_version_id":"v"})", 200,
            R"({"status":"generating","reference_image_id":null,"asset_version_id":"v"})",
            R"({"asset_version_id":"v","prompt":null,"reference_image_id":null,"status":"generating"})",
            ""},
        ResultCase{"reference_reply_with_a_key_twice", "generate_asset_reference",
                   R"({"project_id":"p","asset_version_id":"v"})", 200,
                   R"({"asset_version_id":"v","status":"a","status":"b"})", "",
                   R"({"error_code":"internal"})"},
        ResultCase{
            "generations_and_failed_run_come_back_sorted", "list_shots",
            R"({"project_id":"p","include_generations":true})", 200,
            R"({"shots":[{"shot_id":"s","generations":[{"status":"error","generation_id":"g","seed":-5,"error_message":"boom","image_path":null}],"pending_job":{"status":"failed","message":"m","error_code":"imagegen_unconfigured"},"items":[{"asset_id":"a","role":"item","reference_image_id":null}]}]})",
            R"({"shots":[{"anchor_position":"","beat_description":"","camera_height":"","created_at":"","end_paragraph_id":"","file_path":"","framing":"","generations":[{"backend":"","created_at":"","error_message":"boom","generation_id":"g","seed":-5,"status":"error"}],"items":[{"asset_id":"a","asset_version_id":"","item_id":"","placement":"","pose":"","role":"item","sort_order":0}],"pending_job":{"error_code":"imagegen_unconfigured","message":"m","status":"failed"},"prompt_text":"","shot_id":"s","sort_order":0,"start_paragraph_id":"","status":"","style_id":"","subject_placement":"","subject_pose":"","subject_scale":"","title":"","updated_at":""}]})",
            ""},
        ResultCase{"an_item_without_asset_id", "list_shots", R"({"project_id":"p"})", 200,
                   R"({"shots":[{"shot_id":"s","items":[{"role":"item"}]}]})", "",
                   R"({"error_code":"internal"})"},
        ResultCase{"a_null_text_in_a_shot", "upsert_shot", R"({"project_id":"p"})", 200,
                   R"({"shots":[{"shot_id":"s","title":null}]})", "",
                   R"({"error_code":"internal"})"},
        ResultCase{"library_with_only_assets", "list_assets", R"({"project_id":"p"})", 200,
                   R"({"assets":[]})", R"({"assets":[],"categories":[]})", ""},
        ResultCase{
            "library_keeps_absent_and_empty_image_lists_apart", "list_assets",
            R"({"project_id":"p","include_reference_images":true})", 200, R"({"style_bible":{"medium":"ink","line":null,"x":1},"categories":[{"category_id":"c","asset_count":3000000000,"base_kind":null}],"assets":[{"asset_id":"a","category_id":null,"versions":[{"version_id":"v2","reference_images":[],"pending_job":{"status":"running","error_code":null}},{"version_id":"v1","tags":["t"],"reference_images":[{"reference_image_id":"r","image_path":null,"status":"rendered"}]},{"version_id":"v0"}]}]})", R"({"assets":[{"asset_id":"a","asset_type":"","created_at":"","is_cover":false,"updated_at":"","versions":[{"change_note":"","created_at":"","description":"","is_current":false,"label":"","name":"","pending_job":{"status":"running"},"reference_images":[],"shot_prompt":"","tags":[],"version_id":"v2","version_number":0,"visual_reference_prompt":""},{"change_note":"","created_at":"","description":"","is_current":false,"label":"","name":"","reference_images":[{"label":"","reference_image_id":"r","starred":false,"status":"rendered"}],"shot_prompt":"","tags":["t"],"version_id":"v1","version_number":0,"visual_reference_prompt":""},{"change_note":"","created_at":"","description":"","is_current":false,"label":"","name":"","shot_prompt":"","tags":[],"version_id":"v0","version_number":0,"visual_reference_prompt":""}]}],"categories":[{"asset_count":3000000000,"category_id":"c","is_builtin":false,"label":"","sort_order":0}],"style_bible":{"aspect":"","light_logic":"","medium":"ink","palette":""}})",
            ""},
        ResultCase{
            "a_version_number_past_32_bits", "list_assets", R"({"project_id":"p"})", 200,
            R"({"assets":[{"asset_id":"a","versions":[{"version_id":"v","version_number":3000000000}]}]})",
            "", R"({"error_code":"internal"})"},
        ResultCase{"a_null_section_label", "list_assets", R"({"project_id":"p"})", 200,
                   R"({"assets":[],"categories":[{"category_id":"c","label":null}]})", "",
                   R"({"error_code":"internal"})"},
        ResultCase{"a_version_without_its_id", "upsert_asset", R"({"project_id":"p"})", 200,
                   R"({"assets":[{"asset_id":"a","versions":[{"name":"n"}]}]})", "",
                   R"({"error_code":"internal"})"},
        ResultCase{"style_bible_line_cleared", "set_style_bible", R"({"project_id":"p","line":""})",
                   200, R"({"medium":"ink","line":null})",
                   R"({"aspect":"","light_logic":"","medium":"ink","palette":""})", ""},
        ResultCase{
            "narration_job_from_an_older_desktop", "narrate_file",
            R"({"project_id":"p","file_path":"a.md","speaker_id":"s"})", 200,
            R"({"status":"started","total":3,"queued":2,"skipped_rendered":1})",
            R"({"queued":2,"skipped_in_progress":0,"skipped_rendered":1,"status":"started","total":3})",
            ""},
        ResultCase{"narration_job_without_a_count", "narrate_file",
                   R"({"project_id":"p","file_path":"a.md","speaker_id":"s"})", 200,
                   R"({"status":"started","total":3,"queued":2})", "",
                   R"({"error_code":"internal"})"},
        ResultCase{"narration_state_defaults", "get_narration",
                   R"({"project_id":"p","file_path":"a.md"})", 200,
                   R"({"running":false,"job_error":null})",
                   R"({"paragraphs":[],"running":false,"speakers":[],"tts_enabled":false})", ""},
        ResultCase{
            "narration_state_leaves_absent_values_out", "get_narration",
            R"({"project_id":"p","file_path":"a.md"})", 200,
            R"({"running":true,"tts_enabled":true,"job_error":["engine_unavailable","m"],"paragraphs":[{"paragraph_id":"p1","status":"rendered","text_hash":"0a1b2c3d","audio_path":"/a/p1.wav","duration_secs":1.5,"error_message":null,"sort_order":0,"speaker_id":"s1","pause_after_secs":null},["p2","pending","00000000",null,null,null,1]],"speakers":[{"id":"s1","name":"Narrator","voice":null}]})",
            R"({"job_error":{"error_code":"engine_unavailable","message":"m"},"paragraphs":[{"audio_path":"/a/p1.wav","duration_secs":1.5,"paragraph_id":"p1","sort_order":0,"speaker_id":"s1","status":"rendered","text_hash":"0a1b2c3d"},{"paragraph_id":"p2","sort_order":1,"status":"pending","text_hash":"00000000"}],"running":true,"speakers":[{"id":"s1","name":"Narrator"}],"tts_enabled":true})",
            ""},
        ResultCase{"narration_state_without_running", "get_narration",
                   R"({"project_id":"p","file_path":"a.md"})", 200, R"({"paragraphs":[]})", "",
                   R"({"error_code":"internal"})"},
        ResultCase{"narration_paragraph_array_too_short", "get_narration",
                   R"({"project_id":"p","file_path":"a.md"})", 200,
                   R"({"running":false,"paragraphs":[["p1","pending"]]})", "",
                   R"({"error_code":"internal"})"},
        ResultCase{"narration_state_empty_body", "get_narration",
                   R"({"project_id":"p","file_path":"a.md"})", 200, "", "",
                   R"({"error_code":"internal"})"},
        ResultCase{"narration_deleted_count", "delete_narration",
                   R"({"project_id":"p","file_path":"a.md"})", 200, R"({"deleted":2,"x":0})",
                   R"({"deleted":2})", ""},
        ResultCase{"speaker_without_voice_or_speed", "upsert_speaker",
                   R"({"project_id":"p","name":"Elara"})", 200,
                   R"({"speaker_id":"s","name":"Elara","voice":null})",
                   R"({"name":"Elara","speaker_id":"s"})", ""},
        ResultCase{"speaker_with_voice_and_speed", "upsert_speaker",
                   R"({"project_id":"p","name":"Elara"})", 200,
                   R"({"speed":1.25,"voice":"bf_alice","name":"Elara","speaker_id":"s"})",
                   R"({"name":"Elara","speaker_id":"s","speed":1.25,"voice":"bf_alice"})", ""},
        ResultCase{"voices_in_their_order", "list_voices", "{}", 200,
                   R"({"voices":["bf_alice","am_michael"]})",
                   R"({"voices":["bf_alice","am_michael"]})", ""},
        ResultCase{"voices_accept_only_200", "list_voices", "{}", 201, "", "",
                   R"({"error_code":"internal"})"},
        ResultCase{"route_the_bridge_lacks", "list_assets", R"({"project_id":"p"})", 404, "", "",
                   R"({"error_code":"internal"})"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Decoding comes before any bridge traffic, so a refusal here means that nothing was changed on
// the other side. One fixture serves the whole loop, which lets a single check at the end speak
// for every case.
TEST(ToolArguments, ThatDoNotDecodeNeverReachTheBridge) {
    // Replies with 200, so a failed call cannot be blamed on an error status from the bridge.
    SidecarOnFakeBridge fixture(FakeBridge::always(200, "{}"));
    struct Case {
        const char* tool;
        // The text null is read like an object without keys, so read_file reports its first
        // required field as missing. Other rows sit just outside a range: height 4294967296 is one
        // more than the largest unsigned 32-bit value, width is -1, and clear lists five flags
        // where four exist.
        const char* arguments;
        // The full expected text, or null where the wording is left open. Of several missing
        // fields the first is named: narrate_file without a speaker_id names that one because the
        // two before it are given.
        const char* message;
    } cases[] = {
        {"read_file", "null", "failed to deserialize parameters: missing field `project_id`"},
        {"delete_shot", R"({"project_id":"p"})",
         "failed to deserialize parameters: missing field `shot_id`"},
        {"upsert_shot", R"({"project_id":"p","items":[{"role":"item"}]})",
         "failed to deserialize parameters: missing field `asset_id`"},
        {"upsert_shot", R"({"project_id":"p","title":3})",
         "failed to deserialize parameters: invalid type: integer `3`, expected a string"},
        {"delete_project", R"({"project_id":"p","confirm":null})",
         "failed to deserialize parameters: invalid type: null, expected a boolean"},
        {"generate_shot_image", R"({"project_id":"p","shot_id":"s"})",
         "failed to deserialize parameters: missing field `prompt`"},
        {"generate_shot_image", R"({"project_id":"p","shot_id":"s","prompt":"x","width":-1})",
         nullptr},
        {"generate_asset_reference",
         R"({"project_id":"p","asset_version_id":"v","height":4294967296})", nullptr},
        {"generate_shot_image", R"({"project_id":"p","shot_id":"s","prompt":"x","seed":1.5})",
         nullptr},
        {"list_assets", R"({"project_id":"p","include_reference_images":"true"})", nullptr},
        {"list_shots", R"({"project_id":"p","include_generations":"true"})", nullptr},
        {"upsert_shot", R"({"project_id":"p","clear":{"subject":"true"}})", nullptr},
        {"upsert_shot", R"({"project_id":"p","clear":[false,false,false,false,false]})", nullptr},
        {"upsert_shot", R"({"project_id":"p","items":{}})", nullptr},
        {"narrate_file", R"({"project_id":"p","file_path":"a.md"})",
         "failed to deserialize parameters: missing field `speaker_id`"},
        {"delete_asset", R"({"project_id":"p"})",
         "failed to deserialize parameters: missing field `asset_id`"},
        {"upsert_asset", R"({"project_id":"p","version_label":{"label":"x"}})",
         "failed to deserialize parameters: missing field `version_id`"},
        {"upsert_speaker", R"({"project_id":"p","name":"n","speed":"fast"})", nullptr},
        {"text_to_speech", R"({"voice":"v"})",
         "failed to deserialize parameters: missing field `text`"},
        {"set_style_bible", R"({"medium":"ink"})",
         "failed to deserialize parameters: missing field `project_id`"},
    };
    // The cases share the bridge but do not depend on one another, so rows can be added or moved
    // freely.
    for (const Case& c : cases) {
        auto answer = fixture.call(c.tool, nlohmann::json::parse(c.arguments));
        // Ends the whole test, not just this case, since error() cannot be read from a call that
        // succeeded. The tool's name in the output tells which row it was.
        ASSERT_FALSE(answer) << c.tool;
        // The code separates a caller's mistake from a failure at the bridge, which the result
        // table expects as INTERNAL_ERROR. Both tool and arguments are printed because several
        // tools have more than one row.
        EXPECT_EQ(answer.error().code, INVALID_PARAMS) << c.tool << " " << c.arguments;
        // A null message: any reader message will do, only the refusal counts.
        if (c.message != nullptr) {
            EXPECT_EQ(answer.error().message, c.message);
        }
        // A refused argument carries no data, unlike the bridge failures above, whose data holds
        // an error_code.
        EXPECT_TRUE(answer.error().data.is_null());
    }
    // Looks at the log after the loop, so one stray request from any case is enough to fail the
    // test, though it does not say which case sent it.
    EXPECT_TRUE(fixture.bridge.requests().empty());
}

// Makes the same call twice against the same reply. The first call has a file to move; the second
// finds it gone, which gives a failed move without having to touch permissions or the disk.
TEST(TextToSpeech, MovesTheAudioIntoTheOutputFolderOrSaysWhereItIs) {
    testing::TempDir cache(testing::TempRoot::Short);
    testing::TempDir home(testing::TempRoot::Short);
    // The source has to look like the application's own output, a sess_*.wav file directly inside
    // a tts_mcp folder, or the move is refused as in the test of another file below.
    std::string wav = (cache / "tts_mcp" / "sess_1.wav").string();
    // Four bytes are enough: the content serves as a mark to recognise the file by after the move
    // and need not be playable audio.
    testing::write_file(wav, "RIFF");
    // The test itself does not create Desktop or audio under the temporary home, so the move has
    // to work without the test preparing that folder.
    OutputConfig output{home / "Desktop" / "audio", "files"};
    SidecarOnFakeBridge fixture(
        FakeBridge::always(200,
                           R"({"audio_path":")" + wav +
                               R"(","duration_ms":1200,"voice":"bf_alice","mcp_session_id":"m"})"),
        output);

    auto moved = fixture.call("text_to_speech", {{"text", "Hi"}});
    ASSERT_TRUE(moved) << moved.error().message;
    // The file keeps its name and changes its folder: tts_mcp/sess_1.wav in the cache becomes
    // Desktop/audio/sess_1.wav in the home.
    std::string reported = (home / "Desktop" / "audio" / "sess_1.wav").string();
    // The agent must be told the new path, since the one in the bridge's reply no longer exists.
    // The reply's mcp_session_id is not passed on.
    EXPECT_EQ(moved->at("structuredContent").dump(),
              R"({"audio_path":")" + reported + R"(","duration_ms":1200,"voice":"bf_alice"})");
    // Shows a move and not a copy. The second call below relies on it, because with the source
    // still in place that call would have something to move.
    EXPECT_FALSE(std::filesystem::exists(wav));
    EXPECT_EQ(testing::read_file(reported), "RIFF");

    // The same reply again: its file is gone now, so the move fails and says so.
    auto failed = fixture.call("text_to_speech", {{"text", "Hi"}});
    // Speech was generated both times, but the call still counts as failed when the file cannot be
    // put where the user asked for it.
    ASSERT_FALSE(failed);
    // The message names the original path so the audio can be looked for there. Just its beginning
    // is compared, as the rest gives the reason for the failed move, which may differ between
    // systems.
    EXPECT_TRUE(failed.error().message.starts_with(
        "Generated audio at " + wav + " but could not move it to TOLVANE_MCP_OUTPUT_DIR: "))
        << failed.error().message;
    // A code of its own tells a client that synthesis worked and the move did not, in contrast to
    // the plain internal code of a bad reply.
    EXPECT_EQ(failed.error().data.dump(), R"({"error_code":"output_relocate_failed"})");
}

// Uses one slow bridge for two tools, so the difference in outcome can come only from the limit
// that applies to each: text_to_speech waits long enough, list_voices gives up.
TEST(TextToSpeech, WaitsPastTheOrdinaryHeadLimitForTheWholeSynthesis) {
    using namespace std::chrono_literals;
    testing::TempDir cache(testing::TempRoot::Short);
    testing::TempDir home(testing::TempRoot::Short);
    // The handler below captures this by reference, so it must outlive the fixture. Being declared
    // first, it is destroyed after it.
    const std::string wav = (cache / "tts_mcp" / "sess_1.wav").string();
    testing::write_file(wav, "RIFF");
    // Every answer's head comes later than the ordinary limit allows.
    SidecarOnFakeBridge fixture(
        [&](const testing::LoopbackRequest&) {
            // FakeBridge::always returns a handler, which is called at once with an empty request
            // to get a finished reply whose delay can then be set. The body has the fields of both
            // tools, including an empty voices list, so list_voices cannot fail on its content.
            testing::LoopbackReply reply = FakeBridge::always(
                200, R"({"audio_path":")" + wav +
                         R"(","duration_ms":1,"voice":"v","mcp_session_id":"m","voices":[]})")(
                testing::LoopbackRequest{});
            // Lies between the two limits set below: three times the ordinary 300 ms, and far
            // below the 20 s for synthesis. Keep it there when changing any of the three, with
            // room to spare for a slow machine.
            reply.stall = 900ms;
            return reply;
        },
        OutputConfig{home / "out", "files"},
        UdsClientOptions{.head_limit = 300ms, .synthesis_head_limit = 20s});

    // Goes through on the synthesis limit, and also needs the WAV file written above, because the
    // audio is moved to the output folder before the call succeeds.
    auto spoken = fixture.call("text_to_speech", {{"text", "Hi"}});
    EXPECT_TRUE(spoken) << spoken.error().message;
    auto voices = fixture.call("list_voices", nlohmann::json::object());
    // The same 900 ms delay is too long here, so the longer limit belongs to synthesis and is not
    // applied to the whole client.
    ASSERT_FALSE(voices);
    // The limit in the message is the 300 ms configured for this fixture, which also shows that
    // the option reached the client and that the failure is a timeout.
    EXPECT_TRUE(voices.error().message.starts_with(
        "Tolvane MCP error: Tolvane Studio did not answer within 300 milliseconds."))
        << voices.error().message;
}

// A path in a reply is not enough to have a file moved. This guards the user's own files against
// being taken away by a reply that points at them.
TEST(TextToSpeech, AReplyNamingAnotherFileLeavesThatFileAlone) {
    testing::TempDir home(testing::TempRoot::Short);
    // The name fits the sess_*.wav pattern on purpose, so the name check alone would let it
    // through. What rules it out is the folder: it lies directly in home and not in a tts_mcp
    // folder.
    std::string precious = (home / "sess_novel.wav").string();
    testing::write_file(precious, "mine");
    OutputConfig output{home / "out", "files"};
    SidecarOnFakeBridge fixture(
        FakeBridge::always(200, R"({"audio_path":")" + precious +
                                    R"(","duration_ms":1,"voice":"v","mcp_session_id":"m"})"),
        output);
    auto refused = fixture.call("text_to_speech", {{"text", "Hi"}});
    ASSERT_FALSE(refused);
    // The refusal is an internal error and not INVALID_PARAMS, because the caller's arguments were
    // fine and the path came from the bridge.
    EXPECT_EQ(refused.error().code, INTERNAL_ERROR);
    // Compared in full, unlike the failed move above, since the reason here is the sidecar's own
    // wording and does not come from the system. It also promises that the file was left alone,
    // which the last check confirms.
    EXPECT_EQ(refused.error().message,
              "Generated audio at " + precious +
                  " but could not move it to TOLVANE_MCP_OUTPUT_DIR: not a regular sess_*.wav "
                  "file directly in the application's tts_mcp folder; it was left where it is");
    EXPECT_EQ(refused.error().data.dump(), R"({"error_code":"output_relocate_failed"})");
    // Reading the old content back proves both that the file is still at its path and that it was
    // not overwritten.
    EXPECT_EQ(testing::read_file(precious), "mine");
}

// An MCP client reads at most 10 MiB a message. A result too long to send twice
// within that goes once, as the structuredContent the client reads, with a note
// for its text; one too long to send even once is refused, naming the limit.
TEST(LongResults, GoOnceAsStructuredContentOrAreRefusedWithTheLimit) {
    struct Case {
        // Length of the file content alone. The size that is held against the limit also includes
        // the keys, quotes and text around it.
        std::size_t content_bytes;
        // Doubles as the switch between the two outcomes: 0 means the call must succeed.
        std::size_t answer_bytes;  // of the lean answer, when it is refused
    };
    // With 6000000 bytes of content, two copies and 108 bytes of JSON around them make 12000108,
    // over the limit of 10419200, but one copy fits. With 10500000, even the lean form is too
    // long: 90 bytes of JSON and the 178-byte note bring it to 10500268. A change to the note's
    // wording or the result's layout moves these numbers.
    for (const Case c : {Case{6'000'000, 0}, Case{10'500'000, 10'500'268}}) {
        // Adds the size to any failure message, as both passes run the same lines.
        SCOPED_TRACE(c.content_bytes);
        // A letter that JSON does not escape, so each character counts as one byte in the content
        // and in its quoted text copy. Quotes or line breaks would make the copy longer and upset
        // the exact sizes.
        const std::string content(c.content_bytes, 'a');
        // Built anew on each pass, since the reply is fixed when the fixture is made and its
        // length is what changes.
        SidecarOnFakeBridge fixture(FakeBridge::always(200, R"({"content":")" + content + R"("})"));
        auto read = fixture.call("read_file", {{"project_id", "p"}, {"file_path", "a.md"}});
        if (c.answer_bytes == 0) {
            ASSERT_TRUE(read) << read.error().message;
            // Nothing is cut from the result: the whole content is still there, and just the
            // second copy has been given up.
            EXPECT_EQ((*read)["structuredContent"]["content"], content);
            // The note takes the place of the copy, so a reader of the text learns where the
            // result is. The size it names is that of the answer with both copies, not of the one
            // sent.
            EXPECT_EQ((*read)["content"][0]["text"],
                      "The result is in structuredContent alone: with its copy as text the "
                      "answer would be 12000108 bytes, more than the 10419200 bytes one answer "
                      "may hold for an MCP client to read it.");
            // Leaves this pass before the error checks, which would read an error from a
            // successful answer.
            continue;
        }
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().code, INTERNAL_ERROR);
        // The sizes are given as numbers, so a client need not parse them out of the message. Both
        // objects are compared whole, in any key order. The extra parentheses keep the commas
        // inside the braces from being taken as macro argument separators.
        EXPECT_EQ(read.error().data, (nlohmann::json{{"error_code", "answer_too_large"},
                                                     {"answer_bytes", c.answer_bytes},
                                                     {"limit_bytes", 10'419'200}}));
        // Says first that the call was carried out: the bridge had already answered when the
        // length was found to be too great, so the error does not mean that nothing happened.
        EXPECT_TRUE(read.error().message.starts_with(
            "Tolvane Studio carried out the call, but its answer would be 10500268 bytes, more "
            "than the 10419200 bytes"))
            << read.error().message;
    }
}

}  // namespace
}  // namespace tolvane::mcp
