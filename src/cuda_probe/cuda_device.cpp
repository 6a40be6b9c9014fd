/*
 * Loads NVML, starts it, counts the devices and shuts it down again, all within one probe. Each
 * failure on the way is logged and becomes false, so callers see only a yes or no. The detector
 * keeps that answer for its lifetime, and a device that appears later goes unnoticed by it.
 */
#include "cuda_probe/cuda_device.hpp"

#include <fmt/format.h>

#include "infra/dynamic_library.hpp"
#include "infra/log.hpp"

namespace tolvane::cuda_probe {

namespace {

// The probe's events belong to the speech engine, its only reader.
constexpr std::string_view LOG_TARGET = "tts";
constexpr int NVML_SUCCESS = 0;

using NvmlInit = int();
using NvmlDeviceGetCount = int(unsigned int*);
using NvmlShutdown = int();

// The library is kept beside the pointers because addresses taken from it are good only while it
// stays loaded.
struct Nvml {
    infra::DynamicLibrary library;
    NvmlInit* init;
    NvmlDeviceGetCount* device_count;
    NvmlShutdown* shutdown;
};

// The first failing step returns its error, so a library lacking one of the symbols counts as no
// NVML at all.
Result<Nvml> load_nvml(const std::string& name) {
    infra::DynamicLibrary library = TRY(infra::DynamicLibrary::open(name));
    auto* init = TRY(library.function<NvmlInit>("nvmlInit_v2"));
    auto* device_count = TRY(library.function<NvmlDeviceGetCount>("nvmlDeviceGetCount_v2"));
    auto* shutdown = TRY(library.function<NvmlShutdown>("nvmlShutdown"));
    return Nvml{std::move(library), init, device_count, shutdown};
}

void log_no_device(std::string_view message, const std::string& error) {
    log::write(log::Level::Debug, LOG_TARGET, message, {{"error", error}});
}

bool probe(const std::string& library_name) {
    auto nvml = load_nvml(library_name);
    if (!nvml) {
        log_no_device("NVML init failed (normal on CPU-only machines) \u2014 no CUDA device",
                      nvml.error().text());
        return false;
    }
    if (const int status = nvml->init(); status != NVML_SUCCESS) {
        // NVML never came up, so there is nothing to shut down.
        log_no_device("NVML init failed (normal on CPU-only machines) \u2014 no CUDA device",
                      fmt::format("nvmlInit_v2 returned NVML error {}", status));
        return false;
    }
    unsigned int count = 0;
    const int status = nvml->device_count(&count);
    if (status != NVML_SUCCESS) {
        log_no_device("NVML device_count failed \u2014 treating as no CUDA device",
                      fmt::format("nvmlDeviceGetCount_v2 returned NVML error {}", status));
    }
    // Pairs with the successful init, so it also runs when the count failed.
    nvml->shutdown();
    // A count of 0 without an error answers false and logs nothing.
    return status == NVML_SUCCESS && count > 0;
}

}  // namespace

bool CudaDeviceDetector::has_cuda_device() {
    // The answer is written inside call_once, so the read after it needs no lock.
    std::call_once(m_probed, [this] { m_answer = probe(m_library); });
    return m_answer;
}

bool has_cuda_device() {
    static CudaDeviceDetector detector;
    return detector.has_cuda_device();
}

}  // namespace tolvane::cuda_probe
