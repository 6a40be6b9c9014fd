#pragma once
// A data directory in a temporary folder holding one project made by
// create_project (database and default templates included), a manual clock,
// and the id of a project that does not exist.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "infra/clock.hpp"
#include "infra/paths.hpp"
#include "infra/sqlite.hpp"
#include "project/project_db.hpp"
#include "project/projects.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::project {

// The error of a call expected to fail; a success reads as InternalError "succeeded".
template <class T>
AppError failure_of(const Result<T>& result) {
    if (result) return AppError::internal("succeeded");
    return result.error();
}

class CreatedProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto project = create_project("Novel", "user-1", clock);
        ASSERT_TRUE(project) << project.error().message;
        id = project->id;
    }

    // A connection of the test's own, for looking at rows and planting them.
    sqlite::Connection db() {
        auto connection = open_project_db(id);
        EXPECT_TRUE(connection) << connection.error().display();
        return std::move(*connection);
    }

    // Runs a one-value query with bound values and returns its integer.
    template <class... Values>
    std::int64_t count(std::string_view sql, const Values&... values) {
        auto connection = db();
        auto select = connection.prepare(sql);
        EXPECT_TRUE(select) << select.error().message;
        EXPECT_TRUE(select->bind_all(values...));
        EXPECT_EQ(select->step(), sqlite::Step::Row);
        return select->column_int64(0);
    }

    // The project folder exists without a database after this.
    void remove_database() { std::filesystem::remove(paths::project_db_path(id)); }

    ManualClock clock{Clock::WallTime{std::chrono::sys_days{std::chrono::year{2025} / 3 / 1}}};
    std::string id;
    const std::string missing_id = "no-such-project";

private:
    testing::TempDir m_data;
    testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
};

}  // namespace tolvane::project
