#pragma once
// Requests to a cloud stand-in under test, through the project's HTTP client.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "infra/http/http_client.hpp"
#include "shared/standin_server.hpp"

namespace tolvane::testing {

class CloudClient {
public:
    explicit CloudClient(standins::StandinServer& server) : m_server(server) {}

    http::Response post(std::string_view path, const nlohmann::json& body) const;
    // POST or GET with "Authorization: Bearer <token>" and no body.
    http::Response post_bearer(std::string_view path, std::string_view token) const;
    http::Response get_bearer(std::string_view path, std::string_view token) const;

    // A 200 answer of registration or sign-in, parsed; fails the test otherwise.
    nlohmann::json signup(std::string_view email, std::string_view password,
                          std::string_view name = "Ann") const;
    nlohmann::json login(std::string_view email, std::string_view password) const;

private:
    http::Response send(http::Request request) const;

    standins::StandinServer& m_server;
    http::HttpClient m_client;
};

// The message of a {"error":{"message":…}} body, or the body itself when it is not one.
std::string error_message(const http::Response& response);

}  // namespace tolvane::testing
