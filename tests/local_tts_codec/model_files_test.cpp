// Whether the codec model files count as present, and which files the
// engine's switches ask for.

#include "local_tts_codec/model_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "codec_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_tts_codec {
namespace {

namespace fs = std::filesystem;
using testing::CodecFixture;
using tolvane::testing::write_file;

// The list has nine base files, and the two fp16 files join it only when both flags are true. One
// flag alone still gives nine, which keeps a machine that will not use the fp16 weights from being
// told that its models are missing.
TEST(CodecModelFiles, Fp16FilesOnlyWhereTheyWouldBeLoaded) {
    const struct {
        bool cuda_planned;
        bool fp16_enabled;
        std::size_t count;
    } cases[] = {
        // A CUDA device makes fp16 enabled by default; without the opt-in the
        // engine runs on the CPU and never opens the fp16 files.
        {false, true, 9},
        {false, false, 9},
        {true, false, 9},
        {true, true, 11},
    };
    for (const auto& c : cases) {
        const auto files = codec_model_files(fp16_files_needed(c.cuda_planned, c.fp16_enabled));
        // The size must be an ASSERT: the lines below index entries 8 and 10, which a shorter list
        // would not have.
        ASSERT_EQ(files.size(), c.count) << c.cuda_planned << c.fp16_enabled;
        // The base files hold positions 0 to 8 in both lists, so the fp16 pair has to come after
        // them, at 9 and 10.
        EXPECT_EQ(files[8].file_name, "tokenizer.json");
        if (c.count == 11) {
            EXPECT_EQ(files[10].remote_path, "onnx/language_model_fp16.onnx_data");
        }
    }
}

TEST(CodecModelFiles, ModelFolderIsCkptCodecOnnx) {
    EXPECT_EQ(codec_model_dir("/data/app"), fs::path("/data/app/ckpt/codec/onnx"));
}

struct PresenceCase {
    const char* name;
    Fp16Files stored;
    bool cuda_planned;
    bool fp16_enabled;
    // An empty string here or in removed means that the file step is skipped, so a row can damage
    // one file or none.
    const char* emptied;  // a stored file truncated to 0 bytes
    const char* removed;
    bool present;
};

class CodecModelsPresent : public ::testing::TestWithParam<PresenceCase> {};

// Stores a set of files, damages it as the row says, and only then asks. The flags decide which
// files are wanted, while the stored field decides which exist, so the two can disagree.
TEST_P(CodecModelsPresent, EveryListedFileWithBytes) {
    const PresenceCase& c = GetParam();
    CodecFixture fixture;
    fixture.cuda_planned = c.cuda_planned;
    fixture.fp16_enabled = c.fp16_enabled;
    fixture.store_models(c.stored);
    if (*c.emptied) write_file(fixture.model_dir() / c.emptied, "");
    if (*c.removed) fs::remove(fixture.model_dir() / c.removed);
    EXPECT_EQ(fixture.services.models_present(), c.present);
}

// Fp16WantedButAbsent and DeviceWithoutOptIn store the same nine files and differ only in
// cuda_planned: the first wants eleven and fails, the second wants nine and passes. EmptyTokenizer
// shows that a file of 0 bytes counts as absent.
INSTANTIATE_TEST_SUITE_P(
    Table, CodecModelsPresent,
    ::testing::Values(PresenceCase{"BaseFiles", Fp16Files::No, false, false, "", "", true},
                      PresenceCase{"EmptyTokenizer", Fp16Files::No, false, false, "tokenizer.json",
                                   "", false},
                      PresenceCase{"MissingWeights", Fp16Files::No, false, false, "",
                                   "conditional_decoder.onnx_data", false},
                      PresenceCase{"Fp16WantedButAbsent", Fp16Files::No, true, true, "", "", false},
                      PresenceCase{"Fp16Stored", Fp16Files::Yes, true, true, "", "", true},
                      PresenceCase{"DeviceWithoutOptIn", Fp16Files::No, false, true, "", "", true}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// Nothing is stored here, so the check has to answer false rather than fail on a folder without
// models.
TEST(CodecModelsPresentNoFolder, IsFalse) {
    CodecFixture fixture;
    EXPECT_FALSE(fixture.services.models_present());
}

}  // namespace
}  // namespace tolvane::local_tts_codec
