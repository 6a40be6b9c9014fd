#pragma once
// The command wrappers: one rule, instantiated per body, that decodes each of
// the body's parameters by key from the arguments object (or injects it from
// managed state), calls the body and encodes its outcome as the one reply.
//
// Error roads, chosen by the body's return type:
// - TextResult<T>: the body's own text (or an AppError display text the body
//   already turned into text) is the rejection, unchanged;
// - Result<T>: app_error_to_ipc logs the display text and the kind's user
//   sentence is the rejection;
// - a plain T: the command cannot fail.
// Decoding refusals name the key and the expected type, never the value.
//
// Threads: run on the thread that calls invoke(); it never blocks on another thread.

#include <concepts>
#include <exception>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/command_request.hpp"
#include "app/decode_reason.hpp"
#include "app/managed_state.hpp"
#include "infra/app_error.hpp"
#include "infra/json/codec.hpp"
#include "infra/log.hpp"
#include "infra/result.hpp"
#include "ipc/command_catalogue.hpp"
#include "ipc/tuple_codec.hpp"
#include "ipc/type_registry.hpp"

namespace tolvane::app {

// Parameters the shell supplies itself; their names are never keys.
bool is_injected_parameter(std::string_view name);

namespace detail {

template <class F>
struct Signature;
template <class R, class... P>
struct Signature<R (*)(P...)> {
    using result = R;
    using parameters = std::tuple<P...>;
    static constexpr std::size_t arity = sizeof...(P);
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
    using held = T;
    using failure = E;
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
    std::string key = ipc::argument_key(name);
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

template <class T>
void resolve_value(Responder& responder, const T& value) {
    if constexpr (std::is_void_v<T>) {
        responder.resolve("null");
    } else {
        responder.resolve(json::to_text(value));
    }
}

template <class R, class Call>
void run_and_reply(Responder& responder, Call&& call) {
    if constexpr (IsExpected<R>::value) {
        R outcome = call();
        if (!outcome) {
            if constexpr (std::same_as<typename IsExpected<R>::failure, AppError>) {
                responder.reject(app_error_to_ipc(std::move(outcome).error()));
            } else {
                responder.reject(std::string(std::move(outcome).error()));
            }
            return;
        }
        if constexpr (std::is_void_v<typename IsExpected<R>::held>) {
            responder.resolve("null");
        } else {
            resolve_value(responder, *outcome);
        }
    } else if constexpr (std::is_void_v<R>) {
        call();
        responder.resolve("null");
    } else {
        resolve_value(responder, call());
    }
}

void reject_escaped(Responder& responder, std::string_view command, std::exception_ptr error);

}  // namespace detail

// Decodes, calls `Body` and answers. `names` are the body's parameter names in
// order, injected ones included.
template <auto Body>
void invoke(CommandRequest& request, std::span<const std::string_view> names,
            const ManagedState& state) {
    using Sig = detail::Signature<decltype(Body)>;
    Responder& responder = request.responder;
    try {
        std::optional<nlohmann::json> parsed;
        auto value = nlohmann::json::parse(request.arguments.empty() ? std::string_view("{}")
                                                                     : std::string_view(request.arguments),
                                           nullptr, false);
        if (!value.is_discarded()) parsed.emplace(std::move(value));
        detail::Decoding decoding{request.name, parsed ? &*parsed : nullptr, state, std::nullopt};

        auto call_with = [&]<std::size_t... I>(std::index_sequence<I...>) {
            using Params = typename Sig::parameters;
            // Each slot decodes (or injects) in declaration order; the first
            // failure stops the rest.
            [[maybe_unused]] auto slot = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
                using P = std::tuple_element_t<K, Params>;
                if constexpr (std::is_lvalue_reference_v<P> &&
                              !std::is_const_v<std::remove_reference_t<P>>) {
                    using T = std::remove_reference_t<P>;
                    T* injected = nullptr;
                    if (!decoding.failure) {
                        injected = state.get<T>();
                        if (injected == nullptr) {
                            decoding.failure = state_not_managed(request.name, names[K]);
                        }
                    }
                    return injected;
                } else {
                    std::optional<typename detail::Stored<P>::type> decoded;
                    if (!decoding.failure) decoded = detail::decode<P>(decoding, names[K]);
                    return decoded;
                }
            };
            // Braces fix the order: left to right, as declared.
            std::tuple<decltype(slot(std::integral_constant<std::size_t, I>{}))...> slots{
                slot(std::integral_constant<std::size_t, I>{})...};
            if (decoding.failure) {
                responder.reject(std::move(*decoding.failure));
                return;
            }
            [[maybe_unused]] auto arg = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) -> decltype(auto) {
                using P = std::tuple_element_t<K, Params>;
                // A pointer to an injected state or a decoded optional: both dereference.
                return static_cast<P>(*std::get<K>(slots));
            };
            detail::run_and_reply<typename Sig::result>(
                responder, [&]() -> decltype(auto) {
                    return Body(arg(std::integral_constant<std::size_t, I>{})...);
                });
        };
        call_with(std::make_index_sequence<Sig::arity>{});
    } catch (...) {
        detail::reject_escaped(responder, request.name, std::current_exception());
    }
}

// The shapes of Body's decoded parameters (injected ones left out), in order.
template <auto Body>
std::vector<ipc::Shape> argument_shapes(ipc::TypeRegistry& registry) {
    using Params = typename detail::Signature<decltype(Body)>::parameters;
    std::vector<ipc::Shape> out;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        [[maybe_unused]] auto one = [&]<class P>(std::type_identity<P>) {
            if constexpr (!(std::is_lvalue_reference_v<P> &&
                            !std::is_const_v<std::remove_reference_t<P>>)) {
                out.push_back(ipc::shape_of<typename detail::Stored<P>::type>(registry));
            }
        };
        (one(std::type_identity<std::tuple_element_t<I, Params>>{}), ...);
    }(std::make_index_sequence<std::tuple_size_v<Params>>{});
    return out;
}

}  // namespace tolvane::app
