// The project store's command table. The bodies here bind the store
// functions' defaulted parameters (the clock) or give a store function the
// form its command has on the interface.

#include "project/commands.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command/on_blocking_pool.hpp"
#include "command/routed.hpp"
#include "infra/paths.hpp"
#include "infra/utf8.hpp"
#include "project/chapters.hpp"
#include "project/dirty_timestamps.hpp"
#include "project/document_order.hpp"
#include "project/document_watch.hpp"
#include "project/file_contents.hpp"
#include "project/file_handles.hpp"
#include "project/file_listing.hpp"
#include "project/file_metadata.hpp"
#include "project/file_references.hpp"
#include "project/file_tree.hpp"
#include "project/metadata_templates.hpp"
#include "project/project_images.hpp"
#include "project/project_settings.hpp"
#include "project/projects.hpp"
#include "project/tree_ui_state.hpp"
#include "project/writing_stats.hpp"

namespace tolvane::project::commands {
namespace {

namespace files = project::files;
using command::ErrorRoad;
using command::managed;
using command::Mode;
using command::routed;
using std::optional;
using std::string;
using std::string_view;

// A function's address carries no default arguments, so the table cannot take the store function
// directly without also exposing its clock parameter. This body has just the two parameters the
// interface names and lets the default fill in the rest.
KindedResult<Project> create_project(string_view name, string_view user_id) {
    return project::create_project(name, user_id);
}
// The name stays optional all the way to the store, so a call that leaves it out can be told from
// one that sends an empty text.
Result<Project> update_project(string_view project_id, const optional<string>& name) {
    // The project:: qualifier is needed here and in the bodies like it. Unqualified, the name
    // would find this wrapper first, and the same arguments would make it call itself without end.
    return project::update_project(project_id, name);
}
// What is made or removed beside the documents joins their order under the
// path it writes, so a delete of a folder or of the project sent before it
// never takes what it made, and a save sent before a sidecar's removal never
// writes the sidecar again. A new file or folder goes under its own path.
command::Deferred<KindedResult<TreeNode>> create_tree_node(string_view project_id,
                                                           optional<string_view> parent_path,
                                                           string_view name, string_view node_type,
                                                           Runtime& runtime) {
    // The place in the order is taken under the path the new node will have, worked out from
    // parent and name before any work runs. The work may run after this body has returned, so it
    // owns strings copied from the views, which could dangle by then. A missing parent stays
    // missing in the copy and does not become an empty path.
    return in_document_order(
        runtime, project_id, files::new_node_path(parent_path, name),
        [id = string(project_id),
         parent = parent_path.transform([](string_view path) { return string(path); }),
         node = string(name),
         type = string(node_type)] { return files::create_tree_node(id, parent, node, type); });
}
// The image's name is picked in the images folder, so the copy holds the folder.
command::Deferred<KindedResult<string>> copy_image_to_project(string_view project_id,
                                                              string_view source_path,
                                                              Runtime& runtime) {
    // Every copy into one project takes its turn under the same folder key, whatever the source
    // file is called. Two copies of a picture named map.png therefore run one after the other, and
    // the second picks its name with the first file already in place. A key made from the source's
    // name could not promise that, as the final name is known only inside the work.
    return in_document_order(runtime, project_id, IMAGES_FOLDER,
                             [id = string(project_id), source = string(source_path)] {
                                 // The answer is the path relative to the project, as the page
                                 // writes it into its markdown, and not the absolute place of the
                                 // copy.
                                 return project::copy_image_to_project(id, source);
                             });
}
// A move or a delete of a file or folder, and a project's delete, run in the
// order of every document at or under what they change: after the work sent
// before for those documents (a save sent before a delete never makes the file
// again), before the work sent after. A rename holds both of its names.
command::Deferred<KindedResult<TreeNode>> update_tree_node(string_view project_id,
                                                           string_view old_path,
                                                           string_view new_name, Runtime& runtime) {
    // The new name replaces the last component only: "chapters/one.md" renamed to "two.md" gives
    // "chapters/two.md", and "one.md" at the top, whose parent path is empty, gives "two.md". The
    // generic form uses forward slashes on every platform, so that the key is spelled alike
    // everywhere.
    const string new_path =
        (std::filesystem::path(old_path).parent_path() / std::filesystem::path(new_name))
            .generic_string();
    // Both keys go into one call, so the rename waits for earlier work on either name and holds
    // back later work on both. Renaming the folder "drafts" to "final" thus covers "drafts/a.md"
    // as well as "final/a.md". With the old key alone, a save sent afterwards to the new name
    // could run before the file had arrived there.
    return in_path_order(runtime,
                         {document_key(project_id, old_path), document_key(project_id, new_path)},
                         [id = string(project_id), from = string(old_path), to = string(new_name)] {
                             // The store function gets the bare new name and not new_path, which
                             // serves for the ordering key alone. A change to how the store builds
                             // the destination has to be matched in the computation above, or the
                             // rename would hold the wrong key.
                             return files::update_tree_node(id, from, to);
                         });
}
// The project id and one path are all the store function needs from the call, so the work needs no
// lambda of its own here. The table uses the same document_work template directly for reading,
// watching, unwatching and deleting a document's JSON.
command::Deferred<KindedResult<void>> delete_tree_node(string_view project_id,
                                                       string_view node_path, Runtime& runtime) {
    return document_work<&files::delete_tree_node>(project_id, node_path, runtime);
}
command::Deferred<TextResult<void>> delete_project(string_view project_id, Runtime& runtime) {
    // The empty path stands for the project's root, and every document lies under it. A save of
    // "notes/a.md" sent before the delete therefore finishes first, and one sent after it waits
    // until the delete is done. The project id is part of the key, so the root of one project is
    // not the root of another.
    return in_path_order(runtime, {document_key(project_id, "")},
                         [id = string(project_id)] { return project::delete_project(id); });
}
// The text is the call's own, moved from its arguments into the write, which
// hands it on as the answer's content.
command::Deferred<KindedResult<files::FileContentResponse>> update_file_content(
    string_view project_id, string_view file_path, string content, Runtime& runtime) {
    // The lambda is mutable because it moves the text out of its own capture; a const capture
    // could not be moved from, and a large document would be copied instead. It follows that the
    // work can run only once, as a second run would find the text already gone. The id and path
    // are short and are simply copied.
    return in_document_order(
        runtime, project_id, file_path,
        [id = string(project_id), path = string(file_path), text = std::move(content)]() mutable {
            return files::update_file_content(id, path, std::move(text));
        });
}
// The listing itself cannot fail; the interface treats the command as one that can.
TextResult<std::vector<files::ProjectFile>> list_project_files(string_view project_id) {
    // The plain list converts into the success side of the result, so a project with nothing to
    // list answers with an empty list and not with an error.
    return files::list_project_files(project_id);
}
// A document's save and its read grow with the document and wait for the
// disk, so they run on the blocking pool, in the order the page sent them. The
// watch reads the file's text to know what it holds, so it too waits for the
// saves sent before it; its end follows it in the same order, so a view closed
// at once never ends a watch that has not begun.
// The texts are the call's own, moved from its arguments into the save, which
// lets them go as it answers.
command::Deferred<KindedResult<files::FileContentResponse>> save_file_with_dual_format(
    string_view project_id, string_view file_path, string json_content, string markdown_content,
    DirtyTimestamps& dirty, Runtime& runtime) {
    // The two texts are moved in, but dirty is captured as a pointer, so the object has to be
    // alive when the work finally runs. It is one of the table's managed arguments and not part of
    // the call's own data, unlike the strings, which the lambda owns. Capturing it by value would
    // give the save a private copy whose bumps nobody flushes.
    return in_document_order(
        runtime, project_id, file_path,
        [id = string(project_id), path = string(file_path), json = std::move(json_content),
         markdown = std::move(markdown_content), dirty = &dirty]() mutable {
            // The editor's JSON and the markdown go down in one call and so in one turn of the
            // document's order. Other work ordered under this path cannot fall between the two
            // writes and see a new half beside an old one. Both texts are given up here, so
            // nothing after this call may read them.
            return files::save_file_with_dual_format(id, path, std::move(json), std::move(markdown),
                                                     *dirty);
        });
}
// Each of the three values is optional and is handed on as it came, absent ones included; this
// body fills in no default for a selection, a folder list or a scroll position that the page left
// out.
Result<ProjectUiState> save_tree_state(string_view project_id,
                                       optional<string> last_selected_file_path,
                                       optional<std::vector<string>> expanded_folder_paths,
                                       optional<std::int32_t> scroll_position) {
    // The text and the list were taken by value so that they can be moved on; the scroll position
    // is a small number and is copied.
    return project::save_tree_state(project_id, std::move(last_selected_file_path),
                                    std::move(expanded_folder_paths), scroll_position);
}
// The settings arrive as one structure under the single argument name "input", so a new setting is
// a new member of that structure and leaves this signature and its table row as they are.
Result<ProjectSettings> save_project_settings(const SaveProjectSettingsInput& input) {
    return project::save_project_settings(input);
}
// The dashboard's reads below read every project's files (the list, the
// statistics) or are sent once for every project (the settings), so each runs
// on the blocking pool and the window's thread only passes it on.
command::Deferred<KindedResult<std::vector<Project>>> list_projects(Runtime& runtime) {
    // The lambda captures nothing, so no data of this call has to outlive it. The Deferred
    // returned here is the answer still to come, and a failure to list travels inside it as the
    // KindedResult.
    return command::on_blocking_pool(runtime, [] { return project::list_projects(); });
}
// As list_project_files: never fails, fallible on the interface. The bumps are
// flushed first, on the async pool.
command::Deferred<TextResult<WritingStats>> get_writing_stats(DirtyTimestamps& dirty,
                                                              Runtime& runtime) {
    // A save bumps a project's updated_at at most once per 30 seconds, so after saves at 0 and 10
    // seconds the second bump may still be pending. The flush has to return before the reading is
    // handed to the pool; in the other order the statistics could be read with the older time.
    dirty.flush_all();
    // The result type is spelled out because the lambda's return type is deduced: a bare
    // WritingStats would give a Deferred of another type than the one this function returns.
    return command::on_blocking_pool(
        runtime, [] { return TextResult<WritingStats>(project::read_writing_stats()); });
}
// The result outside and the optional inside keep two cases apart: settings that could not be read
// are an error, while a project with none stored is a success with nothing in it.
command::Deferred<Result<std::optional<ProjectSettings>>> get_project_settings(
    string_view project_id, Runtime& runtime) {
    // The id is copied into the lambda because the pool may run it after the view's text is gone.
    return command::on_blocking_pool(
        runtime, [id = string(project_id)] { return project::load_project_settings(id); });
}
// The absolute path of a project file; the file need not exist. Only a path is
// built, so the storyboard may name its media folder under ".studio" (which the
// file commands keep out of reach) to show its stills through the asset scheme.
TextResult<string> get_project_file_path(string_view project_id, string_view file_path) {
    // The id is checked before anything is built from it, because it becomes part of the project's
    // directory. The path below is resolved against that directory, so a malformed id would move
    // the base itself, and the check of file_path would then be made against the wrong root.
    if (!paths::is_valid_project_id(project_id)) {
        return std::unexpected("Invalid project id '" + string(project_id) + "'");
    }
    // TRY returns a refused path to the caller as this command's error, so the last line sees only
    // a path that was resolved inside the project's directory.
    auto resolved = TRY(paths::resolve_project_path(paths::project_dir(project_id), file_path,
                                                    paths::AllowStudio::Yes));
    // The interface carries text, and a file name on disk need not be valid UTF-8. Such a name
    // still gives an answer, but the text may then no longer match the file's real name.
    return utf8::to_lossy(resolved.string());
}
// The description is taken by value to be moved on, while the id and name stay views. A view is
// enough in these bodies, as the store call is finished before they return.
Result<MetadataTemplate> create_template(string_view project_id, string_view name,
                                         optional<string> description) {
    return project::create_template(project_id, name, std::move(description));
}
// The field's type is already a FieldType when this body runs, so turning the interface's value
// into one, and refusing an unknown one, has to happen before it. The default value and the sort
// order may each be absent, and this body chooses no substitute for them.
Result<TemplateField> add_template_field(string_view project_id, string_view template_id,
                                         string_view field_name, FieldType field_type,
                                         optional<string> default_value,
                                         optional<std::int32_t> sort_order) {
    return project::add_template_field(project_id, template_id, field_name, field_type,
                                       std::move(default_value), sort_order);
}
// A missing template id is passed on as missing and not as an empty text, so the store can tell a
// file without a template from one naming an odd id.
Result<FileMetadata> save_file_metadata(string_view project_id, string_view file_path,
                                        optional<string> template_id) {
    return project::save_file_metadata(project_id, file_path, std::move(template_id));
}
// The value travels in three optional parameters, one each for text, number and JSON. This body
// does not compare them with field_type or insist that exactly one is set; it passes all three on.
Result<MetadataField> save_metadata_field(string_view project_id, string_view file_path,
                                          string_view field_name, FieldType field_type,
                                          optional<string> value_text,
                                          optional<double> value_number,
                                          optional<string> value_json) {
    // value_text and value_json have the same type, so the compiler would not notice if the two
    // changed places. The order here must follow the store function's own.
    return project::save_metadata_field(project_id, file_path, field_name, field_type,
                                        std::move(value_text), value_number, std::move(value_json));
}
// The reference runs from source_file to target_file, and get_file_references later reports it as
// outgoing for the one and incoming for the other.
Result<FileReference> save_file_reference(string_view project_id, string_view source_file,
                                          string_view target_file, string_view reference_type,
                                          optional<string> context) {
    // The first four arguments are all string views, so swapping the source and the target would
    // still compile and would store the reference backwards.
    return project::save_file_reference(project_id, source_file, target_file, reference_type,
                                        std::move(context));
}
// The text to scan comes with the call. The command is synchronous, so even a long document can
// stay a view here, where the ordered commands above must own their texts.
Result<std::vector<ParsedReference>> scan_file_references(string_view project_id,
                                                          string_view file_path,
                                                          string_view content) {
    return project::scan_file_references(project_id, file_path, content);
}
// Nothing in this body asks whether another file already has the handle; validate_handle_unique is
// a separate command for that question.
Result<void> save_file_handle(string_view project_id, string_view file_path, string_view handle) {
    return project::save_file_handle(project_id, file_path, handle);
}
// The clock is left to its default, the system clock. KindedResult decides the form of the error
// by itself, so the table row names no ErrorRoad; the rows whose function returns a plain Result
// name one, either DisplayText or UserSentence.
KindedResult<void> reorder_chapters(string_view project_id, const std::vector<string>& file_paths) {
    return project::reorder_chapters(project_id, file_paths);
}
// All three arguments are string views, so their order has to be kept by hand: a swapped path and
// name would compile, and would create a row for a file called like the chapter.
KindedResult<void> update_chapter_name(string_view project_id, string_view file_path,
                                       string_view chapter_name) {
    return project::update_chapter_name(project_id, file_path, chapter_name);
}

// Each row ties a function to its number, command name, mode, description and argument names, and
// each number and name occurs once. The names are matched to the function's parameters by
// position, so a renamed, added or moved parameter needs the same change here; swapping "old_path"
// and "new_name" would compile, as both are string views. managed(...) marks a parameter supplied
// by the application and not by the caller. Rows with Mode::InOrder or Mode::Async all take the
// managed runtime, and the Mode::Sync rows take nothing managed.
constexpr command::Command COMMANDS[] = {
    routed<&create_project>(2, "create_project", Mode::Sync,
                            " Creates a new project with the given name and user_id",
                            {"name", "user_id"}),
    routed<&list_projects>(3, "list_projects", Mode::Async, " Lists all projects on this device",
                           {managed("runtime")}),
    routed<&project::get_project>(4, "get_project", Mode::Sync, " Gets a single project by ID",
                                  {"project_id"}, ErrorRoad::DisplayText),
    routed<&project::get_project_with_tree>(5, "get_project_with_tree", Mode::Sync,
                                            " Gets a project with its complete file tree",
                                            {"project_id"}, ErrorRoad::DisplayText),
    routed<&update_project>(6, "update_project", Mode::Sync,
                            " Updates project metadata (currently only name)",
                            {"project_id", "name"}, ErrorRoad::DisplayText),
    routed<&delete_project>(7, "delete_project", Mode::InOrder,
                            " Deletes a project and all its contents",
                            {"project_id", managed("runtime")}),
    routed<&create_tree_node>(
        8, "create_tree_node", Mode::InOrder, " Creates a new file or folder in the project tree",
        {"project_id", "parent_path", "name", "node_type", managed("runtime")}),
    routed<&update_tree_node>(9, "update_tree_node", Mode::InOrder,
                              " Renames a file or folder in the project tree",
                              {"project_id", "old_path", "new_name", managed("runtime")}),
    routed<&delete_tree_node>(10, "delete_tree_node", Mode::InOrder,
                              " Deletes a file or folder from the project tree",
                              {"project_id", "node_path", managed("runtime")}),
    routed<&files::build_file_tree>(11, "get_tree", Mode::Sync, " Gets the file tree for a project",
                                    {"project_id"}, ErrorRoad::DisplayText),
    routed<&document_work<&files::get_file_content>>(
        12, "get_file_content", Mode::InOrder,
        " Reads the content of a file in a project\n The response's `node_id` is a version 4 "
        "UUID generated anew on every call, and its `version` is always 1.",
        {"project_id", "file_path", managed("runtime")}),
    routed<&update_file_content>(
        13, "update_file_content", Mode::InOrder,
        " Updates the content of a file in a project\n The response carries the written "
        "content, a version 4 UUID generated anew as `node_id`, and `version` 1.",
        {"project_id", "file_path", "content", managed("runtime")}),
    routed<&files::read_file_content_for_chat>(
        14, "read_file_content_for_chat", Mode::Sync,
        " Reads file content for chat context attachment\n Validates file size (max 1MB) and "
        "checks if file is text-based",
        {"file_path"}),
    routed<&get_project_file_path>(15, "get_project_file_path", Mode::Sync,
                                   " Gets the full absolute path for a file in a project",
                                   {"project_id", "file_path"}),
    routed<&list_project_files>(16, "list_project_files", Mode::Sync,
                                " Lists all files in a project for context attachment",
                                {"project_id"}),
    routed<&save_file_with_dual_format>(
        18, "save_file_with_dual_format", Mode::InOrder,
        " Saves file in dual format: JSON (for editor) and Markdown (for humans)\n The JSON "
        "is saved to \".studio/content/{hash}.json\" in the project and the markdown to the "
        "file's own path. As side effects that are best-effort and never fail the save, it "
        "adds the increase in word count (nothing when the new text has no more words than "
        "the old) to the project's writing-activity records for activity tracking, and it "
        "bumps the project's `updated_at` at most once per 30 seconds through "
        "`DirtyTimestamps`.",
        {"project_id", "file_path", "json_content", "markdown_content", managed("dirty"),
         managed("runtime")}),
    routed<&document_work<&project::watch_document_file>>(
        254, "watch_document_file", Mode::InOrder,
        " Follows a document's file while its view is open\n Every change of the file's text "
        "that this application did not write is announced with the event "
        "\"document-file-changed\" {`projectId`, `filePath`}. Each call is ended by one "
        "`unwatch_document_file`.",
        {"project_id", "file_path", managed("runtime")}),
    routed<&document_work<&project::unwatch_document_file>>(
        255, "unwatch_document_file", Mode::InOrder,
        " Ends one `watch_document_file` of a document's file",
        {"project_id", "file_path", managed("runtime")}),
    routed<&document_work<&files::delete_file_json>>(
        19, "delete_file_json", Mode::InOrder,
        " Deletes the JSON file associated with a markdown file\n Called when a file is "
        "deleted to clean up the JSON storage",
        {"project_id", "file_path", managed("runtime")}),
    routed<&project::ensure_assets_folder>(
        20, "ensure_assets_folder", Mode::Sync,
        " Ensures the assets/images directory exists in the project", {"project_id"}),
    routed<&copy_image_to_project>(
        21, "copy_image_to_project", Mode::InOrder,
        " Copies an image file to the project's assets/images folder\n The result is the "
        "relative path to use in markdown, \"assets/images/{filename}\".",
        {"project_id", "source_path", managed("runtime")}),
    routed<&save_tree_state>(
        46, "save_tree_state", Mode::Sync, " Save or update the UI state for a project's file tree",
        {"project_id", "last_selected_file_path", "expanded_folder_paths", "scroll_position"},
        ErrorRoad::DisplayText),
    routed<&project::get_tree_state>(47, "get_tree_state", Mode::Sync,
                                     " Get the saved UI state for a project's file tree",
                                     {"project_id"}, ErrorRoad::DisplayText),
    routed<&project::clear_tree_state>(48, "clear_tree_state", Mode::Sync,
                                       " Clear the saved UI state for a project's file tree",
                                       {"project_id"}, ErrorRoad::DisplayText),
    routed<&save_project_settings>(49, "save_project_settings", Mode::Sync,
                                   " Save or update project settings (from wizard or settings UI)",
                                   {"input"}, ErrorRoad::DisplayText),
    routed<&get_project_settings>(50, "get_project_settings", Mode::Async, " Get project settings",
                                  {"project_id", managed("runtime")}, ErrorRoad::DisplayText),
    routed<&project::delete_project_settings>(51, "delete_project_settings", Mode::Sync,
                                              " Delete project settings", {"project_id"},
                                              ErrorRoad::DisplayText),
    routed<&create_template>(52, "create_template", Mode::Sync, " Create a new metadata template",
                             {"project_id", "name", "description"}, ErrorRoad::UserSentence),
    routed<&project::get_templates>(
        53, "get_templates", Mode::Sync,
        " Get all templates for a project Auto-seeds templates if none exist", {"project_id"},
        ErrorRoad::UserSentence),
    routed<&project::get_template_with_fields>(
        54, "get_template_with_fields", Mode::Sync, " Get a template with all its fields",
        {"project_id", "template_id"}, ErrorRoad::UserSentence),
    routed<&add_template_field>(
        55, "add_template_field", Mode::Sync, " Add a field to a template",
        {"project_id", "template_id", "field_name", "field_type", "default_value", "sort_order"},
        ErrorRoad::UserSentence),
    routed<&project::delete_template>(56, "delete_template", Mode::Sync,
                                      " Delete a template and all its fields",
                                      {"project_id", "template_id"}, ErrorRoad::UserSentence),
    routed<&save_file_metadata>(
        57, "save_file_metadata", Mode::Sync, " Create or update file metadata entry",
        {"project_id", "file_path", "template_id"}, ErrorRoad::UserSentence),
    routed<&project::get_file_metadata>(58, "get_file_metadata", Mode::Sync,
                                        " Get file metadata with all field values",
                                        {"project_id", "file_path"}, ErrorRoad::UserSentence),
    routed<&save_metadata_field>(59, "save_metadata_field", Mode::Sync,
                                 " Save or update a metadata field value",
                                 {"project_id", "file_path", "field_name", "field_type",
                                  "value_text", "value_number", "value_json"},
                                 ErrorRoad::UserSentence),
    routed<&project::delete_metadata_field>(
        60, "delete_metadata_field", Mode::Sync, " Delete a metadata field",
        {"project_id", "file_path", "field_name"}, ErrorRoad::UserSentence),
    routed<&project::delete_file_metadata>(61, "delete_file_metadata", Mode::Sync,
                                           " Delete all metadata for a file",
                                           {"project_id", "file_path"}, ErrorRoad::UserSentence),
    routed<&save_file_reference>(
        62, "save_file_reference", Mode::Sync, " Save a file reference",
        {"project_id", "source_file", "target_file", "reference_type", "context"},
        ErrorRoad::UserSentence),
    routed<&project::get_file_references>(
        63, "get_file_references", Mode::Sync,
        " Get all references for a file (both incoming and outgoing)", {"project_id", "file_path"},
        ErrorRoad::UserSentence),
    routed<&project::delete_file_references>(64, "delete_file_references", Mode::Sync,
                                             " Delete all references for a specific file",
                                             {"project_id", "file_path"}, ErrorRoad::UserSentence),
    routed<&project::has_incoming_references>(
        65, "has_incoming_references", Mode::Sync,
        " Check if a file has incoming references (used for delete validation)",
        {"project_id", "file_path"}, ErrorRoad::UserSentence),
    routed<&project::get_file_handle>(66, "get_file_handle", Mode::Sync,
                                      " Get the handle for a specific file",
                                      {"project_id", "file_path"}, ErrorRoad::UserSentence),
    routed<&save_file_handle>(67, "save_file_handle", Mode::Sync,
                              " Save or update the handle for a file",
                              {"project_id", "file_path", "handle"}, ErrorRoad::UserSentence),
    routed<&project::delete_file_handle>(68, "delete_file_handle", Mode::Sync,
                                         " Delete the handle for a file",
                                         {"project_id", "file_path"}, ErrorRoad::UserSentence),
    routed<&project::get_all_project_handles>(
        69, "get_all_project_handles", Mode::Sync,
        " Get all handles in the project with their file paths", {"project_id"},
        ErrorRoad::UserSentence),
    routed<&project::validate_handle_unique>(70, "validate_handle_unique", Mode::Sync,
                                             " Validate if a handle is unique (case-insensitive)",
                                             {"project_id", "handle", "current_file_path"},
                                             ErrorRoad::UserSentence),
    routed<&scan_file_references>(
        71, "scan_file_references", Mode::Sync,
        " Scan file content and update references in database This should be called whenever "
        "a file is saved",
        {"project_id", "file_path", "content"}, ErrorRoad::UserSentence),
    routed<&update_chapter_name>(145, "update_chapter_name", Mode::Sync,
                                 " Update the chapter name for a file",
                                 {"project_id", "file_path", "chapter_name"}),
    routed<&reorder_chapters>(
        146, "reorder_chapters", Mode::Sync,
        " Reorder chapters for export. Accepts file_paths in the desired order.",
        {"project_id", "file_paths"}),
    routed<&get_writing_stats>(
        236, "get_writing_stats", Mode::Async,
        " Returns aggregated writing activity stats across all projects for the dashboard.\n "
        "Flushes pending project.updated_at bumps before reading metadata so the result is "
        "current.\n It opens the database of every project once per call.",
        {managed("dirty"), managed("runtime")}),
};

}  // namespace
}  // namespace tolvane::project::commands

namespace tolvane::project {

// The span points into the constant array, which lives as long as the program, so a caller may
// keep it and nothing is copied. The array sits in an unnamed namespace, which makes this function
// the way for other source files to reach it; a new row shows up here without any change, as the
// span takes its length from the array.
std::span<const command::Command> command_table() {
    return commands::COMMANDS;
}

}  // namespace tolvane::project
