#pragma once
// The codec engine's state and services over a temporary application and
// data directory, with a stand-in engine: loading gives a token engine whose
// freeing is counted, generation gives a fixed number of samples (or the
// scripted failure), the WAV calls read any existing file and encode a short
// text. The status events, the plain lines and the engine calls are recorded.
// The memory manager is real, on a machine of `total_gib` of RAM.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "infra/runtime.hpp"
#include "local_tts_codec/codec_services.hpp"
#include "local_tts_codec/codec_state.hpp"
#include "memory/manager.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_tts_codec::testing {

// What a call records, in order: "load", "generate max=1024", event texts and plain lines.
class Journal {
public:
    void add(std::string entry);
    std::vector<std::string> entries() const;
    std::vector<std::string> events() const;  // the "codec:status" payloads alone
    std::vector<std::string> lines() const;   // the plain lines alone
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

struct StandInEngine {
    std::optional<std::string> load_error;
    std::optional<std::string> generate_error;
    bool generate_throws = false;
    std::size_t samples = 480;
    // Runs inside load and generate, the engine slot held.
    std::function<void()> inside;
    std::atomic<int> loads{0};
    std::atomic<int> freed{0};
};

class CodecFixture {
public:
    explicit CodecFixture(std::filesystem::path app_dir = {}, std::uint64_t total_gib = 32);
    ~CodecFixture();

    // Every file of the list, with `bytes` each (0: an empty file).
    void store_models(Fp16Files fp16 = Fp16Files::No, std::size_t bytes = 4);
    std::filesystem::path model_dir() const { return services.model_dir(); }
    std::filesystem::path project_audio(std::string_view name) const;
    std::filesystem::path voice(std::string_view name) const;

    tolvane::testing::TempDir app;
    tolvane::testing::TempDir data;
    Journal journal;
    StandInEngine engine;
    std::atomic<bool> cuda_planned{false};
    std::atomic<bool> fp16_enabled{false};
    Runtime runtime{{.async_threads = 2, .blocking_threads = 2}};
    std::shared_ptr<memory::MemoryManager> manager;
    CodecTtsState state;
    CodecServices services;
};

}  // namespace tolvane::local_tts_codec::testing
