// The asset routes on a real project: the library listing with its sections,
// cover, reference images and run entries; deleting an image, a version or
// the whole asset, which also un-binds the shot slots that named it.

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "storyboard/asset_categories.hpp"
#include "storyboard/asset_store.hpp"
#include "storyboard/asset_versions.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

class AssetRoutes : public StoryboardBridgeTest {
protected:
    // The query is appended after project_id, so it must start with "&".
    Json listing(const std::string& query = "") {
        const auto reply = call("GET", "/v1/storyboard/assets?project_id=" + m_project + query);
        EXPECT_EQ(reply.status, 200) << reply.body;
        return Json::parse(reply.body);
    }
    testing::HttpReply remove(Json body) {
        body["project_id"] = m_project;
        return call("DELETE", "/v1/storyboard/assets", body.dump());
    }
    // A second version of the asset, current; its id.
    std::string snapshot(const storyboard::Asset& asset) {
        auto version = storyboard::snapshot_asset_version(
            {.project_id = m_project, .asset_id = asset.id, .label = "first look"});
        EXPECT_TRUE(version.has_value());
        // An empty id on failure avoids reading a missing version; the EXPECT above has already
        // marked the test as failed.
        return version ? version->id : std::string();
    }
};

TEST_F(AssetRoutes, ListingGivesSectionsAssetsAndOnRequestImagesAndRuns) {
    const Json empty = listing();
    // A project without assets still lists its four sections, and a style bible that was not saved
    // is left out instead of given as null.
    EXPECT_EQ(empty["assets"], Json::array());
    EXPECT_EQ(empty["categories"].size(), 4u);
    EXPECT_FALSE(empty.contains("style_bible"));

    const storyboard::Asset hero = make_asset("Hero");
    const std::string version = *hero.current_version_id;
    insert_reference_image(version, "ref-1");
    // Leaves ref-1 as a row without a picture, next to ref-2, which keeps its path.
    run_sql("UPDATE asset_reference_images SET image_path = NULL WHERE id = 'ref-1'");
    insert_reference_image(version, "ref-2");
    // Records a failed run directly, without starting a render, so the listing has an entry to
    // show.
    m_runs.finish(RunKind::AssetReference, run_key(m_project, version),
                  RunFailed{"imagegen_unconfigured", "no route"});

    Json asset = listing()["assets"][0];
    EXPECT_EQ(asset["asset_type"], "character");
    EXPECT_EQ(asset["is_cover"], false);
    // The images and the run exist by now, but a listing that doesn't ask for them must leave both
    // keys out.
    EXPECT_FALSE(asset["versions"][0].contains("reference_images"));
    EXPECT_FALSE(asset["versions"][0].contains("pending_job"));

    asset = listing("&include_reference_images=true&asset_id=" + hero.id)["assets"][0];
    const Json listed_version = asset["versions"][0];
    EXPECT_EQ(listed_version["is_current"], true);
    ASSERT_EQ(listed_version["reference_images"].size(), 2u);
    // Looks images up by id, so the test doesn't depend on their order.
    for (const auto& image : listed_version["reference_images"]) {
        if (image["reference_image_id"] == "ref-1") {
            // An image without a path has no image_path key at all, not a null one.
            EXPECT_FALSE(image.contains("image_path"));
        } else {
            EXPECT_EQ(image["image_path"],
                      (storyboard::reference_images_dir(m_project) / "ref-2.png").string());
        }
    }
    EXPECT_EQ(listed_version["pending_job"], Json({{"status", "failed"},
                                                   {"error_code", "imagegen_unconfigured"},
                                                   {"message", "no route"}}));

    // The flag takes "true" but not "1", and a second project_id is refused instead of one of the
    // two being chosen. Both get the same message.
    for (const std::string& query :
         {std::string("&include_reference_images=1"), std::string("&project_id=x")}) {
        const auto reply = call("GET", "/v1/storyboard/assets?project_id=" + m_project + query);
        EXPECT_EQ(reply.status, 400) << query;
        EXPECT_EQ(Json::parse(reply.body)["message"],
                  "list_assets needs a project_id, plus an optional asset_id.");
    }
    const auto unknown =
        call("GET", "/v1/storyboard/assets?project_id=" + m_project + "&asset_id=nope");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(Json::parse(unknown.body)["data"], Json({{"asset_id", "nope"}}));
    // Listing only reads, so neither the good calls nor the refused ones may announce a change.
    EXPECT_TRUE(m_host->changes().empty());
}

TEST_F(AssetRoutes, AnAssetFiledUnderTheStyleSectionIsTheCover) {
    auto categories = storyboard::list_categories(m_project);
    ASSERT_TRUE(categories.has_value());
    std::string cover_section;
    for (const auto& category : *categories) {
        // The style section is found by its kind and by being built in, since its id is not known
        // beforehand.
        if (category.is_builtin && category.base_kind == "style") cover_section = category.id;
    }
    ASSERT_FALSE(cover_section.empty());
    // The type is Item on purpose: is_cover must follow from the section alone and leave
    // asset_type as "item".
    auto cover = storyboard::create_asset({.project_id = m_project,
                                           .asset_type = storyboard::AssetType::Item,
                                           .category_id = cover_section,
                                           .name = "Cover"});
    ASSERT_TRUE(cover.has_value());
    const Json asset = listing()["assets"][0];
    EXPECT_EQ(asset["is_cover"], true);
    EXPECT_EQ(asset["asset_type"], "item");
}

