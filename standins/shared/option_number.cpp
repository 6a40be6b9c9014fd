/*
 * Turns the text of a program option into a whole number within given bounds, or into an error
 * message that quotes the text.
 */
#include "shared/option_number.hpp"

#include <charconv>
#include <string>

namespace tolvane::standins {

TextResult<long long> whole_number_option(std::string_view option, std::string_view text,
                                          long long low, long long high) {
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12x" is caught by the end check;
    // empty or overflowing text sets the error.
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
        return std::unexpected(std::string(option) + " needs a whole number from " +
                               std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
                               std::string(text) + "\"");
    }
    return value;
}

}  // namespace tolvane::standins
