/*
 * Works out which package source and bundle kind this copy reports. get_install_info asks
 * install_source only when updates are configured; that takes a recognised environment override
 * first and otherwise runs detect_install_source, whose probes go from the most specific evidence
 * to the least. The probes use the error_code forms of the file system calls, so a missing folder
 * reads as "no" and the next rule gets its turn. Nothing is cached or shared between calls.
 */
#include "app/install_info.hpp"

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "infra/ascii.hpp"
#include "infra/log.hpp"
#include "infra/unicode_space.hpp"
#include "infra/utf8.hpp"

namespace tolvane::app {

namespace fs = std::filesystem;

namespace {

// The values accepted as an override. Detection itself yields neither "macos" nor "none".
constexpr std::array<std::string_view, 6> KNOWN_SOURCES = {"apt-repo", "deb",  "aur",
                                                           "macos",    "none", "unknown"};

// `out` is filled before the UTF-8 check, so its content counts only when the result is true.
bool read_utf8_file(const fs::path& path, std::string& out) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return utf8::is_valid(out);
}

bool has_aur_package(const fs::path& root) {
    std::error_code error;
    // The path is relative on purpose: appending one with a leading slash would replace `root`
    // instead of extending it.
    fs::directory_iterator it(root / "var/lib/pacman/local", error);
    if (error) return false;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        std::string name = utf8::to_lossy(it->path().filename().string());
        // pacman names these folders package-version-release, so `tolvane-bin-1.2.0-1` matches;
        // the closing dash keeps the prefix from ending in the middle of a longer package name.
        if (name.starts_with("tolvane-bin-") || name.starts_with("tolvane-cuda-bin-")) return true;
    }
    return false;
}

bool has_apt_repository(const fs::path& root) {
    std::vector<fs::path> candidates{root / "etc/apt/sources.list"};
    std::error_code error;
    fs::directory_iterator it(root / "etc/apt/sources.list.d", error);
    // A missing or unlistable sources.list.d still leaves the main sources.list to be checked.
    if (!error) {
        for (; it != fs::directory_iterator(); it.increment(error)) {
            if (error) break;
            candidates.push_back(it->path());
        }
    }
    for (const fs::path& candidate : candidates) {
        std::string text;
        if (read_utf8_file(candidate, text) && enables_repository(text)) return true;
    }
    return false;
}

}  // namespace

bool enables_repository(std::string_view source_text) {
    bool matches = false;
    bool disabled = false;
    // Reports whether the stanza just finished counts and resets both flags for the next. The
    // verdict has to wait for the end of the stanza, since the "Enabled" field may stand before or
    // after the line with the marker.
    auto end_stanza = [&] {
        bool counts = matches && !disabled;
        matches = false;
        disabled = false;
        return counts;
    };
    std::size_t start = 0;
    // The `<=` allows an empty text or the empty piece after a final newline one pass as a blank
    // line. start then becomes size + 1 and the loop ends.
    while (start <= source_text.size()) {
        std::size_t end = source_text.find('\n', start);
        if (end == std::string_view::npos) end = source_text.size();
        std::string_view line = trim_unicode_space(source_text.substr(start, end - start));
        start = end + 1;
        if (line.empty()) {
            if (end_stanza()) return true;
            continue;
        }
        // A comment neither matches nor ends its stanza, so a commented-out entry does not count
        // and the fields around a comment stay together.
        if (line.front() == '#') continue;
        // One-line entries also contain a colon, in their address; the part before it is then not
        // "enabled", and the line goes on to the marker test.
        if (std::size_t colon = line.find(':'); colon != std::string_view::npos) {
            if (ascii_lower(trim_unicode_space(line.substr(0, colon))) == "enabled") {
                std::string value = ascii_lower(trim_unicode_space(line.substr(colon + 1)));
                if (value == "0" || value == "no" || value == "off" || value == "false" ||
                    value == "disable") {
                    disabled = true;
                }
            }
        }
        if (line.find(APT_REPOSITORY_MARKER) != std::string_view::npos) matches = true;
        if (end == source_text.size()) break;
    }
    // The last stanza may have no blank line after it, so it is judged here.
    return end_stanza();
}

std::string detect_install_source(const fs::path& root) {
    // The order matters: a package installed from the apt repository also leaves a dpkg file list,
    // so testing dpkg first would report "deb" for it.
    if (has_aur_package(root)) return "aur";
    if (has_apt_repository(root)) return "apt-repo";
    std::error_code error;
    if (fs::exists(root / "var/lib/dpkg/info/tolvane.list", error) ||
        fs::exists(root / "var/lib/dpkg/info/tolvane-cuda.list", error)) {
        return "deb";
    }
    return "unknown";
}

std::string install_source(const fs::path& root) {
    // A value that is not valid UTF-8 is treated as unset, without a warning. The comparison below
    // is exact, so `AUR` or an empty value is logged and detection decides.
    if (const char* value = std::getenv("TOLVANE_UPDATE_SOURCE");
        value != nullptr && utf8::is_valid(value)) {
        std::string_view override(value);
        for (std::string_view known : KNOWN_SOURCES) {
            if (override == known) return std::string(known);
        }
        log::write(log::Level::Warn, "app::install_info",
                   "ignoring unrecognised TOLVANE_UPDATE_SOURCE; falling back to detection",
                   {{"value", override}});
    }
    return detect_install_source(root);
}

std::string_view bundle_type_named(std::string_view marker) {
    for (std::string_view kind : {"deb", "rpm", "appimage"}) {
        // Returns the literal, not `marker`, so the view stays valid after the caller's text is
        // gone.
        if (marker == kind) return kind;
    }
    return "unknown";
}

ipc::InstallInfo get_install_info(UpdateConfiguration& updates) {
    // This build carries no CUDA backends; the packager marks the bundle at configure time.
    const std::string bundle(bundle_type_named(TOLVANE_BUNDLE_TYPE));
    // Checked before install_source, so the environment override has no effect in a build that
    // cannot check for updates.
    if (updates.checks == UpdateChecks::NotConfigured) return {"cpu", bundle, "none"};
    return {"cpu", bundle, install_source("/")};
}

}  // namespace tolvane::app
