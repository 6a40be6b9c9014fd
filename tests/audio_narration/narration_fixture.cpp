/*
 * Builds the world a narration test runs in: a temporary data directory, project p1 with speaker
 * s1, and services whose lambdas answer with prepared WAV bytes while recording what they were
 * asked. The lambdas capture the fixture and read its members when called, so a test can change an
 * answer or replace a whole lambda between two narrations. The remaining helpers edit the
 * database, run a narration and read back rows and file names.
 */
#include "narration_fixture.hpp"

#include <algorithm>
#include <fstream>

#include "audio/audio_db.hpp"
#include "audio/paragraph_audio.hpp"
#include "audio_narration/paragraph_narration.hpp"
#include "infra/file_bytes.hpp"
#include "infra/paths.hpp"
#include "project/project_db.hpp"
#include "support/bare_project.hpp"
#include "wav/wav_writer.hpp"

namespace tolvane::audio {

namespace fs = std::filesystem;

// The samples are a ramp from 0 to 0.495 that repeats every 100. Length follows from both
// arguments: 22050 samples at 44100 make 0.5 seconds. A count of 0 encodes a WAV without samples.
std::string wav_of(std::size_t count, std::uint32_t rate) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<float>(i % 100) / 200.0F;
    return wav::encode_wav_pcm16(samples, rate);
}

namespace {

TextResult<void> write_wav(const fs::path& output, const std::string& bytes) {
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) return std::unexpected("could not write " + output.string());
    return {};
}

}  // namespace

NarrationTest::NarrationTest() : m_env("TOLVANE_DATA_DIR", m_data.path().string()) {
    m_services.voices_dir = paths::voices_dir();
    m_services.blocking = &m_runtime.blocking_executor();
    m_services.clock = &m_clock;
    m_services.engines.zarozav_ready = [] { return true; };
    m_services.engines.zarozav_job = [this](const ZarozavRequest& request) {
        // Text and voice are copied into strings so that the record outlives the request.
        m_zarozav_requests.push_back({std::string(request.text), std::string(request.voice),
                                      request.mix_voice, request.mix_ratio, request.speed});
        return TextResult<std::string>(m_zarozav_wav);
    };
    m_services.engines.acquire_codec_slot = [this]() -> TextResult<std::shared_ptr<void>> {
        ++m_slot_requests;
        ++*m_slots_held;
        // The deleter runs when the last copy of the handle goes, even though the pointer it holds
        // is null, and takes the slot back off the count. It owns the counter jointly, so a late
        // release still has something to decrement.
        auto held = m_slots_held;
        return std::shared_ptr<void>(nullptr, [held](void*) { --*held; });
    };
    m_services.engines.codec_job = [this](const fs::path& reference, std::string_view) {
        m_references.push_back(reference);
        return TextResult<std::string>(m_codec_wav);
    };
    m_services.effects.apply_effects = [this](const fs::path&, const fs::path& output,
                                              std::string_view config) {
        m_effects_configs.emplace_back(config);
        // One second of audio, against the half second of normalize_44k, so duration and bytes
        // tell which pass made the final file.
        return write_wav(output, wav_of(44100, 44100));
    };
    m_services.effects.normalize_44k = [this](const fs::path&, const fs::path& output) {
        ++m_normalize_calls;
        return write_wav(output, wav_of(22050, 44100));
    };
}

void NarrationTest::SetUp() {
    testing::make_bare_project(m_id);
    ASSERT_TRUE(project::init_project_db(m_id));
    add_speaker({});
}

// With the default id this replaces the speaker from SetUp. REPLACE deletes the old row first, so
// columns not named here lose earlier values.
void NarrationTest::add_speaker(const SpeakerColumns& speaker, const std::string& id) {
    auto db = audio::open_audio_db(m_id);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->execute(
        "INSERT OR REPLACE INTO speakers (id, project_id, name, voice, mix_voice, mix_ratio, "
        "speed, ref_audio_path, created_at, updated_at) VALUES (?1, ?2, 'Ann', ?3, ?4, ?5, ?6, "
        "?7, 'x', 'x')",
        id, m_id, speaker.voice, speaker.mix_voice, speaker.mix_ratio, speaker.speed,
        speaker.ref_audio_path));
}

// A failed ASSERT returns only from this helper; the calling test carries on.
void NarrationTest::sql(const std::string& statement) {
    auto db = audio::open_audio_db(m_id);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->exec(statement));
}

void NarrationTest::switch_enhancement_off() {
    sql("INSERT INTO project_settings (project_id, enable_audio_enhancement, created_at, "
        "updated_at) VALUES ('p1', 0, 'x', 'x')");
}

// Empty both when the query fails and when no row matches.
std::optional<ParagraphAudio> NarrationTest::row(const std::string& paragraph_id,
                                                 const std::string& file_path) {
    auto rows = query_paragraph_audio(m_id, file_path);
    if (!rows) return std::nullopt;
    for (ParagraphAudio& audio : *rows) {
        if (audio.paragraph_id == paragraph_id) return audio;
    }
    return std::nullopt;
}

GenerateParagraphTtsInput NarrationTest::input(const std::string& paragraph_id,
                                               const std::string& file_path) {
    return {.project_id = m_id,
            .file_path = file_path,
            .paragraph_id = paragraph_id,
            .text = "Hello there.",
            .text_hash = "abcd0123",
            .speaker_id = "s1"};
}

NarrationResult<ParagraphAudio> NarrationTest::narrate(const GenerateParagraphTtsInput& request) {
    return generate_paragraph_tts_inner(request, m_services, m_locks);
}

fs::path NarrationTest::audio_dir() const {
    return paths::project_audio_dir(m_id);
}

std::vector<std::string> NarrationTest::audio_files() const {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a missing directory gives an empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator(audio_dir(), error)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, and tests compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace tolvane::audio
