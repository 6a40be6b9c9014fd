/*
 * Creates uniquely named folders for tests and removes them on destruction, with small helpers to
 * write and read whole files.
 */
#include "support/temp_dir.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tolvane::testing {

namespace {

std::filesystem::path base_folder(TempRoot root) {
    if (root == TempRoot::Short) return "/tmp";
    const char* suite = std::getenv("TOLVANE_TEST_TMP");
    // An empty variable counts as unset, and the system's temporary folder is used.
    return suite && *suite ? suite : std::filesystem::temp_directory_path();
}

}  // namespace

TempDir::TempDir(TempRoot root) {
    const std::filesystem::path base = base_folder(root);
    std::filesystem::create_directories(base);
    // mkdtemp replaces the six X characters in place, so the pattern holds the real path
    // afterwards.
    std::string pattern = (base / "t-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken away its own rights to the folder, which would block the removal.
    // Errors go to the ignored code, so these calls do not throw file system errors from the
    // destructor.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

void write_file(const std::filesystem::path& path, std::string_view contents) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

// A file that cannot be opened reads as an empty text.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace tolvane::testing
