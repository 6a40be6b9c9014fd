// POST /v1/storyboard/assets on a real project: creating assets and covers in
// their sections, changing the current version and the version operations,
// the refusals that write nothing, and a failed write that leaves all as it was.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "storyboard/asset_categories.hpp"
#include "storyboard/asset_store.hpp"
#include "storyboard_fixture.hpp"

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;

// The helpers add what nearly all the tests share, so a test spells out just the fields it is
// about. Expectations read the HTTP answer, the stored rows and the host's recorded notifications.
class AssetUpsertRoute : public StoryboardBridgeTest {
protected:
    // Takes the body by value because it writes the project id into it. A project_id already in
    // the body would be overwritten.
    testing::HttpReply upsert(Json body) {
        body["project_id"] = m_project;
        return call("POST", "/v1/storyboard/assets", body.dump());
    }
    // Picks the first built-in section of the given base kind, so sections that are not built in
    // never match. With no match it returns an empty id, and a comparison against a real section
    // id then fails.
    std::string section(const std::string& base_kind) {
        auto categories = storyboard::list_categories(m_project);
        EXPECT_TRUE(categories.has_value());
        for (const auto& category : *categories) {
            if (category.is_builtin && category.base_kind == base_kind) return category.id;
        }
        return {};
    }
};

TEST_F(AssetUpsertRoute, CreatesAssetsAndCoversInTheirSections) {
    // The blanks around the name must be trimmed before storing, and is_cover is sent on purpose
    // although the type is not a cover.
    const auto hero = upsert({{"asset_type", "character"},
                              {"name", "  Mara "},
                              {"change_note", "first"},
                              {"tags", {"lead"}},
                              {"is_cover", true}});
    ASSERT_EQ(hero.status, 200) << hero.body;
    const Json answer = Json::parse(hero.body);
    // An upsert still answers with a categories array, but an empty one, while style_bible is left
    // out altogether.
    EXPECT_EQ(answer["categories"], Json::array());
    EXPECT_FALSE(answer.contains("style_bible"));
    const Json asset = answer["assets"][0];
    EXPECT_FALSE(asset.contains("category_id"));
    // The request said true. The flag follows asset_type instead: this character gets false, and
    // the cover below gets true without sending is_cover.
    EXPECT_EQ(asset["is_cover"], false);
    EXPECT_EQ(asset["versions"][0]["name"], "Mara");
    EXPECT_EQ(asset["versions"][0]["change_note"], "first");
    EXPECT_EQ(asset["versions"][0]["tags"], Json({"lead"}));

    // Blanks around the type are tolerated, though case is not: the refusals test expects "Cover"
    // to be turned down. A cover is stored as an item with the flag set and lands in the built-in
    // style section.
    const Json cover =
        Json::parse(upsert({{"asset_type", " cover "}, {"name", "Cover"}}).body)["assets"][0];
    EXPECT_EQ(cover["asset_type"], "item");
    EXPECT_EQ(cover["is_cover"], true);
    EXPECT_EQ(cover["category_id"], section("style"));
    // Two successful upserts give exactly two notifications, so neither the separate writes inside
    // one upsert nor the section lookup may emit its own.
    EXPECT_EQ(m_host->changes(),
              (std::vector<std::string>{m_project + ":assets", m_project + ":assets"}));
}

