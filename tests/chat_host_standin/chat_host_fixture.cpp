/*
 * Implements the request helpers and the host fixture: the get and post helpers go through send(),
 * so they share its time limit and failure handling, and start() must have succeeded before at()
 * or unload() is used, since both go through m_host.
 */
#include "chat_host_fixture.hpp"

namespace tolvane::testing {

http::Response send(http::Request request) {
    if (!request.timeout) request.timeout = std::chrono::seconds(10);
    auto response = http::HttpClient().send(request);
    // This check records the failure but does not stop the test, so a default response is returned
    // for the caller to go on with.
    EXPECT_TRUE(response.has_value())
        << request.url << ": " << (response ? "" : response.error().message);
    return response.value_or(http::Response{});
}

http::Response get(const std::string& url, std::vector<http::Header> headers) {
    return send({.url = url, .headers = std::move(headers)});
}

http::Response post_json(const std::string& url, std::string body, std::string content_type) {
    return send({.method = http::Method::Post,
                 .url = url,
                 .headers = {{"Content-Type", std::move(content_type)}},
                 .body = std::move(body)});
}

nlohmann::json get_json(const std::string& url) {
    http::Response response = get(url);
    EXPECT_EQ(response.status, 200) << url << ": " << response.body;
    // With exceptions turned off, a body that is no JSON gives a discarded value and does not
    // throw.
    return nlohmann::json::parse(response.body, nullptr, false);
}

void ChatHostFixture::start(standins::chat_host::ChatHostOptions options) {
    // The default is recognised by address: options still pointing at the system clock are taken
    // as no choice made.
    if (options.clock == &system_clock()) options.clock = &m_clock;
    auto host = standins::chat_host::ChatHost::start(std::move(options));
    ASSERT_TRUE(host.has_value()) << host.error().display();
    m_host = std::move(*host);
}

std::string ChatHostFixture::at(std::string_view path) const {
    return m_host->base_url() + std::string(path);
}

http::Response ChatHostFixture::unload(std::string_view model) const {
    return post_json(at("/api/chat"), standins::chat_host::unload_body(model));
}

}  // namespace tolvane::testing
