// The JSON form of a remote backend's status where the web interface meets
// it: as the "status" member of its backend, and an error without a message.
// The round trip of every variant is in the interface's tagged-union suite.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "gpu_coordination/records.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::gpu_coordination {
namespace {

RemoteBackendInfo backend(RemoteStatus status) {
    RemoteBackendInfo info;
    info.kind = BackendKind::OllamaDialect;
    info.label = "gpu-a";
    info.base_url = "http://gpu-a:11434";
    info.status = std::move(status);
    info.tier = CapabilityTier::Full;
    return info;
}

const std::string BACKEND_HEAD =
    R"({"kind":"ollama_dialect","label":"gpu-a","baseUrl":"http://gpu-a:11434","status":)";
const std::string BACKEND_TAIL =
    R"(,"tier":"full","version":null,"measuredMb":null,"torchVramTotalMb":null,"models":[],"error":null})";

TEST(RemoteStatusJson, WritesAnEmptyMessageAndTheBackendsStatusMember) {
    struct Case {
        const char* what;
        std::string written;
        std::string expected;
    };
    const Case cases[] = {
        // An empty diagnostic is still written.
        {"error without text", json::to_text(RemoteStatus{status::Error{""}}),
         R"({"state":"error","message":""})"},
        {"backend loaded", json::to_text(backend(status::Loaded{})),
         BACKEND_HEAD + R"({"state":"loaded"})" + BACKEND_TAIL},
        {"backend error", json::to_text(backend(status::Error{"connect timed out"})),
         BACKEND_HEAD + R"({"state":"error","message":"connect timed out"})" + BACKEND_TAIL},
    };
    for (const Case& c : cases) EXPECT_EQ(c.written, c.expected) << c.what;
}

}  // namespace
}  // namespace tolvane::gpu_coordination
