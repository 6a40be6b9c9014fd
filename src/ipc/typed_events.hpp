#pragma once
// The event catalogue: every event the native side sends to the page, each
// declared once with its payload type, registered once at start-up in a fixed
// order, then mounted as the registry every typed emitter shares. Most events
// are named after their payload type and emitting takes the payload only;
// the others keep the fixed name the page has always listened to.
//
// Threads: the collection is filled on the start-up thread. The mounted
// registry may be read from any thread (emit takes a shared lock).
// Errors: a second registration of a name is refused with
// "Another event with name {} is already registered!"; emit answers false for a
// payload type that was never registered and sends nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "command/type_registry.hpp"
#include "infra/json/codec.hpp"
#include "infra/result.hpp"

namespace tolvane::ipc {

// Where events go: the shell's webview, or a test's recorder. Called on the
// emitting thread; the sink marshals to its own thread if it needs to.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void emit(std::string_view name, std::string json_text) = 0;
};

// The payload type's name in kebab case ("McpDataChanged" -> "mcp-data-changed"),
// except the two GPU events, which keep a colon after "gpu".
std::string event_name_for(std::string_view payload_type_name);

// Every event in its registration order: first those named after their
// payload types, then those with a fixed name.
extern const std::array<std::string_view, 22> TYPED_EVENT_ORDER;

class TypedEventRegistry;

class EventCollection {
public:
    struct Entry {
        std::string name;
        std::uint64_t payload_id = 0;  // 0: the event carries null
        command::Shape payload;        // a reference to the payload record, or the unit
    };

    template <class P>
    TextResult<void> add(command::TypeRegistry& types) {
        return add<P>(types, event_name_for(command::key_of<P>().name));
    }

    // An event whose name does not come from its payload type's name.
    template <class P>
    TextResult<void> add(command::TypeRegistry& types, std::string_view name) {
        return add_entry(std::string(name), command::key_of<P>().id,
                         command::reference_to<P>(types));
    }

    // An event that carries null; it is sent by name, never through the registry.
    TextResult<void> add_without_payload(std::string_view name);

    const std::vector<Entry>& entries() const { return m_entries; }
    std::shared_ptr<const TypedEventRegistry> mount() const;

private:
    TextResult<void> add_entry(std::string name, std::uint64_t id, command::Shape payload);
    std::vector<Entry> m_entries;
};

class TypedEventRegistry {
public:
    explicit TypedEventRegistry(const std::vector<EventCollection::Entry>& entries);

    // The registered name of a payload type, or empty.
    std::string name_of(std::uint64_t payload_id) const;

    template <class P>
    bool emit(EventSink& sink, const P& payload) const {
        std::string name = name_of(command::key_of<P>().id);
        if (name.empty()) return false;
        sink.emit(name, json::to_text(payload));
        return true;
    }

private:
    mutable std::shared_mutex m_mutex;
    std::unordered_map<std::uint64_t, std::string> m_names;
};

// Adds every event in TYPED_EVENT_ORDER.
TextResult<void> register_typed_events(EventCollection& events, command::TypeRegistry& types);

}  // namespace tolvane::ipc
