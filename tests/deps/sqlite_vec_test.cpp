/*
 * Stores vectors in vec0 virtual tables and checks the nearest-row search, the refusal of a vector
 * of the wrong size, and how registering the extension fails, recovers and repeats. The fixture
 * registers the extension first and only then opens a database file in a temporary directory,
 * since a connection picks up vec0 when it is opened. Vectors travel as blobs of raw floats, both
 * for stored rows and for the query. Registration is shared by the whole process, so its life
 * cycle runs in a child process that reports through its exit code.
 */
#include "infra/sqlite_vec.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <vector>

#include "infra/sqlite.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::infra {
namespace {

using testing::TempDir;
using Vector = std::array<float, 4>;

// Connections opened after registration find vec0 without loading anything themselves.
class SqliteVec : public ::testing::Test {
protected:
    // Runs before each test, so within one process the registration is repeated and has to succeed
    // again.
    void SetUp() override {
        auto registered = register_sqlite_vec();
        ASSERT_TRUE(registered) << registered.error().display();
        auto db = sqlite::Connection::open(m_dir / "vectors.db");
        ASSERT_TRUE(db) << db.error().message;
        m_db.emplace(std::move(*db));
    }

    sqlite::Connection& db() { return *m_db; }

private:
    TempDir m_dir;
    // Empty until SetUp has opened the database. It is declared after the directory so that it is
    // destroyed first, closing the file before the directory object goes.
    std::optional<sqlite::Connection> m_db;
};

struct Row {
    std::int64_t rowid;
    Vector embedding;
};

// Row 4 lies close to row 1, at a distance of sqrt(0.01 + 0.01), about 0.141, while the other rows
// are about 1.414 from row 1. That makes the second place in the exact_row case unambiguous.
constexpr std::array<Row, 5> rows{{
    {1, {1.0F, 0.0F, 0.0F, 0.0F}},
    {2, {0.0F, 1.0F, 0.0F, 0.0F}},
    {3, {0.0F, 0.0F, 1.0F, 0.0F}},
    {4, {0.9F, 0.1F, 0.0F, 0.0F}},
    {5, {0.0F, 0.0F, 0.0F, 1.0F}},
}};

struct NearestCase {
    const char* name;
    Vector query;
    std::array<std::int64_t, 2> nearest;
    float nearest_distance;

    friend void PrintTo(const NearestCase& c, std::ostream* out) { *out << c.name; }
};

class SqliteVecNearest : public SqliteVec, public ::testing::WithParamInterface<NearestCase> {};

TEST_P(SqliteVecNearest, FindsTheTwoNearestRowsInDistanceOrder) {
    const NearestCase& c = GetParam();
    ASSERT_TRUE(db().exec("CREATE VIRTUAL TABLE v USING vec0(embedding float[4])"));
    for (const Row& row : rows) {
        auto insert = db().prepare("INSERT INTO v(rowid, embedding) VALUES (?, ?)");
        ASSERT_TRUE(insert) << insert.error().message;
        ASSERT_TRUE(insert->bind(1, row.rowid));
        // The blob is the array's memory, 4 floats of 4 bytes, which is what a float[4] column
        // takes. Parameters count from 1, the result columns read below from 0.
        ASSERT_TRUE(insert->bind_blob(2, row.embedding.data(), sizeof row.embedding));
        auto ran = insert->run();
        ASSERT_TRUE(ran) << ran.error().message;
    }

    auto query = db().prepare(
        "SELECT rowid, distance FROM v WHERE embedding MATCH ? AND k = ? ORDER BY distance");
    ASSERT_TRUE(query) << query.error().message;
    ASSERT_TRUE(query->bind_blob(1, c.query.data(), sizeof c.query));
    ASSERT_TRUE(query->bind(2, 2));
    std::vector<std::int64_t> found;
    std::vector<double> distances;
    for (;;) {
        auto step = query->step();
        ASSERT_TRUE(step) << step.error().message;
        if (*step == sqlite::Step::Done) break;
        found.push_back(query->column_int64(0));
        distances.push_back(query->column_double(1));
    }
    EXPECT_EQ(found, std::vector<std::int64_t>(c.nearest.begin(), c.nearest.end()));
    // Fatal, because the two checks below index into the vector.
    ASSERT_EQ(distances.size(), 2U);
    EXPECT_NEAR(distances[0], c.nearest_distance, 1e-5);
    EXPECT_LE(distances[0], distances[1]);
}

// The distances are Euclidean. For between_rows, row 2 is sqrt(0.2² + 0.2²) = 0.28284 away and row
// 3 about 1.131, just ahead of row 4 at about 1.158. For off_every_row, row 5 is sqrt(0.1² + 0.3²)
// = 0.31623 away.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqliteVecNearest,
    ::testing::Values(NearestCase{"exact_row", {1.0F, 0.0F, 0.0F, 0.0F}, {1, 4}, 0.0F},
                      NearestCase{"between_rows", {0.0F, 0.8F, 0.2F, 0.0F}, {2, 3}, 0.28284F},
                      NearestCase{"off_every_row", {0.0F, 0.0F, 0.1F, 0.7F}, {5, 3}, 0.31623F}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SqliteVec, RefusesAVectorOfTheWrongDimension) {
    ASSERT_TRUE(db().exec("CREATE VIRTUAL TABLE v USING vec0(embedding float[4])"));
    const std::array<float, 3> short_vector{1.0F, 2.0F, 3.0F};
    auto insert = db().prepare("INSERT INTO v(rowid, embedding) VALUES (1, ?)");
    ASSERT_TRUE(insert);
    // Binding 12 bytes succeeds, as a parameter knows nothing of the column's width; the mismatch
    // shows only when the statement runs.
    ASSERT_TRUE(insert->bind_blob(1, short_vector.data(), sizeof short_vector));
    auto ran = insert->run();
    ASSERT_FALSE(ran);
    EXPECT_NE(ran.error().message.find("Dimension mismatch"), std::string::npos)
        << ran.error().message;
}

// Registration is process-wide, so its life cycle is checked in a process of its own.
int registration_life_cycle() {
    auto missing = register_sqlite_vec("/nonexistent/vec0.so");
    // Each step returns its own number, so the exit code tells which one broke.
    if (missing || missing.error().kind() != AppErrorKind::NotFound) return 1;
    // A load that failed must leave nothing behind that blocks this one.
    if (!register_sqlite_vec()) return 2;
    // Naming the default path counts as the library already registered, so it succeeds.
    if (!register_sqlite_vec(default_sqlite_vec_path())) return 3;
    // The same path that was NotFound at first is now InvalidInput: once a library is registered,
    // a different one is refused.
    auto other = register_sqlite_vec("/nonexistent/vec0.so");
    if (other || other.error().kind() != AppErrorKind::InvalidInput) return 4;
    auto db = sqlite::Connection::open(":memory:");
    if (!db || !db->exec("CREATE VIRTUAL TABLE v USING vec0(embedding float[2])")) return 5;
    return 0;
}

TEST(SqliteVecRegistration, RecoversFromAFailedLoadAndStaysWithTheFirstLibrary) {
    // This style starts the test program afresh for the child. A plain fork would inherit a
    // registration made by an earlier test, and the first step would then get InvalidInput instead
    // of NotFound and return 1.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(registration_life_cycle()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tolvane::infra
