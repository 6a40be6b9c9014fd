// The enumerations of the interface in their JSON forms: bare strings,
// internally tagged objects and the adjacently tagged account event, each
// read and written back unchanged; and the decoding errors of input records.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "audio/input_records.hpp"
#include "auth/records.hpp"
#include "chat_records/provider_records.hpp"
#include "chat_records/send_records.hpp"
#include "comfy_client/records.hpp"
#include "embedding/records.hpp"
#include "gpu_coordination/records.hpp"
#include "imagegen/records.hpp"
#include "imagegen_figcount/records.hpp"
#include "infra/json/codec.hpp"
#include "ipc/records/mcp_data_changed.hpp"
#include "local_llm/llm_context.hpp"
#include "local_llm/records.hpp"
#include "local_tts/records.hpp"
#include "memory/records.hpp"
#include "promptkit/preview_records.hpp"
#include "storyboard/comfy_quality.hpp"
#include "storyboard/generation_records.hpp"
#include "storyboard/reference_image_records.hpp"

namespace tolvane::tagged_unions_test {
namespace {

// Reads the text as T and writes it back, or gives the reader's error.
using Reread = std::string (*)(std::string_view);

// Each instantiation is an ordinary function with the signature of Reread, which lets one Case
// type carry readers for unrelated records: the C++ type is settled when the case is built, and
// only text passes through the pointer afterwards. Reading and writing both run, so a change on
// either side of the codec shows up in the returned text.
template <class T>
std::string reread(std::string_view text) {
    // The view points into the string held by the Case, which outlives the call. The result is
    // either a value or the reader's error, and it must be tested before it is dereferenced.
    auto value = json::from_text<T>(text);
    // The prefix keeps refusals apart from results, since no JSON text starts with an e; a case
    // that expects JSON therefore fails on a refusal and shows the reader's message. The position
    // belongs to the compared text as well: `{"status":"downloaded"}` read as a TtsStatus is
    // refused at column 22, the closing quote of the value, while the missing `text` of
    // GenerateTtsInput is reported at the closing brace, column 33.
    if (!value) return "error: " + value.error().display();
    // What comes back is the writer's own form and not a copy of the input. A ComfySettings given
    // as `enabled`, `baseUrl` and an unknown key comes out without the unknown key and with the
    // absent members spelled out, as nulls, false values and an empty object.
    return json::to_text(*value);
}

// An aggregate filled by position, both in the two helpers below and in the cases of the Input
// table written out by hand. Moving a member or adding one in the middle means changing those
// initialisers too, and as two neighbouring members are strings, a swap of them would still
// compile.
struct Case {
    // Serves only for display and for the name of the test, not for choosing the reader.
    // GoogleTest accepts just letters, digits and underscores in such a name, so a qualified name
    // with colons cannot stand here.
    std::string type;
    // Has to be in the writer's exact form when `expected` is left empty, because it is then also
    // the text the result is compared with.
    std::string text;
    // Decides which C++ type the text is read as. In a case written by hand it has to be kept in
    // step with `type`, as nothing checks that the two name the same record.
    Reread read;
    // The empty string can stand for "same as the input" without hiding a real expectation: JSON
    // text has at least one character, and an error has at least its prefix.
    std::string expected;  // empty: the text itself
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing parameter would be printed as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.type << " " << c.text;
}

// For a text that is already in the writer's form. T has to be given explicitly, since it cannot
// be deduced from a string, and it settles both the shown name and the reader, so the two cannot
// drift apart.
template <class T>
Case same(std::string text) {
    // The text is moved into the case, so `expected` stays empty instead of holding a second copy;
    // the test body falls back to `text`. For `{"status":"downloading","pct":42}` the result must
    // be those same characters again.
    return {std::string(json::type_name<T>()), std::move(text), &reread<T>, {}};
}

// For input the reader must refuse. The caller gives the message alone, with its line and column,
// so adding a space to the JSON of such a case can shift the column that has to be written beside
// it.
template <class T>
Case fails(std::string text, std::string error) {
    // Puts the same prefix in front as reread does; the two spellings have to change together, or
    // every case built here fails.
    return {std::string(json::type_name<T>()), std::move(text), &reread<T>, "error: " + error};
}

// Adds no state of its own. It exists so that the Golden and the Input table can share one test
// body; their prefixes keep the resulting tests apart even where both hold a case for the same
// type, such as AuthEvent.
class JsonForm : public testing::TestWithParam<Case> {};

// Runs once for each Case of both tables, so a new form needs only a new entry there and no new
// test.
TEST_P(JsonForm, ReadsAndWritesBack) {
    const Case& c = GetParam();
    // A plain string comparison and not a comparison of parsed JSON: reordered keys, added spaces
    // or a dropped null count as failures. For `{"kind":"UserLoggedOut"}` this also proves that no
    // `data` key is written, because an added null would make the text longer.
    EXPECT_EQ(c.read(c.text), c.expected.empty() ? c.text : c.expected);
}

// Every variant of every tagged enumeration, and the renamed values of the
// plain ones.
INSTANTIATE_TEST_SUITE_P(
    Golden, JsonForm,
    testing::Values(
        same<ipc::McpDataDomain>(R"("files")"), same<ipc::McpDataDomain>(R"("narration")"),
        same<storyboard::ComfyQuality>(R"("final")"),
        same<imagegen::comfy::ComfyPushOutcome>(R"("alreadyLoaded")"),
        same<imagegen::comfy::ComfyRemoteWorkflowState>(R"("stale")"),
        same<memory::RamTier>(R"("performance")"), same<memory::ServiceId>(R"("tts_codec_mlx")"),
        same<memory::ServiceId>(R"("image_gen_flux")"), same<memory::ServiceWeight>(R"("light")"),
        same<gpu_coordination::BusyKind>(R"("chat_stream")"),
        same<gpu_coordination::BackendKind>(R"("ollama_dialect")"),
        same<gpu_coordination::CapabilityTier>(R"("status_only")"),
        same<gpu_coordination::FreeRefusal>(R"("queue_unknown")"),
        same<gpu_coordination::UnloadRefusal>(R"("app_stream_in_flight")"),
        same<gpu_coordination::WaitingKind>(R"("render_behind_chat")"),
        same<gpu_coordination::ChatRefusalReason>(R"("gpu_busy_rendering")"),
        same<auth::AuthStatus>(R"("ReauthRequired")"),
        same<chat::ProviderKind>(R"("openai_compatible")"),
        same<chat::LocalModelVariant>(R"("rag_08b")"),
        same<chat::LocalModelVariant>(R"("cloud_rag")"),
        same<local_llm::llm_context::ContextType>(R"("Inline")"),
        // Status enumerations tagged "status".
        same<imagegen::DenoiseStatus>(R"({"status":"idle"})"),
        same<imagegen::DenoiseStatus>(R"({"status":"downloading","pct":42})"),
        same<imagegen::DenoiseStatus>(R"({"status":"downloaded"})"),
        same<imagegen::DenoiseStatus>(R"({"status":"error","message":"disk full"})"),
        same<local_llm::LlmStatus>(R"({"status":"idle"})"),
        same<local_llm::LlmStatus>(R"({"status":"downloaded"})"),
        same<local_llm::LlmStatus>(R"({"status":"checking"})"),
        same<local_llm::LlmStatus>(R"({"status":"downloading","pct":7})"),
        same<local_llm::LlmStatus>(R"({"status":"loading"})"),
        same<local_llm::LlmStatus>(R"({"status":"ready"})"),
        same<local_llm::LlmStatus>(R"({"status":"error","message":"no model"})"),
        same<embedding::EmbeddingStatus>(R"({"status":"downloaded"})"),
        same<embedding::EmbeddingStatus>(R"({"status":"downloading","pct":100})"),
        same<embedding::EmbeddingStatus>(R"({"status":"error","message":"bad file"})"),
        same<local_tts::TtsStatus>(R"({"status":"idle"})"),
        same<local_tts::TtsStatus>(R"({"status":"checking"})"),
        same<local_tts::TtsStatus>(R"({"status":"downloading","pct":0})"),
        same<local_tts::TtsStatus>(R"({"status":"loading"})"),
        same<local_tts::TtsStatus>(R"({"status":"ready"})"),
        same<local_tts::TtsStatus>(R"({"status":"error","message":"espeak"})"),
        // Tagged "state".
        same<memory::ServiceLifecycle>(R"({"state":"unloaded"})"),
        same<memory::ServiceLifecycle>(R"({"state":"loading"})"),
        same<memory::ServiceLifecycle>(R"({"state":"ready"})"),
        same<memory::ServiceLifecycle>(R"({"state":"active"})"),
        same<memory::ServiceLifecycle>(R"({"state":"unloading"})"),
        same<memory::ServiceLifecycle>(R"({"state":"error","message":"out of memory"})"),
        same<gpu_coordination::RemoteStatus>(R"({"state":"unknown"})"),
        same<gpu_coordination::RemoteStatus>(R"({"state":"idle"})"),
        same<gpu_coordination::RemoteStatus>(R"({"state":"loaded"})"),
        same<gpu_coordination::RemoteStatus>(R"({"state":"loading"})"),
        same<gpu_coordination::RemoteStatus>(R"({"state":"error","message":"timed out"})"),
        // Tagged "reason", with camelCase keys inside.
        same<gpu_coordination::RenderRefusalDetail>(R"({"reason":"waiting_on_chat","waitedS":90})"),
        same<gpu_coordination::RenderRefusalDetail>(
            R"({"reason":"insufficient_vram","freeMb":null,"reclaimableMb":2048,"chatClaimsMb":0,"neededMb":32768,"evicted":true})"),
        same<gpu_coordination::RenderRefusalDetail>(R"({"reason":"keep_warm","remainingS":214})"),
        // Tagged "type", camelCase tag values.
        same<promptkit::PkProblem>(R"({"type":"missingStyleBible"})"),
        same<promptkit::PkProblem>(R"({"type":"unstructuredAsset","assetId":"a1","name":"Mara"})"),
        same<promptkit::PkProblem>(R"({"type":"missingSheet","assetId":"a1","name":"Mara"})"),
        same<promptkit::PkProblem>(
            R"({"type":"missingPlateWarning","assetId":"l1","name":"Harbour"})"),
        same<promptkit::PkProblem>(R"({"type":"lintBlocked"})"),
        same<promptkit::PkProblem>(R"({"type":"nothingSelected","field":"location"})"),
        same<promptkit::PkProblem>(R"({"type":"staleBinding","kind":"character"})"),
        // The compile failure; the findings inside keep their snake_case keys.
        same<promptkit::PkError>(
            R"({"type":"lint","diagnostics":[{"rule":"bounded_location_noun","field":"terrain_noun","matched":"plateau","message":"\"plateau\" — A noun with an edge makes the model draw that edge, and a bounded thing reads small.","suggestion":null,"severity":"block"}]})"),
        same<promptkit::PkError>(R"({"type":"missingField","ty":"Item","field":"description"})"),
        same<promptkit::PkError>(R"({"type":"unknownId","kind":"location","id":"l9"})"),
        same<promptkit::PkError>(
            R"({"type":"missingReference","character":"Mara","why":"a speck cannot hold described detail"})"),
        // The account event: {kind, data}, no "data" on a variant without fields.
        same<auth::AuthEvent>(
            R"({"kind":"UserLoggedIn","data":{"user":{"id":"u1","email":"a@example.org","name":null}}})"),
        same<auth::AuthEvent>(R"({"kind":"UserLoggedOut"})"),
        same<auth::AuthEvent>(
            R"({"kind":"UserSessionRestored","data":{"user":{"id":"u1","email":null,"name":"Ada","pending_deletion":"2027-01-01T00:00:00Z"}}})"),
        same<auth::AuthEvent>(R"({"kind":"UserSessionExpired"})"),
        same<auth::AuthEvent>(R"({"kind":"TokenRefreshed","data":{"expires_at":1766102400}})"),
        same<auth::AuthEvent>(R"({"kind":"TokenRefreshFailed","data":{"error":"invalid_grant"}})"),
        same<auth::AuthEvent>(R"({"kind":"AuthLoadingStart"})"),
        same<auth::AuthEvent>(R"({"kind":"AuthLoadingEnd"})"),
        same<auth::AuthEvent>(R"({"kind":"AuthError","data":{"error":"Network unreachable"}})"),
        same<auth::AuthEvent>(
            R"({"kind":"AuthStatusChanged","data":{"status":"ReauthRequired"}})")),
    [](const testing::TestParamInfo<Case>& param) {
        // The position keeps names unique, which GoogleTest demands, because one type often has
        // several cases: the two McpDataDomain entries at the top differ only in their endings, _0
        // and _1. It counts through the whole table, so a case inserted in the middle renames
        // those after it, which matters to filters that quote full names.
        return param.param.type + "_" + std::to_string(param.index);
    });

