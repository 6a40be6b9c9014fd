// One model file through the real download routine (presign, then stream to
// disk), timed as a whole program so that run_model_download_bench.sh can set
// it beside curl fetching the same URL. Signs a fresh user up on the cloud
// stand-in at --base first, keeping the pair in --app-dir.
//
// Prints one line:
//   result bytes=N seconds=S mib_per_s=R vmhwm_kib_at_10pct=A vmhwm_kib_end=B
// where the VmHWM readings are the process's peak resident size when a tenth
// of the file had arrived and at the end: equal readings show memory that
// does not grow with the file.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "auth/sign_in.hpp"
#include "infra/uuid.hpp"
#include "model_download/presigned_download.hpp"

namespace {

long vm_hwm_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tolvane;
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s BASE_URL APP_DIR MODEL FILE DEST\n", argv[0]);
        return 2;
    }
    const std::string base = argv[1];
    const std::filesystem::path app_dir = argv[2];
    auth::AuthState state(auth::make_auth_config(base));
    auto user = auth::register_account(state, "bench-" + uuid_v4() + "@example.org",
                                       auth::SecretText("bench-password"), "Bench", true,
                                       {app_dir, system_clock()});
    if (!user) {
        std::fprintf(stderr, "sign-up failed: %s\n", user.error().message.c_str());
        return 1;
    }
    model_download::DownloadContext context{state, {app_dir, system_clock()}};
    long hwm_at_tenth = -1;
    const auto started = std::chrono::steady_clock::now();
    auto done = model_download::stream_from_r2(context, argv[3], argv[4], argv[5], {0, 100},
                                               [&](std::uint8_t percent) {
                                                   if (percent >= 10 && hwm_at_tenth < 0)
                                                       hwm_at_tenth = vm_hwm_kib();
                                               });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!done) {
        std::fprintf(stderr, "download failed: %s\n", done.error().message.c_str());
        return 1;
    }
    const auto bytes = std::filesystem::file_size(argv[5]);
    std::printf(
        "result bytes=%ju seconds=%.3f mib_per_s=%.1f vmhwm_kib_at_10pct=%ld "
        "vmhwm_kib_end=%ld\n",
        static_cast<std::uintmax_t>(bytes), seconds,
        static_cast<double>(bytes) / 1048576.0 / seconds, hwm_at_tenth, vm_hwm_kib());
    return 0;
}
