// The workflow library on real files in a temporary application folder:
// what an import stores and refuses, the listing's order and what it skips,
// reading a workflow whose file or manifest changed since import, deletion,
// and the id rule that stands between an id and a path.

#include "comfy_workflows/workflow_library.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "comfy_client/comfy_log.hpp"
#include "comfy_workflows/builtin.hpp"
#include "comfy_workflows/sha256_hex.hpp"
#include "comfy_workflows/workflow_dir.hpp"
#include "support/temp_dir.hpp"
#include "test_graphs.hpp"

namespace tolvane::imagegen::comfy {
namespace {

namespace fs = std::filesystem;
using tolvane::testing::read_file;
using tolvane::testing::TempDir;
using tolvane::testing::write_file;

// 2023-11-14T22:13:20+00:00
const ManualClock EPOCH_CLOCK;

// Keeps the order of the list, so comparing two results checks the sequence as well as the
// membership.
std::vector<std::string> ids_of(const std::vector<ComfyWorkflowInfo>& list) {
    std::vector<std::string> ids;
    for (const auto& info : list) ids.push_back(info.id);
    return ids;
}

// Read from the registry instead of being spelled out, so adding a built-in does not break the
// listing tests.
std::vector<std::string> builtin_ids() {
    std::vector<std::string> ids;
    for (const BuiltinEntry& entry : builtin_registry()) ids.push_back(entry.info.id);
    return ids;
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own empty
// application folder and no library root.
class Library : public ::testing::Test {
protected:
    // Only joins the path; it neither creates the folder nor checks the id, which lets tests plant
    // folders by hand.
    fs::path folder(const std::string& id) const { return m_dir / "comfy_workflows" / id; }

    // Uses EXPECT because ASSERT returns without a value and cannot be used in a function that
    // returns one. On failure the caller gets a default record with the failure already reported.
    // Imports share one creation time unless a clock is passed.
    ComfyWorkflowInfo import(const std::string& text, const Clock& clock = EPOCH_CLOCK) {
        auto info = import_workflow(m_dir.path(), "Rig", text, std::nullopt, clock);
        EXPECT_TRUE(info.has_value()) << info.error();
        return info.value_or(ComfyWorkflowInfo{});
    }

    // Fails the test if the listing itself fails, then hands back an empty list so that the caller
    // can go on.
    std::vector<ComfyWorkflowInfo> list() const {
        auto all = list_all_workflows(m_dir.path());
        EXPECT_TRUE(all.has_value());
        return all.value_or(std::vector<ComfyWorkflowInfo>{});
    }

    TempDir m_dir;
};

TEST_F(Library, ImportStoresTheTextByteForByteBesideAPrettyManifest) {
    // A request envelope with odd spacing: stored as typed, hashed as typed.
    const std::string text = "{\"prompt\":  " + graph_text({.unet = "flux2_dev.safetensors"}) +
                             " ,\n\"client_id\":\"c\"}";
    // Only the name is trimmed, from "  My rig \t" to "My rig"; the text keeps its odd spacing.
    const auto info = import_workflow(m_dir.path(), "  My rig \t", text, std::nullopt, EPOCH_CLOCK);
    ASSERT_TRUE(info.has_value()) << info.error();
    EXPECT_EQ(info->name, "My rig");
    // The hash covers the whole text, envelope included, not the graph inside it. Reading compares
    // the file with this value to notice edits.
    EXPECT_EQ(info->sha256, sha256_hex(text));
    EXPECT_FALSE(info->builtin);
    EXPECT_EQ(info->created_at, "2023-11-14T22:13:20+00:00");
    // No family is passed to the import; it is derived from the graph, whose model file is
    // flux2_dev.safetensors.
    EXPECT_EQ(info->profile.family, "flux2");
    EXPECT_TRUE(is_workflow_uuid(info->id));
    // workflow_dir also accepts a UUID as 32 bare digits, in braces or with a urn prefix, so the
    // length pins the form that is generated: 32 digits and 4 hyphens.
    EXPECT_EQ(info->id.size(), 36u);
    EXPECT_EQ(read_file(folder(info->id) / "workflow.api.json"), text);
    EXPECT_FALSE(fs::exists(folder(info->id) / "workflow.ui.json"));
    // Compared as one string, this fixes the key order, the two-space indent and the missing final
    // newline. A field added to the record shows up here as a failure.
    EXPECT_EQ(read_file(folder(info->id) / "manifest.json"),
              "{\n"
              "  \"id\": \"" +
                  info->id +
                  "\",\n"
                  "  \"name\": \"My rig\",\n"
                  "  \"sha256\": \"" +
                  sha256_hex(text) +
                  "\",\n"
                  "  \"bindings\": {\n"
                  "    \"hasPositive\": true,\n"
                  "    \"hasNegative\": false,\n"
                  "    \"paramsNodes\": 0,\n"
                  "    \"refSlots\": [],\n"
                  "    \"frameSlots\": [],\n"
                  "    \"hasOutputTag\": false,\n"
                  "    \"hasTurbo\": false,\n"
                  "    \"outputKind\": \"image\"\n"
                  "  },\n"
                  "  \"created_at\": \"2023-11-14T22:13:20+00:00\",\n"
                  "  \"warnings\": [\n"
                  "    \"No node is titled 'tol:params' — seed, steps, cfg and size are never "
                  "injected, so every variation renders the seed baked into the workflow.\"\n"
                  "  ],\n"
                  "  \"profile\": {\n"
                  "    \"family\": \"flux2\",\n"
                  "    \"draftSteps\": 8,\n"
                  "    \"finalSteps\": 20,\n"
                  "    \"verified\": false,\n"
                  "    \"models\": [\n"
                  "      \"flux2_dev.safetensors\"\n"
                  "    ],\n"
                  "    \"nativeAudio\": false\n"
                  "  }\n"
                  "}");
    // No temporary of the atomic write is left beside the files.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder(info->id))) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives entries in no specified order, so the names are sorted before
    // they are compared.
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"manifest.json", "workflow.api.json"}));
}

