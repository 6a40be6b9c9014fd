#pragma once
// The command wrapper: one rule, instantiated per body, that decodes each of
// the body's parameters by key from the arguments object (or injects it from
// managed state), calls the body and encodes its outcome as the one reply.
// The keys and the injected states' names come from the command's declared
// arguments, which match the body's parameters (command/routed.hpp).
//
// Error roads:
// - TextResult<T>: the body's own text is the rejection, unchanged;
// - KindedResult<T>: the body's Rejection, its kind and record included;
// - Result<T>: the declared road, the AppError's display text or, through
//   app_error_to_ipc, the kind's user sentence (the display text is logged),
//   either beside the error's kind (or, when a refusal caused the error,
//   beside "refused" and the refusal's record; when the work lacked
//   something, beside "unavailable" and what it lacked);
// - a plain T or void: the command cannot fail.
// Decoding refusals name the key and the expected type, never the value; a key
// given twice, among the arguments or inside one, is refused with the reader's
// "duplicate field `{key}` at line L column C". A body that throws is answered
// "command `{name}` failed unexpectedly".
//
// A body returning Deferred<R> (command/deferred.hpp) answers as R, later.
//
// Threads: runs on the thread that calls the wrapper; it never blocks on another thread.

#include <array>
#include <concepts>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "command/command.hpp"
#include "command/command_request.hpp"
#include "command/decode_reason.hpp"
#include "command/deferred.hpp"
#include "command/tuple_codec.hpp"
#include "infra/app_error.hpp"
#include "infra/json/codec.hpp"
#include "infra/json/spent_text.hpp"
#include "infra/managed_state.hpp"
#include "infra/result.hpp"

namespace tolvane::command {

namespace detail {

template <class F>
struct Signature;
template <class R, class... P>
struct Signature<R (*)(P...)> {
    using ReturnType = R;
    using Parameters = std::tuple<P...>;
    static constexpr std::size_t ARITY = sizeof...(P);
};

// What a decoded parameter is stored as while the body runs.
template <class P>
struct Stored {
    using type = std::remove_cvref_t<P>;
};
template <>
struct Stored<std::string_view> {
    using type = std::string;
};
template <>
struct Stored<std::optional<std::string_view>> {
    using type = std::optional<std::string>;
};

template <class T>
struct IsExpected : std::false_type {};
template <class T, class E>
struct IsExpected<std::expected<T, E>> : std::true_type {
    using Held = T;
    using Failure = E;
};

struct Decoding {
    std::string_view command;
    const nlohmann::json* arguments;  // nullptr: the arguments were not JSON
    const ManagedState& state;
    std::optional<std::string> failure;
};

template <class P>
auto decode(Decoding& d, std::string_view name) -> std::optional<typename Stored<P>::type> {
    using S = typename Stored<P>::type;
    std::string key = argument_key(name);
    if (d.arguments == nullptr) {
        d.failure = invalid_argument(d.command, key, "the arguments are not JSON");
        return std::nullopt;
    }
    const nlohmann::json* value = nullptr;
    if (d.arguments->is_object()) {
        auto it = d.arguments->find(key);
        if (it != d.arguments->end()) value = &*it;
    }
    if (value == nullptr) {
        if constexpr (json::detail::IsOptional<S>::value) {
            return S{};
        } else {
            d.failure = invalid_argument(d.command, key, "missing required key");
            return std::nullopt;
        }
    }
    auto decoded = json::from_value<S>(*value);
    if (!decoded) {
        d.failure = invalid_argument(d.command, key, redact_values(decoded.error().message));
        return std::nullopt;
    }
    return std::move(*decoded);
}

// The value goes once it is written, before its text is handed on: a large
// one is not held twice meanwhile.
template <class T>
void resolve_value(Responder& responder, T&& value) {
    std::string text = [held = std::forward<T>(value)] { return json::to_text(held); }();
    responder.resolve(std::move(text));
}

// An AppError as the command answers it on `road`, with its kind, or as a
// refusal with its record when one caused it.
Rejection rejection_of(AppError error, ErrorRoad road);

template <class R, class Call>
void run_and_reply(Responder& responder, ErrorRoad road, Call&& call) {
    if constexpr (IsExpected<R>::value) {
        R outcome = call();
        if (!outcome) {
            if constexpr (std::same_as<typename IsExpected<R>::Failure, AppError>) {
                responder.reject(rejection_of(std::move(outcome).error(), road));
            } else if constexpr (std::same_as<typename IsExpected<R>::Failure, Rejection>) {
                responder.reject(std::move(outcome).error());
            } else {
                responder.reject(std::string(std::move(outcome).error()));
            }
            return;
        }
        if constexpr (std::is_void_v<typename IsExpected<R>::Held>) {
            responder.resolve("null");
        } else {
            resolve_value(responder, std::move(*outcome));
        }
    } else if constexpr (std::is_void_v<R>) {
        call();
        responder.resolve("null");
    } else {
        resolve_value(responder, call());
    }
}

void reject_escaped(Responder& responder, std::string_view command, std::exception_ptr error);

// A Deferred body's answer: the responder goes with the work and answers from
// the thread that finishes it, under the same road and exception guard.
template <class R>
void reply_when_answered(Deferred<R> deferred, Responder& responder, ErrorRoad road,
                         std::string_view command) {
    auto owned = std::make_shared<Responder>(std::move(responder));
    std::move(deferred).answer(
        [owned, road, name = std::string(command)](const std::function<R()>& make) {
            try {
                run_and_reply<R>(*owned, road, make);
            } catch (...) {
                reject_escaped(*owned, name, std::current_exception());
            }
        });
}

template <class P>
inline constexpr bool is_injected_v =
    std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;

// What the wrapper holds per parameter: the injected state, or the decoded value.
template <class P>
using SlotOf = std::conditional_t<is_injected_v<P>, std::remove_reference_t<P>*,
                                  std::optional<typename Stored<P>::type>>;

// Where the streaming pass ended: the reader's refusal and, when it came while
// reading an argument's key or value, that argument's position.
struct StreamFailure {
    JsonError error;
    std::optional<std::size_t> argument;
};

// One pass of the codec's streaming reader over the arguments object, each
// known key decoded straight into its slot; no document is built. Any
// irregularity (not an object, a bad value, a repeated key) ends the pass, and
// the caller falls back to the exact path, which reports in declaration order.
template <class Params, class Slots, std::size_t N>
class StreamingArguments final : public json::Visitor {
public:
    StreamingArguments(Slots& slots, std::array<bool, N>& present,
                       const std::array<std::string, N>& keys)
        : m_slots(slots), m_present(present), m_keys(keys) {}

