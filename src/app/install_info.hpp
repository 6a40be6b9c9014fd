#pragma once
// What this copy of the application is and who updates it: the body of
// get_install_info. Computed afresh on every call; it never fails (every
// probe that fails only makes its rule not hold).
//
// Threads: any; reads the environment and the file system only.

#include <filesystem>
#include <string>
#include <string_view>

#include "ipc/records/install_info.hpp"

namespace tolvane::app {

// The marker of the maker's apt repository in a source entry.
inline constexpr std::string_view APT_REPOSITORY_MARKER = "apt.tolvane.studio/apt";

// "aur", "apt-repo", "deb" or "unknown", from the package managers' data under `root`.
std::string detect_install_source(const std::filesystem::path& root);

// Whether an apt source file's text enables the maker's repository (one-line
// and stanza formats, lines trimmed of Unicode white space; an "Enabled: no"
// stanza does not count).
bool enables_repository(std::string_view source_text);

// TOLVANE_UPDATE_SOURCE when it is one of the known values, else detection
// (an unrecognised value is logged and ignored).
std::string install_source(const std::filesystem::path& root);

// Whether this build can check for updates: it needs both the update
// manifest's endpoint and the key that verifies its signature. The program
// registers it as managed state from its application context.
enum class UpdateChecks { Configured, NotConfigured };
struct UpdateConfiguration {
    UpdateChecks checks = UpdateChecks::NotConfigured;
};

// The package kind a packager's marker names: "deb", "rpm" or "appimage";
// "unknown" for no marker or any other.
std::string_view bundle_type_named(std::string_view marker);

// With updates not configured the install source is "none" (the copy is not
// updated from here); otherwise install_source("/").
ipc::InstallInfo get_install_info(UpdateConfiguration& updates);

}  // namespace tolvane::app
