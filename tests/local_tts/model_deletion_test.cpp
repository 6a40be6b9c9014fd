// Removing the zarozav engine: unloaded, idle announced, the folder gone;
// refused with nothing changed while a download or a load runs.

#include "local_tts/model_deletion.hpp"

#include <gtest/gtest.h>

#include <future>

#include "infra/json/codec.hpp"
#include "local_tts/model_files.hpp"
#include "local_tts/voice_files.hpp"
#include "support/temp_dir.hpp"
#include "zarozav_fixture.hpp"

namespace tolvane::local_tts {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

constexpr const char* BUSY = "Cannot delete the TTS model while it is downloading or loading";

class ModelDeletion : public ::testing::Test {
protected:
    ModelDeletion() {
        testing::ZarozavFiles().install(m_app.path());
        tolvane::testing::write_file(demo_file(model_dir(), "af_sky"), "wav");
        tolvane::testing::write_file(model_dir() / "zarozav-v1.0-q8.onnx.tmp", "leftover");
        install_engine(*m_world.m_state.engine, testing::fake_engine(m_engine));
    }
    TextResult<void> remove() {
        return delete_model_files(m_world.m_state, m_app.path(),
                                  m_world.m_runtime.blocking_executor());
    }
    fs::path model_dir() const { return zarozav_model_dir(m_app.path()); }

    tolvane::testing::TempDir m_app;
    testing::ZarozavWorld m_world{m_app.path()};
    std::shared_ptr<int> m_engine = std::make_shared<int>(3);
};

TEST_F(ModelDeletion, UnloadsAnnouncesIdleAndRemovesEverything) {
    for (const TtsStatus& before : {TtsStatus{status::Ready{}}, TtsStatus{status::Error{"x"}},
                                    TtsStatus{status::Checking{}}}) {
        m_world.m_state.status->set(before, Announce::No);
        m_world.m_events.clear();
        ASSERT_TRUE(remove());
        EXPECT_FALSE(m_world.engine_installed());
        EXPECT_EQ(m_world.m_events.texts(), (Texts{R"({"status":"idle"})"}));
        EXPECT_FALSE(fs::exists(model_dir()));
        EXPECT_TRUE(fs::exists(m_app.path() / "ckpt"));
        EXPECT_TRUE(list_voice_files(m_app.path()).empty());
    }
}

TEST_F(ModelDeletion, RefusedWhileADownloadOrLoadRuns) {
    for (const TtsStatus& busy :
         {TtsStatus{status::Downloading{0}}, TtsStatus{status::Downloading{64}},
          TtsStatus{status::Loading{}}}) {
        m_world.m_state.status->set(busy, Announce::No);
        auto refused = remove();
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), BUSY);
        EXPECT_EQ(m_world.stored(), json::to_text(busy));
    }
    // A download holding the model folder, whatever the status says by now.
    m_world.m_state.status->set(status::Error{"x"}, Announce::No);
    const std::lock_guard downloading(*m_world.m_state.files);
    auto refused = std::async(std::launch::async, [this] { return remove(); }).get();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), BUSY);

    EXPECT_TRUE(m_world.m_events.texts().empty());
    EXPECT_TRUE(m_world.engine_installed());
    EXPECT_EQ(list_voice_files(m_app.path()).size(), ZAROZAV_VOICES.size());
}

TEST_F(ModelDeletion, NoFolderIsNothingToRemove) {
    fs::remove_all(model_dir());
    ASSERT_TRUE(remove());
    EXPECT_EQ(m_world.m_events.texts(), (Texts{R"({"status":"idle"})"}));
    EXPECT_FALSE(m_world.engine_installed());
}

}  // namespace
}  // namespace tolvane::local_tts
