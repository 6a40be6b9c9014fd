#pragma once
// A running chat host for a test, on a manual clock, with requests through the
// project's HTTP client.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "chat_host/chat_host.hpp"
#include "infra/http/http_client.hpp"

namespace tolvane::testing {

// Sends with a 10 s limit; a failed exchange fails the test and reads as status 0.
http::Response send(http::Request request);
http::Response get(const std::string& url, std::vector<http::Header> headers = {});
http::Response post_json(const std::string& url, std::string body,
                         std::string content_type = "application/json");
nlohmann::json get_json(const std::string& url);

class ChatHostFixture : public ::testing::Test {
protected:
    // Runs on m_clock unless `options` names another clock.
    void start(standins::chat_host::ChatHostOptions options = {});

    // The host's management root followed by `path`.
    std::string at(std::string_view path) const;
    http::Response unload(std::string_view model) const;

    ManualClock m_clock;
    std::unique_ptr<standins::chat_host::ChatHost> m_host;
};

}  // namespace tolvane::testing
