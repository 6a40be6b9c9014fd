/*
 * Runs a real bridge server for each test and lets the test steer what surrounds it. The
 * constructor signs in and prepares the scripted narration before it starts the server, and
 * requests then travel over the socket to the recording host. Engines and image starters are
 * reached through references to the test object, so a test can replace their behaviour while the
 * server runs. Gates can park host calls midway, which lets a test act while a request is
 * unfinished.
 */
#include "bridge_fixture.hpp"

#include <fstream>
#include <thread>

#include "auth/token_store.hpp"
#include "infra/paths.hpp"
#include "project/projects.hpp"
#include "support/two_at_once.hpp"
#include "wav/wav_writer.hpp"

namespace tolvane::mcp_socket {

// Returns at once when the gate is open. Otherwise the call counts itself as held, tells a waiting
// test, and sleeps until release. It lowers the count only after waking, so m_held can stay above
// zero for a moment after the gate opens.
void CallGate::pass() {
    std::unique_lock lock(m_mutex);
    if (!m_holding) return;
    ++m_held;
    // Parked calls and wait_for_held share one condition variable. Waking a single waiter could
    // pick another parked call and leave the test asleep.
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_holding; });
    --m_held;
}

// Affects calls that arrive from now on; one that has already passed is not stopped.
void CallGate::hold() {
    std::lock_guard lock(m_mutex);
    m_holding = true;
}

// Succeeds as soon as at least this many calls are parked, at once if they already are, and
// returns false when the limit runs out first.
bool CallGate::wait_for_held(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_held >= count; });
}

// The flag changes under the mutex, so a call about to sleep cannot miss the wake-up.
void CallGate::release() {
    std::lock_guard lock(m_mutex);
    m_holding = false;
    m_changed.notify_all();
}

TextResult<void> RecordingBridgeHost::emit_data_changed(const McpDataChanged& change) {
    // Waits before taking m_mutex, so changes() and clear() still work while an emit is parked. A
    // parked emit is not in the list until it is released.
    m_emits.pass();
    std::lock_guard lock(m_mutex);
    // Indexed by the numeric value of the domain, so the order must match the enumerators and a
    // new domain needs an entry here. Value 4 on project "p1" is recorded as "p1:assets".
    static constexpr std::string_view NAMES[] = {"project",   "settings", "files",
                                                 "narration", "assets",   "shots"};
    m_changes.push_back(change.project_id + ":" +
                        std::string(NAMES[static_cast<int>(change.domain)]));
    // The change is recorded before the failure is reported, so tests see failed emits too.
    if (m_fail) return std::unexpected<std::string>("the window is closing");
    return {};
}

// Returns a copy, which stays steady while further emits arrive.
std::vector<std::string> RecordingBridgeHost::changes() const {
    std::lock_guard lock(m_mutex);
    return m_changes;
}

void RecordingBridgeHost::hold_emits() {
    m_emits.hold();
}

bool RecordingBridgeHost::wait_for_held_emits(std::size_t count, std::chrono::milliseconds limit) {
    return m_emits.wait_for_held(count, limit);
}

void RecordingBridgeHost::release_emits() {
    m_emits.release();
}

// Drops only the recorded changes; held gates and the failure flag stay as they are.
void RecordingBridgeHost::clear() {
    std::lock_guard lock(m_mutex);
    m_changes.clear();
}

namespace {

// A stream that failed to open also fails the write, so the one check covers both.
TextResult<void> write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) return std::unexpected("could not write " + path.string());
    return {};
}

