// The answers of the instance's routes, as the client reads them.

#include <gtest/gtest.h>

#include "standin_fixture.hpp"

namespace tolvane::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class StandinRoutes : public StandinFixture {};

TEST_F(StandinRoutes, SystemStatsReportTheVersionAndTheCard) {
    json stats = get_json("/system_stats");
    EXPECT_EQ(stats["system"]["comfyui_version"], standins::comfyui::STANDIN_COMFYUI_VERSION);
    ASSERT_EQ(stats["devices"].size(), 1u);
    const json& card = stats["devices"][0];
    // The defaults: a 24 GiB card, 9 + 1 GiB held by the server, 2 GiB by others.
    EXPECT_EQ(card["vram_total"], 24 * standins::GIB);
    // Total here means what the server holds, 9 + 1 = 10 GiB, not the size of the card.
    EXPECT_EQ(card["torch_vram_total"], 10 * standins::GIB);
    EXPECT_EQ(card["torch_vram_free"], 1 * standins::GIB);
    // What remains of the card for anyone: 24 - 10 - 2 = 12 GiB.
    EXPECT_EQ(card["vram_free"], 12 * standins::GIB);
}

// The clock moves only when the test advances it, so the 3-second delay is checked to the
// millisecond without sleeping. Nothing changes at 2999 ms, and the release shows at exactly 3000
// ms, when free memory goes from 12 to 22 GiB.
TEST(StandinCard, FreeReleasesTheModelsOnlyOnceTheDelayHasPassed) {
    ManualClock clock;
    standins::GpuCard card({.release_delay = 3s, .clock = &clock});
    const std::uint64_t busy = card.read().vram_free;
    card.request_release();
    clock.advance(2999ms);
    EXPECT_EQ(card.read().vram_free, busy);
    clock.advance(1ms);
    EXPECT_EQ(card.read().vram_free, busy + 10 * standins::GIB);
    EXPECT_EQ(card.read().torch_vram_total, 0u);

    card.load_models();  // a job loads them again
    EXPECT_EQ(card.read().vram_free, busy);
    // With the models loaded again, 10 + 20 = 30 GiB are claimed on a 24 GiB card. The counts are
    // unsigned, so a plain subtraction would wrap to a huge number instead of stopping at zero.
    card.set_other_bytes(20 * standins::GIB);
    EXPECT_EQ(card.read().vram_free, 0u);  // never below nothing
}

TEST(StandinCard, JobLoadingModelsCancelsAPendingRelease) {
    ManualClock clock;
    standins::GpuCard card({.release_delay = 3s, .clock = &clock});
    const std::uint64_t busy = card.read().vram_free;
    card.request_release();
    card.load_models();
    // Well past the 3-second delay, so a release that was still pending would have shown by now.
    clock.advance(10s);
    EXPECT_EQ(card.read().vram_free, busy);
}

TEST_F(StandinRoutes, FreeRouteAsksTheCardForARelease) {
    ManualClock clock;
    start({.card = {.release_delay = 3s, .clock = &clock}});
    const json before = get_json("/system_stats")["devices"][0];
    EXPECT_EQ(post("/free", {{"unload_models", true}, {"free_memory", true}}).status, 200);
    EXPECT_EQ(get_json("/system_stats")["devices"][0], before);  // asynchronous, as on a real card
    clock.advance(3s);
    EXPECT_EQ(get_json("/system_stats")["devices"][0]["torch_vram_total"], 0);
    EXPECT_EQ(post_text("/free", "not json").status, 400);
}

// One request and its answer. The expected text is compared as parsed JSON, so spacing and key
// order do not matter.
struct ShapeCase {
    std::string name;
    std::string path;
    int status;
    std::string expected;  // a JSON text the answer equals, or empty to skip the body

    friend void PrintTo(const ShapeCase& shape, std::ostream* out) { *out << shape.name; }
};

class StandinAnswerShapes : public StandinFixture,
                            public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(StandinAnswerShapes, RouteAnswersAsExpected) {
    const ShapeCase& expected = GetParam();
    http::Response response = get(expected.path);
    EXPECT_EQ(response.status, expected.status) << response.body;
    if (!expected.expected.empty()) {
        // An answer that is not JSON parses to a discarded value, which equals nothing, so the row
        // fails without an exception.
        EXPECT_EQ(json::parse(response.body, nullptr, false), json::parse(expected.expected));
    }
}

