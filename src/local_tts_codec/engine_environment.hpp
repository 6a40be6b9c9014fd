#pragma once
// What the codec engine reads of its process: the TOLVANE_TTS_CUDA* switches
// (read afresh on every call, trimmed), whether the machine has a CUDA device,
// and the sticky CPU flag. Tests hand in their own reader, device answer and
// flag; production code takes the defaults.
//
// Errors: none; an unset variable, one that is not UTF-8 and one with an
// unrecognised value all mean the switch's default.
// Threads: any; the flag is atomic.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "local_tts_codec/engine_plan.hpp"

namespace tolvane::local_tts_codec {

// Set once after a CUDA failure at run time; every engine built afterwards is CPU-only.
class StickyCpuFlag {
public:
    bool is_set() const { return m_set.load(std::memory_order_acquire); }
    void set() { m_set.store(true, std::memory_order_release); }

private:
    std::atomic<bool> m_set{false};
};

// The process's flag, false at start and never cleared.
StickyCpuFlag& process_sticky_cpu_flag();

// The variable's value, or none when it is unset or not UTF-8.
using EnvReader = std::function<std::optional<std::string>(std::string_view name)>;
std::optional<std::string> read_process_env(std::string_view name);

struct EngineEnvironment {
    EnvReader read_env = read_process_env;
    std::function<bool()> cuda_device_present;  // empty: the process's cached NVML answer
    StickyCpuFlag* sticky_cpu = &process_sticky_cpu_flag();

    bool has_cuda_device() const;
};

// The CUDA configuration when TOLVANE_TTS_CUDA opts in ("1", "on", "true" in
// any case) and the sticky flag is clear: device from TOLVANE_TTS_CUDA_DEVICE
// (0 unless it is a signed 32-bit decimal), no memory limit, no TF32, padded
// 1-D convolutions, heuristic algorithm search. A set flag is logged and
// answers none without reading the environment.
std::optional<CudaEpConfig> cuda_plan_from_env(const EngineEnvironment& environment = {});

// TOLVANE_TTS_CUDA_FP16 on or off; otherwise whether a CUDA device is present.
bool cuda_fp16_enabled(const EngineEnvironment& environment = {});

// TOLVANE_TTS_CUDA_NAIVE_KV opts in: the fp16 language model keeps its cache in host memory.
bool naive_kv_forced(const EngineEnvironment& environment = {});

}  // namespace tolvane::local_tts_codec
