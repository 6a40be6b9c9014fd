/*
 * Builds the one-axis vectors, records what the fake embedder is asked, and registers the vector
 * extension once before a suite's first test.
 */
#include "knowledge_fixture.hpp"

#include <functional>

#include "infra/sqlite_vec.hpp"

namespace tolvane::knowledge::testing {

std::vector<float> axis_vector(std::size_t axis) {
    std::vector<float> vector(WIDTH, 0.0f);
    vector[axis % WIDTH] = 1.0f;
    return vector;
}

std::size_t document_axis(std::string_view text) {
    // std::hash need only agree within one run, so ask for the axis here and never write it into a
    // test.
    return std::hash<std::string_view>{}(text) % WIDTH;
}

TextResult<std::vector<float>> FakeEmbedder::embed(std::string_view text, bool is_query) {
    // A failure returns here, before the call is recorded.
    if (before_embed) TRY(before_embed(text));
    {
        const std::lock_guard lock(m_mutex);
        m_calls.push_back({std::string(text), is_query});
    }
    return axis_vector(document_axis(text) + (is_query ? 1 : 0));
}

std::vector<FakeEmbedder::Call> FakeEmbedder::calls() const {
    const std::lock_guard lock(m_mutex);
    return m_calls;
}

void KnowledgeTest::SetUpTestSuite() {
    auto registered = infra::register_sqlite_vec();
    ASSERT_TRUE(registered) << registered.error().display();
}

}  // namespace tolvane::knowledge::testing
