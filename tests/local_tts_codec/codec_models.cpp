/*
 * Fills a temporary folder with generated codec graphs and a tokenizer by running a Python
 * generator, once for the base set and again when a test wants the fp16 model.
 */
#include "local_tts_codec/codec_models.hpp"

#include "support/test_generators.hpp"

namespace tolvane::local_tts_codec::testing {
namespace {

// The generator expects the folder as its first argument, ahead of the options.
std::vector<std::string> with_dir(const std::filesystem::path& dir,
                                  const std::vector<std::string>& arguments) {
    std::vector<std::string> all{dir.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}

}  // namespace

CodecModels::CodecModels(const std::vector<std::string>& arguments) {
    tolvane::testing::use_test_onnx_runtime();
    tolvane::testing::run_generator("make_codec_models.py", with_dir(dir(), arguments));
    std::filesystem::copy_file(TOLVANE_CODEC_FIXTURES "/tokenizer.json", dir() / "tokenizer.json");
}

// Writes into the folder the constructor filled, leaving this object unchanged, hence const.
void CodecModels::add_fp16(const std::vector<std::string>& arguments) const {
    auto all = with_dir(dir(), arguments);
    all.emplace_back("--fp16");
    tolvane::testing::run_generator("make_codec_models.py", all);
}

}  // namespace tolvane::local_tts_codec::testing
