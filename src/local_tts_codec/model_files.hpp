#pragma once
// The codec engine's model folder (ckpt/codec/onnx in the application
// directory), the files it needs and whether they are all there.
//
// Errors: none; a file whose size cannot be read counts as missing.
// Threads: any but the main thread (the presence test reads the disk).

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace tolvane::local_tts_codec {

// The model id of the cloud's model store.
inline constexpr std::string_view CODEC_MODEL_ID = "codec";

struct CodecModelFile {
    std::string_view remote_path;
    std::string_view file_name;
    // Weights the download's progress only; never compared with a real size.
    std::uint64_t approx_bytes = 0;
};

enum class Fp16Files { No, Yes };

std::filesystem::path codec_model_dir(const std::filesystem::path& app_dir);

// The nine base files, then the two half-precision language model files
// when they are asked for.
std::vector<CodecModelFile> codec_model_files(Fp16Files fp16);

// The half-precision files are needed only where they would be loaded: with
// the CUDA opt-in in force and half precision enabled. A CUDA device alone,
// with the engine on the CPU, asks for the base files only.
Fp16Files fp16_files_needed(bool cuda_planned, bool fp16_enabled);

// True when every file of the list is in `model_dir` with a size above zero;
// the first missing or empty one ends the test.
bool codec_models_present(const std::filesystem::path& model_dir,
                          const std::vector<CodecModelFile>& files);

// True when `file_name` is in `model_dir` with a size above zero.
bool model_file_stored(const std::filesystem::path& model_dir, std::string_view file_name);

}  // namespace tolvane::local_tts_codec
