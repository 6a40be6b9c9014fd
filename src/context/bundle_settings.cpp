/*
 * Lists the files to package and derives each program's installed name from its path.
 */
#include "context/bundle_settings.hpp"

namespace tolvane::context {

std::vector<std::string_view> BundleSettings::installed_program_names() const {
    std::vector<std::string_view> names;
    names.reserve(external_programs.size());
    for (std::string_view program : external_programs) {
        const std::size_t slash = program.rfind('/');
        // "binaries/tolvane-mcp" has its last slash at 8, so the name starts at 9. The views point
        // into external_programs and must not outlive its strings.
        names.push_back(slash == std::string_view::npos ? program : program.substr(slash + 1));
    }
    return names;
}

BundleSettings bundle_settings() {
    return BundleSettings{
        .icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                  "icons/icon.ico"},
        .external_programs = {"binaries/tolvane-mcp", "binaries/tolvane-ffmpeg"},
    };
}

}  // namespace tolvane::context