// Whitespace decides only whether the editor text counts as blank; a text that is kept is written
// with its leading spaces and final newline intact.
TEST_F(Library, TheEditorFileIsStoredUntrimmedUnlessItIsBlank) {
    const std::string ui = "  {\"nodes\":[]}\n";
    const auto with_ui = import_workflow(m_dir.path(), "a", graph_text({}), ui);
    const auto blank_ui = import_workflow(m_dir.path(), "b", graph_text({}), std::string(" \n\t"));
    ASSERT_TRUE(with_ui && blank_ui);
    EXPECT_EQ(read_file(folder(with_ui->id) / "workflow.ui.json"), ui);
    EXPECT_FALSE(fs::exists(folder(blank_ui->id) / "workflow.ui.json"));
}

// The id is new for each import while the hash follows the text, so equal hashes neither merge two
// imports nor refuse the second.
TEST_F(Library, TwoImportsOfOneGraphAreTwoWorkflows) {
    const auto first = import(graph_text({}));
    const auto second = import(graph_text({}));
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.sha256, second.sha256);
}

// One refused import: the name and text handed over, and the complete error expected back.
struct RefusedImport {
    std::string what;
    std::string name;
    std::string text;
    std::string error;
};

void PrintTo(const RefusedImport& c, std::ostream* out) {
    *out << c.what;
}

// Stands apart from Library because the test needs no more than a bare folder in which no import
// has succeeded.
class ImportRefusal : public ::testing::TestWithParam<RefusedImport> {};

TEST_P(ImportRefusal, WritesNothing) {
    TempDir dir;
    const auto info = import_workflow(dir.path(), GetParam().name, GetParam().text, std::nullopt);
    ASSERT_FALSE(info.has_value());
    EXPECT_EQ(info.error(), GetParam().error);
    // Even the library root is absent, so the name and the graph must be checked before the first
    // directory is created.
    EXPECT_FALSE(fs::exists(dir / "comfy_workflows"));
}

// The second row breaks both rules, an empty name and text that is not JSON, and expects the
// name's error, which fixes the order of the checks. In the last row "{}" is valid JSON, so the
// refusal comes from the missing nodes and not from parsing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportRefusal,
    ::testing::Values(
        RefusedImport{"a name of spaces", "   ", graph_text({}), "Give the workflow a name."},
        RefusedImport{"the name is checked before the graph", "", "not json",
                      "Give the workflow a name."},
        RefusedImport{"an editor save file", "Rig", R"({"nodes":[],"links":[]})",
                      "This is a ComfyUI *save* file (UI format), which cannot be queued. "
                      "Re-export the workflow with File → Export (API) in ComfyUI and import "
                      "that file."},
        RefusedImport{"an empty graph", "Rig", "{}", "Workflow contains no nodes."}),
    [](const ::testing::TestParamInfo<RefusedImport>& param) {
        return std::to_string(param.index);
    });

