#pragma once
// Declaring a command whose body is built: `routed<&body>(position, name,
// mode, documentation, arguments[, road])` is one constant holding the
// declaration, the body's wrapper and its catalogue description:
// - the interface arguments' shapes come from the body's decoded parameters
//   (a std::string_view parameter travels as text);
// - the answer comes from the body's return type: TextResult<T> and
//   Result<T> are fallible with T's shape (void: the unit), a plain T is a
//   value that cannot fail, and a body that returns nothing answers the unit
//   as a fallible command (the interface handles every command without a
//   value alike); a Deferred<R> is described as R, and is declared Async or
//   InOrder (and an InOrder body answers with one).
//
// A declaration that does not fit its body does not compile; the check that
// refuses it is declaration_problem(), which says what is wrong:
// - one declared argument per body parameter, in order;
// - managed(...) exactly where the parameter is a non-const lvalue reference
//   (a state injected by type), an interface argument everywhere else;
// - a body failing with AppError declares DisplayText or UserSentence, any
//   other body keeps OwnText.

#include <expected>
#include <string_view>
#include <type_traits>

#include "command/command.hpp"
#include "command/descriptor.hpp"
#include "command/type_registry.hpp"
#include "command/wrapper.hpp"
#include "infra/app_error.hpp"

namespace tolvane::command {

namespace detail {

template <class R>
constexpr bool fails_with_app_error() {
    if constexpr (IsExpected<R>::value) {
        return std::is_same_v<typename IsExpected<R>::Failure, AppError>;
    } else {
        return false;
    }
}

template <class R>
void describe_result(CommandDescriptor& descriptor, TypeRegistry& registry) {
    if constexpr (IsExpected<R>::value) {
        using T = typename IsExpected<R>::Held;
        descriptor.form = ResultForm::Fallible;
        if constexpr (std::is_void_v<T>) {
            descriptor.result = unit();
        } else {
            descriptor.result = shape_of<T>(registry);
        }
        descriptor.error = primitive(Primitive::Text);
    } else if constexpr (std::is_void_v<R>) {
        descriptor.form = ResultForm::Fallible;
        descriptor.result = unit();
        descriptor.error = primitive(Primitive::Text);
    } else {
        descriptor.form = ResultForm::Value;
        descriptor.result = shape_of<R>(registry);
    }
}

template <auto Body>
CommandDescriptor describe_routed(const Command& command, TypeRegistry& registry) {
    using Sig = Signature<decltype(Body)>;
    using Params = typename Sig::Parameters;
    CommandDescriptor descriptor;
    descriptor.name = command.name;
    descriptor.documentation = command.documentation;
    descriptor.is_async = command.mode != Mode::Sync;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        [[maybe_unused]] auto one = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
            using P = std::tuple_element_t<K, Params>;
            if constexpr (!is_injected_v<P>) {
                const Argument& argument = command.arguments[K];
                descriptor.arguments.push_back(ArgumentEntry{
                    argument.name, shape_of<typename Stored<P>::type>(registry), argument.secrecy});
            }
        };
        (one(std::integral_constant<std::size_t, I>{}), ...);
    }
    (std::make_index_sequence<Sig::ARITY>{});
    describe_result<typename AnswerOf<typename Sig::ReturnType>::type>(descriptor, registry);
    return descriptor;
}

}  // namespace detail

// What is wrong with declaring `arguments` and `road` for Body; empty when
// the declaration fits.
template <auto Body>
constexpr std::string_view declaration_problem(const Arguments& arguments, ErrorRoad road) {
    using Sig = detail::Signature<decltype(Body)>;
    using Params = typename Sig::Parameters;
    if (arguments.size() != Sig::ARITY) {
        return "the declared arguments and the body's parameters differ in number";
    }
    std::string_view problem;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        [[maybe_unused]] auto one = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
            const bool injected = detail::is_injected_v<std::tuple_element_t<K, Params>>;
            const bool declared_managed = arguments[K].origin == Origin::Managed;
            if (!problem.empty() || injected == declared_managed) return;
            problem = injected ? "a parameter injected from managed state is declared as an "
                                 "interface argument"
                               : "an interface argument is declared as managed state";
        };
        (one(std::integral_constant<std::size_t, I>{}), ...);
    }
    (std::make_index_sequence<Sig::ARITY>{});
    if (!problem.empty()) return problem;
    constexpr bool FAILS_WITH_APP_ERROR =
        detail::fails_with_app_error<typename AnswerOf<typename Sig::ReturnType>::type>();
    if (FAILS_WITH_APP_ERROR && road == ErrorRoad::OwnText) {
        return "a body failing with AppError declares DisplayText or UserSentence";
    }
    if (!FAILS_WITH_APP_ERROR && road != ErrorRoad::OwnText) {
        return "only a body failing with AppError takes an error road";
    }
    return {};
}

template <auto Body>
consteval Command routed(std::size_t position, std::string_view name, Mode mode,
                         std::string_view documentation, Arguments arguments,
                         ErrorRoad road = ErrorRoad::OwnText) {
    // Evaluated at compile time: a declaration that does not fit its body
    // stops the build here; declaration_problem() names the mismatch.
    if (!declaration_problem<Body>(arguments, road).empty())
        throw "the declaration does not fit its body";
    // A body answering later has posted its work; a thread of its own would only wait.
    constexpr bool DEFERRED =
        detail::IsDeferred<typename detail::Signature<decltype(Body)>::ReturnType>::value;
    if (DEFERRED && mode != Mode::Async && mode != Mode::InOrder)
        throw "a body answering with a Deferred is declared Async or InOrder";
    // A body that did its work where it was called would hold up every command after it.
    if (!DEFERRED && mode == Mode::InOrder) throw "a body declared InOrder answers with a Deferred";
    return Command{
        .position = position,
        .name = name,
        .mode = mode,
        .documentation = documentation,
        .arguments = arguments,
        .road = road,
        .describe = &detail::describe_routed<Body>,
        .wrapper = &invoke<Body>,
    };
}

}  // namespace tolvane::command
