// The commands whose bodies exist in this build, each bound to its wrapper.
// Parameter names are the bodies' own (snake_case, injected ones included);
// the catalogue test checks them against the command catalogue.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/command_wrappers.hpp"
#include "app/dispatcher.hpp"
#include "app/install_info.hpp"
#include "app/shutdown.hpp"
#include "app/unbuilt_features.hpp"
#include "documents/pdf/pdf_import.hpp"
#include "documents/speech_text.hpp"
#include "infra/paths.hpp"
#include "infra/telemetry_consent.hpp"
#include "infra/utf8.hpp"
#include "project/chapters.hpp"
#include "project/dirty_timestamps.hpp"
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
#include "storyboard/commands.hpp"

namespace tolvane::app {
namespace {

namespace files = project::files;
using ipc::Mode;
using std::optional;
using std::string;
using std::string_view;

// Bodies whose store functions take a clock or other defaulted parameters.
TextResult<project::Project> create_project(string_view name, string_view user_id) {
    // Naming only two arguments lets the store function's remaining parameters take their
    // defaults. Default arguments are not part of a function's type, so a pointer to the store
    // function itself would show those parameters to the wrapper as ordinary ones.
    return project::create_project(name, user_id);
}
// An absent name goes on as an empty optional, which stays distinct from an empty string.
TextResult<project::Project> update_project(string_view project_id, const optional<string>& name) {
    return project::update_project(project_id, name);
}
// Only the parent path may be absent. It is passed on as it came, so what a missing parent means
// is decided in the store.
TextResult<project::TreeNode> create_tree_node(string_view project_id,
                                               optional<string_view> parent_path, string_view name,
                                               string_view node_type) {
    return files::create_tree_node(project_id, parent_path, name, node_type);
}
// The node is found by its whole old path, but the new value is a name, not a path.
TextResult<project::TreeNode> update_tree_node(string_view project_id, string_view old_path,
                                               string_view new_name) {
    return files::update_tree_node(project_id, old_path, new_name);
}
// Four arguments come from the request and the fifth, the mutable reference, is an injected state.
// The object that the set-up hook manages must reach the store, since exit handling holds the same
// one; a local DirtyTimestamps here would lose the marks.
TextResult<files::FileContentResponse> save_file_with_dual_format(string_view project_id,
                                                                  string_view file_path,
                                                                  string_view json_content,
                                                                  string_view markdown_content,
                                                                  project::DirtyTimestamps& dirty) {
    return files::save_file_with_dual_format(project_id, file_path, json_content, markdown_content,
                                             dirty);
}
// The optional string and vector are taken by value so that they can be moved into the store
// instead of copied again. The scroll position is a plain number and gains nothing from a move.
TextResult<project::ProjectUiState> save_tree_state(
    string_view project_id, optional<string> last_selected_file_path,
    optional<std::vector<string>> expanded_folder_paths, optional<std::int32_t> scroll_position) {
    return project::save_tree_state(project_id, std::move(last_selected_file_path),
                                    std::move(expanded_folder_paths), scroll_position);
}
// The whole request is one struct, so the route lists the single name "input" and not the struct's
// fields.
TextResult<project::ProjectSettings> save_project_settings(
    const project::SaveProjectSettingsInput& input) {
    return project::save_project_settings(input);
}
// Returns a plain value, so this body has no way to report an error to its caller.
project::WritingStats get_writing_stats(project::DirtyTimestamps& dirty) {
    return project::get_writing_stats(dirty);
}
// Injected states are taken by mutable reference; the exit request is only read.
void request_shutdown_exit(ExitRequest& exit) { shutdown_exit(exit); }
// A fixed answer that does not look at the running system, so a port to another platform has to
// change the literal.
string get_platform() {
    return "linux";
}
// The absolute path of a project file; the file need not exist.
TextResult<string> get_project_file_path(string_view project_id, string_view file_path) {
    // The id is checked before project_dir builds a directory from it, so a refused id never
    // becomes part of a path. The message quotes the id as it was received.
    if (!paths::is_valid_project_id(project_id)) {
        return std::unexpected("Invalid project id '" + string(project_id) + "'");
    }
    // An unresolvable path leaves the function here with the resolver's error; the conversion
    // below sees only a resolved path.
    auto resolved = TRY(paths::resolve_project_path(paths::project_dir(project_id), file_path));
    // A Linux path may hold bytes that are not valid UTF-8, while the answer has to be text. For
    // such a path the lossy conversion gives a string that no longer names the file exactly; a
    // valid UTF-8 path is unchanged.
    return utf8::to_lossy(resolved.string());
}
// The return type decides which error form the wrapper sees. The bodies for templates, metadata,
// references and handles use Result, while those for projects, the tree and chapters use
// TextResult, so the two are not interchangeable when a forwarder is copied.
Result<project::MetadataTemplate> create_template(string_view project_id, string_view name,
                                                  optional<string> description) {
    return project::create_template(project_id, name, std::move(description));
}
// The body receives a FieldType, not text, so the request's value has been converted before this
// runs. The default value and the sort order may each be absent.
Result<project::TemplateField> add_template_field(string_view project_id, string_view template_id,
                                                  string_view field_name,
                                                  project::FieldType field_type,
                                                  optional<string> default_value,
                                                  optional<std::int32_t> sort_order) {
    return project::add_template_field(project_id, template_id, field_name, field_type,
                                       std::move(default_value), sort_order);
}
Result<project::FileMetadata> save_file_metadata(string_view project_id, string_view file_path,
                                                 optional<string> template_id) {
    return project::save_file_metadata(project_id, file_path, std::move(template_id));
}
// The value has three optional slots: text, number and JSON. They are handed on unchanged together
// with field_type, with no check here that the filled slot fits the type.
Result<project::MetadataField> save_metadata_field(string_view project_id, string_view file_path,
                                                   string_view field_name,
                                                   project::FieldType field_type,
                                                   optional<string> value_text,
                                                   optional<double> value_number,
                                                   optional<string> value_json) {
    return project::save_metadata_field(project_id, file_path, field_name, field_type,
                                        std::move(value_text), value_number, std::move(value_json));
}
// Source and target have the same type, so swapping them in this call or in SAVE_FILE_REFERENCE
// would still compile and would turn the reference round.
Result<project::FileReference> save_file_reference(string_view project_id, string_view source_file,
                                                   string_view target_file,
                                                   string_view reference_type,
                                                   optional<string> context) {
    return project::save_file_reference(project_id, source_file, target_file, reference_type,
                                        std::move(context));
}
// The text comes in as an argument beside the path, so a caller can pass an edit that is not saved
// yet.
Result<std::vector<project::ParsedReference>> scan_file_references(string_view project_id,
                                                                   string_view file_path,
                                                                   string_view content) {
    return project::scan_file_references(project_id, file_path, content);
}
Result<void> save_file_handle(string_view project_id, string_view file_path, string_view handle) {
    return project::save_file_handle(project_id, file_path, handle);
}
// The vector's order is the request itself and is passed on untouched; sorting it or removing
// entries here would change the result.
TextResult<void> reorder_chapters(string_view project_id, const std::vector<string>& file_paths) {
    return project::reorder_chapters(project_id, file_paths);
}
TextResult<void> update_chapter_name(string_view project_id, string_view file_path,
                                     string_view chapter_name) {
    return project::update_chapter_name(project_id, file_path, chapter_name);
}

// The views point at string literals, which live as long as the program. N has to match the number
// of names: too many fail to compile, but too few leave empty views at the end, so Names<3> with
// two strings would have "" as its third name.
template <std::size_t N>
using Names = std::array<string_view, N>;

constexpr Names<0> NONE{};
// A list is shared by the routes whose bodies use the same names in the same order. Changing one
// here changes all of those routes, so a body whose parameter gets a new name needs a list of its
// own.
constexpr Names<1> PROJECT_ID{"project_id"};
constexpr Names<2> PROJECT_FILE{"project_id", "file_path"};
constexpr Names<2> CREATE_PROJECT{"name", "user_id"};
constexpr Names<2> UPDATE_PROJECT{"project_id", "name"};
// A function pointer carries no parameter names, so position is what ties a name to its parameter.
// Here the second name belongs to the optional parent_path and the fourth to node_type; reordering
// the list without the body would hand values to the wrong parameters.
constexpr Names<4> CREATE_TREE_NODE{"project_id", "parent_path", "name", "node_type"};
constexpr Names<3> UPDATE_TREE_NODE{"project_id", "old_path", "new_name"};
// The same shape as PROJECT_FILE, but the second name differs, so the two lists cannot stand in
// for each other.
constexpr Names<2> DELETE_TREE_NODE{"project_id", "node_path"};
// Holds the same names as SCAN, yet each list serves one route, so either can change without
// touching the other.
constexpr Names<3> UPDATE_FILE_CONTENT{"project_id", "file_path", "content"};
// The injected state takes a place too: five names for five parameters, though the request
// supplies four.
constexpr Names<5> SAVE_DUAL{"project_id", "file_path", "json_content", "markdown_content",
                             "dirty"};
// No project id goes with this path, unlike the other file commands.
constexpr Names<1> FILE_PATH{"file_path"};
constexpr Names<3> CREATE_TEMPLATE{"project_id", "name", "description"};
constexpr Names<2> TEMPLATE{"project_id", "template_id"};
constexpr Names<6> ADD_TEMPLATE_FIELD{"project_id", "template_id",   "field_name",
                                      "field_type", "default_value", "sort_order"};
constexpr Names<3> SAVE_FILE_METADATA{"project_id", "file_path", "template_id"};
// Seven names for seven parameters; the three optional value slots come last, in the order text,
// number, JSON.
constexpr Names<7> SAVE_METADATA_FIELD{"project_id", "file_path",    "field_name", "field_type",
                                       "value_text", "value_number", "value_json"};
constexpr Names<3> FIELD_NAME{"project_id", "file_path", "field_name"};
constexpr Names<5> SAVE_FILE_REFERENCE{"project_id", "source_file", "target_file", "reference_type",
                                       "context"};
constexpr Names<3> FILE_HANDLE{"project_id", "file_path", "handle"};
// The handle stands before the path here, while in FILE_HANDLE it stands after it.
constexpr Names<3> HANDLE_UNIQUE{"project_id", "handle", "current_file_path"};
constexpr Names<3> SCAN{"project_id", "file_path", "content"};
constexpr Names<3> CHAPTER_NAME{"project_id", "file_path", "chapter_name"};
// The plural name is one parameter that carries a whole list of paths.
constexpr Names<2> REORDER{"project_id", "file_paths"};
constexpr Names<2> SOURCE{"project_id", "source_path"};
constexpr Names<3> IMPORT_PDF{"project_id", "source_path", "destination_name"};
constexpr Names<4> SAVE_TREE_STATE{"project_id", "last_selected_file_path", "expanded_folder_paths",
                                   "scroll_position"};
// Serves the bodies that take one input struct, in the project settings and throughout the
// storyboard commands. A new field in such a struct needs no change here.
constexpr Names<1> INPUT{"input"};
constexpr Names<1> CONTENT{"content"};
constexpr Names<2> ASSET{"project_id", "asset_id"};
// The second name is plain "id", where assets, shots and items use a prefixed one.
constexpr Names<2> CATEGORY{"project_id", "id"};
constexpr Names<2> SHOT{"project_id", "shot_id"};
// One letter apart from SHOT: this list selects shots by file, SHOT selects one by its id.
constexpr Names<2> SHOTS{"project_id", "file_path"};
constexpr Names<3> SPLIT{"project_id", "shot_id", "split_secs"};
constexpr Names<2> ITEM{"project_id", "item_id"};
// This list and STATE name injected parameters only, so their routes need nothing from the
// request.
constexpr Names<1> DIRTY{"dirty"};
constexpr Names<1> STATE{"state"};
constexpr Names<1> APP{"app"};
constexpr Names<1> CONSENT{"consent"};
constexpr Names<1> VOICE_NAME{"voice_name"};
constexpr Names<2> VOICE_DEMO{"voice_name", "r2_path"};
constexpr Names<5> MLX_GENERATE{"text", "ref_audio_path", "output_path", "max_tokens", "voice_id"};
constexpr Names<1> VARIANT{"variant"};
constexpr Names<8> FLUX{"prompt", "width",          "height", "num_steps",
                        "seed",   "guidance_scale", "loras",  "variant"};
// FLUX with reference_images put in before loras, which makes nine names instead of eight. A
// parameter added to both bodies has to be added to both lists.
constexpr Names<9> FLUX_IMG2IMG{"prompt",           "width", "height",
                                "num_steps",        "seed",  "guidance_scale",
                                "reference_images", "loras", "variant"};

// Builds both functions of a route from one body, so a row cannot pair the wrapper of one command
// with the argument shapes of another. The body is a template argument and not a stored pointer,
// which makes it part of the instantiated function; the table then needs plain function pointers
// and no captured state.
template <auto Body>
struct Bound {
    // Each body gets its own instance of invoke, yet all instances share the type WrapperFn. That
    // is what lets bodies with different parameters and results stand in one array.
    WrapperFn wrapper = &invoke<Body>;
    ArgumentShapesFn shapes = &argument_shapes<Body>;
};
// A variable template, so a row can write wrap<&body> without a call. Each body gives a different
// Bound type, which is why route takes its last argument as auto.
template <auto Body>
constexpr Bound<Body> wrap{};

// Drops the body's type and keeps two function pointers, so every row becomes the same Route. The
// span does not own the names: the array passed in has to outlive the Route, as the constants
// above do. A temporary array in a row would be rejected at compile time, because ROUTES is
// constexpr.
constexpr Route route(std::string_view name, Mode mode, std::span<const string_view> parameters,
                      auto bound) {
    // Filled by position, so the order here has to follow the order in which Route takes its
    // values.
    return {name, mode, parameters, bound.wrapper, bound.shapes};
}

// A row ties together a command name, a mode, a name list and a body, and route does not compare
// the list with the body. A changed body therefore needs its list checked by hand:
// create_tree_node has four parameters and four names. Store functions whose parameters all belong
// to the command are bound directly; the others go through the forwarders above. The Async rows
// are the two shutdown commands and most of the last group, where several commands also share one
// body, such as codec_mlx_unavailable for both deleting and downloading models.
constexpr Route ROUTES[] = {
    route("get_platform", Mode::Sync, NONE, wrap<&get_platform>),
    route("get_install_info", Mode::Sync, NONE, wrap<&get_install_info>),
    route("shutdown_prepare", Mode::Async, STATE, wrap<&shutdown_prepare>),
    route("shutdown_exit", Mode::Async, APP, wrap<&request_shutdown_exit>),
    route("create_project", Mode::Sync, CREATE_PROJECT, wrap<&create_project>),
    route("list_projects", Mode::Sync, NONE, wrap<&project::list_projects>),
    route("get_project", Mode::Sync, PROJECT_ID, wrap<&project::get_project>),
    route("get_project_with_tree", Mode::Sync, PROJECT_ID, wrap<&project::get_project_with_tree>),
    route("update_project", Mode::Sync, UPDATE_PROJECT, wrap<&update_project>),
    route("delete_project", Mode::Sync, PROJECT_ID, wrap<&project::delete_project>),
    route("create_tree_node", Mode::Sync, CREATE_TREE_NODE, wrap<&create_tree_node>),
    route("update_tree_node", Mode::Sync, UPDATE_TREE_NODE, wrap<&update_tree_node>),
    route("delete_tree_node", Mode::Sync, DELETE_TREE_NODE, wrap<&files::delete_tree_node>),
    route("get_tree", Mode::Sync, PROJECT_ID, wrap<&files::get_tree>),
    route("get_file_content", Mode::Sync, PROJECT_FILE, wrap<&files::get_file_content>),
    route("update_file_content", Mode::Sync, UPDATE_FILE_CONTENT,
          wrap<&files::update_file_content>),
    route("read_file_content_for_chat", Mode::Sync, FILE_PATH,
          wrap<&files::read_file_content_for_chat>),
    route("list_project_files", Mode::Sync, PROJECT_ID, wrap<&files::list_project_files>),
    route("get_file_content_with_json", Mode::Sync, PROJECT_FILE,
          wrap<&files::get_file_content_with_json>),
    route("save_file_with_dual_format", Mode::Sync, SAVE_DUAL, wrap<&save_file_with_dual_format>),
    route("delete_file_json", Mode::Sync, PROJECT_FILE, wrap<&files::delete_file_json>),
    route("get_telemetry_consent", Mode::Sync, NONE,
          wrap<&infra::telemetry::get_telemetry_consent>),
    route("set_telemetry_consent", Mode::Sync, CONSENT,
          wrap<&infra::telemetry::set_telemetry_consent>),
    route("save_tree_state", Mode::Sync, SAVE_TREE_STATE, wrap<&save_tree_state>),
    route("get_tree_state", Mode::Sync, PROJECT_ID, wrap<&project::get_tree_state>),
    route("clear_tree_state", Mode::Sync, PROJECT_ID, wrap<&project::clear_tree_state>),
    route("save_project_settings", Mode::Sync, INPUT, wrap<&save_project_settings>),
    route("get_project_settings", Mode::Sync, PROJECT_ID, wrap<&project::get_project_settings>),
    route("delete_project_settings", Mode::Sync, PROJECT_ID,
          wrap<&project::delete_project_settings>),
    route("get_writing_stats", Mode::Sync, DIRTY, wrap<&get_writing_stats>),
    route("get_tts_content", Mode::Sync, CONTENT, wrap<&documents::get_tts_content>),
    route("get_project_file_path", Mode::Sync, PROJECT_FILE, wrap<&get_project_file_path>),
    route("ensure_assets_folder", Mode::Sync, PROJECT_ID, wrap<&project::ensure_assets_folder>),
    route("copy_image_to_project", Mode::Sync, SOURCE, wrap<&project::copy_image_to_project>),
    route("import_pdf_to_markdown", Mode::Sync, IMPORT_PDF,
          wrap<&documents::import_pdf_to_markdown>),
    route("create_template", Mode::Sync, CREATE_TEMPLATE, wrap<&create_template>),
    route("get_templates", Mode::Sync, PROJECT_ID, wrap<&project::get_templates>),
    route("get_template_with_fields", Mode::Sync, TEMPLATE,
          wrap<&project::get_template_with_fields>),
    route("add_template_field", Mode::Sync, ADD_TEMPLATE_FIELD, wrap<&add_template_field>),
    route("delete_template", Mode::Sync, TEMPLATE, wrap<&project::delete_template>),
    route("save_file_metadata", Mode::Sync, SAVE_FILE_METADATA, wrap<&save_file_metadata>),
    route("get_file_metadata", Mode::Sync, PROJECT_FILE, wrap<&project::get_file_metadata>),
    route("save_metadata_field", Mode::Sync, SAVE_METADATA_FIELD, wrap<&save_metadata_field>),
    route("delete_metadata_field", Mode::Sync, FIELD_NAME, wrap<&project::delete_metadata_field>),
    route("delete_file_metadata", Mode::Sync, PROJECT_FILE, wrap<&project::delete_file_metadata>),
    route("save_file_reference", Mode::Sync, SAVE_FILE_REFERENCE, wrap<&save_file_reference>),
    route("get_file_references", Mode::Sync, PROJECT_FILE, wrap<&project::get_file_references>),
    route("delete_file_references", Mode::Sync, PROJECT_FILE,
          wrap<&project::delete_file_references>),
    route("has_incoming_references", Mode::Sync, PROJECT_FILE,
          wrap<&project::has_incoming_references>),
    route("get_file_handle", Mode::Sync, PROJECT_FILE, wrap<&project::get_file_handle>),
    route("save_file_handle", Mode::Sync, FILE_HANDLE, wrap<&save_file_handle>),
    route("delete_file_handle", Mode::Sync, PROJECT_FILE, wrap<&project::delete_file_handle>),
    route("get_all_project_handles", Mode::Sync, PROJECT_ID,
          wrap<&project::get_all_project_handles>),
    route("validate_handle_unique", Mode::Sync, HANDLE_UNIQUE,
          wrap<&project::validate_handle_unique>),
    route("scan_file_references", Mode::Sync, SCAN, wrap<&scan_file_references>),
    route("update_chapter_name", Mode::Sync, CHAPTER_NAME, wrap<&update_chapter_name>),
    route("reorder_chapters", Mode::Sync, REORDER, wrap<&reorder_chapters>),
    // Storyboard: assets, sections, shots and shot items.
    route("list_assets", Mode::Sync, PROJECT_ID, wrap<&storyboard::commands::list_assets>),
    route("get_asset", Mode::Sync, ASSET, wrap<&storyboard::commands::get_asset>),
    route("create_asset", Mode::Sync, INPUT, wrap<&storyboard::commands::create_asset>),
    route("create_asset_version", Mode::Sync, INPUT,
          wrap<&storyboard::commands::create_asset_version>),
    route("snapshot_asset_version", Mode::Sync, INPUT,
          wrap<&storyboard::commands::snapshot_asset_version>),
    route("update_asset", Mode::Sync, INPUT, wrap<&storyboard::commands::update_asset>),
    route("update_asset_version", Mode::Sync, INPUT,
          wrap<&storyboard::commands::update_asset_version>),
    route("update_asset_version_template_state", Mode::Sync, INPUT,
          wrap<&storyboard::commands::update_asset_version_template_state>),
    route("update_asset_version_label", Mode::Sync, INPUT,
          wrap<&storyboard::commands::update_asset_version_label>),
    route("delete_asset", Mode::Sync, ASSET, wrap<&storyboard::commands::delete_asset>),
    route("delete_asset_version", Mode::Sync, INPUT,
          wrap<&storyboard::commands::delete_asset_version>),
    route("list_asset_categories", Mode::Sync, PROJECT_ID,
          wrap<&storyboard::commands::list_asset_categories>),
    route("create_asset_category", Mode::Sync, INPUT,
          wrap<&storyboard::commands::create_asset_category>),
    route("update_asset_category", Mode::Sync, INPUT,
          wrap<&storyboard::commands::update_asset_category>),
    route("reorder_asset_categories", Mode::Sync, INPUT,
          wrap<&storyboard::commands::reorder_asset_categories>),
    route("delete_asset_category", Mode::Sync, CATEGORY,
          wrap<&storyboard::commands::delete_asset_category>),
    route("list_storyboard_shots", Mode::Sync, SHOTS,
          wrap<&storyboard::commands::list_storyboard_shots>),
    route("get_storyboard_shot", Mode::Sync, SHOT,
          wrap<&storyboard::commands::get_storyboard_shot>),
    route("create_storyboard_shot", Mode::Sync, INPUT,
          wrap<&storyboard::commands::create_storyboard_shot>),
    route("update_storyboard_shot", Mode::Sync, INPUT,
          wrap<&storyboard::commands::update_storyboard_shot>),
    route("clear_storyboard_shot_bindings", Mode::Sync, INPUT,
          wrap<&storyboard::commands::clear_storyboard_shot_bindings>),
    route("set_shot_pair_split", Mode::Sync, SPLIT,
          wrap<&storyboard::commands::set_shot_pair_split>),
    route("update_storyboard_shot_anchor", Mode::Sync, INPUT,
          wrap<&storyboard::commands::update_storyboard_shot_anchor>),
    route("delete_storyboard_shot", Mode::Sync, SHOT,
          wrap<&storyboard::commands::delete_storyboard_shot>),
    route("list_storyboard_shot_items", Mode::Sync, SHOT,
          wrap<&storyboard::commands::list_storyboard_shot_items>),
    route("add_storyboard_shot_item", Mode::Sync, INPUT,
          wrap<&storyboard::commands::add_storyboard_shot_item>),
    route("update_storyboard_shot_item", Mode::Sync, INPUT,
          wrap<&storyboard::commands::update_storyboard_shot_item>),
    route("delete_storyboard_shot_item", Mode::Sync, ITEM,
          wrap<&storyboard::commands::delete_storyboard_shot_item>),
    // Features this build does not carry: fixed answers after decoding.
    route("codec_mlx_check_models", Mode::Async, NONE, wrap<&unbuilt::codec_mlx_check_models>),
    route("codec_mlx_delete_models", Mode::Async, NONE, wrap<&unbuilt::codec_mlx_unavailable>),
    route("codec_mlx_list_voices", Mode::Sync, NONE, wrap<&unbuilt::codec_mlx_list_voices>),
    route("codec_mlx_delete_voice", Mode::Sync, VOICE_NAME, wrap<&unbuilt::codec_mlx_delete_voice>),
    route("codec_mlx_download_voice_demo", Mode::Async, VOICE_DEMO,
          wrap<&unbuilt::codec_mlx_download_voice_demo>),
    route("codec_mlx_download_voice", Mode::Async, VOICE_NAME,
          wrap<&unbuilt::codec_mlx_delete_voice>),
    route("codec_mlx_download_models", Mode::Async, NONE, wrap<&unbuilt::codec_mlx_unavailable>),
    route("codec_mlx_generate", Mode::Async, MLX_GENERATE, wrap<&unbuilt::codec_mlx_generate>),
    route("flux_list_loras", Mode::Async, NONE, wrap<&unbuilt::flux_list_loras>),
    route("flux_check_models", Mode::Async, VARIANT, wrap<&unbuilt::flux_check_models>),
    route("flux_generate", Mode::Async, FLUX, wrap<&unbuilt::flux_generate>),
    route("flux_generate_img2img", Mode::Async, FLUX_IMG2IMG,
          wrap<&unbuilt::flux_generate_img2img>),
    route("denoise_download", Mode::Async, NONE, wrap<&unbuilt::local_imagegen_unavailable>),
    route("denoise_delete", Mode::Async, NONE, wrap<&unbuilt::denoise_delete>),
    route("denoise_status", Mode::Async, NONE, wrap<&unbuilt::denoise_status>),
};

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run and
// callers may keep it. The rows are fixed at compile time; nothing can add a route at run time.
std::span<const Route> routes() {
    return ROUTES;
}

}  // namespace tolvane::app
