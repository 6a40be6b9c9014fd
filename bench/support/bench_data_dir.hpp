#pragma once
// A data directory of its own for a whole benchmark run (TOLVANE_DATA_DIR
// points at it), made on first use and removed at exit.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace tolvane::bench {

class BenchDataDir {
public:
    BenchDataDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tolvane-bench-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
        ::setenv("TOLVANE_DATA_DIR", m_path.c_str(), 1);
    }
    ~BenchDataDir() { std::filesystem::remove_all(m_path); }
    BenchDataDir(const BenchDataDir&) = delete;
    BenchDataDir& operator=(const BenchDataDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline const BenchDataDir& bench_data_dir() {
    static const BenchDataDir dir;
    return dir;
}

}  // namespace tolvane::bench