// The rows follow a pattern: a missing folder or file is 404, a request that lacks something or
// reaches outside is 400, and an unknown node class or prompt is 200 with an empty object. The
// climbing paths write their slash as %2F, so the ".." reaches the route as part of a name. The
// socket's path answers 404 to a request that does not ask for an upgrade.
INSTANTIATE_TEST_SUITE_P(
    Table, StandinAnswerShapes,
    ::testing::Values(
        ShapeCase{"ModelFolder", "/models/loras", 200, R"(["flux2-turbo-lora.safetensors"])"},
        ShapeCase{"EmptyModelFolder", "/models/embeddings", 200, "[]"},
        ShapeCase{"UnknownModelFolder", "/models/nothing", 404, ""},
        ShapeCase{"UnknownNodeClass", "/object_info/NoSuchNode", 200, "{}"},
        ShapeCase{"EncodedNodeClassName", "/object_info/No%20Such", 200, "{}"},
        ShapeCase{"EmptyQueue", "/queue", 200, R"({"queue_running":[],"queue_pending":[]})"},
        ShapeCase{"HistoryOfAnUnknownPrompt", "/history/no-such-id", 200, "{}"},
        ShapeCase{"ViewWithoutFilename", "/view?type=input", 400, ""},
        ShapeCase{"ViewOfAMissingFile", "/view?filename=a.png&type=input", 404, ""},
        ShapeCase{"ViewOfAnUnknownType", "/view?filename=a.png&type=secret", 400, ""},
        ShapeCase{"ViewThatClimbs", "/view?filename=..%2Fa.png&type=input", 400, ""},
        ShapeCase{"FreshWorkflowListing", "/userdata?dir=workflows&recurse=true", 200, "[]"},
        ShapeCase{"ListingWithoutDir", "/userdata", 400, ""},
        ShapeCase{"ListingOfAMissingDir", "/userdata?dir=nothing", 404, ""},
        ShapeCase{"UserdataWithPlainSlashes", "/userdata/workflows/a.json", 404, ""},
        ShapeCase{"UserdataThatClimbs", "/userdata/..%2Fsecret.json", 400, ""},
        ShapeCase{"PlainRequestToTheSocket", "/ws?clientId=x", 404, ""}),
    [](const auto& test_case) { return test_case.param.name; });

TEST_F(StandinRoutes, ObjectInfoDescribesAKnownClass) {
    json answer = get_json("/object_info/KSampler");
    ASSERT_TRUE(answer.contains("KSampler"));
    const json& schema = answer["KSampler"];
    EXPECT_EQ(schema["input_order"]["required"][0], "model");
    // Each input is an array whose second element holds its options. For a model picker, as
    // checked further down, the first element is the list of choices itself.
    EXPECT_EQ(schema["input"]["required"]["seed"][1]["control_after_generate"], true);
    EXPECT_EQ(schema["output"], json::array({"LATENT"}));
    EXPECT_EQ(schema["output_node"], false);
    EXPECT_EQ(get_json("/object_info/SaveImage")["SaveImage"]["output_node"], true);
    // Model pickers offer what the folders hold.
    EXPECT_EQ(get_json("/object_info/LoraLoaderModelOnly")["LoraLoaderModelOnly"]["input"]
                                                          ["required"]["lora_name"][0],
              json::array({"flux2-turbo-lora.safetensors"}));
}

// The name from the upload must lead straight back to the same bytes. Files are kept apart by
// type, so the same name under "output" is not found.
TEST_F(StandinRoutes, UploadedImageIsFoundByTheViewProbe) {
    const std::string png = "\x89PNG-bytes";
    http::Response uploaded = post_form(
        "/upload/image",
        {http::FormPart::file_bytes("image", png, "tol_ab.png", "image/png"),
         http::FormPart::field("type", "input"), http::FormPart::field("overwrite", "true")});
    ASSERT_EQ(uploaded.status, 200) << uploaded.body;
    EXPECT_EQ(json::parse(uploaded.body),
              json::parse(R"({"name":"tol_ab.png","subfolder":"","type":"input"})"));
    http::Response viewed = get("/view?filename=tol_ab.png&type=input");
    EXPECT_EQ(viewed.status, 200);
    EXPECT_EQ(viewed.body, png);
    EXPECT_EQ(get("/view?filename=tol_ab.png&type=output").status, 404);
}

TEST_F(StandinRoutes, UploadWithoutOverwriteKeepsTheFirstFile) {
    // Uploads the bytes as "a.png" with any extra fields and returns the name the server chose,
    // which may differ from the one sent.
    auto upload = [&](std::string bytes, std::vector<http::FormPart> more) {
        std::vector<http::FormPart> form{
            http::FormPart::file_bytes("image", std::move(bytes), "a.png", "image/png")};
        form.insert(form.end(), more.begin(), more.end());
        return json::parse(post_form("/upload/image", form).body, nullptr, false)["name"];
    };
    EXPECT_EQ(upload("one", {}), "a.png");
    EXPECT_EQ(upload("two", {}), "a (1).png");
    // "1" counts as a yes here, just as "true" does in the test above. The overwrite replaces
    // "a.png" alone, so "a (1).png" still holds "two" afterwards.
    EXPECT_EQ(upload("three", {http::FormPart::field("overwrite", "1")}), "a.png");
    EXPECT_EQ(get("/view?filename=a.png&type=input").body, "three");
    EXPECT_EQ(get("/view?filename=a%20(1).png&type=input").body, "two");
}

