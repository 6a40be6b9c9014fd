#pragma once
// A chat host stand-in for the management client and the probe, on a virtual
// clock, with clients whose limits are short enough that a silent host costs
// a fraction of a second. Every test ends by checking that the host saw
// nothing a careful client never sends: a credential on a management route,
// an inexact unload body, a followed redirect.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "chat_host/chat_host.hpp"
#include "gpu_coordination/bounded_client.hpp"
#include "infra/waitable_clock.hpp"

namespace tolvane::gpu_coordination {

using namespace std::chrono_literals;

// The production limits scaled down; a scripted delay is in virtual time.
inline constexpr ClientLimits SHORT_LIMITS{.connect = 3s, .overall = 400ms};

class ChatHostPeer : public ::testing::Test {
protected:
    void TearDown() override;

    void start(standins::chat_host::ChatHostOptions options = {});
    // The management root, "http://127.0.0.1:<port>" and the prefix.
    std::string root() const { return m_host->base_url(); }
    // The chat base address a user types: the root followed by "/v1".
    std::string chat_base() const { return m_host->openai_base_url(); }
    // The paths the host was asked for, in order.
    std::vector<std::string> requested_paths() const;

    VirtualClock m_clock;
    BoundedClient m_client{SHORT_LIMITS};
    std::unique_ptr<standins::chat_host::ChatHost> m_host;
};

}  // namespace tolvane::gpu_coordination
