#pragma once
// The cloud stand-in with a model store in a temporary folder, a signed-up
// user whose pair is stored in the application directory (a temporary one,
// or one the test places, on a small disk say), and the download context
// over both. The clock is manual (starting at the real time,
// so the command, which reads the real one, agrees with it); a scripted delay
// on the stand-in runs the test's step instead of waiting.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/auth_state.hpp"
#include "infra/clock.hpp"
#include "infra/rejection.hpp"
#include "model_download/download_context.hpp"
#include "shared/standin_server.hpp"
#include "standins/step_timer.hpp"
#include "support/captured_log.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::model_download::testing {

using standins::testing::StepTimer;

// What a download's failure lacks, as its kind and record say
// ("cloud_service", "local_model"); empty for every other failure.
inline std::string lacked(const Rejection& failure) {
    if (failure.kind != ErrorKind::Unavailable || !failure.record) return {};
    return nlohmann::json::parse(*failure.record).value("what", "");
}

class ModelStore {
public:
    ModelStore();
    // The application directory at `app_dir`, which the test owns.
    explicit ModelStore(std::filesystem::path app_dir);
    ~ModelStore();

    // Puts a file into the store as {model}/{path}; with `sha256`, the store
    // names that digest in its presign answers.
    void put(std::string_view model, std::string_view path, std::string_view bytes,
             std::optional<std::string_view> sha256 = std::nullopt);

    DownloadContext context();
    // Where a destination inside the application's ckpt folder lies.
    std::filesystem::path ckpt(std::string_view relative) const;
    std::filesystem::path app_dir() const { return m_app; }
    std::filesystem::path outside() const { return m_outside.path(); }

    standins::StandinServer& cloud() { return *m_cloud; }
    std::shared_ptr<auth::AuthState> state() { return m_state; }
    ManualClock& clock() { return m_clock; }
    StepTimer& timer() { return *m_timer; }
    std::string log() const { return m_log.text(); }
    // Requests the stand-in received to paths beginning with `prefix`.
    std::size_t requests(std::string_view method, std::string_view prefix) const;
    // Whether any request to a path beginning with `prefix` carried an Authorization header.
    bool any_authorization(std::string_view prefix) const;

private:
    // Starts the stand-in and signs the user up into the application directory.
    void start();

    ManualClock m_clock{
        std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now())};
    std::shared_ptr<StepTimer> m_timer = std::make_shared<StepTimer>();
    std::unique_ptr<tolvane::testing::TempDir> m_own_app;  // none when the test placed it
    std::filesystem::path m_app;
    tolvane::testing::TempDir m_files;
    tolvane::testing::TempDir m_outside;
    tolvane::testing::CapturedLog m_log{"off,model_download=debug"};
    std::unique_ptr<standins::StandinServer> m_cloud;
    std::shared_ptr<auth::AuthState> m_state;
};

// Bytes of a given size that differ from piece to piece, so a piece written
// twice or out of place shows.
std::string pattern(std::size_t size);

std::string sha256_hex(std::string_view bytes);

}  // namespace tolvane::model_download::testing