// What the native side reads leniently, and what it refuses with the reader's text.
INSTANTIATE_TEST_SUITE_P(
    Input, JsonForm,
    testing::Values(
        // A request that leaves out every optional key takes their defaults.
        Case{
            "GenerateAssetReferenceInput", R"({"projectId":"p","assetVersionId":"v"})",
            &reread<storyboard::GenerateAssetReferenceInput>,
            R"({"projectId":"p","assetVersionId":"v","promptOverride":null,"seed":null,"width":null,"height":null,"numSteps":null,"guidanceScale":null,"styleLora":null,"styleLoraStrength":null,"subjectLora":null,"subjectLoraStrength":null,"loraStrength":null,"quality":null,"useStarredAsReference":false,"sourceStrength":null,"label":null,"promptkit":null})"},
        // A settings file with an unknown, retired key reads, and the key is dropped.
        Case{
            "ComfySettings", R"({"enabled":true,"baseUrl":"http://gpu:8188","retired":1})",
            &reread<imagegen::comfy::ComfySettings>,
            R"({"enabled":true,"baseUrl":"http://gpu:8188","defaultWorkflowId":null,"defaultVideoWorkflowId":null,"workflowOverrides":{},"figcountEnabled":false,"configured":false,"coordinateGpu":false,"minFreeBeforeRenderMb":null})"},
        // A manifest of an older version: no keyframe slots, no turbo node, an
        // image workflow, and the default profile until it is derived again.
        Case{
            "ComfyWorkflowInfo",
            R"({"id":"w","name":"n","sha256":"00","createdAt":"t","warnings":[],"bindings":{"hasPositive":true,"hasNegative":false,"paramsNodes":1,"refSlots":["subject"],"hasOutputTag":false}})",
            &reread<imagegen::comfy::ComfyWorkflowInfo>,
            R"({"id":"w","name":"n","sha256":"00","createdAt":"t","warnings":[],"bindings":{"hasPositive":true,"hasNegative":false,"paramsNodes":1,"refSlots":["subject"],"frameSlots":[],"hasOutputTag":false,"hasTurbo":false,"outputKind":"image"},"builtin":false,"profile":{"family":"unknown","draftSteps":null,"finalSteps":null,"verified":false,"models":[],"nativeAudio":false}})"},
        fails<storyboard::GenerateShotImageInput>(
            R"({"projectId":"p","shotId":"s","prompt":"x","quality":"ultra"})",
            "unknown variant `ultra`, expected `draft` or `final` at line 1 column 60"),
        fails<auth::GenerateTtsInput>(R"({"projectId":"p","speakerId":"s"})",
                                      "missing field `text` at line 1 column 33"),
        fails<chat::SaveModelProviderInput>(
            R"({"kind":"mistral","label":"l","baseUrl":"u","model":"m"})",
            "unknown variant `mistral`, expected one of `vllm`, `ollama`, `openai`, `anthropic`, "
            "`openai_compatible` at line 1 column 17"),
        fails<local_tts::TtsStatus>(R"({"status":"downloaded"})",
                                    "unknown variant `downloaded`, expected one of `idle`, "
                                    "`checking`, `downloading`, `loading`, `ready`, `error` at "
                                    "line 1 column 22"),
        fails<audio::ParagraphSyncEntry>(R"({"paragraphId":5,"textHash":"0badf00d"})",
                                         "invalid type: integer `5`, expected a string at line 1 "
                                         "column 16"),
        fails<auth::AuthEvent>(R"({"kind":"TokenRefreshed"})",
                               "missing field `data` at line 1 column 25"),
        fails<imagegen::figcount::FigcountDownloadProgress>(
            R"({"file":"f","fileIndex":1,"fileCount":2,"downloadedBytes":0,"totalBytes":0,"percent":300})",
            "invalid value: integer `300`, expected u8 at line 1 column 88")),
    [](const testing::TestParamInfo<Case>& param) {
        // Counting starts again at 0 for this table, so the handwritten cases become
        // GenerateAssetReferenceInput_0, ComfySettings_1 and ComfyWorkflowInfo_2. The same number
        // in the Golden table belongs to a different case.
        return param.param.type + "_" + std::to_string(param.index);
    });

}  // namespace
}  // namespace tolvane::tagged_unions_test
