/*
 * Turns a compile failure into text for the user by visiting the variant with one generic lambda,
 * whose if constexpr chain picks the wording for each alternative.
 */
#include "promptkit_compiler/error.hpp"

#include <type_traits>

namespace tolvane::promptkit {

std::string display(const Error& error) {
    // The argument is cast to its std::variant base because not every standard library lets
    // std::visit take a class derived from it.
    return std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, Lint>) {
                std::string text =
                    std::to_string(e.diagnostics.size()) + " blocking lint finding(s):\n";
                for (const Diagnostic& d : e.diagnostics) {
                    text += "  [";
                    text += rule_display_name(d.rule);
                    text += "] " + d.field + ": " + d.message + "\n";
                    if (d.suggestion) text += "      try: " + *d.suggestion + "\n";
                }
                return text;
            } else if constexpr (std::is_same_v<E, MissingField>) {
                return e.ty + " is missing required field `" + e.field + "`";
            } else if constexpr (std::is_same_v<E, UnknownId>) {
                return "no " + e.kind + " in the library with id `" + e.id + "`";
            } else {
                // This branch takes whatever the tests above leave, so a new alternative needs its
                // own test before it.
                return "character `" + e.character + "` needs a reference image: " + e.why;
            }
        },
        static_cast<const Error::variant&>(error));
}

}  // namespace tolvane::promptkit
