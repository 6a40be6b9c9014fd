#pragma once
// Whether the machine has an NVIDIA CUDA device, as the driver's management
// library (NVML, loaded at run time, never linked) counts them. The first
// question in a process probes; every later one returns the kept answer.
//
// Errors: never fails. A missing library, an NVML that does not come up or a
// failed device count all answer false, leaving one DEBUG event (target "tts")
// with the failure in its `error` field.
// Threads: safe from any thread; concurrent first calls run one probe and the
// others wait for its answer.

#include <mutex>
#include <string>
#include <string_view>

namespace tolvane::cuda_probe {

inline constexpr std::string_view NVML_LIBRARY = "libnvidia-ml.so.1";

class CudaDeviceDetector {
public:
    // `library` is the file name or path handed to the dynamic loader.
    explicit CudaDeviceDetector(std::string library = std::string(NVML_LIBRARY))
        : m_library(std::move(library)) {}

    bool has_cuda_device();

private:
    std::string m_library;
    std::once_flag m_probed;
    bool m_answer = false;
};

// The process-wide detector over NVML_LIBRARY.
bool has_cuda_device();

}  // namespace tolvane::cuda_probe