TEST_F(Library, ALibraryRootThatIsAFileRefusesImportsAndListsOnlyBuiltIns) {
    // A plain file where the root belongs makes creating a workflow folder below it fail.
    write_file(m_dir / "comfy_workflows", "not a folder");
    const auto info = import_workflow(m_dir.path(), "Rig", graph_text({}), std::nullopt);
    ASSERT_FALSE(info.has_value());
    // Only the start is compared, since the rest of the message describes the system's failure.
    EXPECT_TRUE(info.error().starts_with("Failed to create workflow folder: ")) << info.error();
    // The same obstacle does not fail the listing, which falls back to the built-ins.
    EXPECT_EQ(ids_of(list()), builtin_ids());
}

TEST_F(Library, WithoutALibraryFolderOnlyTheBuiltInsAreListed) {
    EXPECT_EQ(ids_of(list()), builtin_ids());
}

// The three imports are made in the order 1 March, 2 March, 10 February. The expected list is 2
// March, 1 March, February, which is neither that order nor its reverse, so only sorting by the
// recorded time satisfies it.
TEST_F(Library, ImportsAreListedNewestFirstBeforeTheBuiltIns) {
    ManualClock clock;
    clock.set_wall(std::chrono::sys_days{std::chrono::March / 1 / 2025});
    const auto march_first = import(graph_text({}), clock);
    clock.set_wall(std::chrono::sys_days{std::chrono::March / 2 / 2025});
    const auto march_second = import(graph_text({}), clock);
    clock.set_wall(std::chrono::sys_days{std::chrono::February / 10 / 2025});
    const auto february = import(graph_text({}), clock);

    std::vector<std::string> expected = {march_second.id, march_first.id, february.id};
    // Built-ins follow in registry order, whatever the dates of the imports.
    for (const std::string& id : builtin_ids()) expected.push_back(id);
    EXPECT_EQ(ids_of(list()), expected);
}

TEST_F(Library, FoldersWithoutAUsableManifestAreSkippedWithOneWarningEach) {
    // A sound workflow among the broken ones, to show that a bad folder does not end the listing.
    const auto kept = import(graph_text({}));
    // A failed import's leftover, a hand-made copy of a workflow folder, a
    // manifest that is not one, and a stray file.
    fs::create_directories(folder("0d4f7d8e-5b7a-4e43-9d7c-0f5a2c1b3e4d"));
    // Copies the files one level deep. The manifest inside still carries the id of the original,
    // which no longer matches the name of the folder it lies in.
    fs::copy(folder(kept.id), folder("1d4f7d8e-5b7a-4e43-9d7c-0f5a2c1b3e4d"));
    // An array is valid JSON but not a manifest record, so this gets past parsing and fails
    // afterwards.
    write_file(folder("2d4f7d8e-5b7a-4e43-9d7c-0f5a2c1b3e4d") / "manifest.json", "[]");
    // Not a directory, so it is passed over without a warning and is not part of the count below.
    write_file(m_dir / "comfy_workflows" / "notes.txt", "hello");

    ComfyLog log;
    const auto all = list();
    ASSERT_EQ(all.size(), builtin_ids().size() + 1);
    EXPECT_EQ(all.front().id, kept.id);
    const std::string text = log.text();
    std::size_t warnings = 0;
    for (std::size_t at = 0;
         (at = text.find("[WARN] [comfy] skipping unreadable workflow folder dir=", at)) !=
         std::string::npos;
         ++at) {
        // The loop's step moves one character past each match; without it find would return the
        // same position forever.
        ++warnings;
    }
    // Three folders are at fault: the empty one, the copy and the one holding "[]".
    EXPECT_EQ(warnings, 3u) << text;
    // The message gives both ids, so a user can tell which workflow the folder was copied from.
    EXPECT_NE(text.find("error=Workflow manifest is corrupt: it names the workflow '" + kept.id +
                        "', not its folder '1d4f7d8e-5b7a-4e43-9d7c-0f5a2c1b3e4d'"),
              std::string::npos)
        << text;
}

