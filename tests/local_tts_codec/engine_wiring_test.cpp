// The application's engine calls on tiny codec graphs: the engine loaded
// into the state's slot stays there across generations, and a result goes
// through the WAV writer and back through the reference reader.

#include "local_tts_codec/engine_wiring.hpp"

#include <gtest/gtest.h>

#include "local_tts_codec/codec_models.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_tts_codec {
namespace {

using testing::CodecModels;
using tolvane::testing::ScopedEnv;
using tolvane::testing::TempDir;
using tolvane::testing::write_file;

TEST(ApplicationEngineCalls, TheSlotKeepsItsEngineAcrossGenerations) {
    const ScopedEnv cpu("TOLVANE_TTS_CUDA", std::nullopt);
    const CodecModels models({"--stop-after", "3"});
    const CodecEngineCalls calls = application_engine_calls();
    EXPECT_FALSE(calls.cuda_planned());

    auto loaded = calls.load(models.dir());
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    std::shared_ptr<CodecEngine> slot = std::move(*loaded);
    const CodecSamples reference(2400, 0.1f);
    for (int round = 0; round < 2; ++round) {
        auto samples = calls.generate(slot, models.dir(), "Hello World!", reference, 10);
        ASSERT_TRUE(samples.has_value()) << samples.error();
        EXPECT_FALSE(samples->empty());
        ASSERT_NE(slot, nullptr) << "round " << round;
    }

    const TempDir folder;
    const std::string wav = calls.encode_wav(CodecSamples(480, 0.5f));
    EXPECT_EQ(wav.size(), 44u + 2 * 480);
    write_file(folder / "out.wav", wav);
    auto back = calls.read_reference(folder / "out.wav");
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(back->size(), 480u);
}

}  // namespace
}  // namespace tolvane::local_tts_codec
