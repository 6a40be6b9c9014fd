/*
 * Checks how typed events get their names, how they are registered and what reaches the page when
 * one is emitted. The naming rule is tested alone; the other tests fill an EventCollection
 * together with a TypeRegistry, and then either read its entries or mount it. The mounted registry
 * finds the name from the payload's C++ type, writes the payload as JSON and passes both to a
 * sink, which here records them in order. Each emitting test registers first and mounts
 * afterwards.
 */
#include "ipc/typed_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "chat_records/chat_events.hpp"
#include "gpu_coordination/records.hpp"
#include "ipc/records/mcp_data_changed.hpp"
#include "local_llm/records.hpp"
#include "local_tts_speech/message_status.hpp"

namespace tolvane::ipc {
namespace {

// Stands in for the page. The name arrives as a view and is copied into a string, so the record
// does not depend on how long the sender keeps its buffer.
struct RecordingSink final : EventSink {
    std::vector<std::pair<std::string, std::string>> sent;
    void emit(std::string_view name, std::string json_text) override {
        sent.emplace_back(std::string(name), std::move(json_text));
    }
};

struct NeverRegistered {
    int x = 0;
};
// Described as a real payload would be, so the refusal in the last test cannot be put down to a
// missing description.
BOOST_DESCRIBE_STRUCT(NeverRegistered, (), (x))

TEST(TypedEvents, NamesFollowTheKebabRuleExceptTheGpuEvents) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"McpDataChanged", "mcp-data-changed"},
        {"AuthEvent", "auth-event"},
        {"VideoExportProgress", "video-export-progress"},
        {"ComfyProgress", "comfy-progress"},
        {"FigcountDownloadProgress", "figcount-download-progress"},
        {"FigcountGateNotice", "figcount-gate-notice"},
        {"GpuWaiting", "gpu:waiting"},
        {"GpuWaitingResolved", "gpu:waiting-resolved"},
    };
    for (auto [type, name] : cases) EXPECT_EQ(event_name_for(type), name) << type;
}

TEST(TypedEvents, RegistersEveryEventInOrder) {
    command::TypeRegistry types;
    EventCollection events;
    ASSERT_TRUE(register_typed_events(events, types).has_value());
    std::vector<std::string_view> registered;
    for (const auto& entry : events.entries()) registered.push_back(entry.name);
    // Compares whole lists, so a missing, an additional or a moved event fails alike.
    EXPECT_EQ(registered,
              std::vector<std::string_view>(TYPED_EVENT_ORDER.begin(), TYPED_EVENT_ORDER.end()));
    for (const auto& entry : events.entries()) {
        if (entry.payload_id == 0) continue;  // the close request carries null
        // The payload's target must be found in the same TypeRegistry that was passed at
        // registration.
        EXPECT_NE(types.find(entry.payload.target), nullptr) << entry.name;
    }
    // `types` already knows these payloads, yet a fresh collection accepts them: what is refused
    // is a name repeated within one collection.
    EventCollection again;
    ASSERT_TRUE(register_typed_events(again, types).has_value());
    auto second = register_typed_events(again, types);
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error(), "Another event with name auth-event is already registered!");
}

TEST(TypedEvents, GpuEventsKeepTheirColonNames) {
    command::TypeRegistry types;
    EventCollection events;
    ASSERT_TRUE(register_typed_events(events, types).has_value());
    auto registry = events.mount();
    RecordingSink sink;
    EXPECT_TRUE(registry->emit(sink, gpu_coordination::GpuWaiting{}));
    EXPECT_TRUE(registry->emit(sink, gpu_coordination::GpuWaitingResolved{}));
    ASSERT_EQ(sink.sent.size(), 2u);
    EXPECT_EQ(sink.sent[0].first, "gpu:waiting");
    EXPECT_EQ(sink.sent[1].first, "gpu:waiting-resolved");
}

TEST(TypedEvents, FixedNameEventsGoOutUnderTheNameThePageListensTo) {
    command::TypeRegistry types;
    EventCollection events;
    ASSERT_TRUE(register_typed_events(events, types).has_value());
    auto registry = events.mount();
    RecordingSink sink;
    // The three names below cannot be derived from their types by the kebab rule; LlmStatus goes
    // out as `logit:status`.
    EXPECT_TRUE(registry->emit(sink, local_llm::LlmStatus{status::Ready{}}));
    EXPECT_TRUE(registry->emit(sink, chat::ChatToken{"p1", "c1", "Hi"}));
    EXPECT_TRUE(registry->emit(sink, local_tts::speech::MessageStatus{local_tts::speech::Done{}}));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"logit:status", R"({"status":"ready"})"},
        {"chat:token", R"({"projectId":"p1","conversationId":"c1","token":"Hi"})"},
        {"zarozav-message:status", R"({"phase":"done"})"},
    };
    EXPECT_EQ(sink.sent, expected);
}

TEST(TypedEvents, SecondRegistrationOfANameIsRefused) {
    command::TypeRegistry types;
    EventCollection events;
    ASSERT_TRUE(events.add<McpDataChanged>(types).has_value());
    auto again = events.add<McpDataChanged>(types);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error(), "Another event with name mcp-data-changed is already registered!");
}

TEST(TypedEvents, EmitWritesThePayloadUnderItsTypesName) {
    command::TypeRegistry types;
    EventCollection events;
    ASSERT_TRUE(register_typed_events(events, types).has_value());
    auto registry = events.mount();
    RecordingSink sink;
    EXPECT_TRUE(registry->emit(sink, McpDataChanged{"p1", McpDataDomain::Files}));
    // An unregistered type yields false and must leave the sink untouched, hence the count of one
    // below.
    EXPECT_FALSE(registry->emit(sink, NeverRegistered{1}));
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0].first, "mcp-data-changed");
    EXPECT_EQ(sink.sent[0].second, R"({"projectId":"p1","domain":"files"})");
}

}  // namespace
}  // namespace tolvane::ipc