// The library root does not exist in this test, so the record and the graph text must come from
// the registry.
TEST_F(Library, ReadingABuiltInNeedsNoFolder) {
    const auto read = read_workflow(m_dir.path(), "builtin:sdxl-txt2img");
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(read->info.id, "builtin:sdxl-txt2img");
    EXPECT_TRUE(read->info.builtin);
    EXPECT_EQ(read->api_json, find_builtin("builtin:sdxl-txt2img")->json_text);
}

TEST_F(Library, ReadingAnUntouchedImportGivesTheStoredTextAndTheManifestRecord) {
    // The graph names location before subject, and the bindings checked below come back as
    // subject, location: slots have an order of their own, independent of the graph's.
    const std::string text = graph_text({.ref_slots = {"location", "subject"}});
    const auto imported = import(text);
    const auto read = read_workflow(m_dir.path(), imported.id);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(read->api_json, text);
    EXPECT_EQ(read->info.sha256, imported.sha256);
    EXPECT_EQ(read->info.bindings.ref_slots, (std::vector<std::string>{"subject", "location"}));
    EXPECT_EQ(read->info.warnings, imported.warnings);
}

// A read trusts the graph file over the manifest. When the hashes differ, the hash, bindings and
// profile are derived again for that result only, and nothing is written back.
TEST_F(Library, AnEditedFileStandsForItselfButTheManifestAndListingStay) {
    const auto imported = import(graph_text({}));
    // Taken before the edit, so that the read can be shown to leave the manifest untouched.
    const std::string manifest_before = read_file(folder(imported.id) / "manifest.json");
    const std::string edited = graph_text({.ref_slots = {"subject"}, .unet = "flux2.safetensors"});
    write_file(folder(imported.id) / "workflow.api.json", edited);

    ComfyLog log;
    const auto read = read_workflow(m_dir.path(), imported.id);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(read->info.sha256, sha256_hex(edited));
    EXPECT_EQ(read->info.bindings.ref_slots, std::vector<std::string>{"subject"});
    EXPECT_EQ(read->info.profile.family, "flux2");
    // The warnings are the exception: they still come from the manifest and are not worked out
    // again for the edited graph.
    EXPECT_EQ(read->info.warnings, imported.warnings);
    EXPECT_EQ(read->api_json, edited);
    EXPECT_EQ(read_file(folder(imported.id) / "manifest.json"), manifest_before);
    // The listing reports the manifest's record without comparing it with the file, so it keeps
    // showing the hash from the import.
    EXPECT_EQ(list().front().sha256, imported.sha256);
    EXPECT_NE(log.text().find("[INFO] [comfy] workflow file changed since import — using the "
                              "file's hash, bindings and profile id=" +
                              imported.id + " manifest_sha256=" + imported.sha256 +
                              " file_sha256=" + sha256_hex(edited) +
                              " ref_slots=[subject] params_nodes=0 family=flux2"),
              std::string::npos)
        << log.text();
}

// One way to damage a stored workflow, with the error it leads to. The damage is a plain function
// pointer, so its lambdas cannot capture anything and must work from the folder path they are
// given.
struct BrokenRead {
    std::string what;
    // Applied to the imported workflow's folder.
    void (*damage)(const fs::path& folder);
    // A prefix, because some messages go on with an id or a parser's position that the table does
    // not fix.
    std::string error_start;
};

void PrintTo(const BrokenRead& c, std::ostream* out) {
    *out << c.what;
}

// WithParamInterface adds the parameter without another Test base. Deriving from TestWithParam as
// well would bring in ::testing::Test twice and make its members ambiguous.
class ReadFailure : public Library, public ::testing::WithParamInterface<BrokenRead> {};

TEST_P(ReadFailure, SaysWhatIsWrong) {
    const auto imported = import(graph_text({}));
    // Applied after a successful import, so the error can only stem from this one change.
    GetParam().damage(folder(imported.id));
    const auto read = read_workflow(m_dir.path(), imported.id);
    ASSERT_FALSE(read.has_value());
    EXPECT_TRUE(read.error().starts_with(GetParam().error_start)) << read.error();
}

