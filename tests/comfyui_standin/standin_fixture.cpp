#include "standin_fixture.hpp"

namespace tolvane::testing {

// Nodes are keyed by id, and an input such as {"2", 0} becomes a two-element array: the id of the
// node it comes from, then the index of that node's output. Renumbering a node therefore means
// changing every input that names it.
nlohmann::json tiny_graph(int steps, std::uint64_t seed) {
    return {
        {"1", {{"class_type", "EmptyLatentImage"}, {"inputs", {{"width", 64}, {"height", 64}}}}},
        {"2",
         {{"class_type", "KSampler"},
          {"inputs", {{"latent_image", {"1", 0}}, {"steps", steps}, {"seed", seed}}}}},
        {"3", {{"class_type", "VAEDecode"}, {"inputs", {{"samples", {"2", 0}}}}}},
        {"4", {{"class_type", "SaveImage"}, {"inputs", {{"images", {"3", 0}}}}}},
    };
}

standins::TlsIdentity loopback_identity() {
    const std::filesystem::path folder = TOLVANE_TLS_FIXTURES;
    return {.certificate_chain = folder / "loopback.crt", .private_key = folder / "loopback.key"};
}

// Hands the client the very file the server presents as its certificate chain, so the two sides
// cannot drift apart when the fixture is replaced.
tls::ClientTrust loopback_trust() {
    return {.extra_ca_file = loopback_identity().certificate_chain};
}

void StandinFixture::start(standins::comfyui::ComfyStandinOptions options) {
    // Copied before options is moved from on the next line; socket needs the prefix later to build
    // its target.
    m_prefix = options.path_prefix;
    auto standin = standins::comfyui::ComfyStandin::start(std::move(options));
    // A fatal assertion leaves only this function. From SetUp it also keeps the test body from
    // running, but a test that calls start itself goes on after it.
    ASSERT_TRUE(standin.has_value()) << standin.error().display();
    m_standin = std::move(*standin);
}

http::Response StandinFixture::send(http::Request request) const {
    request.timeout = std::chrono::seconds(10);
    auto response = m_client.send(request);
    EXPECT_TRUE(response.has_value()) << (response ? "" : response.error().message);
    // The expectation above is not fatal: after a transport failure the caller receives a
    // default-constructed response and its own checks run against that.
    return response.value_or(http::Response{});
}

http::Response StandinFixture::get(std::string_view path) const {
    return send({.url = m_standin->base_url() + std::string(path)});
}

http::Response StandinFixture::post(std::string_view path, const nlohmann::json& body) const {
    return post_text(path, body.dump());
}

http::Response StandinFixture::post_text(std::string_view path, std::string body) const {
    return send({.method = http::Method::Post,
                 .url = m_standin->base_url() + std::string(path),
                 .headers = {{"Content-Type", "application/json"}},
                 .body = std::move(body)});
}

http::Response StandinFixture::post_form(std::string_view path,
                                         std::vector<http::FormPart> form) const {
    return send({.method = http::Method::Post,
                 .url = m_standin->base_url() + std::string(path),
                 .form = std::move(form)});
}

nlohmann::json StandinFixture::get_json(std::string_view path) const {
    http::Response response = get(path);
    EXPECT_EQ(response.status, 200) << path << ": " << response.body;
    // With exceptions turned off, a body that is not JSON comes back as a discarded value rather
    // than throwing here.
    return nlohmann::json::parse(response.body, nullptr, false);
}

std::string StandinFixture::queue(const std::string& client_id, const nlohmann::json& graph) {
    http::Response response = post("/prompt", {{"prompt", graph}, {"client_id", client_id}});
    EXPECT_EQ(response.status, 200) << response.body;
    // An object without "prompt_id" yields an empty string.
    return nlohmann::json::parse(response.body, nullptr, false).value("prompt_id", "");
}

std::unique_ptr<SocketClient> StandinFixture::socket(const std::string& client_id) const {
    std::string failure;
    auto client = SocketClient::connect(m_standin->server().port(),
                                        m_prefix + "/ws?clientId=" + client_id, &failure);
    EXPECT_TRUE(client) << failure;
    // The greeting is read here, so the socket is registered before the test queues.
    if (client) {
        // Takes the first message off the queue, so a test's own next() or drain() starts after
        // the "status" greeting.
        auto greeting = client->next();
        EXPECT_TRUE(greeting && (*greeting)["type"] == "status");
    }
    return client;
}

}  // namespace tolvane::testing
