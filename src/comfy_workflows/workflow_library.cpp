/*
 * Stores, lists, reads and deletes workflows kept as one folder each, and merges the built-ins
 * into listing and reading. import_workflow writes the graph text first and the manifest last; the
 * manifest then drives list_imports and read_workflow. On reading, the stored text's hash decides
 * whether the manifest's bindings and profile still apply, or must be derived again from the file.
 * The folders on disk are the only state the functions share.
 */
#include "comfy_workflows/workflow_library.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "comfy_workflows/builtin.hpp"
#include "comfy_workflows/log_list.hpp"
#include "comfy_workflows/manifest_file.hpp"
#include "comfy_workflows/profiles.hpp"
#include "comfy_workflows/sha256_hex.hpp"
#include "comfy_workflows/stored_file.hpp"
#include "comfy_workflows/workflow_dir.hpp"
#include "comfy_workflows/workflow_validation.hpp"
#include "infra/io_error.hpp"
#include "infra/json/codec.hpp"
#include "infra/log.hpp"
#include "infra/remove_tree.hpp"
#include "infra/text_file.hpp"
#include "infra/time_format.hpp"
#include "infra/unicode_space.hpp"
#include "infra/uuid.hpp"

namespace tolvane::imagegen::comfy {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view API_FILE = "workflow.api.json";
constexpr std::string_view UI_FILE = "workflow.ui.json";

std::string system_text(const std::error_code& error) {
    return IoError::from_error_code(error).message();
}

// Nothing at all at the path; a dangling link still counts as something.
bool nothing_at(const fs::path& path) {
    // symlink_status does not follow links. A failure other than "not found", such as denied
    // access, also counts as something being there, so the caller goes on and reports the real
    // error.
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::not_found;
}

// The graph of stored text, unwrapped from a request envelope.
TextResult<nlohmann::json> parse_stored_graph(std::string_view text) {
    auto parsed = json::parse(text);
    if (!parsed) return std::unexpected(parsed.error().display());
    return unwrap_prompt_envelope(std::move(*parsed));
}

// The file was edited or replaced since import: its own hash, bindings and
// profile stand for it, and the manifest stays as it is.
TextResult<void> adopt_edited_file(ComfyWorkflowInfo& info, std::string_view text,
                                   std::string file_sha256) {
    // All steps that can fail run before info is touched, so an error leaves it as the manifest
    // described it.
    auto graph = parse_stored_graph(text);
    if (!graph) {
        return std::unexpected("The stored workflow JSON was edited and is no longer valid JSON: " +
                               graph.error());
    }
    auto tags = TRY(validate_workflow_tags(*graph));
    ComfyModelProfile profile = profile_for_graph(*graph);
    // Logged before the moves below, while info still holds the manifest's hash and the new values
    // have not been moved away.
    log::write(log::Level::Info, "comfy",
               "workflow file changed since import — using the file's hash, bindings and profile",
               {{"id", info.id},
                {"manifest_sha256", info.sha256},
                {"file_sha256", file_sha256},
                {"ref_slots", log_list(tags.first.ref_slots)},
                {"params_nodes", tags.first.params_nodes},
                {"family", profile.family}});
    info.sha256 = std::move(file_sha256);
    info.bindings = std::move(tags.first);
    info.profile = std::move(profile);
    return {};
}

// A manifest written before model profiles: derive one and keep it, so the
// graph is parsed for it only once.
void cache_profile(ComfyWorkflowInfo& info, std::string_view text, const fs::path& folder) {
    // Problems here are only logged, so the read that called this still succeeds. The caller has
    // already matched the text against the manifest's hash, so the derived profile belongs to the
    // recorded file.
    const auto graph = parse_stored_graph(text);
    if (!graph) {
        log::write(log::Level::Warn, "comfy",
                   "could not derive a model profile for this workflow — treating it as unknown",
                   {{"id", info.id}, {"error", graph.error()}});
        return;
    }
    // Set before the write, so the current read gets the profile even if the manifest cannot be
    // saved.
    info.profile = profile_for_graph(*graph);
    // The manifest is written anew from info, so a field left out here would be lost from the
    // stored one.
    const WorkflowManifest manifest{
        .id = info.id,
        .name = info.name,
        .sha256 = info.sha256,
        .bindings = info.bindings,
        .created_at = info.created_at,
        .warnings = info.warnings,
        .profile = info.profile,
    };
    if (const auto written = write_manifest(folder, manifest); !written) {
        log::write(log::Level::Warn, "comfy",
                   "could not cache the derived model profile — it will be re-derived on the "
                   "next run",
                   {{"id", info.id}, {"error", written.error()}});
        return;
    }
    log::write(log::Level::Info, "comfy",
               "cached a model profile into a pre-v1.4 workflow manifest",
               {{"id", info.id}, {"family", info.profile.family}});
}

std::vector<ComfyWorkflowInfo> list_imports(const fs::path& app_dir) {
    std::vector<ComfyWorkflowInfo> imports;
    std::error_code error;
    // A root that cannot be opened sets error and the loop never starts. An error while advancing
    // ends it and keeps the imports gathered so far.
    for (fs::directory_iterator it(library_root(app_dir), error), end; !error && it != end;
         it.increment(error)) {
        // A separate error code keeps one entry whose kind cannot be read from ending the whole
        // listing; such an entry is skipped like a plain file.
        std::error_code kind_error;
        if (!it->is_directory(kind_error)) continue;
        auto manifest = read_manifest(it->path());
        if (!manifest) {
            log::write(log::Level::Warn, "comfy", "skipping unreadable workflow folder",
                       {{"dir", it->path().string()}, {"error", manifest.error()}});
            continue;
        }
        imports.push_back(workflow_info_from_manifest(*manifest));
    }
    // Timestamps in one format compare as text; the stable sort keeps the
    // listing's order among equal ones.
    std::ranges::stable_sort(imports, std::ranges::greater{}, &ComfyWorkflowInfo::created_at);
    return imports;
}

}  // namespace

