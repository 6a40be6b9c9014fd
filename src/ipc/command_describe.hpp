#pragma once
// The signature routine: one instantiation per distinct signature, shared by
// every command with that signature. Included by the commands_*.cpp files.

#include <type_traits>

#include "ipc/command_catalogue.hpp"
#include "ipc/type_registry.hpp"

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
    static constexpr ResultForm form = ResultForm::Value;
};
template <class T>
struct ResultOf<Fallible<T>> {
    using type = T;
    static constexpr ResultForm form = ResultForm::Fallible;
};
}  // namespace detail

template <class R, class... A>
CommandDescriptor describe(const CommandLine& line, TypeRegistry& registry) {
    static_assert(sizeof...(A) == 0 || sizeof...(A) > 0);
    CommandDescriptor descriptor;
    descriptor.name = line.name;
    descriptor.documentation = line.documentation;
    descriptor.is_async = line.mode == Mode::Async;
    if constexpr (sizeof...(A) > 0) {
        descriptor.arguments.reserve(sizeof...(A));
        std::size_t i = 0;
        (descriptor.arguments.push_back(ArgumentEntry{line.arguments[i].name, shape_of<A>(registry),
                                                      line.arguments[i++].secrecy}),
         ...);
    }
    using Result = detail::ResultOf<R>;
    descriptor.form = Result::form;
    descriptor.result = shape_of<typename Result::type>(registry);
    if (Result::form == ResultForm::Fallible) descriptor.error = primitive(Primitive::Text);
    return descriptor;
}

}  // namespace tolvane::ipc
