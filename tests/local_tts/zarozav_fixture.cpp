#include "zarozav_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "infra/json/codec.hpp"
#include "local_tts/model_files.hpp"

namespace tolvane::local_tts::testing {

namespace fs = std::filesystem;
using model_download::testing::pattern;
using model_download::testing::sha256_hex;
using tolvane::testing::write_file;

// The aliasing constructor shares the marker's ownership but stores its address under the engine
// type. The last release therefore frees the int and runs no engine destructor, and the marker's
// use count shows whether an engine is still held. The result must not be dereferenced.
std::shared_ptr<ZarozavEngine> fake_engine(const std::shared_ptr<int>& marker) {
    return std::shared_ptr<ZarozavEngine>(marker, reinterpret_cast<ZarozavEngine*>(marker.get()));
}

ZarozavFiles::ZarozavFiles() : model(pattern(300'000)) {
    for (std::size_t i = 0; i < ZAROZAV_VOICES.size(); ++i) {
        // Sizes differ, so a voice written under another's name shows.
        voices.push_back(pattern(40'000 + 101 * i));
    }
}

// Returns a reference into this object, valid while it lives and its voices are unchanged. A name
// outside ZAROZAV_VOICES throws, so a typing error in a test is not taken for a missing file.
const std::string& ZarozavFiles::voice(std::string_view name) const {
    const auto at = std::ranges::find(ZAROZAV_VOICES, name);
    if (at == ZAROZAV_VOICES.end()) throw std::invalid_argument("not a voice");
    return voices[static_cast<std::size_t>(at - ZAROZAV_VOICES.begin())];
}

void ZarozavFiles::put_in(model_download::testing::ModelStore& store) const {
    store.put(ZAROZAV_MODEL_ID, ZAROZAV_MODEL_FILE, model, sha256_hex(model));
    for (std::size_t i = 0; i < ZAROZAV_VOICES.size(); ++i) {
        store.put(ZAROZAV_MODEL_ID, remote_voice_file(ZAROZAV_VOICES[i]), voices[i],
                  sha256_hex(voices[i]));
    }
}

void ZarozavFiles::install(const fs::path& app_dir,
                           const std::set<std::string, std::less<>>& skip) const {
    const fs::path model_dir = zarozav_model_dir(app_dir);
    // Made before the skips are looked at, so the voices folder exists even when every voice is
    // left out.
    fs::create_directories(voices_dir(model_dir));
    if (!skip.contains(ZAROZAV_MODEL_FILE)) write_file(model_dir / ZAROZAV_MODEL_FILE, model);
    for (std::size_t i = 0; i < ZAROZAV_VOICES.size(); ++i) {
        if (!skip.contains(ZAROZAV_VOICES[i])) {
            write_file(voice_file(model_dir, ZAROZAV_VOICES[i]), voices[i]);
        }
    }
}

// The lock lets status events arrive from other threads while a test reads the log.
TtsStatusCell::Emitter EventLog::emitter() {
    return [this](const TtsStatus& status) {
        const std::lock_guard lock(m_mutex);
        m_texts.push_back(json::to_text(status));
    };
}

// Returns a copy, so the caller can go through it without the lock while further events arrive.
std::vector<std::string> EventLog::texts() const {
    const std::lock_guard lock(m_mutex);
    return m_texts;
}

std::vector<int> EventLog::percents() const {
    std::vector<int> out;
    // Takes its copy through texts(), which locks. Locking here as well would deadlock, since
    // std::mutex is not recursive.
    for (const std::string& text : texts()) {
        auto parsed = json::parse(text);
        if ((*parsed)["status"] == "downloading") out.push_back((*parsed)["pct"]);
    }
    return out;
}

void EventLog::clear() {
    const std::lock_guard lock(m_mutex);
    m_texts.clear();
}

// The outcome is read at each call, so a test can change it after the loader has been handed to
// the host.
EngineLoader LoaderProbe::loader() {
    return [this](const fs::path& resources,
                  const fs::path& model_dir) -> TextResult<std::shared_ptr<ZarozavEngine>> {
        // Counted before the outcome is chosen, so loads that fail or throw are included.
        ++calls;
        {
            // The paths are not atomic like the counter, so they need the mutex; its scope ends
            // before the answer is made.
            const std::lock_guard lock(mutex);
            resources_seen = resources;
            model_dir_seen = model_dir;
        }
        switch (outcome.load()) {
            case Outcome::Engine:
                return fake_engine(marker);
            case Outcome::Fail:
                return std::unexpected(std::string(LOAD_ERROR));
            case Outcome::Throw:
                throw std::runtime_error("onnx session exploded");
        }
        // None of the three outcomes gets here; the return gives the lambda a value on the path
        // after the switch.
        return std::unexpected<std::string>("unreachable");
    };
}

// The host keeps pointers to the runtime's executor and to m_out, so it is declared after them and
// destroyed before them.
ZarozavWorld::ZarozavWorld(const fs::path& app_dir)
    : m_host{.app_dir = app_dir,
             .resources = {.resource_dir = m_resources.path(), .dev_dir = m_dev.path()},
             .load = m_loader.loader(),
             .blocking = &m_runtime.blocking_executor(),
             .out = &m_out} {
    // LoaderProbe never opens this file, so an empty object will do as its content.
    write_file(m_resources / "tolvane_lexicon.json", "{}");
}

std::string ZarozavWorld::stored() const {
    return json::to_text(m_state.status->get());
}

// The engine slot is read under its own mutex, because a load may be filling it on a runtime
// thread.
bool ZarozavWorld::engine_installed() const {
    const std::lock_guard lock(m_state.engine->mutex);
    return m_state.engine->engine != nullptr;
}

// The development folder starts empty, so after this neither folder holds a lexicon unless a test
// adds one.
void ZarozavWorld::remove_resources() {
    fs::remove(m_resources / "tolvane_lexicon.json");
}

}  // namespace tolvane::local_tts::testing
