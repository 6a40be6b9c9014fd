// Fingerprinting the chat host in each of its modes: which requests go out,
// which record comes back, and that a failure is data, never an error.

#include <gtest/gtest.h>

#include <algorithm>

#include "chat_host/management_routes.hpp"
#include "chat_host_peer.hpp"
#include "gpu_coordination/ollama_mgmt.hpp"
#include "gpu_coordination/probe.hpp"
#include "support/captured_log.hpp"

namespace tolvane::gpu_coordination {
namespace {

using standins::chat_host::ChatHostMode;
using testing::CapturedLog;

class Probe : public ChatHostPeer {
protected:
    BackendCapabilities probe(std::optional<std::string> root,
                              std::optional<std::string> api_key = std::nullopt) {
        return probe_backend(m_client, root, chat_base(), api_key, m_clock);
    }
    std::string host_key_of_host() const {
        return "127.0.0.1:" + root().substr(root().rfind(':') + 1);
    }
    std::optional<std::string> authorization_sent_to(std::string_view path) const {
        for (const auto& entry : m_host->server().request_log().entries()) {
            if (entry.path != path) continue;
            for (const auto& [name, value] : entry.headers) {
                if (name == "Authorization" || name == "authorization") return value;
            }
        }
        return std::nullopt;
    }
};

struct ModeCase {
    std::string_view name;
    ChatHostMode mode;
    BackendKind kind;
    CapabilityTier tier;
    std::vector<std::string> paths;
    // "{models}" stands for the models request's address.
    std::optional<std::string_view> error;

    friend void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }
};

class ProbeModes : public Probe, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ProbeModes, GiveTheRecordOfTheMode) {
    const ModeCase& c = GetParam();
    start({.mode = c.mode});
    const BackendCapabilities record = probe(root());
    EXPECT_EQ(record.kind, c.kind);
    EXPECT_EQ(record.tier(m_clock.monotonic_now()), c.tier);
    EXPECT_EQ(requested_paths(), c.paths);
    EXPECT_EQ(record.host_key, host_key_of_host());
    if (c.error) {
        std::string expected(*c.error);
        expected.replace(expected.find("{models}"), 8, chat_base() + "/models");
        EXPECT_EQ(record.error, expected);
        EXPECT_EQ(record.management_root, std::nullopt);
    } else {
        EXPECT_EQ(record.error, std::nullopt);
        EXPECT_EQ(record.management_root, root());
    }
    const bool dialect = c.kind == BackendKind::OllamaDialect;
    EXPECT_EQ(record.has_status, dialect);
    EXPECT_EQ(record.has_unload, dialect);
    EXPECT_EQ(record.version.has_value(), dialect);
    EXPECT_EQ(record.wake_sizes.empty(), !dialect);
}

const std::vector<std::string> VERSION_THEN_TAGS{"/api/version", "/api/tags"};
const std::vector<std::string> VERSION_THEN_MODELS{"/api/version", "/v1/models"};

