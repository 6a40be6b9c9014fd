/*
 * Passes requests through one private send, which sets the time limit and turns a transport
 * failure into a recorded test failure with an empty response. Signup and login post JSON without
 * a token, then check and parse the answer through token_answer. The bearer helpers carry a token
 * and no body. The error_message function stands apart and reads a response from any source.
 */
#include "cloud_client.hpp"

#include <gtest/gtest.h>

namespace tolvane::testing {

http::Response CloudClient::send(http::Request request) const {
    // Overrides whatever the caller set, so a server that hangs fails the test instead of blocking
    // it.
    request.timeout = std::chrono::seconds(10);
    auto response = m_client.send(request);
    // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(response.has_value()) << (response ? "" : response.error().message);
    return response.value_or(http::Response{});
}

http::Response CloudClient::post(std::string_view path, const nlohmann::json& body) const {
    return send({.method = http::Method::Post,
                 .url = m_server.url(path),
                 .headers = {{"Content-Type", "application/json"}},
                 .body = body.dump()});
}

http::Response CloudClient::post_bearer(std::string_view path, std::string_view token) const {
    return send({.method = http::Method::Post,
                 .url = m_server.url(path),
                 .headers = {{"Authorization", "Bearer " + std::string(token)}}});
}

http::Response CloudClient::get_bearer(std::string_view path, std::string_view token) const {
    return send({.method = http::Method::Get,
                 .url = m_server.url(path),
                 .headers = {{"Authorization", "Bearer " + std::string(token)}}});
}

namespace {

nlohmann::json token_answer(const http::Response& response) {
    EXPECT_EQ(response.status, 200) << response.body;
    // With exceptions off, a body that is not JSON gives a discarded value instead of a throw.
    return nlohmann::json::parse(response.body, nullptr, false);
}

}  // namespace

nlohmann::json CloudClient::signup(std::string_view email, std::string_view password,
                                   std::string_view name) const {
    return token_answer(post(
        "/v1/auth/signup",
        {{"agreements_accepted", true}, {"email", email}, {"name", name}, {"password", password}}));
}

nlohmann::json CloudClient::login(std::string_view email, std::string_view password) const {
    return token_answer(post("/v1/auth/login", {{"email", email}, {"password", password}}));
}

std::string error_message(const http::Response& response) {
    auto body = nlohmann::json::parse(response.body, nullptr, false);
    // The object check comes first because indexing by key throws on other types. An answer such
    // as {"error":"down"} fails the inner contains and is returned whole.
    if (body.is_object() && body.contains("error") && body["error"].contains("message")) {
        return body["error"]["message"].get<std::string>();
    }
    return response.body;
}

}  // namespace tolvane::testing
