/*
 * Loads small GGUF test models and checks the vectors they give: their width, unit length and
 * repeatability, the instruction put before queries, and the cut at 8192 tokens. The fixture's
 * suites go through one static model, loaded before a suite's first test and freed after its last.
 * The tests of loading and of an all-zero output load models of their own. Log lines are checked
 * through a CapturedLog, which has to exist before the call that writes them.
 */
#include "embedding/embedding_model.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "embedding_test_model.hpp"
#include "local_llm/llama_backend.hpp"
#include "local_llm/llama_model.hpp"
#include "support/captured_log.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::embedding {
namespace {

using testing::embedding_test_model_path;
using ::testing::HasSubstr;
using testing::load_test_model;
using ::testing::StartsWith;
using testing::TEST_MODEL_WIDTH;

// Everything but this target's warnings is switched off, so an empty capture means that no
// truncation was reported, whatever else was logged.
constexpr std::string_view WARN_FILTER = "off,studio_lib::embedding::model=warn";

// The 0.0 makes the sum run in double; an integer 0 would cut each partial sum to a whole number.
double length_of(const std::vector<float>& vector) {
    return std::sqrt(std::inner_product(vector.begin(), vector.end(), vector.begin(), 0.0));
}

// The derived parameterised suites inherit the set-up and tear-down, so each of them loads the
// model afresh into the same static slot. Suites run one after another and never share a loaded
// model.
class EmbeddingModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_model = load_test_model(embedding_test_model_path()); }
    static void TearDownTestSuite() { s_model.reset(); }

    // ASSERT macros need a function returning void, so a failure is recorded with EXPECT and an
    // empty vector is returned. Two failed calls would compare equal, but the test has failed by
    // then.
    static std::vector<float> embed(std::string_view text, bool is_query) {
        auto vector = s_model->embed(text, is_query);
        EXPECT_TRUE(vector) << vector.error();
        return vector.value_or(std::vector<float>{});
    }

    // A document of exactly `count` tokens: the start token, the word-start
    // piece and one token per letter, `last` being the final letter.
    static std::string document_of_tokens(std::size_t count, char last = 'a') {
        // The three tokens besides the repeated letters are the start token, the word-start piece
        // and `last`: a count of 8191 gives 8188 letters plus one. The count must be at least 3,
        // or the unsigned subtraction wraps.
        std::string text(count - 3, 'a');
        text += last;
        // Both are made on the first call and kept. Statics are destroyed in reverse order, so the
        // vocabulary goes before the backend.
        static const auto backend = local_llm::LlamaBackend::acquire();
        static const auto vocabulary = local_llm::LlamaModel::load(embedding_test_model_path(), {});
        const auto tokens =
            vocabulary->tokenize(text, local_llm::AddStartToken::AsVocabularyPrescribes);
        // The end token is not in this count; embedding adds it. If letters ever stopped being one
        // token each, the limit tests would miss the boundary, and this check shows it.
        EXPECT_EQ(tokens->size(), count) << "the byte vocabulary changed";
        return text;
    }

    static inline std::unique_ptr<EmbeddingModel> s_model;
};

struct UnitCase {
    const char* name;
    std::string text;
    bool is_query;
};

class EveryVectorTest : public EmbeddingModelTest,
                        public ::testing::WithParamInterface<UnitCase> {};

