// A stand-in for the NVIDIA Management Library with the three entry points the
// device probe uses. FAKE_NVML_MODE steers it: "init-fail", "count-fail", or a
// device count (default 0). Each call appends its name and a line feed to the
// file named by FAKE_NVML_CALLS, when set, so tests can see what was called.

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int NVML_SUCCESS = 0;
constexpr int NVML_ERROR_DRIVER_NOT_LOADED = 9;
constexpr int NVML_ERROR_UNKNOWN = 999;

const char* mode() {
    const char* value = std::getenv("FAKE_NVML_MODE");
    return value ? value : "0";
}

void record(const char* call) {
    const char* path = std::getenv("FAKE_NVML_CALLS");
    if (!path) return;
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", call);
        std::fclose(file);
    }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int nvmlInit_v2() {
    record("nvmlInit_v2");
    return std::strcmp(mode(), "init-fail") == 0 ? NVML_ERROR_DRIVER_NOT_LOADED : NVML_SUCCESS;
}

__attribute__((visibility("default"))) int nvmlDeviceGetCount_v2(unsigned int* count) {
    record("nvmlDeviceGetCount_v2");
    if (std::strcmp(mode(), "count-fail") == 0) return NVML_ERROR_UNKNOWN;
    *count = static_cast<unsigned int>(std::strtoul(mode(), nullptr, 10));
    return NVML_SUCCESS;
}

__attribute__((visibility("default"))) int nvmlShutdown() {
    record("nvmlShutdown");
    return NVML_SUCCESS;
}

}  // extern "C"
