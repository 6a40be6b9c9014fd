// The progress socket's address and the reading of its messages.

#include "comfy_client/progress_message.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tolvane::imagegen::comfy {
namespace {

// The base address may end in any of the slash forms below and still gives a single "/ws", and a
// path in front of it is kept. The scheme decides between ws and wss.
TEST(ProgressSocketUrl, TurnsTheSchemeIntoItsWebsocketTwin) {
    EXPECT_EQ(progress_socket_url("http://127.0.0.1:8188/", "id1"),
              "ws://127.0.0.1:8188/ws?clientId=id1");
    EXPECT_EQ(progress_socket_url("https://box", "id1"), "wss://box/ws?clientId=id1");
    EXPECT_EQ(progress_socket_url("http://box/comfy//", "id1"), "ws://box/comfy/ws?clientId=id1");
    // The scheme is compared by case, so "HTTP" is refused. The error quotes the address
    // unchanged, which lets the user recognise what was typed.
    EXPECT_EQ(progress_socket_url("HTTP://box/", "id1").error(),
              "ComfyUI URL 'HTTP://box/' has no http(s) scheme");
    // An address that is already a websocket one is refused as well; the function takes the
    // server's http address, not its own result.
    EXPECT_EQ(progress_socket_url("ws://box", "id1").error(),
              "ComfyUI URL 'ws://box' has no http(s) scheme");
}

struct MessageCase {
    std::string what;
    std::string text;
    // nullopt means that the message is dropped. That differs from an event with empty fields,
    // such as StatusEvent{}, which is still handed on.
    std::optional<ProgressEvent> expected;
};

// Names the row in a failure report, where GoogleTest could otherwise only print the bytes of the
// struct.
void PrintTo(const MessageCase& c, std::ostream* out) {
    *out << c.what;
}

class ParseProgressMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ParseProgressMessage, ReadsOrDrops) {
    // Comparing the whole optional checks the kind of event and all its fields at once, and a
    // dropped message never equals an event.
    EXPECT_EQ(parse_progress_message(GetParam().text), GetParam().expected);
}

// What a bad field costs depends on the kind. A status without a usable count still arrives, but
// progress is dropped when a number is missing, fractional or too big: 4294967296 is 2^32, one
// more than 32 bits hold. A prompt id of 5 is no string and becomes nullopt, yet the cached event
// stays. An executing event with a null node marks the end of the prompt. "(out of memory)" is
// added only if the exception type is an OutOfMemoryError and the message lacks those words, so
// "CUDA out of memory." stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Messages, ParseProgressMessage,
    ::testing::Values(
        MessageCase{"status",
                    R"({"type":"status","data":{"status":{"exec_info":{"queue_remaining":3}}}})",
                    StatusEvent{3}},
        MessageCase{"status without exec_info", R"({"type":"status","data":{"status":{}}})",
                    StatusEvent{}},
        MessageCase{"status with a negative count",
                    R"({"type":"status","data":{"status":{"exec_info":{"queue_remaining":-1}}}})",
                    StatusEvent{}},
        MessageCase{"status without data", R"({"type":"status"})", StatusEvent{}},
        MessageCase{"progress", R"({"type":"progress","data":{"value":4,"max":20}})",
                    ProgressStepEvent{4, 20}},
        MessageCase{"progress without max", R"({"type":"progress","data":{"value":4}})",
                    std::nullopt},
        MessageCase{"progress with a fraction",
                    R"({"type":"progress","data":{"value":4.5,"max":20}})", std::nullopt},
        MessageCase{"progress past 32 bits",
                    R"({"type":"progress","data":{"value":4294967296,"max":20}})", std::nullopt},
        MessageCase{"executing a node",
                    R"({"type":"executing","data":{"node":"7","prompt_id":"p1"}})",
                    ExecutingEvent{"p1", "7"}},
        MessageCase{"executing, finished",
                    R"({"type":"executing","data":{"node":null,"prompt_id":"p1"}})",
                    ExecutingEvent{"p1", std::nullopt}},
        MessageCase{"executed", R"({"type":"executed","data":{"prompt_id":"p1","output":{}}})",
                    ExecutedEvent{"p1"}},
        MessageCase{"cached", R"({"type":"execution_cached","data":{"prompt_id":5}})",
                    ExecutionCachedEvent{std::nullopt}},
        MessageCase{"interrupted", R"({"type":"execution_interrupted","data":{"prompt_id":"p1"}})",
                    ExecutionInterruptedEvent{"p1"}},
        MessageCase{
            "error with node type",
            R"({"type":"execution_error","data":{"prompt_id":"p1","node_type":"KSampler",)"
            R"("exception_message":"out of memory"}})",
            ExecutionErrorEvent{"p1", "ComfyUI execution error in KSampler: out of memory"}},
        MessageCase{
            "a memory error the message words only as an allocation",
            R"({"type":"execution_error","data":{"node_type":"KSampler",)"
            R"("exception_message":"Allocation on device","exception_type":"torch.OutOfMemoryError"}})",
            ExecutionErrorEvent{
                std::nullopt,
                "ComfyUI execution error in KSampler: Allocation on device (out of memory)"}},
        MessageCase{
            "a memory error whose message already says so",
            R"({"type":"execution_error","data":{"exception_message":"CUDA out of memory.",)"
            R"("exception_type":"torch.cuda.OutOfMemoryError"}})",
            ExecutionErrorEvent{std::nullopt, "ComfyUI execution error: CUDA out of memory."}},
        MessageCase{
            "another exception type adds nothing",
            R"({"type":"execution_error","data":{"exception_message":"Allocation on device",)"
            R"("exception_type":"RuntimeError"}})",
            ExecutionErrorEvent{std::nullopt, "ComfyUI execution error: Allocation on device"}},
        MessageCase{"error without node type",
                    R"({"type":"execution_error","data":{"exception_message":"boom"}})",
                    ExecutionErrorEvent{std::nullopt, "ComfyUI execution error: boom"}},
        MessageCase{"error without a message", R"({"type":"execution_error","data":{}})",
                    ExecutionErrorEvent{std::nullopt, "ComfyUI execution error: execution failed"}},
        MessageCase{"error without data", R"({"type":"execution_error"})",
                    ExecutionErrorEvent{std::nullopt, "ComfyUI reported an execution error"}},
        MessageCase{"a kind not used", R"({"type":"execution_start","data":{"prompt_id":"p1"}})",
                    std::nullopt},
        MessageCase{"a type that is no string", R"({"type":7})", std::nullopt},
        MessageCase{"no type", R"({"data":{}})", std::nullopt},
        MessageCase{"not JSON", "status", std::nullopt},
        MessageCase{"not an object", R"(["status"])", std::nullopt}));

}  // namespace
}  // namespace tolvane::imagegen::comfy
