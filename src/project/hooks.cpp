#include "project/hooks.hpp"

#include <algorithm>
#include <mutex>
#include <vector>

namespace tolvane::project {

namespace {

// The steps of one announcement. Steps are copied out under the lock and run
// without it, so a step may take as long as it needs (or register another).
template <class Step>
class StepList {
public:
    void add(Step step) {
        const std::lock_guard lock(m_mutex);
        if (std::ranges::find(m_steps, step) == m_steps.end()) m_steps.push_back(step);
    }
    std::vector<Step> snapshot() const {
        const std::lock_guard lock(m_mutex);
        return m_steps;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Step> m_steps;
};

StepList<DocumentsRemovedStep>& documents_removed_steps() {
    static StepList<DocumentsRemovedStep> steps;
    return steps;
}

StepList<SettingsSavedStep>& settings_saved_steps() {
    static StepList<SettingsSavedStep> steps;
    return steps;
}

}  // namespace

void add_documents_removed_step(DocumentsRemovedStep step) {
    documents_removed_steps().add(step);
}

void add_settings_saved_step(SettingsSavedStep step) {
    settings_saved_steps().add(step);
}

void announce_documents_removed(const DocumentsRemoved& removed) {
    for (const DocumentsRemovedStep step : documents_removed_steps().snapshot()) step(removed);
}

void announce_settings_saved(const ProjectSettings& saved) {
    for (const SettingsSavedStep step : settings_saved_steps().snapshot()) step(saved);
}

}  // namespace tolvane::project
