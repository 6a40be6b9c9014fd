#pragma once
// A data folder with one real project (made by create_project), the vector
// extension registered so the real knowledge database opens, a manual clock,
// the store's commands called through their wrappers, and direct SQL on the
// project database for arranging rows the commands cannot make.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "chat/chat_db.hpp"
#include "infra/clock.hpp"
#include "infra/sqlite.hpp"
#include "support/command_call.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::chat::testing {

class ChatStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    // Calls one of the store's commands with its JSON arguments.
    tolvane::testing::CommandReply call(std::string_view command, std::string arguments) const;
    // The reply's JSON text, failing the test when the command failed.
    std::string ok(std::string_view command, std::string arguments) const;
    // The reply's error text, failing the test when the command succeeded.
    std::string refused(std::string_view command, std::string arguments) const;

    ChatDb db() const;
    void exec(std::string_view sql) const;
    // The first column of every row as text ("NULL" for NULL).
    std::vector<std::string> column(std::string_view sql) const;

    std::string project;
    ManualClock clock;

private:
    tolvane::testing::TempDir m_data;
    tolvane::testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
};

// A v4 UUID in its 36-character lowercase hyphenated form.
bool is_uuid_v4(std::string_view text);

}  // namespace tolvane::chat::testing