TEST_F(AssetUpsertRoute, RefusalsWriteNothing) {
    const std::string characters = section("character");
    const std::string covers = section("style");
    // One refused request. message_start is compared as a prefix, so the rest of the wording may
    // change freely, and a null data means the error must carry no data key at all.
    struct Case {
        Json body;
        int status;
        std::string message_start;
        Json data;
    };
    // A blank name and a missing one get the same refusal. Where an id is at fault, data repeats
    // it. The misplaced cover also gets cover_category_id, the section it should have used, so the
    // caller can correct the request without another lookup.
    const Case cases[] = {
        {{{"asset_type", "item"}, {"name", "  "}}, 400, "An asset needs a name", nullptr},
        {{{"asset_type", "item"}}, 400, "An asset needs a name", nullptr},
        {{{"asset_type", "Cover"}, {"name", "x"}},
         400,
         "Creating an asset needs an asset_type",
         nullptr},
        {{{"name", "x"}, {"asset_type", "item"}, {"set_current_version_id", ""}},
         400,
         "The snapshot, version_label",
         nullptr},
        {{{"asset_type", "item"}, {"name", "x"}, {"category_id", "nope"}},
         404,
         "No Library section",
         {{"category_id", "nope"}}},
        {{{"asset_type", "cover"}, {"name", "x"}, {"category_id", characters}},
         400,
         "A cover lives in",
         {{"category_id", characters}, {"cover_category_id", covers}}},
        {{{"asset_id", "nope"}, {"name", "x"}},
         404,
         "No asset with that id",
         {{"asset_id", "nope"}}},
    };
    // All cases run against the same project, so a row left by any of them shows up in the count
    // after the loop.
    for (const auto& c : cases) {
        const auto reply = upsert(c.body);
        EXPECT_EQ(reply.status, c.status) << c.body << reply.body;
        const Json error = Json::parse(reply.body);
        // The JSON value is converted to a string first because starts_with is a member of
        // std::string.
        EXPECT_TRUE(std::string(error["message"]).starts_with(c.message_start)) << reply.body;
        if (c.data.is_null())
            EXPECT_FALSE(error.contains("data")) << reply.body;
        else
            EXPECT_EQ(error["data"], c.data);
    }
    // No asset is made in this test beforehand, so zero rows means that none of the refused
    // creates was stored.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM assets"), "0");
    EXPECT_TRUE(m_host->changes().empty());
}

TEST_F(AssetUpsertRoute, ChangesTheCurrentVersionAndRunsTheVersionOperations) {
    const std::string id = Json::parse(
        upsert({{"asset_type", "location"}, {"name", "Harbour"}}).body)["assets"][0]["asset_id"];
    // A valid edit travels with a version id that does not exist. The whole request has to be
    // refused, so the description must not reach the version row even though nothing is wrong with
    // it.
    const auto unknown =
        upsert({{"asset_id", id}, {"description", "x"}, {"set_current_version_id", "v-x"}});
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(Json::parse(unknown.body)["data"], Json({{"asset_id", id}, {"version_id", "v-x"}}));
    EXPECT_EQ(scalar("SELECT description FROM asset_versions"), "");

    // The edit is applied before the snapshot is taken. The outgoing version therefore holds "grey
    // stone" when it is labelled "dawn" and moves to index 1, while a new current version takes
    // index 0. In the opposite order, versions[1] would lack the new description.
    const auto locked = upsert(
        {{"asset_id", id}, {"description", "grey stone"}, {"snapshot", {{"label", "dawn"}}}});
    ASSERT_EQ(locked.status, 200) << locked.body;
    const Json versions = Json::parse(locked.body)["assets"][0]["versions"];
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[1]["label"], "dawn");
    EXPECT_EQ(versions[1]["description"], "grey stone");
    EXPECT_EQ(versions[0]["is_current"], true);
    // This is the labelled version, kept so that the next request can return to it.
    const std::string first = versions[1]["version_id"];

    // Two version operations in one request, both on the same version. Making it current does not
    // reorder the list: it stays at index 1, now labelled "morning", so index 0 is not always the
    // current version.
    const auto back = upsert({{"asset_id", id},
                              {"set_current_version_id", first},
                              {"version_label", {{"version_id", first}, {"label", "morning"}}}});
    const Json asset = Json::parse(back.body)["assets"][0];
    EXPECT_EQ(asset["current_version_id"], first);
    EXPECT_EQ(asset["versions"][1]["label"], "morning");
}

