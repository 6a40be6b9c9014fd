#pragma once
// A project with a database and one speaker, narration services whose
// engines and effects are scripted by the test, and real WAV files written
// through the speech engines' encoder.

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/input_records.hpp"
#include "audio/records.hpp"
#include "audio_narration/narration_services.hpp"
#include "audio_narration/paragraph_locks.hpp"
#include "infra/clock.hpp"
#include "infra/runtime.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::audio {

// A WAV of `count` samples at `rate`, as the engines encode one.
std::string wav_of(std::size_t count, std::uint32_t rate);

struct SpeakerColumns {
    std::optional<std::string> voice = "af_heart";
    std::optional<std::string> mix_voice;
    std::optional<double> mix_ratio;
    std::optional<double> speed;
    std::optional<std::string> ref_audio_path;
};

// A zarozav request as the engine saw it.
struct SeenRequest {
    std::string text;
    std::string voice;
    std::optional<std::string> mix_voice;
    float mix_ratio = 0.0F;
    float speed = 0.0F;
};

class NarrationTest : public ::testing::Test {
public:
    NarrationTest();
    void SetUp() override;

    void add_speaker(const SpeakerColumns& speaker, const std::string& id = "s1");
    void sql(const std::string& statement);
    void switch_enhancement_off();
    std::optional<ParagraphAudio> row(const std::string& paragraph_id,
                                      const std::string& file_path = "doc.md");
    GenerateParagraphTtsInput input(const std::string& paragraph_id = "p_1",
                                    const std::string& file_path = "doc.md");
    NarrationResult<ParagraphAudio> narrate(const GenerateParagraphTtsInput& request);
    std::filesystem::path audio_dir() const;
    std::vector<std::string> audio_files() const;

    testing::TempDir m_data;
    testing::ScopedEnv m_env;
    ManualClock m_clock;
    Runtime m_runtime{{.async_threads = 2, .blocking_threads = 2}};
    NarrationServices m_services;
    ParagraphLocks m_locks;
    const std::string m_id = "p1";
    // What the scripted parts saw.
    std::vector<SeenRequest> m_zarozav_requests;
    std::vector<std::string> m_effects_configs;
    std::vector<std::filesystem::path> m_references;
    int m_slot_requests = 0;
    std::shared_ptr<std::atomic<int>> m_slots_held = std::make_shared<std::atomic<int>>(0);
    int m_normalize_calls = 0;
    // Fills m_services with engines that answer zarozav_wav and codec_wav and
    // effects that write wav_of(44100, 44100).
    std::string m_zarozav_wav = wav_of(2400, 24000);
    std::string m_codec_wav = wav_of(4800, 24000);
};

}  // namespace tolvane::audio
