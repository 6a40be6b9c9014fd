#pragma once
// A bridge with one project holding a markdown document written through the
// file route (so its sidecar has paragraph ids), and the rows the storyboard
// routes read: assets with versions, generated stills, reference images.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge_fixture.hpp"
#include "storyboard/asset_records.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::mcp_socket {

class StoryboardBridgeTest : public BridgeTest {
protected:
    explicit StoryboardBridgeTest(const Clock& clock = system_clock());

    // The document's paragraph ids in order, as the write answered them.
    std::vector<std::string> write_document(const std::string& path, const std::string& markdown);
    storyboard::Asset make_asset(const std::string& name);
    void insert_generation(const std::string& shot_id, const std::string& generation_id,
                           const std::string& status, const std::string& created_at = "t1");
    void insert_reference_image(const std::string& version_id, const std::string& image_id);
    // Runs SQL with its bound values on the project database; a failure fails the test.
    template <class... Values>
    void run_sql(const std::string& sql, const Values&... values) {
        auto db = storyboard::open_storyboard_db(m_project);
        ASSERT_TRUE(db.has_value());
        auto done = db->execute(sql, values...);
        ASSERT_TRUE(done.has_value()) << done.error().message;
    }
    std::string scalar(const std::string& sql);

    // A new shot's document and range: scene.md, its first two paragraphs.
    nlohmann::json range_body() const;
    testing::HttpReply post_shot(const nlohmann::json& body);
    // A new shot over the first paragraph of scene.md; its id.
    std::string make_shot();

    std::string m_project;
    std::vector<std::string> m_paragraphs;
};

}  // namespace tolvane::mcp_socket
