/*
 * Covers the references between a project's documents, stored either by scanning text for @
 * mentions or by saving a single reference. Each test writes rows, then reads the outgoing and
 * incoming lists of a file and checks their contents and order. A row belongs to its source file,
 * so scanning a file again replaces what it points to but not what points to it, whereas deleting
 * a file's references clears both directions.
 */
#include "project/file_references.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "created_project_fixture.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::project {
namespace {

using namespace std::chrono_literals;

class FileReferences : public CreatedProjectTest {
protected:
    // Returns the mentions found in the text, repeats included; the rows stored from them are read
    // through references().
    std::vector<ParsedReference> scan(std::string_view path, std::string_view content) {
        auto mentions = scan_file_references(id, path, content, clock);
        EXPECT_TRUE(mentions) << mentions.error().display();
        return mentions.value_or(std::vector<ParsedReference>{});
    }
    FileBidirectionalReferences references(std::string_view path) {
        auto found = get_file_references(id, path);
        EXPECT_TRUE(found) << found.error().display();
        return found.value_or(FileBidirectionalReferences{});
    }
    std::vector<std::string> outgoing_targets(std::string_view path) {
        std::vector<std::string> targets;
        for (const FileReference& row : references(path).outgoing)
            targets.push_back(row.target_file);
        return targets;
    }
    // A failed call counts as false here but also fails the test, so an expected false cannot pass
    // because of an error.
    bool has_incoming(std::string_view path) {
        auto answer = has_incoming_references(id, path);
        EXPECT_TRUE(answer) << answer.error().display();
        return answer.value_or(false);
    }
};

TEST_F(FileReferences, ScanStoresOneLinkRowPerTargetWithTheFirstContext) {
    // Three mentions of potion and one of Potion make four results but two rows. The full stop
    // after a mention is not part of the target, while the dot inside "@a.md" in other tests is.
    const std::string text = "First @potion here.\nLater @potion again, and @potion. See @Potion.";
    const auto mentions = scan("a.md", text);
    ASSERT_EQ(mentions.size(), 4u) << "every mention is returned, repeats included";

    const auto rows = references("a.md").outgoing;
    ASSERT_EQ(rows.size(), 2u) << "@Potion and @potion are two targets";
    // 'P' (0x50) sorts before 'p' (0x70), so the target mentioned last in the text comes first.
    EXPECT_EQ(rows[0].target_file, "Potion");
    EXPECT_EQ(rows[1].target_file, "potion");
    EXPECT_EQ(rows[1].context, mentions[0].context);
    EXPECT_EQ(rows[1].reference_type, "link");
    EXPECT_EQ(rows[1].source_file, "a.md");
}

TEST_F(FileReferences, RescanReplacesOnlyTheScannedFilesOutgoingRows) {
    // b.md points at a.md before a.md is scanned. If a scan also cleared rows that have the file
    // as their target, this reference would be lost.
    scan("b.md", "Back to @a.md and @c.md");
    scan("a.md", "Mentions @x and @y");
    EXPECT_EQ(outgoing_targets("a.md"), (std::vector<std::string>{"x", "y"}));

    scan("a.md", "Now only @y");
    EXPECT_EQ(outgoing_targets("a.md"), (std::vector<std::string>{"y"}));
    EXPECT_TRUE(has_incoming("a.md")) << "b.md still mentions a.md";

    // A text without mentions still counts as a scan and removes the old rows, so "y" does not
    // linger.
    EXPECT_TRUE(scan("a.md", "nothing at all").empty());
    EXPECT_TRUE(outgoing_targets("a.md").empty());
    EXPECT_EQ(outgoing_targets("b.md"), (std::vector<std::string>{"a.md", "c.md"}));
    const auto incoming = references("a.md").incoming;
    ASSERT_EQ(incoming.size(), 1u);
    EXPECT_EQ(incoming[0].source_file, "b.md");
}

TEST_F(FileReferences, SavingTheSameTripleTwiceUpdatesOneRow) {
    auto first = save_file_reference(id, "a.md", "b.md", "link", "old context", clock);
    ASSERT_TRUE(first) << first.error().display();
    clock.advance(1s);
    // The type is not part of what identifies a row: the same source and target with "mention" in
    // place of "link" updates the first row. Leaving the context out clears the old one.
    auto second = save_file_reference(id, "a.md", "b.md", "mention", std::nullopt, clock);
    ASSERT_TRUE(second) << second.error().display();
    EXPECT_EQ(second->id, first->id);
    // The answer shows the time of this call as created_at, one second later than the value kept
    // in the row.
    EXPECT_EQ(second->created_at, "2025-03-01T00:00:01+00:00");

    const auto rows = references("a.md").outgoing;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].reference_type, "mention");
    EXPECT_EQ(rows[0].context, std::nullopt);
    EXPECT_EQ(rows[0].created_at, "2025-03-01T00:00:00+00:00");
    EXPECT_EQ(rows[0].updated_at, "2025-03-01T00:00:01+00:00");
    EXPECT_EQ(
        json::to_text(rows[0]),
        R"({"id":")" + first->id + R"(","project_id":")" + id +
            R"(","source_file":"a.md","target_file":"b.md","reference_type":"mention","created_at":"2025-03-01T00:00:00+00:00","updated_at":"2025-03-01T00:00:01+00:00"})")
        << "no context key without context";
}

