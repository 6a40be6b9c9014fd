// Every interface record against the key manifest, key_manifest.tsv beside
// this file: a checked-in fixture that pins, per record, the keys the interface
// and stored files rely on and their order, the type word of each value, which
// values may be null, which keys an unset value leaves out, and which keys
// input may leave out. A change to a record's JSON form that is not also made
// in the manifest fails here.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "audio/input_records.hpp"
#include "audio/media_records.hpp"
#include "audio/records.hpp"
#include "auth/records.hpp"
#include "chat_records/provider_records.hpp"
#include "chat_records/records.hpp"
#include "chat_records/send_records.hpp"
#include "chat_records/web_result.hpp"
#include "comfy_client/records.hpp"
#include "export/records.hpp"
#include "gpu_coordination/records.hpp"
#include "imagegen_figcount/records.hpp"
#include "ipc/records/install_info.hpp"
#include "ipc/records/mcp_data_changed.hpp"
#include "knowledge/records.hpp"
#include "local_llm/records.hpp"
#include "memory/records.hpp"
#include "project/file_contents.hpp"
#include "project/file_handles.hpp"
#include "project/file_listing.hpp"
#include "project/file_metadata.hpp"
#include "project/file_references.hpp"
#include "project/metadata_templates.hpp"
#include "project/project.hpp"
#include "project/project_settings.hpp"
#include "project/projects.hpp"
#include "project/reference_scan.hpp"
#include "project/tree_node.hpp"
#include "project/tree_ui_state.hpp"
#include "project/writing_stats.hpp"
#include "promptkit/preview_records.hpp"
#include "record_sweep.hpp"
#include "storyboard/asset_inputs.hpp"
#include "storyboard/asset_records.hpp"
#include "storyboard/category_records.hpp"
#include "storyboard/generation_records.hpp"
#include "storyboard/reference_image_records.hpp"
#include "storyboard/shot_inputs.hpp"
#include "storyboard/shot_records.hpp"
#include "telemetry/telemetry_consent.hpp"

