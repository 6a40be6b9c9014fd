#pragma once
// The generation services of a test: a small runtime, the managed state GPU
// admission is looked up in, and an account signed in to the cloud stand-in
// whose data sits in a temporary application folder.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "auth/auth_events.hpp"
#include "auth/sign_in.hpp"
#include "cloud/cloud_standin.hpp"
#include "imagegen/generation_services.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"
#include "infra/waitable_clock.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::imagegen {

class CloudServices {
public:
    // Starts the stand-in and signs an account in; a failure fails the test.
    void start() {
        auth::set_auth_event_emitter([](const auth::AuthEvent&) -> TextResult<void> { return {}; });
        auto cloud = standins::cloud::start_cloud_standin({});
        ASSERT_TRUE(cloud.has_value()) << cloud.error().display();
        m_cloud = std::move(*cloud);
        m_auth = std::make_unique<auth::AuthState>(auth::make_auth_config(m_cloud->url("")));
        auto user =
            auth::register_account(*m_auth, "ann@example.org", auth::SecretText("pw-12345678"),
                                   "Ann", true, {m_app_dir.path(), system_clock()});
        ASSERT_TRUE(user.has_value()) << user.error().message;
        m_services = std::make_unique<GenerationServices>(
            GenerationServices{.runtime = m_runtime,
                               .app = m_app,
                               .auth = *m_auth,
                               .places = {m_app_dir.path(), system_clock()},
                               .clock = system_waitable_clock(),
                               .render = {}});
    }
    void stop() { auth::set_auth_event_emitter(nullptr); }

    GenerationServices& services() { return *m_services; }
    standins::StandinServer& cloud() { return *m_cloud; }
    const std::filesystem::path& app_dir() const { return m_app_dir.path(); }
    ManagedState& app() { return m_app; }

private:
    testing::TempDir m_app_dir;
    Runtime m_runtime{RuntimeOptions{.async_threads = 2, .blocking_threads = 2}};
    ManagedState m_app;
    std::unique_ptr<standins::StandinServer> m_cloud;
    std::unique_ptr<auth::AuthState> m_auth;
    std::unique_ptr<GenerationServices> m_services;
};

}  // namespace tolvane::imagegen
