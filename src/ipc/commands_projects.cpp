// Signatures of the projects commands.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ipc/command_catalogue.hpp"
#include "ipc/command_describe.hpp"
#include "project/file_contents.hpp"
#include "project/file_listing.hpp"
#include "project/project.hpp"
#include "project/project_settings.hpp"
#include "project/projects.hpp"
#include "project/tree_node.hpp"
#include "project/tree_ui_state.hpp"
#include "project/writing_stats.hpp"

namespace tolvane::ipc {
namespace {

constexpr Argument create_project_args[] = {{"name"}, {"user_id"}};
constexpr Argument get_project_args[] = {{"project_id"}};
constexpr Argument get_project_with_tree_args[] = {{"project_id"}};
constexpr Argument update_project_args[] = {{"project_id"}, {"name"}};
constexpr Argument delete_project_args[] = {{"project_id"}};
constexpr Argument create_tree_node_args[] = {
    {"project_id"}, {"parent_path"}, {"name"}, {"node_type"}};
constexpr Argument update_tree_node_args[] = {{"project_id"}, {"old_path"}, {"new_name"}};
constexpr Argument delete_tree_node_args[] = {{"project_id"}, {"node_path"}};
constexpr Argument get_tree_args[] = {{"project_id"}};
constexpr Argument get_file_content_args[] = {{"project_id"}, {"file_path"}};
constexpr Argument update_file_content_args[] = {{"project_id"}, {"file_path"}, {"content"}};
constexpr Argument read_file_content_for_chat_args[] = {{"file_path"}};
constexpr Argument get_project_file_path_args[] = {{"project_id"}, {"file_path"}};
constexpr Argument list_project_files_args[] = {{"project_id"}};
constexpr Argument get_file_content_with_json_args[] = {{"project_id"}, {"file_path"}};
constexpr Argument save_file_with_dual_format_args[] = {
    {"project_id"}, {"file_path"}, {"json_content"}, {"markdown_content"}};
constexpr Argument delete_file_json_args[] = {{"project_id"}, {"file_path"}};
constexpr Argument ensure_assets_folder_args[] = {{"project_id"}};
constexpr Argument copy_image_to_project_args[] = {{"project_id"}, {"source_path"}};
constexpr Argument import_pdf_to_markdown_args[] = {
    {"project_id"}, {"source_path"}, {"destination_name"}};
constexpr Argument save_tree_state_args[] = {
    {"project_id"}, {"last_selected_file_path"}, {"expanded_folder_paths"}, {"scroll_position"}};
constexpr Argument get_tree_state_args[] = {{"project_id"}};
constexpr Argument clear_tree_state_args[] = {{"project_id"}};
constexpr Argument save_project_settings_args[] = {{"input"}};
constexpr Argument get_project_settings_args[] = {{"project_id"}};
constexpr Argument delete_project_settings_args[] = {{"project_id"}};
constexpr Argument format_markdown_args[] = {{"content"}};

constexpr CommandLine LINES[] = {
    {2, "create_project", Mode::Sync, "project store",
     " Creates a new project with the given name and user_id",
     std::span<const Argument>(create_project_args),
     &describe<Fallible<tolvane::project::Project>, std::string, std::string>},
    {3, "list_projects", Mode::Sync, "project store", " Lists all projects on this device",
     std::span<const Argument>(), &describe<Fallible<std::vector<tolvane::project::Project>>>},
    {4, "get_project", Mode::Sync, "project store", " Gets a single project by ID",
     std::span<const Argument>(get_project_args),
     &describe<Fallible<tolvane::project::Project>, std::string>},
    {5, "get_project_with_tree", Mode::Sync, "project store",
     " Gets a project with its complete file tree",
     std::span<const Argument>(get_project_with_tree_args),
     &describe<Fallible<tolvane::project::ProjectWithTree>, std::string>},
    {6, "update_project", Mode::Sync, "project store",
     " Updates project metadata (currently only name)",
     std::span<const Argument>(update_project_args),
     &describe<Fallible<tolvane::project::Project>, std::string, std::optional<std::string>>},
    {7, "delete_project", Mode::Sync, "project store", " Deletes a project and all its contents",
     std::span<const Argument>(delete_project_args), &describe<Fallible<Unit>, std::string>},
    {8, "create_tree_node", Mode::Sync, "project store",
     " Creates a new file or folder in the project tree",
     std::span<const Argument>(create_tree_node_args),
     &describe<Fallible<tolvane::project::TreeNode>, std::string, std::optional<std::string>,
               std::string, std::string>},
    {9, "update_tree_node", Mode::Sync, "project store",
     " Renames a file or folder in the project tree",
     std::span<const Argument>(update_tree_node_args),
     &describe<Fallible<tolvane::project::TreeNode>, std::string, std::string, std::string>},
    {10, "delete_tree_node", Mode::Sync, "project store",
     " Deletes a file or folder from the project tree",
     std::span<const Argument>(delete_tree_node_args),
     &describe<Fallible<Unit>, std::string, std::string>},
    {11, "get_tree", Mode::Sync, "project store", " Gets the file tree for a project",
     std::span<const Argument>(get_tree_args),
     &describe<Fallible<std::vector<tolvane::project::TreeNode>>, std::string>},
    {12, "get_file_content", Mode::Sync, "project store",
     " Reads the content of a file in a project\n The response's `node_id` is a version 4 UUID "
     "generated anew on every call, and its `version` is always 1.",
     std::span<const Argument>(get_file_content_args),
     &describe<Fallible<tolvane::project::files::FileContentResponse>, std::string, std::string>},
    {13, "update_file_content", Mode::Sync, "project store",
     " Updates the content of a file in a project\n The response carries the written content, a "
     "version 4 UUID generated anew as `node_id`, and `version` 1.",
     std::span<const Argument>(update_file_content_args),
     &describe<Fallible<tolvane::project::files::FileContentResponse>, std::string, std::string,
               std::string>},
    {14, "read_file_content_for_chat", Mode::Sync, "project store",
     " Reads file content for chat context attachment\n Validates file size (max 1MB) and checks "
     "if file is text-based",
     std::span<const Argument>(read_file_content_for_chat_args),
     &describe<Fallible<std::tuple<std::string, std::string, std::uint64_t>>, std::string>},
    {15, "get_project_file_path", Mode::Sync, "shell",
     " Gets the full absolute path for a file in a project",
     std::span<const Argument>(get_project_file_path_args),
     &describe<Fallible<std::string>, std::string, std::string>},
    {16, "list_project_files", Mode::Sync, "project store",
     " Lists all files in a project for context attachment",
     std::span<const Argument>(list_project_files_args),
     &describe<Fallible<std::vector<tolvane::project::files::ProjectFile>>, std::string>},
    {17, "get_file_content_with_json", Mode::Sync, "shell",
     " Reads file content along with its JSON representation if available\n Returns both the "
     "human-readable file (markdown) and the Tiptap JSON.\n When the file has no JSON (a legacy "
     "file), `has_json` is false and `json_content` is null.",
     std::span<const Argument>(get_file_content_with_json_args),
     &describe<Fallible<tolvane::project::files::FileContentWithJsonResponse>, std::string,
               std::string>},
    {18, "save_file_with_dual_format", Mode::Sync, "project store",
     " Saves file in dual format: JSON (for editor) and Markdown (for humans)\n The JSON is saved "
     "to \".studio/content/{hash}.json\" in the project and the markdown to the file's own path. "
     "As side effects that are best-effort and never fail the save, it adds the increase in word "
     "count (nothing when the new text has no more words than the old) to the project's "
     "writing-activity records for activity tracking, and it bumps the project's `updated_at` at "
     "most once per 30 seconds through `DirtyTimestamps`.",
     std::span<const Argument>(save_file_with_dual_format_args),
     &describe<Fallible<tolvane::project::files::FileContentResponse>, std::string, std::string,
               std::string, std::string>},
    {19, "delete_file_json", Mode::Sync, "project store",
     " Deletes the JSON file associated with a markdown file\n Called when a file is deleted to "
     "clean up the JSON storage",
     std::span<const Argument>(delete_file_json_args),
     &describe<Fallible<Unit>, std::string, std::string>},
    {20, "ensure_assets_folder", Mode::Sync, "project store",
     " Ensures the assets/images directory exists in the project",
     std::span<const Argument>(ensure_assets_folder_args),
     &describe<Fallible<std::string>, std::string>},
    {21, "copy_image_to_project", Mode::Sync, "project store",
     " Copies an image file to the project's assets/images folder\n The result is the relative "
     "path to use in markdown, \"assets/images/{filename}\".",
     std::span<const Argument>(copy_image_to_project_args),
     &describe<Fallible<std::string>, std::string, std::string>},
    {22, "import_pdf_to_markdown", Mode::Sync, "project store",
     " Imports a PDF file, converts it to markdown, and saves it to the project\n `project_id` is "
     "the project's UUID, `source_path` the absolute path of the PDF file, `destination_name` the "
     "desired file name with or without the \".md\" extension; the result is the relative path of "
     "the created markdown file, for example \"Chapter 1.md\".",
     std::span<const Argument>(import_pdf_to_markdown_args),
     &describe<Fallible<std::string>, std::string, std::string, std::string>},
    {46, "save_tree_state", Mode::Sync, "project store",
     " Save or update the UI state for a project's file tree",
     std::span<const Argument>(save_tree_state_args),
     &describe<Fallible<tolvane::project::ProjectUiState>, std::string, std::optional<std::string>,
               std::optional<std::vector<std::string>>, std::optional<std::int32_t>>},
    {47, "get_tree_state", Mode::Sync, "project store",
     " Get the saved UI state for a project's file tree",
     std::span<const Argument>(get_tree_state_args),
     &describe<Fallible<std::optional<tolvane::project::ProjectUiState>>, std::string>},
    {48, "clear_tree_state", Mode::Sync, "project store",
     " Clear the saved UI state for a project's file tree",
     std::span<const Argument>(clear_tree_state_args), &describe<Fallible<Unit>, std::string>},
    {49, "save_project_settings", Mode::Sync, "project store",
     " Save or update project settings (from wizard or settings UI)",
     std::span<const Argument>(save_project_settings_args),
     &describe<Fallible<tolvane::project::ProjectSettings>,
               tolvane::project::SaveProjectSettingsInput>},
    {50, "get_project_settings", Mode::Sync, "project store", " Get project settings",
     std::span<const Argument>(get_project_settings_args),
     &describe<Fallible<std::optional<tolvane::project::ProjectSettings>>, std::string>},
    {51, "delete_project_settings", Mode::Sync, "project store", " Delete project settings",
     std::span<const Argument>(delete_project_settings_args),
     &describe<Fallible<Unit>, std::string>},
    {151, "format_markdown", Mode::Sync, "shell",
     " Formats markdown content as CommonMark with the GitHub Flavored Markdown extensions: it "
     "parses the markdown, normalises it and converts it to HTML for the TipTap editor; the result "
     "is that HTML.",
     std::span<const Argument>(format_markdown_args),
     &describe<Fallible<std::string>, std::string>},
    {236, "get_writing_stats", Mode::Sync, "project store",
     " Returns aggregated writing activity stats across all projects for the dashboard.\n Flushes "
     "pending project.updated_at bumps before reading metadata so the result is current.\n It "
     "opens the database of every project once per call.",
     std::span<const Argument>(), &describe<Fallible<tolvane::project::WritingStats>>},
};

}  // namespace

std::span<const CommandLine> projects_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
