/*
 * Lists the files the engine needs and checks them on disk. One list serves both the download and
 * the presence test, and both rely on model_file_stored, so they agree on what counts as stored.
 */
#include "local_tts_codec/model_files.hpp"

#include <algorithm>
#include <system_error>

namespace tolvane::local_tts_codec {
namespace {

// The order here is the download order. The sizes add up to 2141000000, the total against which
// progress is measured when no half-precision files are needed.
constexpr CodecModelFile BASE_FILES[] = {
    {"onnx/speech_encoder.onnx", "speech_encoder.onnx", 5000000},
    {"onnx/speech_encoder.onnx_data", "speech_encoder.onnx_data", 300000000},
    {"onnx/embed_tokens.onnx", "embed_tokens.onnx", 1000000},
    {"onnx/embed_tokens.onnx_data", "embed_tokens.onnx_data", 50000000},
    {"onnx/language_model.onnx", "language_model.onnx", 10000000},
    {"onnx/language_model.onnx_data", "language_model.onnx_data", 1000000000},
    {"onnx/conditional_decoder.onnx", "conditional_decoder.onnx", 5000000},
    {"onnx/conditional_decoder.onnx_data", "conditional_decoder.onnx_data", 769000000},
    {"onnx/tokenizer.json", "tokenizer.json", 1000000},
};

// These come on top of the base list and do not replace its language model: with Fp16Files::Yes
// the list has 9 + 2 = 11 entries.
constexpr CodecModelFile FP16_FILES[] = {
    {"onnx/language_model_fp16.onnx", "language_model_fp16.onnx", 1000000},
    {"onnx/language_model_fp16.onnx_data", "language_model_fp16.onnx_data", 635000000},
};

}  // namespace

std::filesystem::path codec_model_dir(const std::filesystem::path& app_dir) {
    return app_dir / "ckpt" / "codec" / "onnx";
}

std::vector<CodecModelFile> codec_model_files(Fp16Files fp16) {
    std::vector<CodecModelFile> files(std::begin(BASE_FILES), std::end(BASE_FILES));
    if (fp16 == Fp16Files::Yes)
        files.insert(files.end(), std::begin(FP16_FILES), std::end(FP16_FILES));
    return files;
}

Fp16Files fp16_files_needed(bool cuda_planned, bool fp16_enabled) {
    return cuda_planned && fp16_enabled ? Fp16Files::Yes : Fp16Files::No;
}

bool model_file_stored(const std::filesystem::path& model_dir, std::string_view file_name) {
    std::error_code error;
    const auto size = std::filesystem::file_size(model_dir / file_name, error);
    // On failure file_size returns the largest possible value, which would pass the size test, so
    // the error has to be checked as well.
    return !error && size > 0;
}

bool codec_models_present(const std::filesystem::path& model_dir,
                          const std::vector<CodecModelFile>& files) {
    // An empty list counts as present, since all_of is true when there is nothing to test.
    return std::ranges::all_of(files, [&](const CodecModelFile& file) {
        return model_file_stored(model_dir, file.file_name);
    });
}

}  // namespace tolvane::local_tts_codec
