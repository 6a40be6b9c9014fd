// Paragraph ids kept between reads of a document and its sidecar: read again
// after any change to either file, and only then.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "documents/remembered_paragraph_ids.hpp"
#include "documents/sidecar_paragraphs.hpp"
#include "documents/sidecar_synthesis.hpp"
#include "infra/clock.hpp"
#include "infra/paths.hpp"
#include "infra/text_file.hpp"
#include "support/bare_project.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::project::tiptap {
namespace {

namespace fs = std::filesystem;

// The clock the memory reads; the files' own times are the system's.
ManualClock& test_clock() {
    static ManualClock clock;
    return clock;
}

// Lets every file written so far age past the two quiet seconds.
void settle() {
    test_clock().set_wall(std::chrono::system_clock::now());
    test_clock().advance(std::chrono::seconds(2));
}

// Every file written so far was written just now.
void freshly_written() {
    test_clock().set_wall(std::chrono::system_clock::now());
}

// A document and its sidecar, read by a reader that counts its reads and
// answers the sidecar's text as the one id.
struct Pair {
    fs::path document;
    fs::path sidecar;
    int reads = 0;

    ParagraphIdSet ids() {
        return remembered_paragraph_ids(
            document, sidecar,
            [this] {
                ++reads;
                auto text = read_text_file(sidecar);
                return text ? ParagraphIdSet{*text} : ParagraphIdSet{};
            },
            test_clock());
    }
};

struct Change {
    std::string name;
    std::function<void(Pair&)> apply;
    bool read_again;
};

TEST(RememberedParagraphIds, ReadAgainAfterEveryChangeOfEitherFileAndOnlyThen) {
    const testing::TempDir dir;
    const std::vector<Change> changes{
        {"nothing changed", [](Pair&) {}, false},
        {"document rewritten in place at the same size",
         [](Pair& pair) { testing::write_file(pair.document, "other text"); }, true},
        {"document's time put back after a rewrite at the same size",
         [](Pair& pair) {
             const auto before = fs::last_write_time(pair.document);
             testing::write_file(pair.document, "third text");
             fs::last_write_time(pair.document, before);
         },
         true},
        {"document replaced by a rename",
         [](Pair& pair) {
             testing::write_file(pair.document.string() + ".new", "first text");
             fs::rename(pair.document.string() + ".new", pair.document);
         },
         true},
        {"document removed", [](Pair& pair) { fs::remove(pair.document); }, true},
        {"sidecar rewritten in place at the same size",
         [](Pair& pair) { testing::write_file(pair.sidecar, "sidecar-2"); }, true},
        {"sidecar removed", [](Pair& pair) { fs::remove(pair.sidecar); }, true},
    };
    std::vector<Pair> pairs;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        Pair pair{dir.path() / ("doc-" + std::to_string(i) + ".md"),
                  dir.path() / ("doc-" + std::to_string(i) + ".json")};
        testing::write_file(pair.document, "first text");
        testing::write_file(pair.sidecar, "sidecar-1");
        pairs.push_back(pair);
    }
    settle();
    for (Pair& pair : pairs) {
        EXPECT_EQ(pair.ids(), ParagraphIdSet{"sidecar-1"});
        EXPECT_EQ(pair.ids(), ParagraphIdSet{"sidecar-1"});
        EXPECT_EQ(pair.reads, 1) << pair.document << ": kept from the first read";
    }
    for (std::size_t i = 0; i < changes.size(); ++i) changes[i].apply(pairs[i]);
    settle();
    for (std::size_t i = 0; i < changes.size(); ++i) {
        Pair& pair = pairs[i];
        const auto text = read_text_file(pair.sidecar);
        EXPECT_EQ(pair.ids(), text ? ParagraphIdSet{*text} : ParagraphIdSet{}) << changes[i].name;
        EXPECT_EQ(pair.reads, changes[i].read_again ? 2 : 1) << changes[i].name;
    }
}

TEST(RememberedParagraphIds, FilesChangedWithinTheQuietPeriodAreReadEveryTime) {
    const testing::TempDir dir;
    Pair pair{dir.path() / "fresh.md", dir.path() / "fresh.json"};
    testing::write_file(pair.document, "text");
    testing::write_file(pair.sidecar, "sidecar");
    freshly_written();
    test_clock().advance(std::chrono::milliseconds(1900));
    pair.ids();
    pair.ids();
    EXPECT_EQ(pair.reads, 2);
}

// The document and sidecar a project's reads name are the ones watched: a
// document another program changes, both files then settled, gives the ids of
// its rebuilt sidecar.
TEST(RememberedParagraphIds, AProjectDocumentChangedOutsideGivesItsNewParagraphs) {
    constexpr std::string_view PROJECT = "proj-1";
    const testing::TempDir data;
    const testing::ScopedEnv env{"TOLVANE_DATA_DIR", data.path().string()};
    testing::make_bare_project(PROJECT);
    const fs::path document = paths::project_dir(PROJECT) / "one.md";
    testing::write_file(document, "First.\n\nSecond.\n");
    ASSERT_TRUE(ensure_sidecar_paragraphs(PROJECT, "one.md"));
    const ParagraphIdSet first = paragraph_id_set(PROJECT, "one.md", test_clock());
    settle();
    ASSERT_EQ(paragraph_id_set(PROJECT, "one.md", test_clock()), first);
    ASSERT_EQ(first.size(), 2U);

    testing::write_file(document, "First.\n\nSecond.\n\nThird.\n");
    settle();
    const ParagraphIdSet after = paragraph_id_set(PROJECT, "one.md", test_clock());
    EXPECT_EQ(after.size(), 3U);
    EXPECT_EQ(paragraph_id_set(PROJECT, "one.md", test_clock()), after);
}

}  // namespace
}  // namespace tolvane::project::tiptap
