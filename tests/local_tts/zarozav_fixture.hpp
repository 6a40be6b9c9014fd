#pragma once
// What the zarozav state's tests share: a stand-in for a loaded engine, the
// 29 engine files (in the cloud stand-in's model store or installed on disk),
// the status events as JSON texts, a loader whose outcome a test chooses, and
// a host over a temporary application directory and resources folder.

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "infra/runtime.hpp"
#include "local_tts/engine_loading.hpp"
#include "local_tts/tts_state.hpp"
#include "model_download/model_store.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_tts::testing {

// The state only holds, replaces and drops an engine, so any object behind
// the engine pointer serves; the pointer is never used as an engine. The
// marker dies when the last holder lets go.
std::shared_ptr<ZarozavEngine> fake_engine(const std::shared_ptr<int>& marker);

// The model and one file per built-in voice, each with its own bytes.
struct ZarozavFiles {
    std::string model;
    std::vector<std::string> voices;  // in ZAROZAV_VOICES order

    ZarozavFiles();
    const std::string& voice(std::string_view name) const;
    // Into the store under "zarozav", each with its digest.
    void put_in(model_download::testing::ModelStore& store) const;
    // Into ckpt/zarozav of `app_dir`, leaving out the files named in `skip`
    // ("zarozav-v1.0-q8.onnx" or a voice name).
    void install(const std::filesystem::path& app_dir,
                 const std::set<std::string, std::less<>>& skip = {}) const;
};

class EventLog {
public:
    TtsStatusCell::Emitter emitter();
    std::vector<std::string> texts() const;
    // The pct of every downloading event, in order.
    std::vector<int> percents() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

// A loader that answers as the test sets it and records its calls.
struct LoaderProbe {
    enum class Outcome { Engine, Fail, Throw };
    std::atomic<Outcome> outcome{Outcome::Engine};
    std::atomic<int> calls{0};
    std::shared_ptr<int> marker = std::make_shared<int>(7);
    std::mutex mutex;
    std::filesystem::path resources_seen;
    std::filesystem::path model_dir_seen;

    EngineLoader loader();
};

inline constexpr std::string_view LOAD_ERROR = "lexicon: expected value at line 1 column 1";

// A state with its events, a runtime, a loader and a host whose resources
// folder holds a lexicon file and whose development folder is empty.
class ZarozavWorld {
public:
    explicit ZarozavWorld(const std::filesystem::path& app_dir);

    std::string stored() const;
    bool engine_installed() const;
    std::string out() const { return m_out.str(); }
    void remove_resources();

    EventLog m_events;
    TtsState m_state{m_events.emitter()};
    Runtime m_runtime{{.async_threads = 1, .blocking_threads = 2}};
    LoaderProbe m_loader;
    tolvane::testing::TempDir m_resources;
    tolvane::testing::TempDir m_dev;
    std::ostringstream m_out;
    ZarozavHost m_host;
};

}  // namespace tolvane::local_tts::testing