INSTANTIATE_TEST_SUITE_P(
    Table, ProbeModes,
    ::testing::Values(ModeCase{"stock", ChatHostMode::Stock, BackendKind::OllamaDialect,
                               CapabilityTier::Full, VERSION_THEN_TAGS, std::nullopt},
                      ModeCase{"swapping", ChatHostMode::Swapping, BackendKind::OllamaDialect,
                               CapabilityTier::Full, VERSION_THEN_TAGS, std::nullopt},
                      // Probing asks nothing of the status or unload routes.
                      ModeCase{"no_ps", ChatHostMode::NoPs, BackendKind::OllamaDialect,
                               CapabilityTier::Full, VERSION_THEN_TAGS, std::nullopt},
                      ModeCase{"no_unload", ChatHostMode::NoUnload, BackendKind::OllamaDialect,
                               CapabilityTier::Full, VERSION_THEN_TAGS, std::nullopt},
                      ModeCase{"opaque", ChatHostMode::Opaque, BackendKind::Opaque,
                               CapabilityTier::None, VERSION_THEN_MODELS, std::nullopt},
                      ModeCase{"redirect", ChatHostMode::Redirect, BackendKind::Unreachable,
                               CapabilityTier::Unknown, VERSION_THEN_MODELS,
                               "{models} answered 301 Moved Permanently"},
                      ModeCase{"silent", ChatHostMode::Silent, BackendKind::Unreachable,
                               CapabilityTier::Unknown, VERSION_THEN_MODELS,
                               "No response from {models} within 5s."}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Probe, OfTheDialectReadsItsVersionAndWakeSizes) {
    start({.mode = ChatHostMode::Swapping});
    const BackendCapabilities record = probe(root());
    EXPECT_EQ(record.version, std::string(standins::chat_host::STANDIN_CHAT_HOST_VERSION));
    EXPECT_EQ(record.wake_sizes, (WakeSizeCatalogue{{"writer:8b", 12288}, {"sketch:3b", 6144}}));
}

TEST_F(Probe, KeepsTheRootAsGivenButRequestsItWithOneSlash) {
    start({.path_prefix = "/ollama"});
    const BackendCapabilities record = probe(root() + "///");
    EXPECT_EQ(record.management_root, root() + "///");
    EXPECT_EQ(requested_paths(),
              (std::vector<std::string>{"/ollama/api/version", "/ollama/api/tags"}));
}

TEST_F(Probe, WithoutARootAsksOnlyForTheModels) {
    start();
    const BackendCapabilities record = probe(std::nullopt);
    EXPECT_EQ(record.kind, BackendKind::Opaque);
    EXPECT_EQ(record.management_root, std::nullopt);
    EXPECT_EQ(requested_paths(), (std::vector<std::string>{"/v1/models"}));
}

TEST_F(Probe, SendsTheKeyToTheModelListingOnly) {
    start({.mode = ChatHostMode::Opaque, .api_key = "sk-local"});
    EXPECT_EQ(probe(root(), "sk-local").kind, BackendKind::Opaque);
    EXPECT_EQ(authorization_sent_to("/api/version"), std::nullopt);
    EXPECT_EQ(authorization_sent_to("/v1/models"), std::string(standins::HIDDEN_HEADER_VALUE));
}

TEST_F(Probe, AnEmptyKeyIsNoKey) {
    start({.mode = ChatHostMode::Opaque});
    EXPECT_EQ(probe(std::nullopt, "").kind, BackendKind::Opaque);
    EXPECT_EQ(authorization_sent_to("/v1/models"), std::nullopt);
}

TEST_F(Probe, ARefusedKeyLeavesItUnreachable) {
    start({.mode = ChatHostMode::Opaque, .api_key = "sk-local"});
    const BackendCapabilities record = probe(std::nullopt, "sk-wrong");
    EXPECT_EQ(record.kind, BackendKind::Unreachable);
    EXPECT_EQ(record.tier(m_clock.monotonic_now()), CapabilityTier::Unknown);
    EXPECT_EQ(record.error, chat_base() + "/models answered 401 Unauthorized");
}

TEST_F(Probe, AFailedCatalogueKeepsTheDialectWithNoWakeSizes) {
    start();
    m_host->server().faults().set("GET", "/api/tags", {.status = 500, .body = "{}"});
    const CapturedLog log("off,gpu=debug");
    const BackendCapabilities record = probe(root());
    EXPECT_EQ(record.kind, BackendKind::OllamaDialect);
    EXPECT_EQ(record.tier(m_clock.monotonic_now()), CapabilityTier::Full);
    EXPECT_TRUE(record.wake_sizes.empty());
    EXPECT_NE(log.text().find("no wake-size catalogue here — the chat rule will fall back to its "
                              "unknown-need behavior root=" +
                              root() + " error=" + root() +
                              "/api/tags answered 500 Internal Server Error"),
              std::string::npos)
        << log.text();
}

TEST_F(Probe, AVersionWithoutTextFallsBackToTheModels) {
    start();
    m_host->server().faults().set("GET", "/api/version",
                                  {.status = 200, .body = R"({"version":""})"});
    const CapturedLog log("off,gpu=debug");
    EXPECT_EQ(probe(root()).kind, BackendKind::Opaque);
    EXPECT_NE(
        log.text().find("no Ollama native API here — falling back to the OpenAI probe root=" +
                        root() + " error=" + root() + "/api/version returned no version field"),
        std::string::npos)
        << log.text();
}

TEST_F(Probe, NoConnectionIsCouldNotReach) {
    start();
    const std::string base = chat_base();
    m_host->stop();
    const BackendCapabilities record = probe_backend(m_client, std::nullopt, base, {}, m_clock);
    EXPECT_EQ(record.kind, BackendKind::Unreachable);
    EXPECT_EQ(record.error, "Could not reach " + base + "/models.");
    EXPECT_EQ(record.host_key, host_key_of_host());
}

TEST_F(Probe, CredentialsInTheAddressesReachNoRecordMessageOrLogLine) {
    start({.mode = ChatHostMode::Opaque, .api_key = "sk-local"});
    const auto with_credentials = [](std::string url) {
        return url.insert(std::string_view("http://").size(), "me:secret@");
    };
    const CapturedLog log("gpu=debug,http_client=debug");
    const BackendCapabilities record = probe_backend(m_client, with_credentials(root()),
                                                     with_credentials(chat_base()), {}, m_clock);
    EXPECT_EQ(record.error, chat_base() + "/models answered 401 Unauthorized");
    EXPECT_EQ(record.host_key, host_key_of_host());
    EXPECT_NE(log.text().find("falling back"), std::string::npos);
    // The HTTP client's own request lines name the address it was given.
    EXPECT_NE(log.text().find(chat_base() + "/models"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("secret"), std::string::npos) << log.text();
}

TEST_F(Probe, IsStampedWhenItStartsAndFreshFor300Seconds) {
    start();
    m_clock.advance(42s);
    const Clock::Instant started = m_clock.monotonic_now();
    const BackendCapabilities record = probe(root());
    EXPECT_EQ(record.probed_at, started);
    EXPECT_EQ(record.tier(started + 300s), CapabilityTier::Full);
    EXPECT_EQ(record.tier(started + 300s + 1ms), CapabilityTier::Unknown);
}

TEST(PurposeClients, CarryTheirLimits) {
    EXPECT_EQ(build_probe_client().limits().connect, 3s);
    EXPECT_EQ(build_probe_client().limits().overall, 5s);
    EXPECT_EQ(build_unload_client().limits().connect, 3s);
    EXPECT_EQ(build_unload_client().limits().overall, 120s);
}

}  // namespace
}  // namespace tolvane::gpu_coordination
