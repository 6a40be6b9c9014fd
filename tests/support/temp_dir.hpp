#pragma once
// A fresh folder for one test, removed with everything in it when the object dies.

#include <filesystem>
#include <string_view>

namespace tolvane::testing {

// Where a test folder is made. Suite: under TOLVANE_TEST_TMP (the build
// folder's test-tmp) when set, so leftovers stay with the build. Short: right
// under /tmp, for Unix socket paths, which must fit 107 bytes however deep the
// checkout sits.
enum class TempRoot { Suite, Short };

class TempDir {
public:
    explicit TempDir(TempRoot root = TempRoot::Suite);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view relative) const { return m_path / relative; }

private:
    std::filesystem::path m_path;
};

// Writes text to a file, creating its parent folders.
void write_file(const std::filesystem::path& path, std::string_view contents);
std::string read_file(const std::filesystem::path& path);

}  // namespace tolvane::testing