// The width is asserted first, since a failed embed returns an empty vector. The tolerance leaves
// room for float rounding.
TEST_P(EveryVectorTest, HasTheModelsWidthAndUnitLength) {
    const std::vector<float> vector = embed(GetParam().text, GetParam().is_query);
    ASSERT_EQ(vector.size(), TEST_MODEL_WIDTH);
    EXPECT_NEAR(length_of(vector), 1.0, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EveryVectorTest,
    ::testing::Values(UnitCase{"Document", "The storm breaks over the harbour.", false},
                      UnitCase{"Query", "Where does the storm break?", true},
                      // Nothing but the start and end tokens.
                      UnitCase{"EmptyDocument", "", false}, UnitCase{"EmptyQuery", "", true},
                      UnitCase{"SpecialMarkup", "<s>scene</s>", false},
                      UnitCase{"NonAscii", "Café — «naïve» 日本", false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Equality is exact, with no tolerance, so anything carried over from the previous call that
// alters the result shows up.
TEST_F(EmbeddingModelTest, TheSameTextGivesTheSameVector) {
    const std::string text = "INT. LIGHTHOUSE - NIGHT";
    EXPECT_EQ(embed(text, false), embed(text, false));
    EXPECT_EQ(embed(text, true), embed(text, true));
}

// A query is the instruction followed directly by the text; a document is the
// text alone.
class QueryTest : public EmbeddingModelTest, public ::testing::WithParamInterface<std::string> {};

// The second check keeps the first honest: if the instruction were ignored, query and plain
// document would be equal. With the empty text the query is the instruction alone.
TEST_P(QueryTest, IsTheDocumentOfTheInstructionAndTheText) {
    const std::string& text = GetParam();
    const std::vector<float> query = embed(text, true);
    EXPECT_EQ(query, embed(std::string(QUERY_INSTRUCTION) + text, false));
    EXPECT_NE(query, embed(text, false));
}

INSTANTIATE_TEST_SUITE_P(Texts, QueryTest, ::testing::Values("", "who keeps the lighthouse"));

// The end token appended to a document is the 8192nd token of the longest one
// embedded whole; past that the first 8192 tokens are embedded and the rest,
// the end token included, is dropped.
TEST_F(EmbeddingModelTest, ADocumentWhoseEndTokenFillsTheContextIsNotTruncated) {
    // 8191 tokens plus the appended end token make exactly 8192.
    const std::string document = document_of_tokens(MAX_EMBED_TOKENS - 1);
    std::vector<float> whole;
    {
        // The inner block ends this capture before the next one starts, so the warning expected
        // below cannot come from this call.
        const tolvane::testing::CapturedLog log(WARN_FILTER);
        whole = embed(document, false);
        EXPECT_EQ(log.text(), "");
    }
    // Spelled out, the end token is the same list plus one more end token,
    // which truncation drops.
    const tolvane::testing::CapturedLog log(WARN_FILTER);
    // 8191 tokens, the spelled-out end token and the appended one make 8193. The count in the
    // warning also shows that "</s>" was read as one token and not as four characters.
    EXPECT_EQ(embed(document + "</s>", false), whole);
    EXPECT_THAT(log.text(), HasSubstr("[embedding] input truncated from 8193 to 8192 tokens"));
}

TEST_F(EmbeddingModelTest, ALongerDocumentEmbedsItsOwnFirst8192Tokens) {
    // The letters fill all 8192 places, the last letter in the 8192nd, so the end token would be
    // the 8193rd and is cut.
    const std::string document = document_of_tokens(MAX_EMBED_TOKENS);
    std::vector<float> truncated;
    {
        const tolvane::testing::CapturedLog log(WARN_FILTER);
        truncated = embed(document, false);
        EXPECT_THAT(log.text(), HasSubstr("[embedding] input truncated from 8193 to 8192 tokens"));
    }
    // What follows the 8192nd token does not count...
    EXPECT_EQ(embed(document + "b", false), truncated);
    // ...but the 8192nd token itself is the one the vector is read at.
    EXPECT_NE(embed(document_of_tokens(MAX_EMBED_TOKENS, 'b'), false), truncated);
}

TEST_F(EmbeddingModelTest, ATextHoldingANulIsNotTokenised) {
    for (const bool is_query : {false, true}) {
        // The length is given because a string_view made from the bare literal would stop at the
        // NUL: 5 + 1 + 3 = 9 characters.
        const auto vector = s_model->embed(std::string_view("scene\0two", 9), is_query);
        ASSERT_FALSE(vector);
        EXPECT_EQ(vector.error(), "tokenization failed: the text holds a NUL character");
    }
    // A refused text leaves the shared model usable.
    EXPECT_EQ(embed("scene", false).size(), TEST_MODEL_WIDTH);
}

// Scaling to unit length would divide by a length of zero. The resulting NaNs compare unequal even
// to themselves, so the exact comparison would catch them.
TEST(EmbeddingModelOutput, AnAllZeroEmbeddingIsReturnedUnchanged) {
    const auto model = load_test_model(testing::zero_output_model_path());
    const auto vector = model->embed("a passage", false);
    ASSERT_TRUE(vector) << vector.error();
    EXPECT_EQ(*vector, std::vector<float>(TEST_MODEL_WIDTH, 0.0F));
}

TEST(EmbeddingModelLoad, LogsThePathAndTheWidthItReads) {
    // The capture comes before the load because the lines are written during it, and at info
    // level, which WARN_FILTER would hide.
    const tolvane::testing::CapturedLog log("off,studio_lib::embedding::model=info");
    const auto model = load_test_model(embedding_test_model_path());
    EXPECT_EQ(model->n_embd(), TEST_MODEL_WIDTH);
    EXPECT_THAT(log.text(), HasSubstr("[embedding] loading GGUF model: " +
                                      embedding_test_model_path().string()));
    EXPECT_THAT(log.text(), HasSubstr("[embedding] model loaded, n_embd=2560"));
}

TEST(EmbeddingModelLoad, AFileThatIsNotAModelIsRefusedWithLlamasText) {
    const tolvane::testing::TempDir folder;
    tolvane::testing::write_file(folder / "notes.gguf", "these are notes, not weights\n");
    // One file exists with the wrong content and the other was never written; both must fail with
    // the same prefix.
    for (const char* name : {"notes.gguf", "missing.gguf"}) {
        const auto model = EmbeddingModel::load(local_llm::LlamaBackend::acquire(), folder / name);
        ASSERT_FALSE(model) << name;
        EXPECT_THAT(model.error(), StartsWith("failed to load embedding model: ")) << name;
        // The prefix alone is not enough: some text giving the cause has to follow it.
        EXPECT_GT(model.error().size(),
                  std::string_view("failed to load embedding model: ").size());
    }
}

}  // namespace
}  // namespace tolvane::embedding
