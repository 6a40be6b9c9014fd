#pragma once
// A running image server stand-in for a test, with requests through the
// project's HTTP client and the smallest graph that saves a picture.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "comfyui/comfy_standin.hpp"
#include "infra/http/http_client.hpp"
#include "infra/tls/client_trust.hpp"
#include "shared/tls_front.hpp"
#include "socket_client.hpp"

namespace tolvane::testing {

// Latent → sampler (`steps`, `seed`) → decode → save: the sampler is node "2",
// the output node "4".
nlohmann::json tiny_graph(int steps = 3, std::uint64_t seed = 7);

// The test-only certificate for 127.0.0.1 (tests/fixtures/tls): the identity
// a stand-in's TLS front serves, and the trust of a client that accepts it.
standins::TlsIdentity loopback_identity();
tls::ClientTrust loopback_trust();

class StandinFixture : public ::testing::Test {
protected:
    void start(standins::comfyui::ComfyStandinOptions options = {});
    void SetUp() override { start(); }

    http::Response get(std::string_view path) const;
    http::Response post(std::string_view path, const nlohmann::json& body) const;
    http::Response post_text(std::string_view path, std::string body) const;
    http::Response post_form(std::string_view path, std::vector<http::FormPart> form) const;
    nlohmann::json get_json(std::string_view path) const;

    // Queues `graph` for `client_id` and returns the prompt id.
    std::string queue(const std::string& client_id, const nlohmann::json& graph = tiny_graph());
    std::unique_ptr<SocketClient> socket(const std::string& client_id) const;

    std::unique_ptr<standins::comfyui::ComfyStandin> m_standin;
    std::string m_prefix;

private:
    http::Response send(http::Request request) const;
    http::HttpClient m_client;
};

}  // namespace tolvane::testing
