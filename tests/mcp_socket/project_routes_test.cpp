// The project routes on real projects: listing one and all, creating,
// renaming, deleting (confirmed, and never under a running background run)
// and the settings patch, with their notifications.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bridge_fixture.hpp"
#include "project/project_settings.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Calls the project routes and compares three things: the answer, the project folder on disk and
// the notifications, recorded as the project id followed by ":project" or ":settings". Each test
// makes the projects it needs, and refused requests are expected to leave no notification. The
// deletion test claims runs in m_runs by hand instead of starting real work. The last test sends
// two settings patches at once and reads the stored settings back directly.
TEST_F(BridgeTest, ListingWithoutProjectsIsAnEmptyArray) {
    EXPECT_EQ(call("GET", "/v1/projects").body, R"({"projects":[]})");
}

TEST_F(BridgeTest, CreatingKeepsTheNameAsSentAndOwnsItByTheSignedInUser) {
    const auto reply = call("POST", "/v1/projects", R"({"name":" Spaced "})");
    ASSERT_EQ(reply.status, 200) << reply.body;
    const Json created = Json::parse(reply.body);
    EXPECT_EQ(created["name"], " Spaced ");
    EXPECT_FALSE(created.contains("files"));
    EXPECT_FALSE(created.contains("user_id"));
    EXPECT_EQ(m_host->changes(),
              std::vector<std::string>{created["id"].get<std::string>() + ":project"});
    // The owner is written to the project's own file and left out of the answer, so the test has
    // to look on disk.
    const std::string json =
        testing::read_file(project_folder(created["id"]) / ".studio" / "project.json");
    EXPECT_NE(json.find("\"user-42\""), std::string::npos);

    // Spaces around a name are kept, but a name of nothing but spaces counts as empty.
    const auto blank = call("POST", "/v1/projects", R"({"name":"   "})");
    EXPECT_EQ(blank.status, 400);
    EXPECT_EQ(Json::parse(blank.body)["message"],
              "A project name is required. Pass a non-empty name and try again.");

    // An empty project_id is treated like a missing one and lists every project. The single entry
    // also shows that the refused creation left nothing behind.
    const Json all = Json::parse(call("GET", "/v1/projects?project_id=").body);
    ASSERT_EQ(all["projects"].size(), 1u);
    EXPECT_FALSE(all["projects"][0].contains("settings"));
}

TEST_F(BridgeTest, ListingOneProjectGivesItsFilesAndDefaultSettings) {
    const std::string id = make_project();
    // The files are written straight to disk, so the listing has to come from the folder itself.
    // The dot folder must not appear in it.
    testing::write_file(project_folder(id) / "Scenes" / "Act 1" / "notes.md", "x");
    testing::write_file(project_folder(id) / ".hidden" / "x.md", "x");
    const std::string body = call("GET", "/v1/projects?project_id=" + id).body;
    const Json project = Json::parse(body)["projects"][0];
    // Each folder comes before what it holds, and paths are relative to the project with forward
    // slashes.
    EXPECT_EQ(project["files"], Json::parse(R"([
        {"path":"Scenes","name":"Scenes","kind":"folder"},
        {"path":"Scenes/Act 1","name":"Act 1","kind":"folder"},
        {"path":"Scenes/Act 1/notes.md","name":"notes.md","kind":"file"}])"));
    // The end of the raw text is compared, which fixes the order of the keys and shows that a
    // project nobody has patched still reports full settings.
    EXPECT_TRUE(body.ends_with(
        R"("settings":{"enable_tts":false,"enable_image_gen":false,"enable_audio_enhancement":true}}]})"))
        << body;
    EXPECT_TRUE(m_host->changes().empty());
}

TEST_F(BridgeTest, RenamingChecksTheNameBeforeTheProject) {
    // Both the name and the project are wrong here, and the 400 shows that the name is judged
    // first. The next request has a good name and gets as far as the 404.
    EXPECT_EQ(call("PATCH", "/v1/projects", R"({"project_id":"missing","name":""})").status, 400);
    EXPECT_EQ(call("PATCH", "/v1/projects", R"({"project_id":"missing","name":"n"})").status, 404);
    const std::string id = make_project();
    const auto renamed =
        call("PATCH", "/v1/projects", Json{{"project_id", id}, {"name", "Renamed"}}.dump());
    ASSERT_EQ(renamed.status, 200);
    EXPECT_EQ(Json::parse(renamed.body)["name"], "Renamed");
    // One entry for three requests: the two refused ones notified nobody.
    EXPECT_EQ(m_host->changes(), std::vector<std::string>{id + ":project"});
}

