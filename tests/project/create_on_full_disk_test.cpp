// A create that the disk has no room for says that the disk is full, at
// whichever step it ran out, and what it left is never met as a finished
// project: once there is room again, the start-up sweep takes a folder that
// holds nothing a user wrote, and every project still listed opens with its
// database and its templates.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "infra/rejection.hpp"
#include "project/interrupted_creates.hpp"
#include "project/metadata_templates.hpp"
#include "project/project_db.hpp"
#include "project/projects.hpp"
#include "support/scoped_env.hpp"
#include "support/small_disk.hpp"

namespace tolvane::project {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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

TEST_P(CreateOnFullDisk, SaysSoAndLeavesNoHalfProject) {
    m_disk->fill_leaving(GetParam());
    const auto created = create_project("Film", "user-1");
    ASSERT_FALSE(created) << "the disk had room for a whole project";
    EXPECT_EQ(created.error().record, Rejection::FULL_DISK_RECORD) << created.error().message;

    fs::remove(m_disk->path() / "filler");
    sweep_interrupted_creates(std::chrono::system_clock::now() + 5min);
    const auto listed = list_projects();
    ASSERT_TRUE(listed);
    for (const Project& left : *listed) {
        EXPECT_TRUE(get_project(left.id)) << left.id;
        EXPECT_TRUE(open_project_db(left.id)) << left.id;
        // A seeding the disk stopped part way keeps the templates it made.
        const auto templates = get_templates(left.id);
        ASSERT_TRUE(templates) << templates.error().display();
        EXPECT_FALSE(templates->empty());
    }
}

INSTANTIATE_TEST_SUITE_P(FreeBytes, CreateOnFullDisk,
                         ::testing::Values(0, 4 << 10, 8 << 10, 16 << 10, 24 << 10, 32 << 10,
                                           64 << 10, 128 << 10, 256 << 10),
                         [](const auto& param_info) {
                             return std::to_string(param_info.param >> 10) + "KiB";
                         });

}  // namespace
}  // namespace tolvane::project