// A write that fails half way through an upsert leaves the library as it was:
// no new asset, no snapshot, no notification.
TEST_F(AssetUpsertRoute, AnUpsertWhoseVersionWriteFailsChangesNothing) {
    const storyboard::Asset mara = make_asset("Mara");
    // Forgets whatever was recorded during setup, so the final check covers just the two failing
    // upserts.
    m_host->clear();
    // Inserts still work, but any update of a version row fails. In SQLite, ABORT undoes only the
    // failing statement and keeps the transaction open, so rows inserted earlier in the same
    // upsert disappear only if the route rolls back.
    run_sql(
        "CREATE TRIGGER refuse_edits BEFORE UPDATE ON asset_versions "
        "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    const auto created = upsert({{"asset_type", "item"}, {"name", "Lamp"}});
    EXPECT_EQ(created.status, 500) << created.body;
    EXPECT_FALSE(Json::parse(created.body).contains("data")) << created.body;
    // The one remaining row is Mara; a count of 2 would mean that Lamp outlived its failed create.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM assets"), "1");

    // The snapshot labels the outgoing version, which the trigger refuses.
    const auto snapshot = upsert({{"asset_id", mara.id}, {"snapshot", {{"label", "Draft"}}}});
    EXPECT_EQ(snapshot.status, 500) << snapshot.body;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM asset_versions"), "1");
    EXPECT_TRUE(m_host->changes().empty());
}

// The answer is read inside the upsert's transaction: an asset written but
// not read back is no half-done upsert the agent is told failed.
TEST_F(AssetUpsertRoute, AnUpsertWhoseAnswerCannotBeReadChangesNothing) {
    const storyboard::Asset mara = make_asset("Mara");
    // Lists the sections while they are still readable. If listing failed for another reason, the
    // test would stop here instead of taking that failure for the expected 500.
    ASSERT_TRUE(storyboard::list_categories(m_project));
    m_host->clear();
    // The write itself succeeds, but the trigger puts a blob where a text label belongs, so
    // reading the answer fails. The spoiled labels belong to the same transaction and vanish with
    // its rollback.
    run_sql(
        "CREATE TRIGGER spoil_sections AFTER UPDATE ON assets "
        "BEGIN UPDATE asset_categories SET label = X'00'; END");
    // A SQLite trigger watches a single kind of event, so creating needs one of its own.
    run_sql(
        "CREATE TRIGGER spoil_sections_on_create AFTER INSERT ON assets "
        "BEGIN UPDATE asset_categories SET label = X'00'; END");

    const auto created = upsert({{"asset_type", "item"}, {"name", "Lamp"}});
    EXPECT_EQ(created.status, 500) << created.body;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM assets"), "1");

    // The rollback of the create has restored the labels, so this 500 depends on the edit also
    // updating its assets row, which is what the first trigger watches.
    const auto changed = upsert({{"asset_id", mara.id}, {"description", "changed"}});
    EXPECT_EQ(changed.status, 500) << changed.body;
    EXPECT_EQ(scalar("SELECT description FROM asset_versions"), "");
    EXPECT_TRUE(m_host->changes().empty());
}

TEST_F(AssetUpsertRoute, AnEditOfAnAssetWithoutACurrentVersionWritesNothing) {
    const storyboard::Asset asset = make_asset("Mara");
    // Covers both a missing pointer and one that names no existing version. The entries are SQL
    // text with their own quotes, spliced into the statement, while the asset id is bound as ?1.
    for (const char* pointer : {"NULL", "'gone'"}) {
        run_sql(std::string("UPDATE assets SET current_version_id = ") + pointer + " WHERE id = ?1",
                asset.id);
        const auto reply = upsert({{"asset_id", asset.id}, {"description", "changed"}});
        EXPECT_EQ(reply.status, 400) << pointer;
        const Json answer = Json::parse(reply.body);
        EXPECT_TRUE(std::string(answer["message"]).starts_with("That asset has no current version"))
            << reply.body;
        EXPECT_EQ(answer["data"], Json({{"asset_id", asset.id}}));
        EXPECT_EQ(scalar("SELECT description FROM asset_versions"), "") << pointer;
    }
}

// Two agents each changing one field of an asset at the same moment: neither change is lost.
TEST_F(AssetUpsertRoute, ChangesOfDifferentFieldsAtOnceBothLand) {
    const storyboard::Asset asset = make_asset("Mara");
    // Only builds the request; call_both_at_once does the sending.
    const auto send = [&](Json body) {
        body["project_id"] = m_project;
        body["asset_id"] = asset.id;
        return testing::HttpCall{"POST", "/v1/storyboard/assets", body.dump()};
    };
    int lost = 0;
    // Whether the two writes overlap depends on timing, hence the many rounds. Each uses new
    // values so that a stale write shows: in round 3, a tags write that stored an old copy of the
    // version would bring back "description 2".
    for (int round = 0; round < 40; ++round) {
        const std::string description = "description " + std::to_string(round);
        const std::vector<std::string> tags = {"tag " + std::to_string(round)};
        call_both_at_once(send({{"description", description}}), send({{"tags", tags}}));
        auto stored = storyboard::get_asset(m_project, asset.id);
        ASSERT_TRUE(stored && !stored->versions.empty());
        // No snapshot is taken here, so the asset has a single version and the front one is
        // current.
        const storyboard::AssetVersion& current = stored->versions.front();
        if (current.description != description || current.tags != tags) ++lost;
    }
    EXPECT_EQ(lost, 0) << "rounds that lost one of the two changes";
}

}  // namespace
}  // namespace tolvane::mcp_socket