TEST_F(BridgeTest, DeletingNeedsConfirmAndIsRefusedWhileARunOfTheProjectRuns) {
    const std::string id = make_project();
    const auto unconfirmed = call("DELETE", "/v1/projects", Json{{"project_id", id}}.dump());
    EXPECT_EQ(unconfirmed.status, 409);
    EXPECT_EQ(Json::parse(unconfirmed.body)["error"], "confirm_required");
    EXPECT_EQ(call("DELETE", "/v1/projects", R"({"project_id":"missing","confirm":true})").status,
              404);

    const std::string confirmed = Json{{"project_id", id}, {"confirm", true}}.dump();
    for (RunKind kind : {RunKind::Narration, RunKind::ShotImage, RunKind::AssetReference}) {
        // Claims the run as a real one would and holds it during the request. The key only has to
        // belong to the project, whatever its target, for the deletion to be refused.
        auto running = m_runs.try_start(kind, run_key(id, "target"));
        const auto refused = call("DELETE", "/v1/projects", confirmed);
        EXPECT_EQ(refused.status, 409);
        EXPECT_EQ(Json::parse(refused.body)["error"], "run_in_progress");
        EXPECT_EQ(Json::parse(refused.body)["data"], Json({{"project_id", id}}));
        // The run is ended before the next kind is tried. One left open would also block the
        // confirmed deletion below. Finishing uses up the guard, hence the move.
        std::move(std::get<RunGuard>(running)).finish(RunSucceeded{});
    }
    EXPECT_TRUE(fs::exists(project_folder(id)));
    EXPECT_TRUE(m_host->changes().empty());

    EXPECT_EQ(call("DELETE", "/v1/projects", confirmed).body, R"({"deleted":true})");
    EXPECT_FALSE(fs::exists(project_folder(id)));
    EXPECT_EQ(m_host->changes(), std::vector<std::string>{id + ":project"});
}

TEST_F(BridgeTest, SettingsPatchKeepsWhatItIsNotGiven) {
    const std::string id = make_project();
    // With nothing to change, the patch answers the current settings, and it still counts as one
    // of the three notifications at the end.
    const auto only_id = call("PATCH", "/v1/projects/settings", Json{{"project_id", id}}.dump());
    EXPECT_EQ(only_id.body,
              R"({"enable_tts":false,"enable_image_gen":false,"enable_audio_enhancement":true})");
    // An empty description is a value and is stored as such. It appears in the answer, where a
    // description never set has no key.
    EXPECT_EQ(
        call("PATCH", "/v1/projects/settings",
             Json{{"project_id", id}, {"genre", "Noir"}, {"description", ""}}.dump())
            .body,
        R"({"enable_tts":false,"enable_image_gen":false,"enable_audio_enhancement":true,"description":"","genre":"Noir"})");
    // A null is treated as not given, so the genre stays "Noir" and is not cleared.
    EXPECT_EQ(
        call("PATCH", "/v1/projects/settings",
             Json{{"project_id", id}, {"enable_tts", true}, {"genre", nullptr}}.dump())
            .body,
        R"({"enable_tts":true,"enable_image_gen":false,"enable_audio_enhancement":true,"description":"","genre":"Noir"})");
    EXPECT_EQ(m_host->changes(), std::vector<std::string>(3, id + ":settings"));
}

// Two agents each changing one setting at the same moment: neither change is lost.
TEST_F(BridgeTest, SettingsPatchesOfDifferentFieldsAtOnceBothLand) {
    const std::string id = make_project();
    int lost = 0;
    // A lost change depends on timing and may not show in a single try, so the race is repeated
    // and the losses are counted.
    for (int round = 0; round < 40; ++round) {
        // The values differ in every round, so one left over from the round before is recognised
        // as a lost change.
        const std::string genre = "Genre " + std::to_string(round);
        const std::string description = "Description " + std::to_string(round);
        call_both_at_once(
            {"PATCH", "/v1/projects/settings", Json{{"project_id", id}, {"genre", genre}}.dump()},
            {"PATCH", "/v1/projects/settings",
             Json{{"project_id", id}, {"description", description}}.dump()});
        auto row = project::load_project_settings(id);
        // The outer check is that loading worked, the inner one that settings were stored at all.
        ASSERT_TRUE(row && *row);
        if ((*row)->genre != genre || (*row)->description != description) ++lost;
    }
    EXPECT_EQ(lost, 0) << "rounds that lost one of the two changes";
}

}  // namespace
}  // namespace tolvane::mcp_socket
