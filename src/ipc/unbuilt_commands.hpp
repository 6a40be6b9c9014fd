#pragma once
// The catalogue's own lines: the commands whose subsystem is not built yet.
// Each keeps its place in the catalogue, its documentation, its arguments and
// the signature the interface expects, and names the subsystem that will
// carry its body; the dispatcher refuses it with that name. When a body
// lands, its module declares the command and the line here goes.
//
// Threads: constants; any thread.

#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

#include "command/command.hpp"
#include "command/descriptor.hpp"
#include "command/type_registry.hpp"

namespace tolvane::ipc {

// Result forms of a signature: a value that cannot fail, or success-or-text.
template <class T>
struct Value {};
template <class T>
struct Fallible {};

namespace detail {

template <class R>
struct ResultOf;
template <class T>
struct ResultOf<Value<T>> {
    using type = T;
    static constexpr command::ResultForm form = command::ResultForm::Value;
};
template <class T>
struct ResultOf<Fallible<T>> {
    using type = T;
    static constexpr command::ResultForm form = command::ResultForm::Fallible;
};

// One instantiation per distinct signature, shared by every line with it.
template <class R, class... A>
command::CommandDescriptor describe_unbuilt(const command::Command& line,
                                            command::TypeRegistry& registry) {
    command::CommandDescriptor descriptor;
    descriptor.name = line.name;
    descriptor.documentation = line.documentation;
    descriptor.is_async = line.mode == command::Mode::Async;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (descriptor.arguments.push_back(command::ArgumentEntry{
             line.arguments[I].name, command::shape_of<A>(registry), line.arguments[I].secrecy}),
         ...);
    }
    (std::index_sequence_for<A...>{});
    using Result = ResultOf<R>;
    descriptor.form = Result::form;
    descriptor.result = command::shape_of<typename Result::type>(registry);
    if (Result::form == command::ResultForm::Fallible) {
        descriptor.error = command::primitive(command::Primitive::Text);
    }
    return descriptor;
}

}  // namespace detail

// The line of a command not built yet: R is Value<T> or Fallible<T>, A... the
// arguments' types in order (Unit for no value, command::Size for a
// pointer-width integer).
template <class R, class... A>
consteval command::Command unbuilt(std::size_t position, std::string_view name, command::Mode mode,
                                   std::string_view owner, std::string_view documentation,
                                   command::Arguments arguments) {
    if (arguments.size() != sizeof...(A)) throw "one argument name per argument type";
    return command::Command{
        .position = position,
        .name = name,
        .mode = mode,
        .documentation = documentation,
        .arguments = arguments,
        .road = command::ErrorRoad::OwnText,
        .describe = &detail::describe_unbuilt<R, A...>,
        .wrapper = nullptr,
        .owner = owner,
    };
}

// Every line, one table per group.
std::span<const std::span<const command::Command>> unbuilt_command_tables();

}  // namespace tolvane::ipc
