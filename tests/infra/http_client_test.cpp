#include "infra/http/http_client.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "infra/log_pipeline.hpp"
#include "support/captured_stream.hpp"
#include "support/loopback_http_server.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::http {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackHttpServer;
using testing::LoopbackReply;
using testing::LoopbackRequest;

LoopbackReply text(int status, std::string body) {
    LoopbackReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

TEST(HttpClient, StatusBodyAndHeaders) {
    LoopbackHttpServer server([](const LoopbackRequest& request) {
        LoopbackReply reply =
            text(request.target == "/missing" ? 404 : 200, "hello " + request.target);
        reply.headers = {{"X-Reply", "one"}, {"X-Reply", "two"}, {"Content-Type", "text/plain"}};
        return reply;
    });
    HttpClient client;

    auto ok = client.send({.url = server.url("/greeting"),
                           .headers = {{"X-Test", "1"}, {"Authorization", "Bearer t0k"}}});
    ASSERT_TRUE(ok) << ok.error().message;
    EXPECT_EQ(ok->status, 200);
    EXPECT_TRUE(ok->is_success());
    EXPECT_EQ(ok->status_text(), "200 OK");
    EXPECT_EQ(ok->body, "hello /greeting");
    EXPECT_EQ(ok->header("content-type"), "text/plain");
    EXPECT_EQ(ok->header("x-reply"), "one");
    EXPECT_EQ(ok->header("X-Absent"), std::nullopt);
    std::vector<std::string> replies;
    for (const Header& h : ok->headers) {
        if (h.name == "X-Reply") replies.push_back(h.value);
    }
    EXPECT_EQ(replies, (std::vector<std::string>{"one", "two"}));

    LoopbackRequest seen = server.requests().at(0);
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.header("x-test"), "1");
    EXPECT_EQ(seen.header("authorization"), "Bearer t0k");

    auto missing = client.send({.url = server.url("/missing")});
    ASSERT_TRUE(missing);  // an error status is an answer, not a failure
    EXPECT_FALSE(missing->is_success());
    EXPECT_EQ(missing->status_text(), "404 Not Found");
    EXPECT_EQ(missing->body, "hello /missing");
}

struct MethodCase {
    const char* name;
    Method method;
    std::string body;
    const char* wire_method;
};

class HttpClientMethods : public ::testing::TestWithParam<MethodCase> {};

