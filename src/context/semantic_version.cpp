/*
 * Parses a version by cutting optional parts off the end, build first and pre-release second,
 * until only the three numbers are left. Each part is checked as it is cut, and the first bad one
 * ends the parse with an error quoting the whole input. Both suffixes are kept as written, without
 * their "+" or "-", which to_string puts back.
 */
#include "context/semantic_version.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

#include <fmt/format.h>

#include "infra/ascii.hpp"

namespace tolvane::context {
namespace {

bool is_identifier_char(char c) {
    return is_ascii_alphanumeric(c) || c == '-';
}

bool is_numeric(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, is_ascii_digit);
}

// A numeric part: digits only, no leading zero unless it is "0".
std::optional<std::uint64_t> number_of(std::string_view text) {
    // "0" passes and "01" does not; refusing leading zeros is what lets to_string give back the
    // parsed text exactly.
    if (!is_numeric(text) || (text.size() > 1 && text.front() == '0')) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value above 18446744073709551615 makes from_chars report an error, so it is refused and
    // never wraps.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Dot-separated, non-empty identifiers; numeric pre-release identifiers
// carry no leading zero.
bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero) {
    if (text.empty()) return false;
    // A trailing dot is caught too: after "a." the remaining text is empty, so the next round sees
    // an empty part.
    for (;;) {
        const std::size_t dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        if (part.empty() || !std::ranges::all_of(part, is_identifier_char)) return false;
        // "alpha.01" is refused as a pre-release but valid as a build; "0a" passes in both, not
        // being numeric.
        if (numeric_without_leading_zero && is_numeric(part) && !number_of(part)) return false;
        if (dot == std::string_view::npos) return true;
        text.remove_prefix(dot + 1);
    }
}

}  // namespace

std::string SemanticVersion::to_string() const {
    std::string text = fmt::format("{}.{}.{}", major, minor, patch);
    if (!pre_release.empty()) text += "-" + pre_release;
    if (!build.empty()) text += "+" + build;
    return text;
}

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
    auto invalid = [&] {
        return std::unexpected(
            AppError::invalid_input(fmt::format("`{}` is not a semantic version", text)));
    };
    std::string_view rest = text;
    SemanticVersion version;
    // The build goes first because it may contain hyphens: "1.0.0+a-b" has the build "a-b" and no
    // pre-release.
    if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
        version.build = std::string(rest.substr(plus + 1));
        if (!valid_identifiers(version.build, false)) return invalid();
        rest = rest.substr(0, plus);
    }
    // The first hyphen splits; later ones belong to the identifiers, so "1.0.0-x-y.1" gives
    // "x-y.1".
    if (const std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(rest.substr(dash + 1));
        if (!valid_identifiers(version.pre_release, true)) return invalid();
        rest = rest.substr(0, dash);
    }
    std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dot = rest.find('.');
        const bool last = i == 2;
        if ((dot != std::string_view::npos) == last) return invalid();  // exactly three parts
        const std::optional<std::uint64_t> number = number_of(rest.substr(0, dot));
        if (!number) return invalid();
        *parts[i] = *number;
        rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    }
    return version;
}

}  // namespace tolvane::context