// The rows follow what a read depends on: first the folder, then the manifest, then the graph
// file, its JSON and its tags. A missing folder is reported as a workflow that has gone, while a
// missing file inside an existing folder is reported with the system's error.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFailure,
    ::testing::Values(
        BrokenRead{"the folder is gone", [](const fs::path& f) { fs::remove_all(f); },
                   "The selected ComfyUI workflow ("},
        BrokenRead{"no manifest", [](const fs::path& f) { fs::remove(f / "manifest.json"); },
                   "Workflow manifest is unreadable: No such file or directory (os error 2)"},
        BrokenRead{"a manifest without its name",
                   [](const fs::path& f) {
                       // The folder name is the id. Writing it into the manifest keeps the id
                       // check satisfied, so the missing name is what fails.
                       write_file(f / "manifest.json",
                                  R"({"id":")" + f.filename().string() + "\"}");
                   },
                   "Workflow manifest is corrupt: missing field `name` at line 1"},
        BrokenRead{"no graph file", [](const fs::path& f) { fs::remove(f / "workflow.api.json"); },
                   "Workflow JSON is unreadable: No such file or directory (os error 2)"},
        BrokenRead{"the graph edited into text that is not JSON",
                   [](const fs::path& f) { write_file(f / "workflow.api.json", "{oops"); },
                   "The stored workflow JSON was edited and is no longer valid JSON: "},
        BrokenRead{"the graph edited to break a tag rule",
                   [](const fs::path& f) {
                       // Valid JSON with one node and no titles: the changed hash makes the read
                       // derive the bindings again, and that stops at the missing positive tag.
                       write_file(f / "workflow.api.json",
                                  R"({"1":{"class_type":"SaveImage","inputs":{}}})");
                   },
                   "No node titled 'tol:positive'."}),
    [](const ::testing::TestParamInfo<BrokenRead>& param) { return std::to_string(param.index); });

// A well-formed UUID without a folder and an unknown built-in get different sentences.
// "builtin:retired" is no UUID, yet it is not called an invalid id, so the prefix must be looked
// at before the id rule is applied.
TEST_F(Library, MissingWorkflowsAreNamedInTheSentence) {
    const std::string gone = "0d4f7d8e-5b7a-4e43-9d7c-0f5a2c1b3e4d";
    EXPECT_EQ(read_workflow(m_dir.path(), gone).error(),
              "The selected ComfyUI workflow (" + gone +
                  ") is no longer in the library — pick another in Settings.");
    EXPECT_EQ(read_workflow(m_dir.path(), "builtin:retired").error(),
              "The selected ComfyUI workflow (builtin:retired) is not one of this version's "
              "built-ins — pick another in Settings.");
}

// A manifest of the version before model profiles, with an extra key the
// record does not know.
std::string old_manifest(const std::string& id, const std::string& sha256) {
    // The bindings leave out frameSlots, hasTurbo and outputKind, and the record has no warnings
    // and no profile, so reading it also tests the defaults. The caller passes the hash so that
    // the graph beside it counts as unchanged.
    return R"({"id":")" + id + R"(","name":"Old","sha256":")" + sha256 +
           R"(","bindings":{"hasPositive":true,"hasNegative":false,"paramsNodes":0,)"
           R"("refSlots":[],"hasOutputTag":false},"created_at":"2024-01-01T00:00:00+00:00",)"
           R"("legacy":1})";
}

TEST_F(Library, AnOldManifestGetsItsProfileWrittenBackOnce) {
    const std::string id = "5a1c2b3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    const std::string text = graph_text({.unet = "sdxl_base.safetensors"});
    // Nothing else creates this folder; the test relies on write_file making the missing parents.
    write_file(folder(id) / "workflow.api.json", text);
    write_file(folder(id) / "manifest.json", old_manifest(id, sha256_hex(text)));

    const auto listed = list().front();
    // Listing does not open the graph to derive a profile. The family stays unknown until the
    // workflow is read, even though the model's file name would give it away.
    EXPECT_EQ(listed.profile.family, "unknown");
    // The old manifest has no outputKind; an absent one is taken as an image.
    EXPECT_EQ(listed.bindings.output_kind, "image");
    EXPECT_TRUE(listed.warnings.empty());

    {
        // The inner block ends this log before the second one is made, keeping the lines of the
        // two reads apart.
        ComfyLog log;
        const auto read = read_workflow(m_dir.path(), id);
        ASSERT_TRUE(read.has_value()) << read.error();
        EXPECT_EQ(read->info.profile.family, "sdxl");
        EXPECT_NE(log.text().find("[INFO] [comfy] cached a model profile into a pre-v1.4 "
                                  "workflow manifest id=" +
                                  id + " family=sdxl"),
                  std::string::npos)
            << log.text();
    }
    const std::string rewritten = read_file(folder(id) / "manifest.json");
    EXPECT_NE(rewritten.find("\"family\": \"sdxl\""), std::string::npos) << rewritten;
    // The manifest is written anew from the known fields, so the extra key is lost while the old
    // creation time survives.
    EXPECT_EQ(rewritten.find("legacy"), std::string::npos) << rewritten;
    EXPECT_NE(rewritten.find("\"created_at\": \"2024-01-01T00:00:00+00:00\""), std::string::npos);

    // The profile is now in the manifest, so the second read has nothing to derive. Both the
    // silent log and the identical file show that the write happened once.
    ComfyLog second;
    ASSERT_TRUE(read_workflow(m_dir.path(), id).has_value());
    EXPECT_EQ(second.text().find("cached a model profile"), std::string::npos) << second.text();
    EXPECT_EQ(read_file(folder(id) / "manifest.json"), rewritten);
}

