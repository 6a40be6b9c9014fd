/*
 * Defines the chat host's JSON messages as plain structs. Each is described to Boost.Describe,
 * which gives generic code the member names and order, and json_record overloads add per-field
 * flags where a member may be missing. A new member has to be added to its struct's describe list
 * as well, or code working from the description will not see it.
 */
#pragma once
// The chat host's messages on the wire: the management answers, the part of
// a chat request it reads, and the OpenAI-compatible model listing. The
// per-model members that model-swapping servers add are optional and left out
// of a stock server's answers.

#include <boost/describe/class.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "infra/json/codec.hpp"

namespace tolvane::standins::chat_host {

// ---- management -------------------------------------------------------------

struct VersionAnswer {
    std::string version;
};
BOOST_DESCRIBE_STRUCT(VersionAnswer, (), (version))

struct TagEntry {
    std::string name;
    std::string model;
    std::string modified_at;
    // 64 bits, since model sizes pass the 4 GiB that 32 bits can count.
    std::uint64_t size = 0;
    std::string digest;
    // nullopt leaves the member out of the answer altogether, which differs from stating 0.
    std::optional<std::uint64_t> wake_vram_bytes;
};
BOOST_DESCRIBE_STRUCT(TagEntry, (), (name, model, modified_at, size, digest, wake_vram_bytes))
constexpr auto json_record(std::type_identity<TagEntry>) {
    // The field is named by a string, so renaming the member means changing it here too. The
    // overload sits in TagEntry's own namespace, where argument-dependent lookup finds it through
    // type_identity.
    return json::record({}, json::field("wake_vram_bytes", json::Flag::SkipIfAbsent));
}

struct TagsAnswer {
    std::vector<TagEntry> models;
};
BOOST_DESCRIBE_STRUCT(TagsAnswer, (), (models))

struct PsEntry {
    std::string name;
    std::string model;
    std::uint64_t size = 0;
    std::string digest;
    std::string expires_at;
    std::uint64_t size_vram = 0;
    // ChatModels uses the words "awake" and "asleep" in the model-swapping dialect and sets none
    // when it loads a model in the stock one.
    std::optional<std::string> state;
    std::optional<std::uint64_t> wake_vram_bytes;
    std::optional<std::uint64_t> in_flight;
};
BOOST_DESCRIBE_STRUCT(PsEntry, (),
                      (name, model, size, digest, expires_at, size_vram, state, wake_vram_bytes,
                       in_flight))
constexpr auto json_record(std::type_identity<PsEntry>) {
    // Each of the three is skipped on its own, so an entry may carry a state without a wake size.
    return json::record({}, json::field("state", json::Flag::SkipIfAbsent),
                        json::field("wake_vram_bytes", json::Flag::SkipIfAbsent),
                        json::field("in_flight", json::Flag::SkipIfAbsent));
}

struct PsAnswer {
    std::vector<PsEntry> models;
};
BOOST_DESCRIBE_STRUCT(PsAnswer, (), (models))

// POST /api/chat as far as the stand-in reads it; the whole body's bytes are
// compared apart (unload_body).
struct ChatRequest {
    // Optional, so that a request naming no model can be told from one with an empty name.
    std::optional<std::string> model;
};
BOOST_DESCRIBE_STRUCT(ChatRequest, (), (model))

struct ChatMessage {
    std::string role;
    std::string content;
};
BOOST_DESCRIBE_STRUCT(ChatMessage, (), (role, content))

struct UnloadAnswer {
    std::string model;
    std::string created_at;
    ChatMessage message;
    std::string done_reason;
    // True unless set otherwise: the unload answer is a single, finished message, not a piece of a
    // stream.
    bool done = true;
};
BOOST_DESCRIBE_STRUCT(UnloadAnswer, (), (model, created_at, message, done_reason, done))

struct ErrorAnswer {
    // The error is a bare string here, as in {"error": "..."}; KeyRefusalAnswer nests an object
    // under the same key.
    std::string error;
};
BOOST_DESCRIBE_STRUCT(ErrorAnswer, (), (error))

// ---- OpenAI-compatible ------------------------------------------------------

struct ModelCard {
    std::string id;
    // The OpenAI format labels each object with its kind: "model" for an entry and "list" for the
    // listing around it.
    std::string object = "model";
    std::int64_t created = 0;
    std::string owned_by = "library";
};
BOOST_DESCRIBE_STRUCT(ModelCard, (), (id, object, created, owned_by))

struct ModelList {
    std::string object = "list";
    std::vector<ModelCard> data;
};
BOOST_DESCRIBE_STRUCT(ModelList, (), (object, data))

struct KeyRefusal {
    std::string message;
    std::string type;
    std::string code;
};
BOOST_DESCRIBE_STRUCT(KeyRefusal, (), (message, type, code))

struct KeyRefusalAnswer {
    // Goes out as {"error": {"message": ..., "type": ..., "code": ...}}, the shape OpenAI clients
    // expect of an error.
    KeyRefusal error;
};
BOOST_DESCRIBE_STRUCT(KeyRefusalAnswer, (), (error))

}  // namespace tolvane::standins::chat_host