// Keeps references to ready and speak, so both must outlive the returned state. In exchange,
// changing either one affects narration that is already set up.
std::shared_ptr<audio::NarrationState> scripted_narration(
    Executor& blocking, std::atomic<bool>& ready,
    std::function<audio::NarrationResult<std::string>(const audio::ZarozavRequest&)>& speak) {
    auto narration = std::make_shared<audio::NarrationState>();
    audio::NarrationServices& services = narration->services;
    services.voices_dir = paths::voices_dir();
    services.blocking = &blocking;
    services.clock = &system_clock();
    services.engines.zarozav_ready = [&ready] { return ready.load(); };
    services.engines.zarozav_job = [&speak](const audio::ZarozavRequest& request) {
        return speak(request);
    };
    // Both codec hooks report an error, so a run that reaches them fails instead of producing
    // audio.
    services.engines.acquire_codec_slot = [] {
        return TextResult<std::shared_ptr<void>>(std::unexpected("no codec engine in these tests"));
    };
    services.engines.codec_job = [](const std::filesystem::path&, std::string_view) {
        return TextResult<std::string>(std::unexpected("no codec engine in these tests"));
    };
    // 4410 samples at 44100 Hz are a tenth of a second. Both effects write these bytes whatever
    // their input, so the final file says nothing about what the engine spoke.
    const std::vector<float> silence(4410);
    const std::string final_wav = wav::encode_wav_pcm16(silence, 44100);
    services.effects.apply_effects =
        [final_wav](const std::filesystem::path&, const std::filesystem::path& output,
                    std::string_view) { return write_bytes(output, final_wav); };
    services.effects.normalize_44k = [final_wav](const std::filesystem::path&,
                                                 const std::filesystem::path& output) {
        return write_bytes(output, final_wav);
    };
    return narration;
}

}  // namespace

std::string BridgeTest::speech_wav(std::size_t samples) {
    std::vector<float> audio(samples);
    // A ramp from 0.00 to 0.49 that restarts every 50 samples; sample 73 is 0.23.
    for (std::size_t i = 0; i < samples; ++i) audio[i] = static_cast<float>(i % 50) / 100.0F;
    return wav::encode_wav_pcm16(audio, 24000);
}

// Sleeps at most 2000 times 5 ms, about ten seconds plus the time of the calls. A refused call or
// a run that never ends records a failure and gives null JSON. Both arguments enter the query
// unescaped, so they must need no percent-encoding.
nlohmann::json BridgeTest::wait_for_narration(const std::string& project_id,
                                              const std::string& file_path) {
    for (int attempt = 0; attempt < 2000; ++attempt) {
        const auto reply =
            call("GET", "/v1/narration?project_id=" + project_id + "&file_path=" + file_path);
        if (reply.status != 200) {
            ADD_FAILURE() << reply.body;
            return {};
        }
        auto body = nlohmann::json::parse(reply.body);
        if (!body["running"].get<bool>()) return body;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the narration run never ended";
    return {};
}

// m_root is declared before m_data_env, so the folder exists when the variable is set.
BridgeTest::BridgeTest(const Clock& clock)
    : m_data_env("TOLVANE_DATA_DIR", (m_root / "data").string()) {
    std::filesystem::create_directories(m_root / "data" / "projects");
    sign_in();
    m_speak = [](const audio::ZarozavRequest&) {
        return TextResult<std::string>(speech_wav(2400));
    };
    m_narration = scripted_narration(m_runtime.blocking_executor(), m_engine_ready, m_speak);
    m_host->set_narration(m_narration);
    BridgeState state{m_host,         m_reports, m_runs, std::make_shared<std::mutex>(),
                      m_root / "app", &clock};
    state.synthesis_permits = m_synthesis_permits;
    state.cache_dir = m_cache;
    // The starters run what a test puts in place after the server has started.
    state.shot_image_starter = [this](storyboard::GenerateShotImageInput input,
                                      imagegen::RowInserted on_row) {
        return m_shot_image_starter(std::move(input), std::move(on_row));
    };
    state.asset_reference_starter = [this](storyboard::GenerateAssetReferenceInput input,
                                           imagegen::RowInserted on_row) {
        return m_asset_reference_starter(std::move(input), std::move(on_row));
    };
    // A constructor cannot use the ASSERT macros, so a failed start is recorded and m_server stays
    // null, which the destructor checks for.
    auto server = BridgeServer::start(m_root / "run" / "mcp.sock", std::move(state));
    if (!server)
        ADD_FAILURE() << server.error();
    else
        m_server = std::move(*server);
}

// Stops serving before any member is destroyed, because the starters and the narration hooks refer
// to members of this object.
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

// A failed creation is recorded as a test failure and gives an empty id.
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

void BridgeTest::call_both_at_once(const testing::HttpCall& first,
                                   const testing::HttpCall& second) {
    // The helper runs the function once per writer; number 0 sends the first call and the other
    // sends the second.
    testing::run_two_at_once([&](int writer) {
        const auto reply =
            testing::send_once(m_server->socket_path(), writer == 0 ? first : second);
        EXPECT_EQ(reply.status, 200) << reply.body;
    });
}

}  // namespace tolvane::mcp_socket
