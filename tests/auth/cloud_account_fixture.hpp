#pragma once
// A test fixture with an account signed up at the cloud stand-in: a manual
// clock both sides read, an application folder holding the stored pair, and
// the helpers that stage the token refresh's outcomes (an expired access
// token, no stored pair, an unknown refresh token, a stand-in that forgot its
// sessions, a step run while the refresh waits at the stand-in). The stand-in's request log starts
// empty.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "auth/account_places.hpp"
#include "auth/auth_state.hpp"
#include "cloud/cloud_standin.hpp"
#include "infra/clock.hpp"
#include "standins/step_timer.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::auth::testing {

using standins::testing::StepTimer;

class CloudAccountTest : public ::testing::Test {
public:
    // The stored access token is past its expiry, as the stand-in sees it too.
    void let_access_expire();
    void forget_tokens();
    void store_unknown_refresh_token();
    // The stand-in restarts on its port and so forgets every session it handed
    // out (and the account too): the stored pair stays, with expiries ahead.
    void forget_sessions();
    standins::FaultScript& faults() { return m_cloud->faults(); }
    // Runs `step` while the refresh request waits at the stand-in.
    void during_refresh(std::function<void()> step);

protected:
    // `chat`: the stand-in's chat route script; null keeps the stand-in's own.
    explicit CloudAccountTest(std::shared_ptr<standins::cloud::ChatScript> chat = nullptr)
        : m_chat(std::move(chat)) {}

    void SetUp() override;
    void TearDown() override;
    void start_cloud(unsigned short port);

    AccountPlaces places() const { return {m_app.path(), m_clock}; }

    ManualClock m_clock;
    std::shared_ptr<StepTimer> m_timer = std::make_shared<StepTimer>();
    std::shared_ptr<standins::cloud::ChatScript> m_chat;
    tolvane::testing::TempDir m_app;
    std::unique_ptr<standins::StandinServer> m_cloud;
    std::unique_ptr<AuthState> m_state;
    std::string m_user_id;
};

}  // namespace tolvane::auth::testing
