#pragma once
// A data directory of its own (TOLVANE_DATA_DIR) holding one bare project,
// for suites that work on a project's files. Restores the variable and
// removes everything when it dies.

#include <filesystem>
#include <string>
#include <string_view>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::testing {

class DataDirProject {
public:
    explicit DataDirProject(std::string project_id = "p1");

    const std::string& id() const { return m_id; }
    // The project's folder.
    std::filesystem::path project() const;
    // A folder of the data directory outside every project.
    std::filesystem::path outside() const { return m_data / "outside"; }
    const std::filesystem::path& data() const { return m_data.path(); }

private:
    TempDir m_data;
    ScopedEnv m_env;
    std::string m_id;
};

}  // namespace tolvane::testing