namespace tolvane::record_keys_test {
namespace {

using record_sweep::input_row;
using record_sweep::row;
using record_sweep::Row;

// One row per record type; a newly declared record joins here.
std::vector<Row> swept_records() {
    // Each row's name is both its key in the manifest and the name of its test, so it must be
    // unique. A record added here without manifest lines fails EveryRecordIsSwept, and so does a
    // manifest record with no row here. The order of the rows sets only the order of the tests.
    return {
        // Projects, documents, metadata and references.
        row<ipc::McpDataChanged>(),
        row<project::Project>(),
        row<project::ProjectWithTree>(),
        row<project::TreeNode>(),
        row<project::files::FileContentResponse>(),
        row<project::files::FileContentWithJsonResponse>(),
        row<project::files::ProjectFile>(),
        row<project::ProjectSettings>(),
        row<project::SaveProjectSettingsInput>(),
        row<project::ProjectUiState>(),
        row<project::MetadataTemplate>(),
        row<project::TemplateField>(),
        row<project::TemplateWithFields>(),
        row<project::FileMetadata>(),
        row<project::MetadataField>(),
        row<project::FileMetadataWithFields>(),
        row<project::HandleInfo>(),
        row<project::FileReference>(),
        row<project::FileBidirectionalReferences>(),
        row<project::ParsedReference>(),
        row<project::WritingStats>(),
        row<project::DailyWordCount>(),
        // Storyboard shots.
        row<storyboard::StoryboardShot>(),
        row<storyboard::StoryboardShotItem>(),
        row<storyboard::ClearStoryboardShotBindingsInput>(),
        input_row<storyboard::CreateStoryboardShotInput>(),
        input_row<storyboard::UpdateStoryboardShotInput>(),
        input_row<storyboard::UpdateStoryboardShotAnchorInput>(),
        input_row<storyboard::AddStoryboardShotItemInput>(),
        input_row<storyboard::UpdateStoryboardShotItemInput>(),
        // Assets.
        row<storyboard::Asset>(),
        row<storyboard::AssetVersion>(),
        row<storyboard::AssetCategory>(),
        row<storyboard::AssetReferenceImage>(),
        row<storyboard::SnapshotAssetVersionInput>(),
        row<storyboard::UpdateAssetVersionLabelInput>(),
        row<storyboard::DeleteAssetVersionInput>(),
        row<storyboard::ReorderAssetCategoriesInput>(),
        input_row<storyboard::CreateAssetInput>(),
        input_row<storyboard::UpdateAssetInput>(),
        input_row<storyboard::CreateAssetVersionInput>(),
        input_row<storyboard::UpdateAssetVersionInput>(),
        input_row<storyboard::UpdateAssetVersionTemplateStateInput>(),
        input_row<storyboard::CreateAssetCategoryInput>(),
        input_row<storyboard::UpdateAssetCategoryInput>(),
        input_row<storyboard::UpdateAssetReferenceImageInput>(),
        input_row<storyboard::UploadAssetReferenceImageInput>(),
        // Generation and the figure-count gate.
        row<storyboard::GenerateShotImageInput>(),
        row<storyboard::GenerateShotVideoInput>(),
        row<storyboard::StoryboardShotGeneration>(),
        row<storyboard::StoryboardShotVideoGeneration>(),
        row<storyboard::GenerateAssetReferenceInput>(),
        row<imagegen::figcount::FigcountGateNotice>(),
        row<imagegen::figcount::FigcountStatus>(),
        row<imagegen::figcount::FigcountDownloadProgress>(),
        // ComfyUI.
        row<imagegen::comfy::ComfySettings>(),
        row<imagegen::comfy::ComfyWorkflowOverride>(),
        row<imagegen::comfy::ComfyConnectionInfo>(),
        row<imagegen::comfy::ComfyDeviceInfo>(),
        row<imagegen::comfy::ComfyBindings>(),
        row<imagegen::comfy::ComfyModelProfile>(),
        row<imagegen::comfy::ComfyWorkflowInfo>(),
        row<imagegen::comfy::ComfyInstalledModels>(),
        row<imagegen::comfy::ComfyCreateWorkflowInput>(),
        row<imagegen::comfy::ComfyPushResult>(),
        row<imagegen::comfy::ComfyPushStatusEntry>(),
        row<imagegen::comfy::ComfyPushStatus>(),
        row<imagegen::comfy::ComfyProgress>(),
        // Prompt-kit preview.
        row<promptkit::PkAssetRow>(),
        row<promptkit::PkRefPreview>(),
        row<promptkit::PkStylePreset>(),
        row<promptkit::PkPreview>(),
        // GPU coordination and memory.
        row<memory::ServiceBudget>(),
        row<memory::ServiceInfo>(),
        row<memory::MemorySnapshot>(),
        row<gpu_coordination::BackendCapabilitiesPublic>(),
        row<gpu_coordination::RemoteModelInfo>(),
        row<gpu_coordination::RemoteBackendInfo>(),
        row<gpu_coordination::RemotePoolInfo>(),
        row<gpu_coordination::ComfyGpuInfo>(),
        row<gpu_coordination::FreeResult>(),
        row<gpu_coordination::UnloadedModel>(),
        row<gpu_coordination::SkippedModel>(),
        row<gpu_coordination::UnloadResult>(),
        row<gpu_coordination::GpuWaiting>(),
        row<gpu_coordination::GpuWaitingResolved>(),
        row<gpu_coordination::GpuWaitOutcome>(),
        row<gpu_coordination::ChatRefusalInfo>(),
        row<gpu_coordination::RenderRefusalInfo>(),
        // Account and cloud.
        row<ipc::InstallInfo>(),
        row<telemetry::TelemetryConsent>(),
        row<auth::ApiResponse>(),
        row<auth::ConnectivityResult>(),
        row<auth::GenerateTtsInput>(),
        // Chat, providers, knowledge and the language model.
        row<chat::ModelProviderPublic>(),
        row<chat::SaveModelProviderInput>(),
        row<chat::ChatMessagePayload>(),
        row<chat::ContextFilePayload>(),
        row<chat::SendChatMessageInput>(),
        row<chat::SendChatMessageResult>(),
        row<chat::Conversation>(),
        row<chat::ChatMessage>(),
        row<chat::RagSource>(),
        row<chat::WebResult>(),
        row<knowledge::SearchResult>(),
        row<knowledge::KnowledgeStats>(),
        row<local_llm::LlmInfo>(),
        // Audio, narration and speech.
        row<audio::Speaker>(),
        row<audio::SaveSpeakerInput>(),
        row<audio::AudioFile>(),
        row<audio::ParagraphAudio>(),
        row<audio::ParagraphSyncEntry>(),
        row<audio::GenerateParagraphTtsInput>(),
        row<audio::AudioPeaks>(),
        row<audio::RefAudioInfo>(),
        row<audio::RefAudioValidation>(),
        // Export.
        row<export_::VideoExportOptions>(),
        row<export_::StoryboardVideoClip>(),
        row<export_::StoryboardVideoShot>(),
        row<export_::ExportStoryboardVideoInput>(),
        row<export_::ExportStoryboardVideoResult>(),
        row<export_::VideoExportProgress>(),
        row<export_::ExportableTrack>(),
        row<export_::ExportableFile>(),
        row<export_::AudiobookMetadata>(),
        row<export_::ExportAudioInput>(),
        row<export_::ExportAudioResult>(),
        row<export_::PdfExportableFile>(),
        row<export_::ExportPdfInput>(),
        row<export_::ExportPdfResult>(),
        row<export_::ExportFilesInput>(),
        row<export_::ExportFilesResult>(),
    };
}

// One manifest line without its record name, which is the map's key, and without its presence
// column, which is not read.
struct ManifestKey {
    std::string key;
    // Compared as plain text with the type word observed for the field.
    std::string type;
    // True only for the cell "yes"; any other word counts as not nullable.
    bool nullable = false;
    // True only for the cell "ok", and about input: the key may be left out of what is read.
    bool may_be_missing = false;
    // What an unset record writes for the key: "null" means the key with a null, "omitted" means
    // no key at all, and "-" means the key with some value other than null.
    std::string absent;  // "null", "omitted" or "-"
};

// record -> its keys in table order
const std::map<std::string, std::vector<ManifestKey>>& manifest() {
    // Read once, on the first call, and shared by all tests after that. Each call returns the same
    // map, which is why iterators taken from separate calls can be compared.
    static const auto records = [] {
        std::map<std::string, std::vector<ManifestKey>> out;
        // The manifest sits beside this file; the build names its path.
        std::ifstream in(TOLVANE_KEY_MANIFEST);
        std::string line;
        // If the file could not be opened, this read and the loop's first one fail quietly and the
        // map stays empty; EveryRecordIsSwept checks for that by size.
        std::getline(in, line);  // the header
        while (std::getline(in, line)) {
            std::vector<std::string> cells;
            std::stringstream fields(line);
            // An empty cell between two tabs is kept, but one after the last tab is not: a line
            // that ends in a tab yields six cells and is reported as malformed. A blank line
            // yields none and is reported too.
            for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
            // record, key, type, presence, nullable, missing, absent
            if (cells.size() != 7) {
                // Records the failure and reads on, so one run lists each malformed line. An
                // ASSERT could not stand here, since it returns without a value and this lambda
                // returns the map.
                ADD_FAILURE() << "malformed manifest line: " << line;
                continue;
            }
            // Keys keep the order of their lines, and the tests rely on it as the order of keys in
            // the JSON. The lines of one record need not be adjacent.
            out[cells[0]].push_back(
                {cells[1], cells[2], cells[4] == "yes", cells[5] == "ok", cells[6]});
        }
        return out;
    }();
    return records;
}

std::vector<std::string> keys_of(const std::string& object_text) {
    std::vector<std::string> keys;
    // The ordered variant keeps the keys as they stand in the text. The plain json type sorts them
    // by name, which would hide a change of order.
    const auto object = nlohmann::ordered_json::parse(object_text);
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

TEST(RecordKeysManifest, EveryRecordIsSwept) {
    // Stops here when the manifest was not read, rather than reporting each record as absent from
    // it.
    ASSERT_GT(manifest().size(), 100u) << "the manifest " << TOLVANE_KEY_MANIFEST << " is unread";
    std::set<std::string> swept;
    for (const Row& r : swept_records()) {
        EXPECT_TRUE(manifest().contains(r.name)) << r.name << " is not in the manifest";
        // The insert fails for a name already there, which catches a record listed twice.
        EXPECT_TRUE(swept.insert(r.name).second) << r.name << " is swept twice";
    }
    // The other direction: a record whose row was removed above still has its manifest lines and
    // is reported here.
    for (const auto& [name, keys] : manifest()) {
        EXPECT_TRUE(swept.contains(name)) << name << " is not swept";
    }
}

class RecordKeys : public testing::TestWithParam<Row> {};

TEST_P(RecordKeys, MatchTheManifest) {
    const Row& r = GetParam();
    auto found = manifest().find(r.name);
    // Has to be an ASSERT, because the next line dereferences the iterator.
    ASSERT_NE(found, manifest().end()) << r.name;
    const std::vector<ManifestKey>& expected = found->second;
    // The record is exercised here, inside its own test, so whatever goes wrong is reported under
    // that record's name.
    const record_sweep::Observed seen = r.observe();

    // Four expectations are built from the same manifest lines. Take keys a, b and c with absent
    // cells "null", "omitted" and "-": a fully set record must write a, b, c, and an unset one a,
    // c. The field strings read like "a: T or null" for a nullable key of type word T, so a
    // mismatch prints in readable form.
    std::vector<std::string> want_fields, got_fields;
    std::vector<std::string> want_unset, want_set, want_missing;
    for (const ManifestKey& k : expected) {
        want_fields.push_back(k.key + ": " + k.type + (k.nullable ? " or null" : ""));
        want_set.push_back(k.key);
        if (k.absent != "omitted") want_unset.push_back(k.key);
        if (k.may_be_missing) want_missing.push_back(k.key);
    }
    for (const record_sweep::Field& f : seen.fields) {
        got_fields.push_back(f.key + ": " + f.type + (f.nullable ? " or null" : ""));
    }
    // These are vectors, so the order counts: the same keys in another order fail.
    EXPECT_EQ(got_fields, want_fields);
    // A key that may be omitted still has to appear here, since with all values set nothing is
    // left out.
    EXPECT_EQ(keys_of(seen.set), want_set) << "keys of a fully set " << r.name;
    EXPECT_EQ(seen.may_be_missing, want_missing) << "keys that input may leave out";
    // Any text here is an error met while observing the record, and it is shown as the difference.
    EXPECT_EQ(seen.reread_error, "");
    // The checks below need the unset form, which is not looked at for read-only records; those
    // above apply to them as well.
    if (r.read_only) return;
    EXPECT_EQ(keys_of(seen.unset), want_unset) << "keys of an unset " << r.name;
    // The order has been compared already, so the plain json type will do for looking up keys.
    const auto unset = nlohmann::json::parse(seen.unset);
    for (const ManifestKey& k : expected) {
        if (k.absent == "null") {
            // The contains test must come first: on a const object, operator[] with an absent key
            // is undefined behaviour, not an insertion.
            EXPECT_TRUE(unset.contains(k.key) && unset[k.key].is_null()) << k.key;
        } else if (k.absent == "-") {
            // There is no branch for "omitted": such a key is not in want_unset, so writing it
            // would already have failed the comparison of keys.
            EXPECT_TRUE(unset.contains(k.key) && !unset[k.key].is_null()) << k.key;
        }
    }
}

// The record's name becomes the test's name, so it must be unique and hold only what GoogleTest
// accepts there: letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Records, RecordKeys, testing::ValuesIn(swept_records()),
                         [](const testing::TestParamInfo<Row>& param) { return param.param.name; });

}  // namespace
}  // namespace tolvane::record_keys_test
