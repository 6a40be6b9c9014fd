// A create that the disk has no room for says that the disk is full, at
// whichever step it ran out, and what it left is no project: no listing shows
// it, now or after a restart, and the start-up sweep takes it once it is old.
// Once there is room again, a retry makes one whole project.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "infra/paths.hpp"
#include "infra/rejection.hpp"
#include "project/interrupted_creates.hpp"
#include "project/metadata_templates.hpp"
#include "project/projects.hpp"
#include "support/scoped_env.hpp"
#include "support/small_disk.hpp"

namespace tolvane::project {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> listed_names() {
    std::vector<std::string> names;
    const auto listed = list_projects();
    EXPECT_TRUE(listed);
    if (listed) {
        for (const Project& project : *listed) names.push_back(project.name);
    }
    return names;
}

class CreateOnFullDisk : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override {
        if (!m_disk) GTEST_SKIP() << "this process may not mount a file system";
        m_data.emplace("TOLVANE_DATA_DIR", m_disk->path().string());
        ASSERT_TRUE(list_projects());  // the data folder's own folders are in place
    }

    std::unique_ptr<testing::SmallDisk> m_disk = testing::SmallDisk::mount(4 << 20);
    std::optional<testing::ScopedEnv> m_data;
};

TEST_P(CreateOnFullDisk, SaysSoAndARetryMakesOneWholeProject) {
    m_disk->fill_leaving(GetParam());
    const auto created = create_project("Film", "user-1");
    ASSERT_FALSE(created) << "the disk had room for a whole project";
    EXPECT_EQ(created.error().record, Rejection::FULL_DISK_RECORD) << created.error().message;
    EXPECT_EQ(listed_names(), std::vector<std::string>{});

    // A restart once what the create left is old.
    fs::remove(m_disk->path() / "filler");
    sweep_interrupted_creates(std::chrono::system_clock::now() + 5min);
    EXPECT_EQ(listed_names(), std::vector<std::string>{});
    EXPECT_EQ(std::distance(fs::directory_iterator(paths::projects_dir()), {}), 0)
        << "the sweep left what the failed create wrote";

    const auto retried = create_project("Film", "user-1");
    ASSERT_TRUE(retried) << retried.error().message;
    EXPECT_EQ(listed_names(), std::vector<std::string>{"Film"});
    const auto templates = get_templates(retried->id);
    ASSERT_TRUE(templates) << templates.error().display();
    std::vector<std::string> template_names;
    for (const MetadataTemplate& made : *templates) template_names.push_back(made.name);
    EXPECT_EQ(template_names, (std::vector<std::string>{"Character", "Event", "Item", "Location"}));
}

INSTANTIATE_TEST_SUITE_P(FreeBytes, CreateOnFullDisk,
                         ::testing::Values(0, 4 << 10, 8 << 10, 16 << 10, 24 << 10, 32 << 10,
                                           64 << 10, 128 << 10, 256 << 10),
                         [](const auto& param_info) {
                             return std::to_string(param_info.param >> 10) + "KiB";
                         });

}  // namespace
}  // namespace tolvane::project