TEST_F(FileReferences, ListsAreOrderedByTheOtherEndInByteOrder) {
    // Targets and sources are saved out of order so that the sorting shows. Capitals come first,
    // as 'C' (0x43) is below 'a' (0x61).
    for (const std::string target : {"b.md", "C.md", "a.md"}) {
        ASSERT_TRUE(save_file_reference(id, "hub.md", target, "link", std::nullopt, clock));
    }
    for (const std::string source : {"z.md", "B.md", "a.md"}) {
        ASSERT_TRUE(save_file_reference(id, source, "hub.md", "link", std::nullopt, clock));
    }
    const auto both = references("hub.md");
    EXPECT_EQ(both.file_path, "hub.md");
    std::vector<std::string> out, in;
    for (const auto& row : both.outgoing) out.push_back(row.target_file);
    for (const auto& row : both.incoming) in.push_back(row.source_file);
    EXPECT_EQ(out, (std::vector<std::string>{"C.md", "a.md", "b.md"}));
    EXPECT_EQ(in, (std::vector<std::string>{"B.md", "a.md", "z.md"}));
}

TEST_F(FileReferences, DeleteRemovesBothDirectionsAndAnEmptyFileHasTwoEmptyLists) {
    scan("a.md", "@b.md");
    scan("b.md", "@a.md @c.md");
    // Removes a.md to b.md and also b.md to a.md, which leaves c.md as the sole target of b.md.
    ASSERT_TRUE(delete_file_references(id, "a.md"));
    EXPECT_FALSE(has_incoming("a.md"));
    EXPECT_EQ(outgoing_targets("b.md"), (std::vector<std::string>{"c.md"}));

    // A file that was not mentioned anywhere gives two empty lists and no error, and deleting its
    // references succeeds as well.
    const auto none = references("never.md");
    EXPECT_EQ(json::to_text(none), R"({"file_path":"never.md","outgoing":[],"incoming":[]})");
    EXPECT_TRUE(delete_file_references(id, "never.md"));
}

TEST_F(FileReferences, EveryOperationOnAProjectWithoutDatabaseIsNotFound) {
    remove_database();
    const std::vector<std::pair<const char*, std::function<AppError()>>> calls = {
        {"save",
         [&] {
             return failure_of(save_file_reference(id, "a", "b", "link", std::nullopt, clock));
         }},
        {"get", [&] { return failure_of(get_file_references(id, "a")); }},
        {"delete", [&] { return failure_of(delete_file_references(id, "a")); }},
        {"incoming", [&] { return failure_of(has_incoming_references(id, "a")); }},
        {"scan", [&] { return failure_of(scan_file_references(id, "a", "@b", clock)); }},
    };
    for (const auto& [name, call] : calls) EXPECT_EQ(call().kind(), AppErrorKind::NotFound) << name;
    // Looking for the database must not create it, neither in the reading calls nor in the writing
    // ones.
    EXPECT_FALSE(std::filesystem::exists(paths::project_db_path(id)));
}

}  // namespace
}  // namespace tolvane::project
