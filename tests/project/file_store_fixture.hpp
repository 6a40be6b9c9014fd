#pragma once
// A data directory in a temporary folder holding one project "p1" with its
// project.json and database, for the document-tree and file-content suites.
// The steps the application registers at set-up (narration clean-up, context
// files) are registered too.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/paragraph_audio_cleanup.hpp"
#include "infra/paths.hpp"
#include "local_llm/llm_context.hpp"
#include "project/project_db.hpp"
#include "support/bare_project.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::project::files {

class FileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio::register_paragraph_audio_cleanup();
        local_llm::llm_context::register_context_files_on_settings_save();
        testing::make_bare_project(id);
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
