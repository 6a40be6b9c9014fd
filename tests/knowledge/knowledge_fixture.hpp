#pragma once
// What the knowledge suites share: a data folder of their own with the vector
// extension registered, a deterministic embedder standing in for the model,
// and vectors pointing along one axis, so distances are known exactly.

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "embedding/embedder.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::knowledge::testing {

inline constexpr std::size_t WIDTH = 2560;

// A unit vector along `axis` (taken modulo the width).
std::vector<float> axis_vector(std::size_t axis);

// A document's vector follows its text's hash; a query's is the same vector
// turned to the next axis, so a query and a document never coincide. Every
// text embedded is recorded; `before_embed` runs first and may fail the call.
class FakeEmbedder final : public embedding::Embedder {
public:
    TextResult<std::vector<float>> embed(std::string_view text, bool is_query) override;
    std::size_t n_embd() const override { return WIDTH; }

    struct Call {
        std::string text;
        bool is_query = false;
        friend bool operator==(const Call&, const Call&) = default;
    };
    std::vector<Call> calls() const;

    std::function<TextResult<void>(std::string_view text)> before_embed;

private:
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
};

// The axis of a document text's vector.
std::size_t document_axis(std::string_view text);

class KnowledgeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();

    tolvane::testing::TempDir m_data;
    tolvane::testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
};

}  // namespace tolvane::knowledge::testing