TEST_F(AssetRoutes, DeletingNamesTheNarrowestTargetAndRefusesEmptyIds) {
    const storyboard::Asset hero = make_asset("Hero");
    const storyboard::Asset other = make_asset("Other");
    const std::string first = *hero.current_version_id;
    // The snapshot becomes the current version, so first is an older one from here on.
    const std::string second = snapshot(hero);
    insert_reference_image(first, "ref-1");
    insert_reference_image(*other.current_version_id, "ref-other");

    struct Refusal {
        Json body;
        int status;
        Json data;
    };
    // An id that is present but empty must be refused. If it were ignored, a request meant for one
    // image or version would fall back to the wider target and delete the whole asset. Ids that
    // belong to another asset count as not found, and hero's first version can't be deleted alone
    // even though it is no longer current.
    const Refusal refusals[] = {
        {{{"asset_id", hero.id}, {"reference_image_id", ""}},
         400,
         {{"asset_id", hero.id}, {"reference_image_id", ""}}},
        {{{"asset_id", hero.id}, {"version_id", ""}},
         400,
         {{"asset_id", hero.id}, {"version_id", ""}}},
        {{{"asset_id", hero.id}, {"reference_image_id", "ref-other"}},
         404,
         {{"asset_id", hero.id}, {"reference_image_id", "ref-other"}}},
        {{{"asset_id", hero.id}, {"version_id", *other.current_version_id}},
         404,
         {{"asset_id", hero.id}, {"version_id", *other.current_version_id}}},
        {{{"asset_id", hero.id}, {"version_id", first}}, 400, nullptr},
        {{{"asset_id", "nope"}}, 404, {{"asset_id", "nope"}}},
        {{{"version_id", first}}, 400, nullptr},
    };
    for (const auto& refusal : refusals) {
        const auto reply = remove(refusal.body);
        EXPECT_EQ(reply.status, refusal.status) << refusal.body << reply.body;
        const Json error = Json::parse(reply.body);
        // Null data in the table means that the error must have no "data" key.
        if (refusal.data.is_null())
            EXPECT_FALSE(error.contains("data")) << reply.body;
        else
            EXPECT_EQ(error["data"], refusal.data);
    }
    // Nothing was deleted by the refusals: Hero's two versions and Other's one make 3, and each
    // asset still has its one image.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM asset_versions"), "3");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM asset_reference_images"), "2");
    EXPECT_TRUE(m_host->changes().empty());

    // The image wins over a version of another asset's.
    EXPECT_EQ(
        remove({{"asset_id", hero.id}, {"reference_image_id", "ref-1"}, {"version_id", "x"}}).body,
        R"({"deleted":true})");
    // Only ref-other is left. The version id "x" in that request doesn't exist, yet it caused no
    // error, because the image was the narrower target.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM asset_reference_images"), "1");
    EXPECT_EQ(remove({{"asset_id", hero.id}, {"version_id", second}}).body, R"({"deleted":true})");
    // Deleting the current version makes the remaining one current again, so the asset is not left
    // without one.
    EXPECT_EQ(listing("&asset_id=" + hero.id)["assets"][0]["current_version_id"], first);
    // One notice for each of the two deletions that succeeded, and none for the refusals.
    EXPECT_EQ(m_host->changes(),
              (std::vector<std::string>{m_project + ":assets", m_project + ":assets"}));
}

TEST_F(AssetRoutes, DeletingAWholeAssetRemovesItsFilesAndUnbindsTheShotSlotsNamingIt) {
    const storyboard::Asset hero = make_asset("Hero");
    const storyboard::Asset lamp = make_asset("Lamp");
    const std::string version = *hero.current_version_id;
    insert_reference_image(version, "ref-1");
    const fs::path file = storyboard::reference_images_dir(m_project) / "ref-1.png";
    // Puts a real file where the image's path points, so its removal from disk can be checked
    // after the delete.
    testing::write_file(file, "png");
    const std::string shot = make_shot();
    // Binds Hero as both subject and style and lists both assets as items. This must succeed
    // before the delete, or the checks for empty slots would prove nothing.
    ASSERT_EQ(post_shot({{"shot_id", shot},
                         {"subject_asset_version_id", version},
                         {"subject_reference_image_id", "ref-1"},
                         {"style_asset_version_id", version},
                         {"subject_pose", "kneeling"},
                         {"items",
                          {{{"asset_id", hero.id}, {"role", "subject"}}, {{"asset_id", lamp.id}}}}})
                  .status,
              200);

    EXPECT_EQ(remove({{"asset_id", hero.id}}).body, R"({"deleted":true})");
    EXPECT_FALSE(fs::exists(file));
    const auto listed = call("GET", "/v1/storyboard/shots?project_id=" + m_project);
    const Json entry = Json::parse(listed.body)["shots"][0];
    // An unbound slot disappears from the shot's entry instead of staying as null or an empty id.
    for (const char* key :
         {"subject_asset_version_id", "subject_reference_image_id", "style_asset_version_id"}) {
        EXPECT_FALSE(entry.contains(key)) << key;
    }
    // The pose described the removed subject, so it is cleared along with it.
    EXPECT_EQ(entry["subject_pose"], "");
    // Only the slots are unbound: the shot keeps both item entries, the deleted asset's included.
    EXPECT_EQ(entry["items"].size(), 2u);
    // Deleting again finds no asset, so a repeat gives 404 and not a second success.
    EXPECT_EQ(remove({{"asset_id", hero.id}}).status, 404);
}

}  // namespace
}  // namespace tolvane::mcp_socket
