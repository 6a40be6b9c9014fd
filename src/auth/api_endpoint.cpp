#include "auth/api_endpoint.hpp"

#include <algorithm>
#include <string>

namespace tolvane::auth {
namespace {

bool is_control(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

// One path segment that reads as "..", a literal dot or "%2e" in either case for each.
bool is_parent_segment(std::string_view segment) {
    int dots = 0;
    while (!segment.empty()) {
        if (segment.front() == '.') {
            segment.remove_prefix(1);
        } else if (segment.size() >= 3 && segment[0] == '%' && segment[1] == '2' &&
                   (segment[2] == 'e' || segment[2] == 'E')) {
            segment.remove_prefix(3);
        } else {
            return false;
        }
        ++dots;
    }
    return dots == 2;
}

bool has_parent_segment(std::string_view path) {
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        if (is_parent_segment(path.substr(0, slash))) return true;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return false;
}

}  // namespace

TextResult<void> check_api_endpoint(std::string_view endpoint) {
    if (endpoint.empty()) return {};
    const std::string_view path = endpoint.substr(0, endpoint.find_first_of("?#"));
    const bool refused =
        !endpoint.starts_with('/') || endpoint.starts_with("//") ||
        endpoint.find('\\') != std::string_view::npos ||
        std::ranges::any_of(endpoint,
                            [](char c) { return is_control(static_cast<unsigned char>(c)); }) ||
        has_parent_segment(path);
    if (refused) return std::unexpected("Invalid endpoint: " + std::string(endpoint));
    return {};
}

}  // namespace tolvane::auth
