#pragma once
// An embedder for the chat suites that answers the first axis for every text,
// so a stored chunk's distance from any question is set by the vector it is
// stored with (at_distance), and that counts its query embeddings.

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "embedding/embedder.hpp"
#include "knowledge/knowledge_fixture.hpp"

namespace tolvane::chat::testing {

class DistanceEmbedder final : public embedding::Embedder {
public:
    TextResult<std::vector<float>> embed(std::string_view, bool is_query) override {
        queries += is_query ? 1 : 0;
        documents += is_query ? 0 : 1;
        return at_distance(0.0);
    }
    std::size_t n_embd() const override { return knowledge::testing::WIDTH; }

    // A unit vector at Euclidean distance `d` (at most 2) from the first axis.
    static std::vector<float> at_distance(double d) {
        std::vector<float> vector(knowledge::testing::WIDTH, 0.0f);
        const double along = 1.0 - d * d / 2.0;
        vector[0] = static_cast<float>(along);
        vector[1] = static_cast<float>(std::sqrt(std::max(0.0, 1.0 - along * along)));
        return vector;
    }

    int queries = 0;
    int documents = 0;
};

}  // namespace tolvane::chat::testing
