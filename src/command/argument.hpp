#pragma once
// The arguments of a command as its declaration lists them: one per
// parameter of the body, in order. An interface argument is decoded from the
// call's arguments object under its camelCase key; a managed one is injected
// by type from managed state and never travels (its name only appears in the
// refusal when that state is missing).
//
// Errors: a list longer than Arguments::CAPACITY does not compile (the
// declarations are evaluated at compile time).

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace tolvane::command {

// Secret arguments (passwords, keys, tokens) are never logged or echoed.
enum class Secrecy { Plain, Secret };
enum class Origin { Interface, Managed };

struct Argument {
    constexpr Argument() = default;
    constexpr Argument(const char* name) : name(name) {}
    constexpr Argument(std::string_view name, Secrecy secrecy = Secrecy::Plain,
                       Origin origin = Origin::Interface)
        : name(name), secrecy(secrecy), origin(origin) {}

    std::string_view name;  // snake_case
    Secrecy secrecy = Secrecy::Plain;
    Origin origin = Origin::Interface;
};

// A body parameter that the dispatcher injects from managed state.
constexpr Argument managed(std::string_view name) {
    return Argument(name, Secrecy::Plain, Origin::Managed);
}

// A fixed-capacity list, so that a whole declaration stays one constant.
class Arguments {
public:
    static constexpr std::size_t CAPACITY = 10;

    constexpr Arguments() = default;
    constexpr Arguments(std::initializer_list<Argument> list) {
        if (list.size() > CAPACITY) throw "a command takes at most Arguments::CAPACITY arguments";
        for (const Argument& argument : list) m_items[m_count++] = argument;
    }

    constexpr std::size_t size() const { return m_count; }
    constexpr const Argument& operator[](std::size_t i) const { return m_items[i]; }
    constexpr std::span<const Argument> all() const { return {m_items.data(), m_count}; }

private:
    std::array<Argument, CAPACITY> m_items{};
    std::size_t m_count = 0;
};

// `project_id` -> "projectId": the key an interface argument travels under
// (a leading underscore is dropped: `_state` -> "state").
std::string argument_key(std::string_view name);

}  // namespace tolvane::command
