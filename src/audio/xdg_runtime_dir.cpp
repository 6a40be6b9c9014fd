#include "audio/xdg_runtime_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "infra/unicode_space.hpp"
#include "infra/utf8.hpp"

namespace tolvane::audio {
namespace {

constexpr std::string_view FALLBACK_UID = "1000";

std::string login_uid(const std::filesystem::path& loginuid) {
    std::ifstream in(loginuid, std::ios::binary);
    if (!in) return std::string(FALLBACK_UID);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad() || !utf8::is_valid(text)) return std::string(FALLBACK_UID);
    return std::string(trim_unicode_space(text));
}

}  // namespace

std::string resolve_xdg_runtime_dir(const std::filesystem::path& loginuid) {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (value != nullptr && utf8::is_valid(value)) return value;
    return "/run/user/" + login_uid(loginuid);
}

}  // namespace tolvane::audio