TextResult<ComfyWorkflowInfo> import_workflow(const fs::path& app_dir, std::string_view name,
                                              std::string_view api_json,
                                              std::optional<std::string_view> ui_json,
                                              const Clock& clock) {
    // Name and graph are checked before anything touches the disk, so rejected input leaves no
    // folder behind.
    const std::string_view trimmed_name = trim_unicode_space(name);
    if (trimmed_name.empty()) return std::unexpected("Give the workflow a name.");
    auto parsed = TRY(parse_api_workflow(api_json));
    // Derived while parsed is still whole; its bindings and warnings are moved into the manifest
    // further down.
    ComfyModelProfile profile = profile_for_graph(parsed.graph);

    const std::string id = uuid_v4();
    const fs::path folder = library_root(app_dir) / id;
    std::error_code error;
    fs::create_directories(library_root(app_dir), error);
    // Runs only if the root is in place, so the one check below reports whichever of the two calls
    // failed.
    if (!error) fs::create_directory(folder, error);
    if (error) return std::unexpected("Failed to create workflow folder: " + system_text(error));
    TRY(store_file(folder / API_FILE, api_json, "Failed to store the workflow: "));
    // Editor text that is absent or only white space is not stored, and that is not an error.
    if (ui_json && !trim_unicode_space(*ui_json).empty()) {
        TRY(store_file(folder / UI_FILE, *ui_json, "Failed to store the UI-format workflow: "));
    }
    // The hash covers the text exactly as supplied, not the parsed graph. Even a change of white
    // space in the stored file therefore makes read_workflow treat it as edited.
    const WorkflowManifest manifest{
        .id = id,
        .name = std::string(trimmed_name),
        .sha256 = sha256_hex(api_json),
        .bindings = std::move(parsed.bindings),
        .created_at = rfc3339_utc(clock.now()),
        .warnings = std::move(parsed.warnings),
        .profile = std::move(profile),
    };
    // Written last, as the step that makes the import visible: list_imports skips a folder without
    // a readable manifest, so a half-finished import does not appear.
    TRY(write_manifest(folder, manifest));
    log::write(log::Level::Info, "comfy", "imported ComfyUI workflow",
               {{"id", manifest.id},
                {"name", manifest.name},
                {"sha256", manifest.sha256},
                {"ref_slots", log_list(manifest.bindings.ref_slots)},
                {"params_nodes", manifest.bindings.params_nodes},
                {"family", manifest.profile->family}});
    // Goes through the same conversion as list_imports, so the caller gets the record a later
    // listing would build from this manifest.
    return workflow_info_from_manifest(manifest);
}

TextResult<std::vector<ComfyWorkflowInfo>> list_all_workflows(const fs::path& app_dir) {
    // Imports come first, and code that ranks built-ins by their place in this list depends on the
    // registry order being kept.
    std::vector<ComfyWorkflowInfo> all = list_imports(app_dir);
    for (const BuiltinEntry& entry : builtin_registry()) all.push_back(entry.info);
    return all;
}

TextResult<LibraryWorkflow> read_workflow(const fs::path& app_dir, std::string_view id) {
    // Has to come before workflow_dir, which would refuse a "builtin:" id as not being a UUID.
    if (is_builtin_id(id)) {
        auto builtin = find_builtin(id);
        if (!builtin) {
            return std::unexpected(fmt::format(
                "The selected ComfyUI workflow ({}) is not one of this version's built-ins — pick "
                "another in Settings.",
                id));
        }
        return LibraryWorkflow{std::move(builtin->info), std::move(builtin->json_text)};
    }
    const fs::path folder = TRY(workflow_dir(app_dir, id));
    // Tested before the manifest is read, so a deleted workflow gets its own sentence and not a
    // file error.
    if (nothing_at(folder)) {
        return std::unexpected(fmt::format(
            "The selected ComfyUI workflow ({}) is no longer in the library — pick another in "
            "Settings.",
            id));
    }
    const WorkflowManifest manifest = TRY(read_manifest(folder));
    auto text = read_text_file(folder / API_FILE);
    if (!text) return std::unexpected("Workflow JSON is unreadable: " + text.error().message());
    ComfyWorkflowInfo info = workflow_info_from_manifest(manifest);
    std::string file_sha256 = sha256_hex(*text);
    // The two cases exclude each other. An edited file gets its profile from adopt_edited_file,
    // which saves nothing, so the mismatch is found and handled again on each read. Only a file
    // that still matches can have a profile written back to its manifest.
    if (file_sha256 != manifest.sha256) {
        TRY(adopt_edited_file(info, *text, std::move(file_sha256)));
    } else if (!manifest.profile) {
        cache_profile(info, *text, folder);
    }
    // The text is moved out only here, after hashing and both helpers have finished with it.
    return LibraryWorkflow{std::move(info), std::move(*text)};
}

TextResult<void> delete_workflow(const fs::path& app_dir, std::string_view id) {
    // Checked first so that built-ins get this sentence and not the invalid-id error from
    // workflow_dir.
    if (is_builtin_id(id)) return std::unexpected("Built-in workflows can't be deleted");
    const fs::path folder = TRY(workflow_dir(app_dir, id));
    // Makes deletion repeatable: a second call with the same id succeeds. A dangling link at the
    // path is not "nothing" and still goes to remove_tree.
    if (nothing_at(folder)) return {};
    if (const std::error_code error = remove_tree(folder))
        return std::unexpected("Failed to delete the workflow: " + system_text(error));
    return {};
}

}  // namespace tolvane::imagegen::comfy
