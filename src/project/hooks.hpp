#pragma once
// Steps that modules above the project store add to its operations. The store
// must not call up into them, so it announces what happened and each module
// registers its step at set-up: narration audio goes with removed documents,
// the writing-context files follow saved settings.
//
// Registration: any thread, at any time; registering a step that is already
// there changes nothing, so a module's register function may run more than
// once (every test fixture calls it). Steps run on the thread of the operation,
// in the order they were registered, and never fail: a step reports its own
// problems and the operation keeps its outcome.

#include <span>
#include <string>
#include <string_view>

namespace tolvane::project {

struct ProjectSettings;

enum class RemovalScope {
    // The listed documents went with a tree deletion; their rows are still there.
    Documents,
    // The whole project is about to go: the folder and its database are still
    // there while the steps run, and are removed right after.
    WholeProject,
};

struct DocumentsRemoved {
    std::string_view project_id;
    RemovalScope scope = RemovalScope::Documents;
    // Project-relative paths of the regular files removed; empty for WholeProject.
    std::span<const std::string> file_paths;
};

using DocumentsRemovedStep = void (*)(const DocumentsRemoved& removed);
// Runs after the settings row is stored; `saved` is the save's answer.
using SettingsSavedStep = void (*)(const ProjectSettings& saved);

void add_documents_removed_step(DocumentsRemovedStep step);
void add_settings_saved_step(SettingsSavedStep step);

// Called by the store's operations.
void announce_documents_removed(const DocumentsRemoved& removed);
void announce_settings_saved(const ProjectSettings& saved);

}  // namespace tolvane::project
