/*
 * Builds the state storyboard tests start from, partly through the bridge's routes and partly by
 * SQL on the project database. The constructor makes the project and scene.md and keeps its
 * paragraph ids, which the shot helpers then use as ranges. Setup steps that notify the host clear
 * its list of changes afterwards, so a test sees only the changes it causes itself.
 */
#include "storyboard_fixture.hpp"
#include "storyboard/storyboard_db.hpp"

#include "storyboard/asset_store.hpp"

namespace tolvane::mcp_socket {

using Json = nlohmann::json;

StoryboardBridgeTest::StoryboardBridgeTest(const Clock& clock)
    : BridgeTest(clock), m_project(make_project()) {
    // Three paragraphs leave one outside the two-paragraph range of range_body. The project must
    // exist by now, as write_document puts m_project in its request.
    m_paragraphs = write_document("scene.md", "First beat.\n\nSecond beat.\n\nThird beat.\n");
    m_host->clear();
}

std::vector<std::string> StoryboardBridgeTest::write_document(const std::string& path,
                                                              const std::string& markdown) {
    const auto reply =
        call("PUT", "/v1/files",
             Json{{"project_id", m_project}, {"file_path", path}, {"content", markdown}}.dump());
    EXPECT_EQ(reply.status, 200) << reply.body;
    std::vector<std::string> ids;
    const Json answer = Json::parse(reply.body);
    for (const auto& paragraph : answer["paragraphs"]) ids.push_back(paragraph["id"]);
    return ids;
}

// A fatal assertion can't be used in a function that returns a value, so a failed creation is
// recorded and an empty asset returned.
storyboard::Asset StoryboardBridgeTest::make_asset(const std::string& name) {
    auto asset = storyboard::create_asset({.project_id = m_project, .name = name});
    EXPECT_TRUE(asset.has_value());
    return asset ? *asset : storyboard::Asset{};
}

std::string StoryboardBridgeTest::scalar(const std::string& sql) {
    auto db = storyboard::open_storyboard_db(m_project);
    EXPECT_TRUE(db.has_value());
    auto statement = db->prepare(sql);
    EXPECT_TRUE(statement.has_value());
    // A failed step is read as Done, so an SQL error and a query without rows both fail here.
    EXPECT_EQ(statement->step().value_or(sqlite::Step::Done), sqlite::Step::Row);
    return statement->column_text(0);
}

// The id is bound once and used twice: generation "g1" gets the image path "g1.png". Only the row
// is made, no image file.
void StoryboardBridgeTest::insert_generation(const std::string& shot_id,
                                             const std::string& generation_id,
                                             const std::string& status,
                                             const std::string& created_at) {
    run_sql(
        "INSERT INTO storyboard_shot_generations (id, shot_id, project_id, status, image_path, "
        "created_at, backend) VALUES (?1, ?2, ?3, ?4, ?1 || '.png', ?5, 'cloud')",
        generation_id, shot_id, m_project, status, created_at);
}

void StoryboardBridgeTest::insert_reference_image(const std::string& version_id,
                                                  const std::string& image_id) {
    run_sql(
        "INSERT INTO asset_reference_images (id, asset_version_id, project_id, status, "
        "image_path, created_at) VALUES (?1, ?2, ?3, 'rendered', ?1 || '.png', 't')",
        image_id, version_id, m_project);
}

Json StoryboardBridgeTest::range_body() const {
    return {{"file_path", "scene.md"},
            {"start_paragraph_id", m_paragraphs.at(0)},
            {"end_paragraph_id", m_paragraphs.at(1)}};
}

testing::HttpReply StoryboardBridgeTest::post_shot(const Json& body) {
    // Works on a copy, so the caller's body stays as it was; a project_id already in it is
    // replaced.
    Json full = body;
    full["project_id"] = m_project;
    return call("POST", "/v1/storyboard/shots", full.dump());
}

// Start and end are the same paragraph, which makes a range of one. The id is taken from the first
// shot in the answer.
std::string StoryboardBridgeTest::make_shot() {
    const auto reply = post_shot({{"file_path", "scene.md"},
                                  {"start_paragraph_id", m_paragraphs.at(0)},
                                  {"end_paragraph_id", m_paragraphs.at(0)}});
    EXPECT_EQ(reply.status, 200) << reply.body;
    m_host->clear();
    return Json::parse(reply.body)["shots"][0]["shot_id"];
}

}  // namespace tolvane::mcp_socket
