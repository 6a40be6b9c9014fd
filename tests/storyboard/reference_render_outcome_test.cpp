// How a generation run ends its row: the stored file's sizes, the first star
// of a version (also when two renders of it finish at the same moment), and
// the error state.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "infra/time_format.hpp"
#include "reference_images_fixture.hpp"
#include "storyboard/reference_image_rows.hpp"
#include "storyboard/reference_render_rows.hpp"

namespace tolvane::storyboard {
namespace {

// Finishes or fails rows that were left generating and checks the state, sizes, stars and error
// text they end with. A finished image takes the star only when its version has none, and that
// must also hold when two threads finish together. Both calls find the row by project and image
// id, so a row of another project yields an error and stays as it was. FILE_WRITTEN is the size
// record passed to each finish, and its numbers are expected back from the row.
const StoredReferenceFile FILE_WRITTEN = {.file_size = 2048, .width = 832, .height = 1216};

using RenderOutcome = ReferenceImagesTest;

TEST_F(RenderOutcome, TwoFirstRendersFinishingAtOnceStarExactlyOne) {
    // One round may miss the overlap, so the race is repeated, each time on a new version without
    // a star.
    for (int round = 0; round < 12; ++round) {
        const std::string version = new_version("asset " + std::to_string(round));
        const std::string ids[2] = {version + "-a", version + "-b"};
        for (const std::string& image : ids) {
            add_image({.id = image, .version = version, .status = "generating"});
        }
        Result<void> results[2];
        // Each thread raises the counter and waits until it reaches 2, so that both calls begin as
        // close together as possible.
        std::atomic<int> ready = 0;
        auto finish = [&](int index) {
            ++ready;
            while (ready < 2) std::this_thread::yield();
            // The threads write separate slots that are read only after both joins, so the array
            // needs no lock.
            results[index] = finish_reference_render(id, ids[index], FILE_WRITTEN, clock.now());
        };
        std::thread first(finish, 0);
        std::thread second(finish, 1);
        first.join();
        second.join();

        for (const Result<void>& result : results) {
            EXPECT_TRUE(result) << result.error().display();
        }
        const std::string starred = starred_of(version);
        // Either thread may win. Two stars would read as two joined ids and none as empty text,
        // and both fail here.
        EXPECT_TRUE(starred == ids[0] || starred == ids[1]) << "starred: " << starred;
        // The render that misses the star must still be stored as rendered.
        EXPECT_EQ(scalar("SELECT count(*) FROM asset_reference_images WHERE status = 'rendered' "
                         "AND asset_version_id = '" +
                         version + "'"),
                  "2");
    }
}

struct FinishCase {
    std::string name;
    bool sibling_starred;
    // Stands for a star that was set while the image was still generating.
    bool own_starred;
    std::string starred_after;
};

class FirstStar : public ReferenceImagesTest, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(FirstStar, StarsOnlyAVersionWithoutOne) {
    const std::string version = new_version();
    const std::string elsewhere = new_version("Ivo");
    // A star on another version must not keep this one from getting its first.
    add_image({.id = "other-version", .version = elsewhere, .starred = true});
    add_image({.id = "sibling", .version = version, .starred = GetParam().sibling_starred});
    add_image({.id = "img",
               .version = version,
               .status = "generating",
               .starred = GetParam().own_starred});

    ASSERT_TRUE(finish_reference_render(id, "img", FILE_WRITTEN, clock.now()));

    EXPECT_EQ(starred_of(version), GetParam().starred_after);
    auto connection = db();
    const auto image = value_of(load_reference_image(connection, id, "img"));
    EXPECT_EQ(image.status, "rendered");
    EXPECT_EQ(image.file_size, 2048);
    EXPECT_EQ(image.width, 832);
    EXPECT_EQ(image.height, 1216);
    // Relies on the fixture's clock giving the same time here as at the finish above.
    EXPECT_EQ(image.rendered_at, rfc3339_utc(clock.now()));
}

// With no star, img gets it. A starred sibling keeps it, and img ends without one. An image
// already starred keeps its star when it finishes.
INSTANTIATE_TEST_SUITE_P(Cases, FirstStar,
                         ::testing::Values(FinishCase{"NoneStarred", false, false, "img"},
                                           FinishCase{"SiblingStarred", true, false, "sibling"},
                                           FinishCase{"StarredWhileGenerating", false, true,
                                                      "img"}),
                         CaseName());

TEST_F(RenderOutcome, AFailedRenderKeepsItsText) {
    add_image({.id = "img", .version = new_version(), .status = "generating"});
    ASSERT_TRUE(fail_reference_render(id, "img", "ComfyUI went away"));
    // The message is stored word for word beside the new status.
    EXPECT_EQ(scalar("SELECT status || ': ' || error_message FROM asset_reference_images"),
              "error: ComfyUI went away");
}

TEST_F(RenderOutcome, AnotherProjectsRowIsNotTouched) {
    add_image({.id = "img", .version = new_version(), .status = "generating", .project = other});
    EXPECT_EQ(error_of(finish_reference_render(id, "img", FILE_WRITTEN, clock.now())),
              "Database error: Query returned no rows");
    EXPECT_EQ(error_of(fail_reference_render(id, "img", "x")),
              "Database error: Query returned no rows");
    // Neither refused call may have changed the row on its way to the error.
    EXPECT_EQ(scalar("SELECT status FROM asset_reference_images"), "generating");
}

}  // namespace
}  // namespace tolvane::storyboard
