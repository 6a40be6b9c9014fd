/*
 * Writes floats by taking the shortest round-trip digits from std::to_chars and laying them out
 * anew, in positional or exponent form depending on limits set for each width.
 */
#include "infra/json/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tolvane::json {

namespace {

// `digits` are the shortest significant digits, `exponent` the power of ten of
// the first one. Plain positional notation within the limits, else d.ddde±x.
void lay_out(std::string& out, bool negative, std::string_view digits, int exponent, int max_kk,
             int min_kk) {
    if (negative) out += '-';
    const int length = static_cast<int>(digits.size());
    const int kk = exponent + 1;  // 10^(kk-1) <= v < 10^kk
    const int k = kk - length;
    // 12340000000 has digits 1234 and exponent 10, so kk is 11 and k is 7: seven zeros, then ".0".
    if (k >= 0 && kk <= max_kk) {
        out += digits;
        out.append(static_cast<std::size_t>(k), '0');
        out += ".0";
    } else if (kk > 0 && kk <= max_kk) {
        out += digits.substr(0, static_cast<std::size_t>(kk));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(kk));
    } else if (kk > min_kk && kk <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-kk), '0');
        out += digits;
    } else {
        out += digits[0];
        if (length > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += std::to_string(kk - 1);
    }
}

template <class F>
void append_float(std::string& out, F value, int max_kk, int min_kk) {
    if (value == 0) {
        // -0.0 compares equal to 0, so the sign has to come from signbit.
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    char buffer[64];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.') digits += c;
    }
    // The exponent text looks like "+20" or "-07"; atoi takes the plus sign, which std::from_chars
    // would refuse.
    int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    lay_out(out, negative, digits, exponent, max_kk, min_kk);
}

}  // namespace

void append_f64(std::string& out, double value) {
    // 1e15 is still written out in full and 1e16 is not; at the small end 1e-5 gives "0.00001" and
    // 1e-6 stays "1e-6".
    append_float(out, value, 16, -5);
}
void append_f32(std::string& out, float value) {
    append_float(out, value, 13, -6);
}

double widened_f32(float value) {
    std::string text;
    append_f32(text, value);
    double widened = 0;
    std::from_chars(text.data(), text.data() + text.size(), widened);
    return widened;
}

}  // namespace tolvane::json
