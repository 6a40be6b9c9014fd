#pragma once
// The system's package installer behind the privilege prompt: a .deb is
// installed with `pkexec <apt-get> install -y <package>`, which also brings in
// the package's dependencies. Both programs are looked up on PATH when asked,
// and run with an argument vector, never through a shell.
//
// Errors: a program missing from PATH, a package path that is not an absolute
// existing file, a failed start, a non-zero exit (with the installer's last
// line of output) or a signal. Threads: any; run blocks until the installer
// ends, which includes the user's answer to the password prompt.

#include <filesystem>
#include <optional>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::shell {

// The first executable file of that name in the folders of PATH.
std::optional<std::filesystem::path> find_program_on_path(std::string_view name);

struct PackageInstaller {
    std::filesystem::path prompt;   // pkexec
    std::filesystem::path apt_get;  // handed to the prompt as an absolute path

    static TextResult<PackageInstaller> find();
    TextResult<void> install(const std::filesystem::path& package) const;
};

}  // namespace tolvane::shell