TEST_P(HttpClientMethods, SendsMethodAndBodyAsGiven) {
    const MethodCase& c = GetParam();
    LoopbackHttpServer server([](const LoopbackRequest&) { return text(200, "done"); });
    auto response =
        HttpClient().send({.method = c.method, .url = server.url("/item"), .body = c.body});
    ASSERT_TRUE(response) << response.error().message;
    LoopbackRequest seen = server.requests().at(0);
    EXPECT_EQ(seen.method, c.wire_method);
    EXPECT_EQ(seen.body, c.body);
    // A raw body goes without a guessed form content type.
    EXPECT_EQ(seen.header("content-type"), std::nullopt);
    EXPECT_EQ(seen.header("expect"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, HttpClientMethods,
    ::testing::Values(MethodCase{"get", Method::Get, "", "GET"},
                      MethodCase{"get_with_body", Method::Get, R"({"q":1})", "GET"},
                      MethodCase{"post", Method::Post, R"({"a":1})", "POST"},
                      MethodCase{"post_large", Method::Post, std::string(2 << 20, 'b'), "POST"},
                      MethodCase{"put", Method::Put, "replacement", "PUT"},
                      MethodCase{"put_empty", Method::Put, "", "PUT"},
                      MethodCase{"patch", Method::Patch, R"({"name":"b"})", "PATCH"},
                      MethodCase{"patch_empty", Method::Patch, "", "PATCH"},
                      MethodCase{"delete", Method::Delete, "", "DELETE"},
                      MethodCase{"delete_with_body", Method::Delete, "{\"ids\":[1]}", "DELETE"}),
    [](const auto& p) { return p.param.name; });

TEST(HttpClient, KeepsAGivenContentType) {
    LoopbackHttpServer server([](const LoopbackRequest&) { return text(200, ""); });
    ASSERT_TRUE(HttpClient().send({.method = Method::Post,
                                   .url = server.url("/"),
                                   .headers = {{"Content-Type", "application/json"}},
                                   .body = "{}"}));
    EXPECT_EQ(server.requests().at(0).header("content-type"), "application/json");
}

struct RawStatusCase {
    const char* name;
    const char* status_line;
    int status;
    const char* text;
};

class HttpClientStatusLine : public ::testing::TestWithParam<RawStatusCase> {};

// The status text is the standard phrase, whatever the server wrote.
TEST_P(HttpClientStatusLine, StandardPhrase) {
    const RawStatusCase& c = GetParam();
    LoopbackHttpServer server([&c](const LoopbackRequest&) {
        LoopbackReply reply;
        reply.raw = std::string(c.status_line) + "\r\nContent-Length: 0\r\n\r\n";
        return reply;
    });
    auto response = HttpClient().send({.url = server.url("/")});
    ASSERT_TRUE(response) << response.error().message;
    EXPECT_EQ(response->status, c.status);
    EXPECT_EQ(response->status_text(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HttpClientStatusLine,
    ::testing::Values(RawStatusCase{"plain", "HTTP/1.1 200 OK", 200, "200 OK"},
                      RawStatusCase{"odd_reason", "HTTP/1.1 404 Nope", 404, "404 Not Found"},
                      RawStatusCase{"no_reason", "HTTP/1.1 503", 503, "503 Service Unavailable"},
                      RawStatusCase{"unregistered", "HTTP/1.1 599 Whatever", 599,
                                    "599 <unknown status code>"}),
    [](const auto& p) { return p.param.name; });

TEST(HttpClientStreaming, ChunksArriveAsTheyAreSent) {
    LoopbackHttpServer server([](const LoopbackRequest&) {
        LoopbackReply reply;
        reply.headers = {{"Content-Type", "text/event-stream"}};
        reply.chunks = {"data: alpha\n\n", "data: beta\n\n", "data: gamma\n\n"};
        reply.chunk_gap = 50ms;
        return reply;
    });
    std::vector<std::string> chunks;
    int head_status = 0;
    auto response = HttpClient().send_streaming(
        {.url = server.url("/events")}, [&](const Response& head, std::string_view chunk) {
            head_status = head.status;
            EXPECT_EQ(head.header("content-type"), "text/event-stream");
            chunks.emplace_back(chunk);
            return StreamControl::Continue;
        });
    ASSERT_TRUE(response) << response.error().message;
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(head_status, 200);
    EXPECT_EQ(response->body, "");
    EXPECT_EQ(chunks,
              (std::vector<std::string>{"data: alpha\n\n", "data: beta\n\n", "data: gamma\n\n"}));
}

TEST(HttpClientStreaming, HandlerCanAbort) {
    LoopbackHttpServer server([](const LoopbackRequest&) {
        LoopbackReply reply;
        reply.chunks = {"first", "second", "third"};
        reply.chunk_gap = 20ms;
        return reply;
    });
    int calls = 0;
    auto aborted = HttpClient().send_streaming({.url = server.url("/")},
                                               [&](const Response&, std::string_view) {
                                                   ++calls;
                                                   return StreamControl::Abort;
                                               });
    ASSERT_FALSE(aborted);
    EXPECT_EQ(aborted.error().kind, HttpErrorKind::Aborted);
    EXPECT_EQ(calls, 1);

    auto thrown = HttpClient().send_streaming(
        {.url = server.url("/")}, [](const Response&, std::string_view) -> StreamControl {
            throw std::runtime_error("handler bug");
        });
    ASSERT_FALSE(thrown);
    EXPECT_EQ(thrown.error().kind, HttpErrorKind::Aborted);
}

// The tick runs while the peer is silent, before its head and between
// chunks, and can end the exchange; with it the stream arrives as without it.
TEST(HttpClientStreaming, TheTickRunsWhileThePeerIsSilentAndCanAbort) {
    LoopbackHttpServer server([](const LoopbackRequest& request) {
        LoopbackReply reply;
        if (request.target == "/silent") reply.stall = 5s;
        reply.chunks = {"one ", "two"};
        reply.chunk_gap = 120ms;
        return reply;
    });
    std::string body;
    int ticks = 0;
    const auto collect = [&](const Response&, std::string_view chunk) {
        body += chunk;
        return StreamControl::Continue;
    };
    auto streamed = HttpClient().send_streaming({.url = server.url("/slow")}, collect,
                                                {.interval = 20ms, .on_tick = [&](const Response&) {
                                                     ++ticks;
                                                     return StreamControl::Continue;
                                                 }});
    ASSERT_TRUE(streamed) << streamed.error().message;
    EXPECT_EQ(streamed->status, 200);
    EXPECT_EQ(body, "one two");
    EXPECT_GE(ticks, 3);

    ticks = 0;
    const auto started = std::chrono::steady_clock::now();
    auto stopped = HttpClient().send_streaming(
        {.url = server.url("/silent")}, collect,
        {.interval = 50ms, .on_tick = [&](const Response& head) {
             // Silent before its head: nothing has arrived yet.
             EXPECT_EQ(head.status, 0);
             return ++ticks == 3 ? StreamControl::Abort : StreamControl::Continue;
         }});
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().kind, HttpErrorKind::Aborted);
    EXPECT_EQ(ticks, 3);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
}

TEST(HttpClientFailures, StallingServerTimesOut) {
    LoopbackHttpServer server([](const LoopbackRequest&) {
        LoopbackReply reply = text(200, "too late");
        reply.stall = 10s;
        return reply;
    });
    auto begin = std::chrono::steady_clock::now();
    auto response = HttpClient().send({.url = server.url("/slow"), .timeout = 200ms});
    auto took = std::chrono::steady_clock::now() - begin;
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind, HttpErrorKind::Timeout);
    EXPECT_NE(response.error().message.find("imed out"), std::string::npos)
        << response.error().message;
    EXPECT_GE(took, 190ms);
    EXPECT_LT(took, 3s);
}

TEST(HttpClientFailures, StallMidStreamTimesOut) {
    LoopbackHttpServer server([](const LoopbackRequest&) {
        LoopbackReply reply;
        reply.chunks = {"partial", "never"};
        reply.chunk_gap = 5s;
        return reply;
    });
    auto response = HttpClient().send_streaming(
        {.url = server.url("/"), .timeout = 200ms},
        [](const Response&, std::string_view) { return StreamControl::Continue; });
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind, HttpErrorKind::Timeout);
}

TEST(HttpClientFailures, ConnectionRefused) {
    auto response = HttpClient().send(
        {.url = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unused_port()) + "/"});
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind, HttpErrorKind::Connect);
    EXPECT_FALSE(response.error().message.empty());
}