    void visit_map(json::MapAccess& map) override {
        std::string key;
        while (map.next_key(key)) {
            bool taken = [&]<std::size_t... I>(std::index_sequence<I...>) {
                return (take<I>(key, map) || ...);
            }
            (std::make_index_sequence<N>{});
            if (!taken) map.skip_value();
        }
    }
    void visit_seq(json::SeqAccess&) override { json::fail("not an object"); }

    // The argument being read when the pass ended, if it ended inside one.
    std::optional<std::size_t> current() const { return m_current; }

private:
    template <std::size_t K>
    bool take(const std::string& key, json::MapAccess& map) {
        using P = std::tuple_element_t<K, Params>;
        if constexpr (is_injected_v<P>) {
            return false;
        } else {
            if (key != m_keys[K]) return false;
            m_current = K;
            if (m_present[K]) json::fail(json::duplicate_field(key));
            std::get<K>(m_slots).emplace(json::Codec<typename Stored<P>::type>::read(map.value()));
            m_present[K] = true;
            m_current.reset();
            return true;
        }
    }

    Slots& m_slots;
    std::array<bool, N>& m_present;
    const std::array<std::string, N>& m_keys;
    std::optional<std::size_t> m_current;
};

template <class Params, class Slots, std::size_t N>
std::optional<StreamFailure> stream_arguments(std::string_view text,
                                              const std::array<std::string, N>& keys, Slots& slots,
                                              std::array<bool, N>& present,
                                              json::SpentText& spent) {
    using Visitor = StreamingArguments<Params, Slots, N>;
    Visitor visitor(slots, present, keys);
    auto read = [](json::Reader& reader, void* context) {
        reader.read_container(*static_cast<Visitor*>(context), json::Accept::Map, "a map");
    };
    auto error = json::detail::decode_spent_text(text, read, &visitor, spent);
    if (!error) return std::nullopt;
    return StreamFailure{std::move(*error), visitor.current()};
}

}  // namespace detail

// Decodes, calls `Body` and answers. `command` is Body's declaration.
template <auto Body>
void invoke(CommandRequest& request, const Command& command, const ManagedState& state) {
    using Sig = detail::Signature<decltype(Body)>;
    using Params = typename Sig::Parameters;
    constexpr std::size_t N = Sig::ARITY;
    Responder& responder = request.responder;
    try {
        std::string_view text = request.arguments.empty() ? std::string_view("{}")
                                                          : std::string_view(request.arguments);
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            using Slots = std::tuple<detail::SlotOf<std::tuple_element_t<I, Params>>...>;
            Slots slots{};
            std::array<bool, N> present{};
            std::array<std::string, N> keys{};
            for (std::size_t k = 0; k < N; ++k) keys[k] = argument_key(command.arguments[k].name);
            std::optional<std::string> failure;

            [[maybe_unused]] auto inject =
                [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
                    using T = std::remove_reference_t<std::tuple_element_t<K, Params>>;
                    std::get<K>(slots) = state.get<T>();
                    if (std::get<K>(slots) == nullptr)
                        failure = state_not_managed(request.name, command.arguments[K].name);
                };
            // The message is dropped once decoded, so its long strings are
            // spent as they are read.
            json::SpentText spent;
            const auto streamed =
                detail::stream_arguments<Params>(text, keys, slots, present, spent);
            if (!streamed) {
                // Settle in declaration order: states, then absent keys.
                [[maybe_unused]] auto settle =
                    [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
                        using P = std::tuple_element_t<K, Params>;
                        if (failure) return;
                        if constexpr (detail::is_injected_v<P>) {
                            inject(std::integral_constant<std::size_t, K>{});
                        } else if (!present[K]) {
                            using S = typename detail::Stored<P>::type;
                            if constexpr (json::detail::IsOptional<S>::value) {
                                std::get<K>(slots).emplace();
                            } else {
                                failure =
                                    invalid_argument(request.name, keys[K], "missing required key");
                            }
                        }
                    };
                (settle(std::integral_constant<std::size_t, I>{}), ...);
            } else {
                // The exact path: parse once, decode each parameter in
                // declaration order and name the first that fails. A text
                // the pass spent is filler now, so a parameter it took whole
                // keeps what it took.
                spent.fill(request.arguments);
                // nlohmann's parser takes a NUL for the end of the text, so a
                // NUL after the object, and whatever follows it, would pass here
                // although the streaming pass refused it.
                auto value = text.find('\0') == std::string_view::npos
                                 ? nlohmann::json::parse(text, nullptr, false)
                                 : nlohmann::json(nlohmann::json::value_t::discarded);
                const nlohmann::json* parsed = value.is_discarded() ? nullptr : &value;
                detail::Decoding decoding{request.name, parsed, state, std::nullopt};
                [[maybe_unused]] auto decode_one = [&]<std::size_t K>(
                                                       std::integral_constant<std::size_t, K>) {
                    using P = std::tuple_element_t<K, Params>;
                    if (failure) return;
                    if constexpr (detail::is_injected_v<P>) {
                        inject(std::integral_constant<std::size_t, K>{});
                    } else if (parsed == nullptr || !present[K] || streamed->argument == K) {
                        std::get<K>(slots) = detail::decode<P>(decoding, command.arguments[K].name);
                        if (decoding.failure) failure = std::move(decoding.failure);
                    }
                };
                (decode_one(std::integral_constant<std::size_t, I>{}), ...);
                // A parsed value keeps one of a repeated key's values, so the exact
                // path may accept what the text reader refused inside an argument:
                // that refusal stands, with the reader's own sentence and position.
                if (!failure && streamed->argument)
                    failure = invalid_argument(request.name, keys[*streamed->argument],
                                               redact_values(streamed->error.display()));
            }
            if (failure) {
                responder.reject(std::move(*failure));
                return;
            }
            // The decoded values are all the body reads: a large message is
            // not held while its command runs.
            std::string().swap(request.arguments);
            [[maybe_unused]] auto arg =
                [&]<std::size_t K>(std::integral_constant<std::size_t, K>) -> decltype(auto) {
                using P = std::tuple_element_t<K, Params>;
                // A pointer to an injected state or a decoded optional: both
                // dereference. A parameter taken by value is moved to the body,
                // which runs once.
                if constexpr (std::is_same_v<P, typename detail::Stored<P>::type>) {
                    return P(std::move(*std::get<K>(slots)));
                } else {
                    return static_cast<P>(*std::get<K>(slots));
                }
            };
            auto call = [&]() -> decltype(auto) {
                return Body(arg(std::integral_constant<std::size_t, I>{})...);
            };
            using R = typename Sig::ReturnType;
            if constexpr (detail::IsDeferred<R>::value) {
                detail::reply_when_answered(call(), responder, command.road, request.name);
            } else {
                detail::run_and_reply<R>(responder, command.road, call);
            }
        }
        (std::make_index_sequence<N>{});
    } catch (...) {
        detail::reject_escaped(responder, request.name, std::current_exception());
    }
}

}  // namespace tolvane::command
