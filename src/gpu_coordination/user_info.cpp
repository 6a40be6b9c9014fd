#include "gpu_coordination/user_info.hpp"

#include "infra/ascii.hpp"

namespace tolvane::gpu_coordination {
namespace {

// The length of "scheme:", or 0 when the text does not start with a scheme.
std::size_t scheme_length(std::string_view url) {
    if (url.empty() || !is_ascii_alpha(url[0])) return 0;
    for (std::size_t i = 1; i < url.size(); ++i) {
        const char c = url[i];
        if (c == ':') return i + 1;
        if (!is_ascii_alphanumeric(c) && c != '+' && c != '-' && c != '.') return 0;
    }
    return 0;
}

}  // namespace

std::string strip_user_info(std::string_view url) {
    std::size_t start = scheme_length(url);
    if (start == 0) return std::string(url);
    while (start < url.size() && (url[start] == '/' || url[start] == '\\')) ++start;
    const std::size_t end = std::min(url.find_first_of("/\\?#", start), url.size());
    const std::size_t at = url.substr(start, end - start).rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    std::string stripped(url.substr(0, start));
    stripped += url.substr(start + at + 1);
    return stripped;
}

}  // namespace tolvane::gpu_coordination
