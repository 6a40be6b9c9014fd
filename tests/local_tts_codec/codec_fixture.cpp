/*
 * Builds the services that the codec tests run against and records what passes through them.
 * Status changes, printed lines and engine calls all land in one Journal, so a test can check
 * their order across threads. The engine calls are lambdas that read the public fields of
 * StandInEngine at each call, which lets a test script failures after construction. These lambdas
 * and the status callback hold the fixture's address, so a fixture must stay where it was built.
 */
#include "codec_fixture.hpp"

#include <fmt/format.h>

#include <stdexcept>

#include "infra/json/codec.hpp"
#include "memory/system_memory.hpp"

namespace tolvane::local_tts_codec::testing {
namespace {

namespace fs = std::filesystem;
using tolvane::testing::write_file;

// The prefixes tell the two kinds of text apart in the shared list and are cut off again on
// reading. Engine calls carry neither, so they show up in entries() alone.
constexpr std::string_view EVENT_PREFIX = "event ";
constexpr std::string_view LINE_PREFIX = "line ";

// Frees nothing but counts its freeing; the state never looks inside an engine.
class EngineToken {
public:
    explicit EngineToken(std::atomic<int>& freed) : m_freed(freed) {}
    // A copy would count a second freeing for the same engine, so copying is ruled out.
    EngineToken(const EngineToken&) = delete;
    EngineToken& operator=(const EngineToken&) = delete;
    ~EngineToken() { ++m_freed; }

private:
    std::atomic<int>& m_freed;
};

// The result shares ownership of the token but points to it as a CodecEngine. It can be copied,
// reset and compared with null, but must not be dereferenced. Dropping the last copy destroys the
// token and adds one to freed.
std::shared_ptr<CodecEngine> token_engine(std::atomic<int>& freed) {
    auto token = std::make_shared<EngineToken>(freed);
    return {token, reinterpret_cast<CodecEngine*>(token.get())};
}

}  // namespace

void Journal::add(std::string entry) {
    const std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(entry));
}

// Returns a copy made under the lock, so callers can walk it while other threads add. events() and
// lines() go through here and must not lock themselves, as the mutex is not recursive.
std::vector<std::string> Journal::entries() const {
    const std::lock_guard lock(m_mutex);
    return m_entries;
}

std::vector<std::string> Journal::events() const {
    std::vector<std::string> out;
    for (const std::string& entry : entries()) {
        if (entry.starts_with(EVENT_PREFIX)) out.push_back(entry.substr(EVENT_PREFIX.size()));
    }
    return out;
}

std::vector<std::string> Journal::lines() const {
    std::vector<std::string> out;
    for (const std::string& entry : entries()) {
        if (entry.starts_with(LINE_PREFIX)) out.push_back(entry.substr(LINE_PREFIX.size()));
    }
    return out;
}

void Journal::clear() {
    const std::lock_guard lock(m_mutex);
    m_entries.clear();
}

CodecFixture::CodecFixture(fs::path app_dir, std::uint64_t total_gib)
    : manager(memory::MemoryManager::create(
          {.memory =
               [total_gib] {
                   // Shifting by 30 turns GiB into bytes and shifting by 29 gives half of that: 32
                   // becomes 32 GiB and 16 GiB.
                   return memory::SystemMemory{total_gib << 30, total_gib << 29};
               }})),
      state([this](const CodecTtsStatus& status) {
          journal.add(std::string(EVENT_PREFIX) + json::to_text(status));
      }) {
    // A folder passed by the caller replaces the temporary one and is not removed by this fixture.
    services.app_dir = app_dir.empty() ? app.path() : std::move(app_dir);
    services.audio = {.voices_dir = data / "voices",
                      .projects_dir = data / "projects",
                      .preview_dir = data / "audio_preview"};
    services.async = &runtime.async_executor();
    services.blocking = &runtime.blocking_executor();
    services.memory = manager;
    services.print_line = [this](std::string_view line) {
        journal.add(std::string(LINE_PREFIX) + std::string(line));
    };
    services.engine = {
        .load = [this](const fs::path&) -> TextResult<std::shared_ptr<CodecEngine>> {
            journal.add("load");
            // Counted before the hook and the scripted error, so failed loads are included in
            // loads.
            ++engine.loads;
            if (engine.inside) engine.inside();
            if (engine.load_error) return std::unexpected(*engine.load_error);
            return token_engine(engine.freed);
        },
        .generate = [this](std::shared_ptr<CodecEngine>& slot, const fs::path&, std::string_view,
                           const CodecSamples& reference,
                           std::size_t max_tokens) -> TextResult<CodecSamples> {
            // Gives, for instance, "generate max=1024 reference=24 engine=true"; the last part
            // tells whether the slot was filled on entry.
            journal.add(fmt::format("generate max={} reference={} engine={}", max_tokens,
                                    reference.size(), slot != nullptr));
            if (engine.inside) engine.inside();
            // The exception wins when both failures are scripted.
            if (engine.generate_throws) throw std::runtime_error("tensor shape");
            if (engine.generate_error) return std::unexpected(*engine.generate_error);
            return CodecSamples(engine.samples, 0.25f);
        },
        .cuda_planned = [this] { return cuda_planned.load(); },
        .fp16_enabled = [this] { return fp16_enabled.load(); },
        .read_reference = [](const fs::path& wav) -> TextResult<CodecSamples> {
            // Only existence is checked, so a test may store any bytes as a reference.
            if (!fs::exists(wav))
                return std::unexpected<std::string>("failed to open WAV file: gone");
            return CodecSamples(24, 0.5f);
        },
        .encode_wav =
            [](const CodecSamples& samples) { return fmt::format("WAV {}", samples.size()); },
    };
    fs::create_directories(data / "voices");
    fs::create_directories(data / "projects" / "p1" / ".studio" / "audio");
    fs::create_directories(data / "audio_preview");
}

CodecFixture::~CodecFixture() {
    // Work still running on the executors may use the state, the journal and the services. Members
    // are destroyed in reverse order, which would take the state and services away before the
    // runtime, so it is stopped here first.
    runtime.shutdown(std::chrono::seconds(5));
}

void CodecFixture::store_models(Fp16Files fp16, std::size_t bytes) {
    // The names come from the same list the code under test uses, so a change to that list needs
    // no change here.
    for (const CodecModelFile& file : codec_model_files(fp16)) {
        write_file(model_dir() / file.file_name, std::string(bytes, 'm'));
    }
}

fs::path CodecFixture::project_audio(std::string_view name) const {
    return data / "projects" / "p1" / ".studio" / "audio" / name;
}

fs::path CodecFixture::voice(std::string_view name) const {
    return data / "voices" / name;
}

}  // namespace tolvane::local_tts_codec::testing
