#pragma once
// A data directory in a temporary folder holding one project "p1" with its
// database, for the document-tree and file-content suites.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "infra/paths.hpp"
#include "project/project_db.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::project::files {

class FileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(project());
        auto initialised = init_project_db(id);
        ASSERT_TRUE(initialised) << initialised.error().display();
    }

    std::filesystem::path project() const { return paths::project_dir(id); }
    std::filesystem::path at(std::string_view relative) const { return project() / relative; }
    std::string read(std::string_view relative) const { return testing::read_file(at(relative)); }
    void write(std::string_view relative, std::string_view text) const {
        testing::write_file(at(relative), text);
    }

    const std::string id = "p1";

private:
    testing::TempDir m_data;
    testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
};

}  // namespace tolvane::project::files