TEST(HttpClientFailures, OnlyHttpAndHttpsSchemes) {
    testing::TempDir dir;
    auto response = HttpClient().send({.url = "file://" + (dir / "secret").string()});
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().kind, HttpErrorKind::Other);
}

TEST(HttpClientRedirects, NotFollowedUnlessAsked) {
    LoopbackHttpServer server([](const LoopbackRequest& request) {
        if (request.target == "/final") return text(200, "arrived");
        LoopbackReply reply = text(302, "");
        reply.headers = {{"Location", "/final"}};
        return reply;
    });
    HttpClient client;

    auto stay = client.send({.url = server.url("/start")});
    ASSERT_TRUE(stay);
    EXPECT_EQ(stay->status, 302);
    EXPECT_EQ(stay->header("location"), "/final");
    EXPECT_EQ(server.requests().size(), 1u);

    auto follow =
        client.send({.url = server.url("/start"), .follow_redirects = FollowRedirects::Yes});
    ASSERT_TRUE(follow);
    EXPECT_EQ(follow->status, 200);
    EXPECT_EQ(follow->body, "arrived");
    EXPECT_EQ(follow->header("location"), std::nullopt);  // headers of the final answer only
}

// Splits a multipart body into its parts' raw texts (headers and content).
std::vector<std::string> multipart_parts(const LoopbackRequest& request) {
    std::string type = request.header("content-type").value_or("");
    std::string boundary = "--" + type.substr(type.find("boundary=") + 9);
    std::vector<std::string> parts;
    const std::string& body = request.body;
    size_t at = body.find(boundary);
    while (at != std::string::npos) {
        size_t start = at + boundary.size();
        if (body.compare(start, 2, "--") == 0) break;
        size_t next = body.find(boundary, start);
        parts.push_back(body.substr(start + 2, next - start - 4));  // strip CRLFs around
        at = next;
    }
    return parts;
}

TEST(HttpClientMultipart, FieldsAndFilesArriveIntact) {
    LoopbackHttpServer server([](const LoopbackRequest&) { return text(200, "{}"); });
    testing::TempDir dir;
    const std::string image("\x89PNG\r\n\x1a\n\0\x01\x02--\r\n", 16);
    testing::write_file(dir / "notes.txt", "line one\nline two\n");

    auto response =
        HttpClient().send({.method = Method::Post,
                           .url = server.url("/upload/image"),
                           .form = {FormPart::field("overwrite", "true"),
                                    FormPart::file_bytes("image", image, "ref.png", "image/png"),
                                    FormPart::file("notes", dir / "notes.txt", "text/plain")}});
    ASSERT_TRUE(response) << response.error().message;

    LoopbackRequest seen = server.requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_TRUE(seen.header("content-type")->starts_with("multipart/form-data; boundary="));
    EXPECT_EQ(multipart_parts(seen),
              (std::vector<std::string>{
                  "Content-Disposition: form-data; name=\"overwrite\"\r\n\r\ntrue",
                  "Content-Disposition: form-data; name=\"image\"; filename=\"ref.png\"\r\n"
                  "Content-Type: image/png\r\n\r\n" +
                      image,
                  "Content-Disposition: form-data; name=\"notes\"; filename=\"notes.txt\"\r\n"
                  "Content-Type: text/plain\r\n\r\nline one\nline two\n"}));
}

TEST(HttpClientLogging, NoCredentialReachesTheLog) {
    testing::CapturedStream log_output;
    auto pipeline = std::make_shared<log::LogPipeline>(
        log::LogFilter::parse("http_client=debug").filter, system_clock());
    pipeline->add_console(log_output.get(), log::Colour::Off);
    log::install_pipeline(pipeline);

    LoopbackHttpServer server([](const LoopbackRequest&) { return text(200, ""); });
    ASSERT_TRUE(
        HttpClient().send({.url = server.url("/v1/models/x/file.gguf?X-Amz-Signature=sig-secret"),
                           .headers = {{"Authorization", "Bearer token-secret"},
                                       {"X-Subscription-Token", "key-secret"}}}));
    log::install_pipeline(nullptr);

    std::string text = log_output.text();
    EXPECT_NE(text.find("/v1/models/x/file.gguf"), std::string::npos) << text;
    EXPECT_NE(text.find("headers=Authorization,X-Subscription-Token"), std::string::npos) << text;
    EXPECT_NE(text.find("status=200 OK"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
}

}  // namespace
}  // namespace tolvane::http
