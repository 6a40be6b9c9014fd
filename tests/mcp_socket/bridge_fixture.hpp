#pragma once
// A running bridge on a temporary data directory with real stores, a host
// that records the change notifications, a recording crash-report client, a
// signed-in account and narration services whose engines the test scripts
// (the effects write a small WAV); calls go through the real Unix socket.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "audio_narration/narration_state.hpp"
#include "imagegen/bridge_starters.hpp"
#include "infra/runtime.hpp"
#include "mcp_socket/bridge_host.hpp"
#include "mcp_socket/bridge_server.hpp"
#include "mcp_socket/tool_telemetry.hpp"
#include "project/dirty_timestamps.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/unix_http_client.hpp"

namespace tolvane::mcp_socket {

// Calls that wait at it while it is held, as the work of a call that goes on.
class CallGate {
public:
    // Waits while the gate is held.
    void pass();
    void hold();
    // Whether `count` calls are waiting within `limit`.
    bool wait_for_held(std::size_t count, std::chrono::milliseconds limit);
    void release();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    std::size_t m_held = 0;
};

class RecordingBridgeHost final : public BridgeHost {
public:
    TextResult<void> emit_data_changed(const McpDataChanged& change) override;
    project::DirtyTimestamps* dirty_timestamps() override {
        m_activity_lookups.pass();
        return &m_dirty;
    }
    // Where a write that saves asks for the project activity tracker, before its save.
    CallGate& activity_lookups() { return m_activity_lookups; }
    bool speech_engine_ready() override { return false; }
    audio::NarrationState* narration() override { return m_narration.get(); }
    void set_narration(std::shared_ptr<audio::NarrationState> narration) {
        m_narration = std::move(narration);
    }

    // "projectId:domain" in emit order.
    std::vector<std::string> changes() const;
    void clear();
    // Emits then report failure, as while the window closes.
    void fail_emits() { m_fail = true; }
    // Later emits wait until released, as the work of a call that goes on.
    void hold_emits();
    // Whether `count` emits are waiting within `limit`.
    bool wait_for_held_emits(std::size_t count, std::chrono::milliseconds limit);
    void release_emits();

private:
    mutable std::mutex m_mutex;
    CallGate m_emits;
    CallGate m_activity_lookups;
    std::vector<std::string> m_changes;
    bool m_fail = false;
    project::DirtyTimestamps m_dirty;
    std::shared_ptr<audio::NarrationState> m_narration;
};

class BridgeTest : public ::testing::Test {
protected:
    BridgeTest() : BridgeTest(system_clock()) {}
    // A bridge whose requests read `clock`, which outlives it.
    explicit BridgeTest(const Clock& clock);
    ~BridgeTest() override;

    void sign_in(const std::string& user_id = "user-42");
    void sign_out();
    // A real project created through the store; its id.
    std::string make_project(const std::string& name = "Novel");
    std::filesystem::path project_folder(const std::string& id) const;

    testing::HttpReply call(const std::string& method, const std::string& target,
                            std::optional<std::string> body = std::nullopt,
                            std::vector<std::pair<std::string, std::string>> headers = {});
    // Sends two calls at the same instant, each on a connection of its own;
    // both must answer 200.
    void call_both_at_once(const testing::HttpCall& first, const testing::HttpCall& second);

    // A WAV of `samples` samples at 24000 Hz, as the engine encodes one.
    static std::string speech_wav(std::size_t samples);
    // Polls get_narration until the file's run has ended; its last answer.
    nlohmann::json wait_for_narration(const std::string& project_id, const std::string& file_path);

    testing::TempDir m_root{testing::TempRoot::Short};
    testing::ScopedEnv m_data_env;
    std::shared_ptr<RecordingBridgeHost> m_host = std::make_shared<RecordingBridgeHost>();
    std::shared_ptr<RecordingCrashReportClient> m_reports =
        std::make_shared<RecordingCrashReportClient>(true);
    RunRegistry m_runs;
    Runtime m_runtime{{.async_threads = 1, .blocking_threads = 4}};
    std::atomic<bool> m_engine_ready{true};
    // What the zarozav engine answers; by default a tenth of a second of audio.
    std::function<audio::NarrationResult<std::string>(const audio::ZarozavRequest&)> m_speak;
    std::shared_ptr<audio::NarrationState> m_narration;
    std::shared_ptr<PermitPool> m_synthesis_permits = PermitPool::create(SYNTHESIS_PERMITS);
    std::filesystem::path m_cache = m_root / "cache";
    // What the bridge's image starters do, filled in by a test after the server has started.
    imagegen::ShotImageStarter m_shot_image_starter;
    imagegen::AssetReferenceStarter m_asset_reference_starter;
    std::unique_ptr<BridgeServer> m_server;
};

}  // namespace tolvane::mcp_socket