TEST_F(Library, AProfileThatCannotBeDerivedIsUnknownAndTheReadSucceeds) {
    const std::string id = "6a1c2b3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    // Broken JSON whose hash matches the manifest, so it does not count as edited. That is why
    // this read succeeds, while the same kind of text put in after an import fails in the
    // ReadFailure cases.
    const std::string text = "{not json";
    write_file(folder(id) / "workflow.api.json", text);
    write_file(folder(id) / "manifest.json", old_manifest(id, sha256_hex(text)));
    ComfyLog log;
    const auto read = read_workflow(m_dir.path(), id);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(read->info.profile.family, "unknown");
    EXPECT_NE(log.text().find("[WARN] [comfy] could not derive a model profile for this workflow "
                              "— treating it as unknown id=" +
                              id + " error="),
              std::string::npos)
        << log.text();
    // An unknown family is not stored, so the manifest still lacks a profile and a later read can
    // try again.
    EXPECT_EQ(read_file(folder(id) / "manifest.json"), old_manifest(id, sha256_hex(text)));
}

// Ids are matched letter for letter and not folded to one case. The last check needs a file system
// that tells upper and lower case apart, since otherwise both spellings would reach the same
// folder.
TEST_F(Library, AnUpperCaseIdNamesItsFolderAsWritten) {
    const std::string id = "7A1C2B3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";
    const std::string text = graph_text({});
    write_file(folder(id) / "workflow.api.json", text);
    write_file(folder(id) / "manifest.json", old_manifest(id, sha256_hex(text)));
    const auto read = read_workflow(m_dir.path(), id);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(read->info.id, id);
    // The lower-case spelling is another folder, which does not exist.
    const std::string lower = "7a1c2b3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    EXPECT_TRUE(read_workflow(m_dir.path(), lower).error().find("no longer in the library") !=
                std::string::npos);
}

// The second deletion finds nothing and still succeeds: what counts is that the workflow is gone,
// not that this call removed it.
TEST_F(Library, DeletionRemovesTheFolderAndIsDoneWhenItIsGone) {
    const auto imported = import(graph_text({}));
    ASSERT_TRUE(delete_workflow(m_dir.path(), imported.id).has_value());
    EXPECT_FALSE(fs::exists(folder(imported.id)));
    EXPECT_TRUE(delete_workflow(m_dir.path(), imported.id).has_value());
    EXPECT_EQ(ids_of(list()), builtin_ids());
    EXPECT_EQ(delete_workflow(m_dir.path(), "builtin:flux2-txt2img").error(),
              "Built-in workflows can't be deleted");
    // No such built-in exists, yet the answer is the same as for a real one, so the refusal rests
    // on the prefix and not on a lookup.
    EXPECT_EQ(delete_workflow(m_dir.path(), "builtin:nothing").error(),
              "Built-in workflows can't be deleted");
}

TEST_F(Library, DeletingALinkedFolderRemovesTheLinkNotItsTarget) {
    TempDir elsewhere;
    write_file(elsewhere / "keep.txt", "mine");
    const std::string id = "8a1c2b3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    // Creating a symlink does not create its parent, and without an import the library root is not
    // there yet.
    fs::create_directories(m_dir / "comfy_workflows");
    fs::create_directory_symlink(elsewhere.path(), folder(id));
    ASSERT_TRUE(delete_workflow(m_dir.path(), id).has_value());
    // symlink_status examines the link itself. A plain exists follows it, so a link left dangling
    // would pass for a deleted one.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder(id))));
    EXPECT_EQ(read_file(elsewhere / "keep.txt"), "mine");
}

