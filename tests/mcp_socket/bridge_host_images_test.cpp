// The windowless host rendering on the cloud stand-in through the real
// starters: a shot's still and an asset version's reference image, each
// started by its route and polled through its listing from the pending run
// to the rendered row on disk.

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "bridge_host_process.hpp"
#include "poll_json.hpp"
#include "support/temp_dir.hpp"
#include "support/unix_http_client.hpp"

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;

class HostImages : public ::testing::Test {
protected:
    // The host prints its socket path as its first line, and an empty one means it ended or
    // printed nothing useful. That line must be read before discard_output starts, since both read
    // the same stream. Draining the rest keeps a full pipe from blocking the host.
    void SetUp() override {
        m_socket = m_host.line();
        ASSERT_FALSE(m_socket.empty());
        m_host.discard_output();
        m_project = Json::parse(send("POST", "/v1/projects", Json{{"name", "Renders"}}).body)["id"];
    }

    // Without a body argument the request carries none, which differs from sending an empty JSON
    // object.
    testing::HttpReply send(const std::string& method, const std::string& target,
                            std::optional<Json> body = std::nullopt) {
        return testing::send_once(
            m_socket, {method, target, body ? std::optional(body->dump()) : std::nullopt});
    }
    testing::TempDir m_root{testing::TempRoot::Short};
    // Declared after m_root, so the host starts in an existing folder and has been killed before
    // that folder is removed.
    HostProcess m_host = spawn_host(m_root.path(), {"--cloud-images"});
    std::filesystem::path m_socket;
    std::string m_project;
};

TEST_F(HostImages, AShotStillIsPolledFromItsPendingRunToTheRenderedFile) {
    // The file has a single paragraph, and its id serves as both the start and the end of the
    // shot.
    const auto written =
        send("PUT", "/v1/files",
             Json{{"project_id", m_project}, {"file_path", "a.md"}, {"content", "Dawn.\n"}});
    const std::string paragraph = Json::parse(written.body)["paragraphs"][0]["id"];
    const std::string shot = Json::parse(send("POST", "/v1/storyboard/shots",
                                              Json{{"project_id", m_project},
                                                   {"file_path", "a.md"},
                                                   {"start_paragraph_id", paragraph},
                                                   {"end_paragraph_id", paragraph}})
                                             .body)["shots"][0]["shot_id"];

    const auto started =
        send("POST", "/v1/imagegen/shot",
             Json{{"project_id", m_project}, {"shot_id", shot}, {"prompt", "a red door"}});
    ASSERT_EQ(started.status, 200) << started.body;
    const Json answer = Json::parse(started.body);
    // Checked here because the id is compared with the listing later, where two nulls would count
    // as equal.
    ASSERT_TRUE(answer["generation_id"].is_string()) << started.body;

    // Polls until the job has left "running". An entry without pending_job keeps the poll going,
    // while any other status ends it, so a failed render shows up in the comparison below rather
    // than as a timeout.
    const Json listed = poll_json(
        m_socket, "/v1/storyboard/shots?include_generations=true&project_id=" + m_project,
        [](const Json& result) {
            const Json& entry = result["shots"][0];
            return entry.contains("pending_job") && entry["pending_job"]["status"] != "running";
        })["shots"][0];
    // Compares the whole object, so an additional field beside the status would fail too.
    EXPECT_EQ(listed["pending_job"], Json({{"status", "done"}}));
    ASSERT_EQ(listed["generations"].size(), 1u);
    const Json& still = listed["generations"][0];
    EXPECT_EQ(still["generation_id"], answer["generation_id"]);
    EXPECT_EQ(still["status"], "rendered");
    EXPECT_EQ(still["backend"], "cloud");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::string(still["image_path"])));
    // No request chose this still: the shot's first finished render becomes the chosen one by
    // itself.
    EXPECT_EQ(listed["chosen_generation_id"], answer["generation_id"]);
}

TEST_F(HostImages, AReferenceImageIsPolledFromItsPendingRunToTheRenderedFile) {
    // The prompt is stored with the asset here. The later start request sends only the version id,
    // so the prompt in its answer has to come from the stored version.
    const auto created = send("POST", "/v1/storyboard/assets",
                              Json{{"project_id", m_project},
                                   {"asset_type", "character"},
                                   {"name", "Keeper"},
                                   {"visual_reference_prompt", "a lighthouse keeper"}});
    ASSERT_EQ(created.status, 200) << created.body;
    // Reference images belong to a version rather than to the asset, so the run is started with
    // this id.
    const std::string version = Json::parse(created.body)["assets"][0]["current_version_id"];

    const auto started = send("POST", "/v1/imagegen/asset-reference",
                              Json{{"project_id", m_project}, {"asset_version_id", version}});
    ASSERT_EQ(started.status, 200) << started.body;
    const Json answer = Json::parse(started.body);
    EXPECT_EQ(answer["prompt"], "a lighthouse keeper");

    // The asset has just been created and has one version, so index 0 is the version the run was
    // started for. The stop condition is the same as for the shot.
    const Json listed = poll_json(
        m_socket, "/v1/storyboard/assets?include_reference_images=true&project_id=" + m_project,
        [](const Json& result) {
            const Json& entry = result["assets"][0]["versions"][0];
            return entry.contains("pending_job") && entry["pending_job"]["status"] != "running";
        })["assets"][0]["versions"][0];
    EXPECT_EQ(listed["pending_job"], Json({{"status", "done"}}));
    ASSERT_EQ(listed["reference_images"].size(), 1u);
    const Json& image = listed["reference_images"][0];
    // Ties the rendered row to the run this test started, not merely to some image of the version.
    EXPECT_EQ(image["reference_image_id"], answer["reference_image_id"]);
    EXPECT_EQ(image["status"], "rendered");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::string(image["image_path"])));
}

}  // namespace
}  // namespace tolvane::mcp_socket
