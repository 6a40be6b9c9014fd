/*
 * Carries one chat message from the user's input to a stored answer. The route is chosen once and
 * then decides which guard is taken, which backend replies and how the result is labelled. Steps
 * run strictly in order, and the first failure returns at once without undoing what was stored
 * before it. So a backend that fails leaves the user's message, and a conversation just created,
 * in the store without an answer.
 */
#include "chat/send_pipeline.hpp"

#include <variant>

#include "chat/cloud_reply.hpp"
#include "chat/conversations.hpp"
#include "chat/local_reply.hpp"
#include "chat/messages.hpp"
#include "chat/qa_memory.hpp"
#include "chat/reference_material.hpp"
#include "chat/remote_reply.hpp"
#include "gpu_coordination/chat_admission.hpp"
#include "infra/log.hpp"
#include "local_llm/llm_state.hpp"
#include "memory/manager.hpp"
#include "research/web_search.hpp"

namespace tolvane::chat {
namespace {

constexpr std::string_view TARGET = "chat";
constexpr std::string_view PROVIDER_UNAVAILABLE =
    "The selected model provider is unavailable or was removed. Pick a different model in the "
    "chat settings.";

// Only a provider route carries data: its record is kept here, so admission and reply work from
// the same lookup.
struct LocalRoute {};
struct CloudRoute {};
struct RemoteRoute {
    ModelProvider provider;
};
using Route = std::variant<LocalRoute, CloudRoute, RemoteRoute>;

std::string_view route_name(const Route& route) {
    if (std::holds_alternative<LocalRoute>(route)) return "local";
    if (std::holds_alternative<CloudRoute>(route)) return "cloud";
    return "remote";
}

// A chat_provider outranks use_cloud, which is read only when no provider is given; then a
// use_cloud equal to false means local and anything else means cloud. A value other than the fixed
// names is taken as a provider id and looked up.
TextResult<Route> choose_route(const ChatServices& services, const SendChatMessageInput& input) {
    if (!input.chat_provider) {
        if (input.use_cloud == false) return LocalRoute{};
        return CloudRoute{};
    }
    const std::string& chosen = *input.chat_provider;
    if (chosen == "on_device" || chosen == "local") return LocalRoute{};
    if (chosen == "cloud") return CloudRoute{};
    auto found = services.find_provider(chosen);
    // Two layers are checked in turn: the lookup itself may fail, or it may succeed and find no
    // provider. Each has its own text for the user.
    if (!found) {
        log::write(log::Level::Warn, TARGET, "provider lookup failed", {{"error", found.error()}});
        return std::unexpected("Could not look up the selected model provider: " + found.error());
    }
    if (!*found) {
        log::write(log::Level::Warn, TARGET, "unknown/disabled provider id",
                   {{"provider", chosen}});
        return std::unexpected(std::string(PROVIDER_UNAVAILABLE));
    }
    return RemoteRoute{std::move(**found)};
}

// What the route holds until the send ends.
using RouteGuard =
    std::variant<std::monostate, memory::HeavyServiceGuard, gpu_coordination::ChatAdmission>;

// A refusal by GPU coordination keeps its kind and record.
KindedResult<RouteGuard> prepare_route(const ChatServices& services, const Route& route) {
    // The local model needs the heavy-service slot and a provider needs admission. The cloud route
    // falls through to an empty guard, as it holds nothing.
    if (std::holds_alternative<LocalRoute>(route)) {
        auto heavy = services.memory.acquire_heavy(memory::ServiceId::Llm);
        if (!heavy) return std::unexpected(memory::display_text(heavy.error()));
        return RouteGuard{std::move(*heavy)};
    }
    if (const auto* remote = std::get_if<RemoteRoute>(&route)) {
        auto admitted = gpu_coordination::admit_chat_send(services.pools, remote->provider);
        if (!admitted) return std::unexpected(std::move(admitted.error()));
        return RouteGuard{std::move(*admitted)};
    }
    return RouteGuard{};
}

// Exactly one backend is called. The requests carry references, among them the provider inside
// `route`, so the caller must keep all of these alive until the reply is back. The cloud call gets
// no `events`, so it can't send tokens through them.
KindedResult<std::string> reply_from(const ChatServices& services, const Route& route,
                                     const SendChatMessageInput& input,
                                     std::string_view conversation_id, const PreparedPrompt& prompt,
                                     const SendEvents& events) {
    if (std::holds_alternative<LocalRoute>(route)) {
        return local_reply({.input = input,
                            .conversation_id = conversation_id,
                            .prompt = prompt,
                            .llm = services.llm,
                            .backend = services.backend,
                            .auth = services.auth,
                            .blocking = services.blocking,
                            .events = events});
    }
    if (std::holds_alternative<CloudRoute>(route)) {
        return cloud_reply(input, prompt, services.auth, services.places);
    }
    // A provider's reply watches the abort flag kept in the local model's state, so a stop raised
    // there reaches this route too.
    return remote_reply({.input = input,
                         .prompt = prompt,
                         .provider = std::get<RemoteRoute>(route).provider,
                         .stop = *services.llm.chat_abort,
                         .events = events});
}

// Each provider route is labelled Vllm, whatever the provider's record says.
LocalModelVariant variant_of(const Route& route) {
    if (std::holds_alternative<LocalRoute>(route)) return LocalModelVariant::Standard;
    if (std::holds_alternative<CloudRoute>(route)) return LocalModelVariant::CloudRag;
    return LocalModelVariant::Vllm;
}

// Unless the user turned the "Files" toggle off without turning "Web" on.
bool is_remembered(const SendChatMessageInput& input) {
    // With both toggles unset this is true. Files off gives false while Web is unset or off, and
    // true once Web is on.
    return input.rag_files.value_or(true) || input.rag_web.value_or(false);
}

}  // namespace

KindedResult<SendChatMessageResult> send_chat_message(const ChatServices& services,
                                                      const SendChatMessageInput& input) {
    const Route route = TRY(choose_route(services, input));
    // Taken before anything is stored, so a refusal leaves no conversation or message behind. The
    // name `held` is not read again, but the variable must stay: its destructor gives the slot or
    // admission back when the send returns.
    const RouteGuard held = TRY(prepare_route(services, route));
    log::write(log::Level::Info, TARGET, "send_chat_message", {{"route", route_name(route)}});

    SendChatMessageResult result;
    // `result.conversation` is filled only for a conversation created here; a send that names one
    // gets just the id back.
    if (input.conversation_id) {
        result.conversation_id = *input.conversation_id;
    } else {
        const std::string title = input.conversation_title.value_or("New Chat");
        const std::string style = input.writing_style.value_or("creative");
        log::write(log::Level::Info, "llm", "creating conversation with writing style",
                   {{"writing_style", style}, {"title", title}});
        auto created = ops::insert_conversation(input.project_id, title, style);
        if (!created) return std::unexpected(display_rejection(created.error()));
        // The id is copied before the next line moves the record away.
        result.conversation_id = created->id;
        result.conversation = std::move(*created);
    }
    // Stored ahead of the retrieval and the reply, so the question is kept even if the backend
    // fails. A user message has no sources.
    auto user_message =
        ops::insert_message(input.project_id, result.conversation_id, "user", input.content, {});
    if (!user_message) return std::unexpected(display_rejection(user_message.error()));
    result.user_message = std::move(*user_message);

    // The search callback captures `services` by reference, which holds because `sources` is a
    // local that ends with this call.
    const ReferenceSources sources{.embedding = services.embedding,
                                   .loader = services.loader,
                                   .web_search =
                                       [&services](std::string_view query) {
                                           return research::web_search(services.web_search, query,
                                                                       research::CHAT_RESULT_COUNT,
                                                                       services.places.app_dir);
                                       },
                                   .total_ram_gb = services.total_ram_gb};
    // The stored input reaches the retrieval with the conversation it was stored under.
    SendChatMessageInput retrieval_input = input;
    // Changed on a copy: a new conversation has its id only in `result`, while the backends below
    // still get the input as it came.
    retrieval_input.conversation_id = result.conversation_id;
    const PreparedPrompt prompt = gather_reference_material(retrieval_input, sources);
    // Built only now because the events are addressed by conversation id, which a new conversation
    // lacks until it is stored.
    const SendEvents events(input.project_id, result.conversation_id);
    // Sent before the backend is asked, so the sources are announced ahead of the tokens that may
    // cite them.
    if (!prompt.sources.empty()) events.sources(prompt.sources);

    // A failure returns here, so no assistant message is stored and nothing is remembered.
    const std::string reply =
        TRY(reply_from(services, route, input, result.conversation_id, prompt, events));
    log::write(log::Level::Info, TARGET, "got response", {{"len", reply.size()}});

    // No sources are stored as none.
    auto assistant_message = ops::insert_message(input.project_id, result.conversation_id,
                                                 "assistant", reply, prompt.sources);
    if (!assistant_message) return std::unexpected(display_rejection(assistant_message.error()));
    result.assistant_message = std::move(*assistant_message);

    // Reached only once question and answer are both stored.
    if (is_remembered(input)) {
        // The memory gets the answer without its truncation note, while the stored message keeps
        // the reply whole. `number` counts the earlier exchanges as pairs of messages: a history
        // of 4 gives 2, and so does one of 5, as the division drops the remainder.
        remember_exchange(services.waiting, services.embedding, services.loader,
                          {.project_id = input.project_id,
                           .conversation_id = result.conversation_id,
                           .title = input.conversation_title.value_or("Chat"),
                           .question = input.content,
                           .answer = answer_without_truncation_note(reply),
                           .number = input.history.size() / 2});
    }
    result.is_local_llm = std::holds_alternative<LocalRoute>(route);
    result.local_model_variant = variant_of(route);
    return result;
}

}  // namespace tolvane::chat