// The id rule: only a UUID becomes a path. Every refused id fails reading
// and deletion alike, and neither touches anything outside the library.
struct IdCase {
    // Used exactly as given, both as the last part of the expected path and inside the quoted
    // refusal.
    std::string id;
    bool accepted;
};

void PrintTo(const IdCase& c, std::ostream* out) {
    *out << '"' << c.id << '"';
}

class WorkflowId : public ::testing::TestWithParam<IdCase> {};

// Works on the path rule first, then on the two operations that use it, so a check dropped from
// reading or deletion alone is noticed too.
TEST_P(WorkflowId, OnlyAUuidBecomesAPath) {
    TempDir dir;
    // Lies beside the library root, exactly where "../x" would lead from inside it. Deleting
    // through that id would remove this file.
    write_file(dir / "x" / "manifest.json", "{}");
    const auto path = workflow_dir(dir.path(), GetParam().id);
    if (GetParam().accepted) {
        ASSERT_TRUE(path.has_value()) << path.error();
        // An accepted id becomes the folder name as written; braces, prefix and letter case are
        // kept and not reduced to one form. The folder need not exist for the path to be returned.
        EXPECT_EQ(*path, dir / "comfy_workflows" / GetParam().id);
        return;
    }
    const std::string refusal = "'" + GetParam().id + "' is not a valid workflow id";
    ASSERT_FALSE(path.has_value());
    EXPECT_EQ(path.error(), refusal);
    EXPECT_EQ(read_workflow(dir.path(), GetParam().id).error(), refusal);
    EXPECT_EQ(delete_workflow(dir.path(), GetParam().id).error(), refusal);
    EXPECT_TRUE(fs::exists(dir / "x" / "manifest.json"));
}

// Braces are accepted around the hyphenated form only, and the urn prefix only in lower case.
// "0d4f7d8e5-b7a-..." has the right 36 characters but its first hyphen is one place late, so
// length alone is not enough. The id with a leading space is refused, not trimmed as a workflow's
// name is, and a valid UUID followed by "/.." shows that the whole string must match, not just its
// start.
INSTANTIATE_TEST_SUITE_P(
    Ids, WorkflowId,
    ::testing::Values(IdCase{"0d4f7d8e-5b7a-4e43-9d7c-0f5a2c1b3e4d", true},
                      IdCase{"0D4F7D8E-5B7A-4E43-9D7C-0F5A2C1B3E4D", true},
                      IdCase{"0d4f7d8e5b7a4e439d7c0f5a2c1b3e4d", true},
                      IdCase{"{0d4f7d8e-5b7a-4e43-9d7c-0f5a2c1b3e4d}", true},
                      IdCase{"urn:uuid:0d4f7d8e-5b7a-4e43-9d7c-0f5a2c1b3e4d", true},
                      IdCase{"00000000-0000-0000-0000-000000000000", true}, IdCase{"", false},
                      IdCase{"../x", false}, IdCase{"..", false}, IdCase{"a/b", false},
                      IdCase{"/tmp", false}, IdCase{"../0d4f7d8e-5b7a-4e43-9d7c-0f5a2c1b", false},
                      IdCase{"0d4f7d8e-5b7a-4e43-9d7c-0f5a2c1b3e4d/..", false},
                      IdCase{"0d4f7d8e-5b7a-4e43-9d7c-0f5a2c1b3e4", false},
                      IdCase{"0d4f7d8e-5b7a-4e43-9d7c-0f5a2c1b3e4g", false},
                      IdCase{"0d4f7d8e5-b7a-4e43-9d7c-0f5a2c1b3e4d", false},
                      IdCase{" 0d4f7d8e-5b7a-4e43-9d7c-0f5a2c1b3e4d", false},
                      IdCase{"{0d4f7d8e5b7a4e439d7c0f5a2c1b3e4d}", false},
                      IdCase{"URN:UUID:0d4f7d8e-5b7a-4e43-9d7c-0f5a2c1b3e4d", false},
                      IdCase{"{}", false}),
    [](const ::testing::TestParamInfo<IdCase>& param) { return std::to_string(param.index); });

}  // namespace
}  // namespace tolvane::imagegen::comfy
