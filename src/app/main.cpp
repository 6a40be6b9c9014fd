// tolvane-studio: the desktop application. The window, the command dispatcher
// and the background services come up from here as they are built.

#include <cstdio>
#include <cstring>

#include "infra/log.hpp"
#include "infra/paths.hpp"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tolvane-studio %s\n", TOLVANE_VERSION);
        return 0;
    }
    tolvane::log::info("studio", "studio starting (log_level=info, env=production)");
    if (auto ready = tolvane::paths::ensure_base_dirs(); !ready) {
        std::fprintf(stderr, "%s\n", ready.error().display().c_str());
        return 1;
    }
    tolvane::log::info("studio", "data directory {}", tolvane::paths::data_dir().string());
    return 0;
}
