#pragma once
// The packaging description: the icon files, and the two programs that ship
// beside the executable. The packager installs each external program under
// its bare name, which is where the application looks for it.

#include <string>
#include <string_view>
#include <vector>

namespace tolvane::context {

struct BundleSettings {
    std::vector<std::string> icons;
    std::vector<std::string> external_programs;  // "binaries/<name>", in order

    // The names the programs are installed under beside the executable
    // ("tolvane-mcp", "tolvane-ffmpeg"), in order.
    std::vector<std::string_view> installed_program_names() const;
};

BundleSettings bundle_settings();

}  // namespace tolvane::context
