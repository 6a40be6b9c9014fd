#pragma once
// A model folder of tiny codec graphs (tests/generators/make_codec_models.py)
// with the hand-written tokenizer.json fixture, in a fresh temporary folder.

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

namespace tolvane::local_tts_codec::testing {

class CodecModels {
public:
    // `arguments` go to the generator after the folder (e.g. "--stop-after", "3").
    explicit CodecModels(const std::vector<std::string>& arguments = {});

    const std::filesystem::path& dir() const { return m_dir.path(); }
    // Adds language_model_fp16.onnx and its _data file, made with `arguments` too.
    void add_fp16(const std::vector<std::string>& arguments = {}) const;

private:
    tolvane::testing::TempDir m_dir;
};

}  // namespace tolvane::local_tts_codec::testing
