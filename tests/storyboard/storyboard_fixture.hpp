#pragma once
// A data directory in a temporary folder with one real project (made by
// create_project), a manual clock, and direct SQL on the project's database
// for arranging rows and faults the operations cannot make themselves.

#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <stdexcept>
#include <string>
#include <string_view>

#include "infra/clock.hpp"
#include "infra/sqlite.hpp"
#include "project/project_db.hpp"
#include "project/projects.hpp"
#include "storyboard/storyboard_db.hpp"
#include "support/app_result.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::storyboard {

class StoryboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = project::create_project("Film", "user-1");
        ASSERT_TRUE(made) << made.error().message;
        id = made->id;
        auto other_made = project::create_project("Other", "user-1");
        ASSERT_TRUE(other_made) << other_made.error().message;
        other = other_made->id;
    }

    storyboard::StoryboardDb db() const {
        auto connection = storyboard::open_storyboard_db(id);
        if (!connection) throw std::runtime_error(connection.error().display());
        return std::move(*connection);
    }
    void exec(std::string_view sql) const {
        auto connection = db();
        auto done = connection.exec(sql);
        ASSERT_TRUE(done) << done.error().message;
    }
    // The first column of the first row as text ("" for NULL or no row).
    std::string scalar(std::string_view sql) const {
        auto connection = db();
        auto select = connection.prepare(sql);
        EXPECT_TRUE(select) << select.error().message;
        if (!select || select->step() != sqlite::Step::Row) return "";
        return select->column_text(0);
    }
    void tick() { clock.advance(std::chrono::milliseconds(1500)); }

    std::string id;
    std::string other;
    ManualClock clock;

private:
    testing::TempDir m_data;
    testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
};

using testing::error_of;
using testing::value_of;

}  // namespace tolvane::storyboard
