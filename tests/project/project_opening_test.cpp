// A project whose create stopped after its record, before its database, is
// opened as a whole one: the page's opening (get_project) and the bridge's
// (get_project_with_tree) make its database, so that every store works on it
// as on any other project and its templates are there.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "infra/paths.hpp"
#include "project/metadata_templates.hpp"
#include "project/project_db.hpp"
#include "project/projects.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::project {
namespace {

namespace fs = std::filesystem;

struct Opening {
    std::string name;
    std::function<bool(std::string_view project_id)> opens;
};

class ProjectOpening : public ::testing::TestWithParam<Opening> {
protected:
    const testing::TempDir m_data;
    const testing::ScopedEnv m_data_dir{"TOLVANE_DATA_DIR", m_data.path().string()};
};

TEST_P(ProjectOpening, MakesTheDatabaseACreateLeftUnmade) {
    const auto created = create_project("Film", "user-1");
    ASSERT_TRUE(created) << created.error().message;
    const std::string& id = created->id;
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(paths::project_db_path(id).string() + suffix);

    EXPECT_TRUE(GetParam().opens(id));
    EXPECT_TRUE(fs::exists(paths::project_db_path(id)));
    const auto db = open_project_db(id);
    EXPECT_TRUE(db) << db.error().display();
    const auto templates = get_templates(id);
    ASSERT_TRUE(templates) << templates.error().display();
    EXPECT_EQ(templates->size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Commands, ProjectOpening,
                         ::testing::Values(Opening{"get_project",
                                                   [](std::string_view id) {
                                                       return get_project(id).has_value();
                                                   }},
                                           Opening{"get_project_with_tree",
                                                   [](std::string_view id) {
                                                       return get_project_with_tree(id).has_value();
                                                   }}),
                         [](const auto& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace tolvane::project
