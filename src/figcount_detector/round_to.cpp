/*
 * Prints the value with the wanted decimals and parses the text back; a failed parse leaves the
 * input value. An exact tie such as 0.25 at one decimal gives 0.2.
 */
#include "figcount_detector/round_to.hpp"

#include <array>
#include <charconv>

namespace tolvane::figcount {

double round_to(double value, int decimals) {
    // The largest finite double has 309 integer digits.
    std::array<char, 400> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value,
                                       std::chars_format::fixed, decimals);
    double rounded = value;
    std::from_chars(text.data(), written.ptr, rounded);
    return rounded;
}

}  // namespace tolvane::figcount
