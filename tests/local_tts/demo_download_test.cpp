// A voice's demo: fetched once, then served from the cache without the
// network; an empty cached file fetched again; only built-in voice names
// reach a file name or the store; a failed fetch leaves the cache as it was.

#include "local_tts/demo_download.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "local_tts/model_files.hpp"
#include "model_download/model_store.hpp"
#include "support/failure_text.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_tts {
namespace {

namespace fs = std::filesystem;
using tolvane::testing::failure_text;
using tolvane::testing::read_file;
using tolvane::testing::write_file;

class DemoDownload : public ::testing::Test {
protected:
    // Only this one demo is stocked, so other built-in voices pass the name check and then fail at
    // the store.
    DemoDownload() { m_store.put("zarozav", "demos/af_heart_demo.wav", WAV); }

    // A context is taken from the store for each call, and what a later call finds from an earlier
    // one is the file on disk.
    KindedResult<std::string> download(std::string_view voice) {
        model_download::DownloadContext context = m_store.context();
        return download_demo(context, m_store.app_dir(), voice);
    }
    // Builds the path with the helpers of the code under test, so these tests check where a file
    // is relative to them and not the literal layout.
    fs::path cached(std::string_view voice) const {
        return demo_file(zarozav_model_dir(m_store.app_dir()), voice);
    }
    // Counts the requests for the file body, which go to a different path than the model request
    // checked in the first test.
    std::size_t fetches() const { return m_store.requests("GET", "/r2/"); }

    static constexpr std::string_view WAV = "RIFF demo bytes";
    model_download::testing::ModelStore m_store;
};

TEST_F(DemoDownload, FetchedOnceThenServedFromTheCache) {
    auto first = download("af_heart");
    ASSERT_TRUE(first) << failure_text(first.error());
    EXPECT_EQ(*first, cached("af_heart").string());
    EXPECT_EQ(read_file(cached("af_heart")), WAV);
    // The temporary file beside the target must be gone once the fetch has succeeded.
    EXPECT_FALSE(fs::exists(cached("af_heart").string() + ".tmp"));
    auto second = download("af_heart");
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);
    // Both counts still stand at one after two calls, so the second call sent neither request.
    EXPECT_EQ(fetches(), 1u);
    EXPECT_EQ(m_store.requests("GET", "/v1/models/zarozav/demos/af_heart_demo.wav"), 1u);
}

// Existing is not enough for a cached file to be served: one of zero bytes counts as absent and is
// overwritten.
TEST_F(DemoDownload, AnEmptyCachedFileIsFetchedAgain) {
    write_file(cached("af_heart"), "");
    ASSERT_TRUE(download("af_heart"));
    EXPECT_EQ(read_file(cached("af_heart")), WAV);
    EXPECT_EQ(fetches(), 1u);
}

// The names cover climbing paths, both kinds of slash, an absolute path, an empty name, a file
// name in place of a voice, and a voice in the wrong case, as the match is exact.
TEST_F(DemoDownload, OnlyABuiltInVoiceNameIsAccepted) {
    for (const char* name : {"../../../../etc/x", "af_heart/../x", "af_heart\\x", "",
                             "af_heart_demo.wav", "AF_HEART", "nobody", "/abs"}) {
        auto refused = download(name);
        ASSERT_FALSE(refused) << name;
        EXPECT_EQ(failure_text(refused.error()),
                  "Unknown voice: demos exist only for the built-in zarozav voices");
    }
    // The refusal comes before any side effect: no request was logged and the model folder was not
    // even created.
    EXPECT_TRUE(m_store.cloud().request_log().entries().empty());
    EXPECT_FALSE(fs::exists(zarozav_model_dir(m_store.app_dir())));
}

TEST_F(DemoDownload, AFailedFetchLeavesTheCacheAsItWas) {
    // The first pass starts with no file and must leave none. The second starts with an empty one,
    // which triggers a fetch and must survive its failure.
    for (const bool empty_before : {false, true}) {
        if (empty_before) write_file(cached("bm_fable"), "");
        auto failed = download("bm_fable");  // not in the store
        ASSERT_FALSE(failed);
        EXPECT_TRUE(failure_text(failed.error()).starts_with("Server error 404 Not Found: "))
            << failure_text(failed.error());
        EXPECT_EQ(fs::exists(cached("bm_fable")), empty_before);
        // The folder is made before the fetch and stays behind when the fetch fails.
        EXPECT_TRUE(fs::exists(demos_dir(zarozav_model_dir(m_store.app_dir()))));
    }
}

// A plain file stands where the model folder should be, so creating the demos folder under it
// fails. That happens before the network is used, hence no fetches.
TEST_F(DemoDownload, AFolderThatCannotBeMadeIsReported) {
    write_file(zarozav_model_dir(m_store.app_dir()), "a file where the folder goes");
    auto failed = download("af_heart");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failure_text(failed.error()),
              "failed to create demos dir: Not a directory (os error 20)");
    EXPECT_EQ(fetches(), 0u);
}

}  // namespace
}  // namespace tolvane::local_tts
