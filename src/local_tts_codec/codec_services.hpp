#pragma once
// What the codec commands, the start-up check and the prewarm reach besides
// the state: the engine and WAV calls, the application directory (the model
// folder lies in it), the folders audio may be read from and written to, the
// two pools, the memory manager and where the plain progress lines go. The set-up hook registers
// one as managed state.

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "infra/executor.hpp"
#include "local_tts_codec/audio_places.hpp"
#include "local_tts_codec/engine_calls.hpp"
#include "local_tts_codec/model_files.hpp"

namespace tolvane::memory {
class MemoryManager;
}

namespace tolvane::local_tts_codec {

struct CodecServices {
    CodecEngineCalls engine;
    std::filesystem::path app_dir;
    AudioPlaces audio;
    Executor* async = nullptr;
    Executor* blocking = nullptr;
    std::shared_ptr<memory::MemoryManager> memory;
    // Writes one plain progress line ("[codec_tts] ...") to standard output.
    std::function<void(std::string_view line)> print_line;

    std::filesystem::path model_dir() const { return codec_model_dir(app_dir); }
    // The list as the engine's switches stand now.
    std::vector<CodecModelFile> model_files() const {
        return codec_model_files(fp16_files_needed(engine.cuda_planned(), engine.fp16_enabled()));
    }
    bool models_present() const { return codec_models_present(model_dir(), model_files()); }
};

}  // namespace tolvane::local_tts_codec
