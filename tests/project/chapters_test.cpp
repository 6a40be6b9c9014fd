/*
 * Drives chapter reordering and naming against the database of a freshly created project and reads
 * the stored rows back. The helpers supply the fixture's project id, so tests mostly speak in
 * paths; order_of and name_of query over a connection opened for the purpose and so see what was
 * committed, not what a call reported. A reorder stores list positions, so tests also use it to
 * plant a known starting order. The failure tests check what is left in storage as well as the
 * error.
 */
#include "project/chapters.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "created_project_fixture.hpp"
#include "project/file_metadata.hpp"

namespace tolvane::project {
namespace {

using namespace std::chrono_literals;

class Chapters : public CreatedProjectTest {
protected:
    // chapter_order of the document's row, or -1 when it has no row.
    std::int64_t order_of(std::string_view path) {
        // count() expects its query to yield a row, so a direct lookup of an absent path would
        // fail the test instead of giving -1.
        if (count("SELECT COUNT(*) FROM file_metadata WHERE project_id = ?1 AND file_path = ?2", id,
                  path) == 0) {
            return -1;
        }
        return count(
            "SELECT chapter_order FROM file_metadata WHERE project_id = ?1 AND "
            "file_path = ?2",
            id, path);
    }
    // An empty result means either no row or a NULL name; a test that must tell the two apart
    // counts rows with SQL instead.
    std::optional<std::string> name_of(std::string_view path) {
        auto connection = db();
        auto select = connection.prepare(
            "SELECT chapter_name FROM file_metadata WHERE project_id = ?1 AND file_path = ?2");
        EXPECT_TRUE(select->bind_all(id, path));
        if (select->step() != sqlite::Step::Row) return std::nullopt;
        return select->column_optional_text(0);
    }
    void reorder(const std::vector<std::string>& paths) {
        auto done = reorder_chapters(id, paths, clock);
        // ASSERT leaves only this helper, not the test that called it, so a test goes on after a
        // failed reorder.
        ASSERT_TRUE(done) << done.error().message;
    }
};

struct ReorderCase {
    std::string name;
    std::vector<std::string> list;
    std::vector<std::pair<std::string, std::int64_t>> orders;  // -1: no row
};

TEST_F(Chapters, ReorderGivesListPositionsAndLeavesOthersAlone) {
    // With a repeated path the later position wins: a.md stands at 0 and 2 and ends at 2, while
    // b.md stays at 1.
    const std::vector<ReorderCase> cases = {
        {"two swapped", {"b.md", "a.md"}, {{"b.md", 0}, {"a.md", 1}, {"c.md", 7}}},
        {"repeated path keeps its last place",
         {"a.md", "b.md", "a.md"},
         {{"a.md", 2}, {"b.md", 1}}},
        {"new path gets a row", {"fresh.md"}, {{"fresh.md", 0}}},
        {"empty list changes nothing",
         {},
         {{"a.md", 5}, {"b.md", 6}, {"c.md", 7}, {"fresh.md", -1}}},
    };
    for (const ReorderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting point: a.md, b.md and c.md at 5, 6 and 7.
        ASSERT_TRUE(db().execute("DELETE FROM file_metadata"));
        // The five x.md entries take positions 0 to 4 and push the others to 5, 6 and 7. Starting
        // above the positions the cases assign makes an untouched row differ from a rewritten one.
        reorder({"x.md", "x.md", "x.md", "x.md", "x.md", "a.md", "b.md", "c.md"});
        ASSERT_EQ(order_of("c.md"), 7);
        reorder(c.list);
        for (const auto& [path, order] : c.orders) EXPECT_EQ(order_of(path), order) << path;
    }
    // This relies on the empty list being the last case, as the table is cleared before each one.
    EXPECT_EQ(name_of("fresh.md"), std::nullopt) << "no row after the last case";
}

TEST_F(Chapters, NewRowsFromAReorderHaveNoTemplateAndNoName) {
    reorder({"fresh.md"});
    auto found = get_file_metadata(id, "fresh.md");
    ASSERT_TRUE(found && *found);
    EXPECT_EQ((*found)->metadata.template_id, std::nullopt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM file_metadata WHERE file_path = 'fresh.md' AND "
                    "chapter_name IS NULL"),
              1);
}

TEST_F(Chapters, AFailedReorderChangesNothingAndReportsSqlitesOwnMessage) {
    reorder({"a.md", "b.md", "c.md"});
    // SQLite fires an UPDATE OF trigger when the column is named in the SET clause, even if the
    // value stays the same. c.md stands at 2 in both lists and is still refused.
    ASSERT_TRUE(
        db().exec("CREATE TRIGGER refuse_c BEFORE UPDATE OF chapter_order ON file_metadata "
                  "WHEN NEW.file_path = 'c.md' BEGIN SELECT RAISE(ABORT, 'c is locked'); END"));
    auto failed = reorder_chapters(id, {"b.md", "a.md", "c.md", "new.md"}, clock);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "c is locked");
    EXPECT_EQ(order_of("a.md"), 0);
    EXPECT_EQ(order_of("b.md"), 1);
    EXPECT_EQ(order_of("new.md"), -1);
}

TEST_F(Chapters, NamesAreStoredExactlyAndOnlyTheNameAndUpdateTimeChange) {
    auto field = save_metadata_field(id, "ch1.md", "age", FieldType::Number, std::nullopt, 3.0,
                                     std::nullopt, clock);
    ASSERT_TRUE(field);
    const auto before = get_file_metadata(id, "ch1.md").value();
    // Moves time on so that an update stamp written by the renames differs from the one in the
    // snapshot.
    clock.advance(1s);

    // The empty name must come back as empty text, not as an absent name, and the surrounding
    // spaces must survive.
    for (const std::string name : {"", "  Part One  ", "Kapitel 1"}) {
        ASSERT_TRUE(update_chapter_name(id, "ch1.md", name, clock));
        EXPECT_EQ(name_of("ch1.md"), name);
    }
    const auto after = get_file_metadata(id, "ch1.md").value();
    EXPECT_EQ(after->metadata.template_id, before->metadata.template_id);
    EXPECT_EQ(after->metadata.created_at, before->metadata.created_at);
    EXPECT_EQ(after->metadata.updated_at, "2025-03-01T00:00:01+00:00");
    ASSERT_EQ(after->fields.size(), 1u);
    EXPECT_EQ(after->fields[0].updated_at, before->fields[0].updated_at);
}

TEST_F(Chapters, NamingADocumentWithoutRowCreatesItAtOrderZero) {
    ASSERT_TRUE(update_chapter_name(id, "new.md", "Prologue", clock));
    EXPECT_EQ(order_of("new.md"), 0);
    EXPECT_EQ(name_of("new.md"), "Prologue");
}

TEST_F(Chapters, MissingDatabaseGivesTheNotFoundTextAndKindAndCreatesNothing) {
    remove_database();
    const std::string expected = "Not found: Project database not found for '" + id + "'";
    for (const Rejection& refused : {reorder_chapters(id, {"a.md"}, clock).error(),
                                     update_chapter_name(id, "a.md", "A", clock).error()}) {
        EXPECT_EQ(refused.message, expected);
        EXPECT_EQ(refused.kind, ErrorKind::NotFound);
    }
    // SQLite can create a missing file on opening, so the refusal must also leave no empty
    // database behind.
    EXPECT_FALSE(std::filesystem::exists(paths::project_db_path(id)));
}

}  // namespace
}  // namespace tolvane::project
