// A transaction begun inside another is part of it: its commit keeps its
// writes until the outer one ends, and its rollback takes back only its own.

#include <gtest/gtest.h>

#include <string>

#include "infra/sqlite.hpp"

namespace tolvane::sqlite {
namespace {

class SqliteTransaction : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = Connection::open(":memory:");
        ASSERT_TRUE(opened) << opened.error().message;
        m_db.emplace(std::move(*opened));
        ASSERT_TRUE(m_db->exec("CREATE TABLE t (v TEXT)"));
    }

    void insert(const std::string& value) {
        ASSERT_TRUE(m_db->exec("INSERT INTO t VALUES ('" + value + "')"));
    }

    std::string values() {
        auto select =
            m_db->prepare("SELECT group_concat(v, ',') FROM (SELECT v FROM t ORDER BY v)");
        EXPECT_TRUE(select && select->step() == Step::Row);
        return select && !select->is_null(0) ? select->column_text(0) : std::string();
    }

    std::optional<Connection> m_db;
};

struct Nesting {
    const char* name;
    bool inner_commits;
    bool outer_commits;
    // What the table holds once both have ended; "a" and "c" are the outer's writes, "b" the
    // inner's.
    const char* kept;
};

class NestedTransaction : public SqliteTransaction,
                          public ::testing::WithParamInterface<Nesting> {};

TEST_P(NestedTransaction, EndsWithTheOuterTransactionAndTakesBackOnlyItsOwnWrites) {
    const Nesting& nesting = GetParam();
    {
        auto outer = Transaction::begin_immediate(*m_db);
        ASSERT_TRUE(outer) << outer.error().message;
        insert("a");
        {
            auto inner = Transaction::begin_immediate(*m_db);
            ASSERT_TRUE(inner) << inner.error().message;
            insert("b");
            if (nesting.inner_commits) {
                ASSERT_TRUE(inner->commit());
            }
        }
        insert("c");
        if (nesting.outer_commits) {
            ASSERT_TRUE(outer->commit());
        }
    }
    EXPECT_EQ(values(), nesting.kept);
    // The connection is out of every transaction again.
    auto next = Transaction::begin_immediate(*m_db);
    ASSERT_TRUE(next) << next.error().message;
    EXPECT_TRUE(next->commit());
}

INSTANTIATE_TEST_SUITE_P(
    Nestings, NestedTransaction,
    ::testing::Values(Nesting{"both_commit", true, true, "a,b,c"},
                      Nesting{"inner_rolls_back", false, true, "a,c"},
                      Nesting{"outer_rolls_back_a_committed_inner", true, false, ""}),
    [](const ::testing::TestParamInfo<Nesting>& param) { return param.param.name; });

}  // namespace
}  // namespace tolvane::sqlite
