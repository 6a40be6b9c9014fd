/*
 * Checks how the machine's memory and the files on disk decide which model is used and with which
 * context settings. Memory comes from a made-up reader, so the results do not depend on the
 * machine that runs the tests. The amount selects a file and its config, a spec then joins these
 * with a path and a bare name, and the lookup on disk turns to the other file when the selected
 * one is absent. Finding a config by model name is a separate way in that knows nothing of the
 * memory.
 */
#include "local_llm/model_variants.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "infra/runtime.hpp"
#include "local_llm/model_files.hpp"
#include "support/captured_log.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_llm {
namespace {

constexpr std::uint64_t GIB = std::uint64_t{1} << 30;

// The total is captured by value, so the reader may outlive this call.
memory::SystemMemoryReader machine_of(std::uint64_t total_bytes) {
    return [total_bytes] { return memory::SystemMemory{total_bytes, total_bytes / 2}; };
}

struct RamCase {
    const char* name;
    // In bytes rather than GiB, so that a case can sit one byte under a bound.
    std::uint64_t total_bytes;
    ModelVariant main;
    std::uint32_t rag_ctx;
    LlmContextConfig rag_config;

    // GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
    // otherwise dump the object's bytes.
    friend void PrintTo(const RamCase& c, std::ostream* out) { *out << c.name; }
};

class ByMemory : public ::testing::TestWithParam<RamCase> {};

TEST_P(ByMemory, ChoosesTheMainFileAndBothContexts) {
    const RamCase& c = GetParam();
    // Has to exist before the calls below, because it catches what they log while it is alive.
    testing::CapturedLog log("off,llm=info");
    EXPECT_EQ(select_model_variant(machine_of(c.total_bytes)), c.main);
    const RagContext rag = rag_context_size(machine_of(c.total_bytes));
    // Holds for each size in the table, also where the main file is the large one.
    EXPECT_EQ(rag.file, SMALL_MODEL_FILE);
    EXPECT_EQ(rag.ctx_size, c.rag_ctx);
    EXPECT_EQ(rag_pipeline_config(rag.ctx_size), c.rag_config);
    EXPECT_NE(log.text().find("model variant selected"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("RAG context selected"), std::string::npos) << log.text();
}

// The first number is the context size, the second the limit on generated tokens (n_predict).
constexpr LlmContextConfig SMALL{16384, 2048, 0, ModelTier::Small};
constexpr LlmContextConfig LARGE_12{32768, 8192, 2048, ModelTier::Large};
// The same file as LARGE_12 with each number doubled, for machines from 16 GiB up.
constexpr LlmContextConfig LARGE_16{65536, 16384, 4096, ModelTier::Large};

// Both bounds are inclusive: 12 GiB gets the large file, one byte less does not. At 16 GiB the
// file stays and its config grows. The RAG context steps up at 16 GiB alone, from 8192 to 32768,
// while its n_predict stays at 2048.
INSTANTIATE_TEST_SUITE_P(Bounds, ByMemory,
                         ::testing::Values(RamCase{"eleven",
                                                   11 * GIB,
                                                   {SMALL_MODEL_FILE, SMALL},
                                                   8192,
                                                   {8192, 2048, 0, ModelTier::Small}},
                                           RamCase{"just_under_twelve",
                                                   12 * GIB - 1,
                                                   {SMALL_MODEL_FILE, SMALL},
                                                   8192,
                                                   {8192, 2048, 0, ModelTier::Small}},
                                           RamCase{"twelve",
                                                   12 * GIB,
                                                   {LARGE_MODEL_FILE, LARGE_12},
                                                   8192,
                                                   {8192, 2048, 0, ModelTier::Small}},
                                           RamCase{"just_under_sixteen",
                                                   16 * GIB - 1,
                                                   {LARGE_MODEL_FILE, LARGE_12},
                                                   8192,
                                                   {8192, 2048, 0, ModelTier::Small}},
                                           RamCase{"sixteen",
                                                   16 * GIB,
                                                   {LARGE_MODEL_FILE, LARGE_16},
                                                   32768,
                                                   {32768, 2048, 0, ModelTier::Small}}),
                         [](const auto& test) { return std::string(test.param.name); });

// n_predict is half the context, held between 512 and 2048. 2048 gives 1024; 600 would give 300
// and is raised to 512; the 8192 in the table above would give 4096 and is cut to 2048.
TEST(RagPipelineConfig, KeepsHalfTheContextAndNeverFallsBelow512) {
    EXPECT_EQ(rag_pipeline_config(2048).n_predict, 1024u);
    EXPECT_EQ(rag_pipeline_config(600).n_predict, 512u);
}

struct NameCase {
    const char* name;
    const char* model_name;
    LlmContextConfig config;
    bool logs_fallback;

    friend void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }
};

class ByName : public ::testing::TestWithParam<NameCase> {};

TEST_P(ByName, MatchesTheNameExactlyOrFallsBack) {
    const NameCase& c = GetParam();
    testing::CapturedLog log("off,llm=error");
    EXPECT_EQ(context_config_for_model(c.model_name), c.config);
    // Compared with the flag instead of just searched for, so a known name that logs the fallback
    // fails as well.
    EXPECT_EQ(log.text().find("unknown model \u2014 using conservative fallback config") !=
                  std::string::npos,
              c.logs_fallback)
        << log.text();
}

// A quarter of the small model's context and half its n_predict.
constexpr LlmContextConfig FALLBACK{4096, 1024, 0, ModelTier::Small};

// The name is the one without extension, as build_model_spec makes it, so a file name falls back.
// The large model gets its 16 GiB config here, whatever the machine has.
INSTANTIATE_TEST_SUITE_P(Names, ByName,
                         ::testing::Values(NameCase{"large", "logit-4b-q4", LARGE_16, false},
                                           NameCase{"small", "logit-q4", SMALL, false},
                                           NameCase{"other_case", "Logit-4B-q4", FALLBACK, true},
                                           NameCase{"file_name", "logit-q4.gguf", FALLBACK, true},
                                           NameCase{"padded", " logit-q4", FALLBACK, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// This is a plain suffix cut and differs from path::stem(), which would keep ".gguf" whole, since
// a leading dot starts no extension, and would shorten "logit-q4.GGUF" to "logit-q4".
TEST(BuildModelSpec, DropsOnlyALowerCaseExtension) {
    const std::filesystem::path folder = "/models";
    EXPECT_EQ(build_model_spec(folder, "logit-q4.gguf", SMALL),
              (ModelSpec{"/models/logit-q4.gguf", "logit-q4", SMALL}));
    EXPECT_EQ(build_model_spec(folder, ".gguf", SMALL).model_name, "");
    EXPECT_EQ(build_model_spec(folder, "logit-q4.GGUF", SMALL).model_name, "logit-q4.GGUF");
    EXPECT_EQ(build_model_spec(folder, "gguf", SMALL).model_name, "gguf");
}

TEST(LlmModelDir, IsCkptLogitOfTheApplicationDirectory) {
    EXPECT_EQ(llm_model_dir("/app"), std::filesystem::path("/app/ckpt/logit"));
}

struct DiskCase {
    const char* name;
    std::uint64_t ram_gb;
    std::vector<std::string_view> files;
    std::optional<std::string_view> found;
    // Left empty in the cases that find nothing, where the test returns before reading it.
    LlmContextConfig config;

    friend void PrintTo(const DiskCase& c, std::ostream* out) { *out << c.name; }
};

class FindDownloaded : public ::testing::TestWithParam<DiskCase> {
protected:
    Runtime m_runtime{{.async_threads = 1, .blocking_threads = 1}};
    testing::TempDir m_dir;
};

// A file taken as second choice comes with its own config, not the selected one's. With 8 GiB the
// small file is selected; if just the large one is there, the result is the large file with
// LARGE_12, the lesser of its two configs.
TEST_P(FindDownloaded, TakesTheSelectedFileElseTheOtherWithItsOwnConfig) {
    const DiskCase& c = GetParam();
    // Four letters will do, because the lookup goes by file name and needs no loadable model.
    for (std::string_view file : c.files) testing::write_file(m_dir / file, "gguf");
    // The shelf holds a plain pointer to the executor, so the runtime must outlive it.
    const ModelShelf shelf{m_dir.path(), machine_of(c.ram_gb * GIB),
                           &m_runtime.blocking_executor()};
    const std::optional<ModelSpec> model_file = find_downloaded_model(shelf);
    if (!c.found) {
        EXPECT_EQ(model_file, std::nullopt);
        return;
    }
    EXPECT_EQ(model_file, build_model_spec(m_dir.path(), *c.found, c.config));
}

// A .gguf file under an unknown name does not count: the extension alone is not enough.
INSTANTIATE_TEST_SUITE_P(
    Disks, FindDownloaded,
    ::testing::Values(
        DiskCase{"selected_large_present",
                 32,
                 {LARGE_MODEL_FILE, SMALL_MODEL_FILE},
                 LARGE_MODEL_FILE,
                 LARGE_16},
        DiskCase{
            "large_selected_only_small_there", 32, {SMALL_MODEL_FILE}, SMALL_MODEL_FILE, SMALL},
        DiskCase{
            "small_selected_only_large_there", 8, {LARGE_MODEL_FILE}, LARGE_MODEL_FILE, LARGE_12},
        DiskCase{"nothing_there", 32, {}, std::nullopt, {}},
        DiskCase{"only_an_unrelated_file", 8, {"logit-q8.gguf"}, std::nullopt, {}}),
    [](const auto& test) { return std::string(test.param.name); });

// A plain TEST does not use the fixture class of the same name, hence the runtime of its own. A
// folder that does not exist gives the same empty result as an empty one, with no exception.
TEST(FindDownloaded, AMissingFolderIsNoModel) {
    Runtime runtime{{.async_threads = 1, .blocking_threads = 1}};
    const ModelShelf shelf{"/nonexistent/ckpt/logit", machine_of(8 * GIB),
                           &runtime.blocking_executor()};
    EXPECT_EQ(find_downloaded_model(shelf), std::nullopt);
}

}  // namespace
}  // namespace tolvane::local_llm