// The first body is a proper form that lacks the image, and the second is not a form at all. Both
// get 400.
TEST_F(StandinRoutes, UploadWithoutAnImagePartIsRefused) {
    EXPECT_EQ(post_form("/upload/image", {http::FormPart::field("type", "input")}).status, 400);
    EXPECT_EQ(post_text("/upload/image", "not a form").status, 400);
}

// The slashes are sent as %2F, so the whole path travels as one segment of the URL and is decoded
// into folders behind the route. The answer to a write is the decoded path as a bare JSON string.
TEST_F(StandinRoutes, UserdataKeepsAnEncodedPathAsOneFile) {
    const std::string workflow = R"({"extra":{"tolvane":{"sourceSha256":"ab"}}})";
    http::Response written = post_text("/userdata/workflows%2Ftolvane%2Fa.json", workflow);
    ASSERT_EQ(written.status, 200);
    EXPECT_EQ(json::parse(written.body), "workflows/tolvane/a.json");
    EXPECT_EQ(get("/userdata/workflows%2Ftolvane%2Fa.json").body, workflow);
    EXPECT_EQ(get("/userdata/workflows%2Fother.json").status, 404);
    // Listed paths are relative to the folder asked for, so "workflows/" is not repeated in them.
    EXPECT_EQ(get_json("/userdata?dir=workflows&recurse=true"), json::array({"tolvane/a.json"}));
    EXPECT_EQ(get_json("/userdata?dir=workflows"), json::array());  // not recursing

    // Writing again replaces the file unless the writer says not to.
    EXPECT_EQ(post_text("/userdata/workflows%2Ftolvane%2Fa.json", "{}").status, 200);
    EXPECT_EQ(get("/userdata/workflows%2Ftolvane%2Fa.json").body, "{}");
    EXPECT_EQ(post_text("/userdata/workflows%2Ftolvane%2Fa.json?overwrite=false", "[]").status,
              409);
}

// The body is raw text rather than a JSON value, so that a row can hold something that does not
// parse.
struct RefusalCase {
    std::string name;
    std::string body;
    std::string type;

    friend void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.name; }
};

class PromptRefusals : public StandinFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PromptRefusals, BadPromptIsRefusedWithItsErrorType) {
    http::Response response = post_text("/prompt", GetParam().body);
    EXPECT_EQ(response.status, 400);
    json body = json::parse(response.body, nullptr, false);
    EXPECT_EQ(body["error"]["type"], GetParam().type) << response.body;
    EXPECT_TRUE(body["node_errors"].is_object());
    // A refusal must leave no trace: the prompt may not be waiting in the queue after its 400.
    EXPECT_EQ(get_json("/queue")["queue_pending"], json::array());
}

// An unknown class and a node without a class give the same type as a body that is not JSON.
// NoOutputNode uses a class that exists, so it gets past that check and fails only because nothing
// in the graph produces an output.
INSTANTIATE_TEST_SUITE_P(
    Table, PromptRefusals,
    ::testing::Values(
        RefusalCase{"NoPrompt", R"({"client_id":"a"})", "no_prompt"},
        RefusalCase{"NotJson", "{", "invalid_prompt"},
        RefusalCase{"UnknownClass", R"({"prompt":{"1":{"class_type":"Nope","inputs":{}}}})",
                    "invalid_prompt"},
        RefusalCase{"NodeWithoutClass", R"({"prompt":{"1":{"inputs":{}}}})", "invalid_prompt"},
        RefusalCase{"NoOutputNode",
                    R"({"prompt":{"1":{"class_type":"EmptyLatentImage","inputs":{}}}})",
                    "prompt_no_outputs"}),
    [](const auto& test_case) { return test_case.param.name; });

TEST_F(StandinRoutes, AcceptedPromptAnswersItsIdAndNumber) {
    // Holds the first job after its first step, so it cannot finish while the second is being
    // queued. The release() at the end lets it go on.
    m_standin->jobs().script_next({.hold_after_step = 1});
    http::Response first = post("/prompt", {{"prompt", tiny_graph()}, {"client_id", "a"}});
    http::Response second = post("/prompt", {{"prompt", tiny_graph()}});
    ASSERT_EQ(first.status, 200);
    json one = json::parse(first.body);
    json two = json::parse(second.body);
    // 36 characters is the length of a UUID in text form: 32 hex digits and 4 hyphens.
    EXPECT_EQ(one["prompt_id"].get<std::string>().size(), 36u);
    EXPECT_NE(one["prompt_id"], two["prompt_id"]);
    EXPECT_EQ(two["number"].get<int>(), one["number"].get<int>() + 1);
    EXPECT_EQ(one["node_errors"], json::object());
    m_standin->jobs().release();
}

}  // namespace
}  // namespace tolvane::testing
