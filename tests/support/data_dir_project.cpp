/*
 * Sets the variable in the initialisers, before the body writes the project, because the project's
 * path depends on it.
 */
#include "support/data_dir_project.hpp"

#include "infra/paths.hpp"
#include "support/bare_project.hpp"

namespace tolvane::testing {

DataDirProject::DataDirProject(std::string project_id)
    : m_env("TOLVANE_DATA_DIR", m_data.path().string()), m_id(std::move(project_id)) {
    make_bare_project(m_id);
}

std::filesystem::path DataDirProject::project() const {
    return paths::project_dir(m_id);
}

}  // namespace tolvane::testing
