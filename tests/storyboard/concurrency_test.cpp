// Two writers on one project database at once (the interface and an agent):
// the read-then-write transactions take the write lock up front, so neither
// fails on a busy database and neither acts on a state the other changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "storyboard/asset_categories.hpp"
#include "storyboard/asset_store.hpp"
#include "storyboard/asset_versions.hpp"
#include "storyboard/shot_store.hpp"
#include "storyboard_fixture.hpp"

namespace tolvane::storyboard {
namespace {

using Concurrency = StoryboardTest;

// Runs body(writer, round) on two threads at once and collects every failure text.
template <class Body>
std::vector<std::string> two_writers(int rounds, Body body) {
    // Each thread appends only to its own list, so no lock is needed; the lists are merged after
    // both joins.
    std::vector<std::string> failures[2];
    std::atomic<int> ready = 0;
    auto run = [&](int writer) {
        // Each thread announces itself and then spins until both have, so neither runs its rounds
        // before the other has started.
        ++ready;
        while (ready < 2) std::this_thread::yield();
        for (int round = 0; round < rounds; ++round) {
            if (auto error = body(writer, round)) failures[writer].push_back(*error);
        }
    };
    std::thread first(run, 0);
    std::thread second(run, 1);
    first.join();
    second.join();
    failures[0].insert(failures[0].end(), failures[1].begin(), failures[1].end());
    return failures[0];
}

// Turns a result into what two_writers collects: nothing on success, the display text on failure.
template <class T>
std::optional<std::string> failure(const Result<T>& result) {
    if (result) return std::nullopt;
    return result.error().display();
}

TEST_F(Concurrency, NewVersionsOfOneAssetGetDistinctNumbers) {
    const Asset asset = value_of(create_asset(
        {.project_id = id, .asset_type = AssetType::Character, .name = "Mara"}, clock));
    // Each writer creates on its eight even rounds and snapshots on its seven odd ones. Two
    // writers add 30 versions to the one the asset starts with, hence the 31 below.
    const auto failures = two_writers(15, [&](int writer, int round) {
        if (round % 2 == 0) {
            return failure(create_asset_version(
                {.project_id = id, .asset_id = asset.id, .name = std::to_string(writer)}));
        }
        return failure(snapshot_asset_version({.project_id = id, .asset_id = asset.id}));
    });
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();

    const Asset after = value_of(get_asset(id, asset.id));
    ASSERT_EQ(after.versions.size(), 31u);
    std::set<std::int32_t> numbers;
    for (const AssetVersion& version : after.versions) numbers.insert(version.version_number);
    // A repeated number would shrink the set below 31. With the largest also 31, numbers counted
    // from 1 have no gap.
    EXPECT_EQ(numbers.size(), 31u);
    EXPECT_EQ(*numbers.rbegin(), 31);
    // Versions are listed newest first, an order that the loop in the next test relies on too.
    EXPECT_EQ(after.current_version_id, after.versions.front().id);
}

TEST_F(Concurrency, EditsNeverLandOnAVersionThatStoppedBeingCurrent) {
    const Asset asset = value_of(create_asset(
        {.project_id = id, .asset_type = AssetType::Character, .name = "Mara"}, clock));
    std::atomic<int> edits = 0;
    const auto failures = two_writers(20, [&](int writer, int) -> std::optional<std::string> {
        if (writer == 0)
            return failure(snapshot_asset_version({.project_id = id, .asset_id = asset.id}));
        // The agent edits whatever it last saw as current.
        const Asset seen = value_of(get_asset(id, asset.id));
        auto edited = update_asset_version({.project_id = id,
                                            .asset_id = asset.id,
                                            .version_id = *seen.current_version_id,
                                            .name = "edited"});
        if (edited) {
            ++edits;
            return std::nullopt;
        }
        const std::string text = edited.error().display();
        // Losing that race is a correct outcome, so this refusal is not collected; any other text,
        // such as one about a busy database, is.
        if (text.find("only the current version can be updated") != std::string::npos) {
            return std::nullopt;
        }
        return text;
    });
    EXPECT_TRUE(failures.empty()) << failures.front();
    // A snapshot copies the current content, so an edit shows on every later
    // version; what an edit must never do is change a version after it became past.
    const Asset after = value_of(get_asset(id, asset.id));
    // With 20 snapshots there are 21 versions and i runs from 1 to 19; index 0 is the current
    // version, not a past one. Adding to i instead of subtracting from size() avoids unsigned
    // wraparound on a short list.
    for (std::size_t i = 1; i + 1 < after.versions.size(); ++i) {
        const AssetVersion& past = after.versions[i];
        const AssetVersion& successor = after.versions[i - 1];
        EXPECT_EQ(successor.supersedes_version_id, past.id);
        // A version edited while current passes "edited" on to its successor through the next
        // snapshot. An edit landing after that snapshot could leave the successor named "Mara",
        // which is what this looks for.
        if (past.name == "edited") {
            EXPECT_EQ(successor.name, "edited")
                << "version " << past.version_number << " was edited after it was superseded";
        }
    }
    // Without one accepted edit the loop above would have no edited name to check.
    EXPECT_GT(edits.load(), 0);
}

TEST_F(Concurrency, TwoFirstSectionOperationsSeedOnce) {
    // One round is enough, since only the first operation on the sections finds them unseeded.
    const auto failures = two_writers(1, [&](int writer, int) {
        if (writer == 0) return failure(list_categories(id));
        return failure(create_asset_category({.project_id = id, .label = "Props"}));
    });
    EXPECT_TRUE(failures.empty()) << failures.front();
    // Seeding by both writers would give 8 here.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM asset_categories WHERE is_builtin = 1"), "4");
    // The built-in sections hold places 0 to 3, so Props gets 4 whichever writer went first.
    EXPECT_EQ(scalar("SELECT sort_order FROM asset_categories WHERE label = 'Props'"), "4");
}

TEST_F(Concurrency, ShotsAndItemsCreatedAtOnceTakeDistinctPositions) {
    const StoryboardShot anchor = value_of(create_shot({.project_id = id,
                                                        .file_path = "ch1.md",
                                                        .start_paragraph_id = "p_a",
                                                        .end_paragraph_id = "p_a"},
                                                       clock));
    const auto failures = two_writers(10, [&](int writer, int round) {
        if (writer == 0) {
            return failure(create_shot({.project_id = id,
                                        .file_path = "ch1.md",
                                        .start_paragraph_id = "p_" + std::to_string(round),
                                        .end_paragraph_id = "p_" + std::to_string(round)},
                                       clock));
        }
        return failure(add_shot_item({.project_id = id,
                                      .shot_id = anchor.id,
                                      .asset_id = "a" + std::to_string(round),
                                      .asset_version_id = "v"},
                                     clock));
    });
    EXPECT_TRUE(failures.empty()) << failures.front();
    // The anchor and ten more shots make eleven; two shots sharing a position would count once and
    // lower the number.
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT sort_order) FROM storyboard_shots"), "11");
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT sort_order) FROM storyboard_shot_items"), "10");
}

}  // namespace
}  // namespace tolvane::storyboard
