#include "bridge_fixture.hpp"

#include "auth/token_store.hpp"
#include "infra/paths.hpp"
#include "project/projects.hpp"

namespace tolvane::mcp_socket {

TextResult<void> RecordingBridgeHost::emit_data_changed(const McpDataChanged& change) {
    std::lock_guard lock(m_mutex);
    static constexpr std::string_view NAMES[] = {"project",   "settings", "files",
                                                 "narration", "assets",   "shots"};
    m_changes.push_back(change.project_id + ":" +
                        std::string(NAMES[static_cast<int>(change.domain)]));
    if (m_fail) return std::unexpected<std::string>("the window is closing");
    return {};
}

std::vector<std::string> RecordingBridgeHost::changes() const {
    std::lock_guard lock(m_mutex);
    return m_changes;
}

void RecordingBridgeHost::clear() {
    std::lock_guard lock(m_mutex);
    m_changes.clear();
}

BridgeTest::BridgeTest() : m_data_env("TOLVANE_DATA_DIR", (m_root / "data").string()) {
    std::filesystem::create_directories(m_root / "data" / "projects");
    sign_in();
    BridgeState state{m_host, m_reports, m_runs, std::make_shared<std::mutex>(), m_root / "app",
                      &system_clock()};
    // The starters run what a test puts in place after the server has started.
    state.shot_image_starter = [this](storyboard::GenerateShotImageInput input,
                                      imagegen::RowInserted on_row) {
        return m_shot_image_starter(std::move(input), std::move(on_row));
    };
    state.asset_reference_starter = [this](storyboard::GenerateAssetReferenceInput input,
                                           imagegen::RowInserted on_row) {
        return m_asset_reference_starter(std::move(input), std::move(on_row));
    };
    auto server = BridgeServer::start(m_root / "run" / "mcp.sock", std::move(state));
    if (!server) ADD_FAILURE() << server.error();
    else m_server = std::move(*server);
}

BridgeTest::~BridgeTest() {
    if (m_server) m_server->stop();
}

void BridgeTest::sign_in(const std::string& user_id) {
    auth::AuthTokens tokens{user_id, auth::SecretText("access"), 1, auth::SecretText("refresh"), 1};
    ASSERT_TRUE(auth::write_stored_tokens(tokens, m_root / "app").has_value());
}

void BridgeTest::sign_out() {
    ASSERT_TRUE(auth::remove_stored_tokens(m_root / "app").has_value());
}

std::string BridgeTest::make_project(const std::string& name) {
    auto project = project::create_project(name, "user-42");
    EXPECT_TRUE(project.has_value());
    return project ? project->id : std::string();
}

std::filesystem::path BridgeTest::project_folder(const std::string& id) const {
    return paths::project_dir(id);
}

testing::HttpReply BridgeTest::call(const std::string& method, const std::string& target,
                                    std::optional<std::string> body,
                                    std::vector<std::pair<std::string, std::string>> headers) {
    return testing::send_once(m_server->socket_path(),
                              {method, target, std::move(body), std::move(headers)});
}

}  // namespace tolvane::mcp_socket
