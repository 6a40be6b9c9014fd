#pragma once
// The project's two writing-context files in its ".studio" folder: the inline
// context ("llm_inline_context.md", the prompt template of inline suggestions)
// and the chat context ("llm_chat_context.md"). A missing file is created with
// a default text composed from the project's settings, and so is one that is
// blank or not UTF-8.
//
// A project id becomes a path only through the project check: an id that is
// not one plain path component, or names no existing project, is NotFound
// "Project '{id}' not found" and nothing is read, written or removed.
//
// Threads: any thread; no lock is taken around the files (the last write wins).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <boost/describe/enum.hpp>

#include "infra/result.hpp"

namespace tolvane::project {
struct ProjectSettings;
}

namespace tolvane::local_llm::llm_context {

// Written as declared: "Inline", "Chat".
enum class ContextType { Inline, Chat };
BOOST_DESCRIBE_ENUM(ContextType, Inline, Chat)

std::string_view context_file_name(ContextType type);

// The default text of a context file: fixed lines for the type plus the tone,
// genre and focus lines that the settings' ai_style, genre and template pick.
// Without settings only the fixed lines.
std::string default_context_text(ContextType type,
                                 const std::optional<project::ProjectSettings>& settings);

// The file's text when it holds a non-white-space character (as read, not
// trimmed); otherwise the default, written over the file (its folder created
// when missing) and returned. Settings that cannot be read count as none.
// Errors: the project check's NotFound; the IoError of the folder or the write.
Result<std::string> load_llm_context(std::string_view project_id, ContextType type);

// Writes `content` over the file, its folder created when missing. An empty
// content is stored as it is; the next load writes the default again.
// Errors: the project check's NotFound; the IoError of the folder or the write.
Result<void> save_llm_context(std::string_view project_id, ContextType type,
                              std::string_view content);

// Removes the file when it exists, then loads, which writes the default.
// Errors: the project check's NotFound; the IoError of the removal; load's.
Result<std::string> reset_llm_context(std::string_view project_id, ContextType type);

// Creates the file with its default text when its metadata cannot be read; an
// existing file is never rewritten. Never fails: any failure (the project has
// no folder, the folder or file cannot be written) is logged at WARN under
// "studio_lib::local_llm::llm_context" and dropped. It never creates the
// project's own folder.
void ensure_context_file(std::string_view project_id, ContextType type);

// Has the project store ensure both files after every settings save, so that a
// new file reflects the saved settings. Any thread; repeated calls register once.
void register_context_files_on_settings_save();

}  // namespace tolvane::local_llm::llm_context
