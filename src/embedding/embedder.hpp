#pragma once
// What every feature that embeds text sees of the loaded model: one text in,
// one vector of `n_embd()` floats out. The engine's slot holds one of these;
// tests put a deterministic one of their own there.
//
// Errors: embed answers the model's failure as one line of text.
// Threads: not synchronised; whoever embeds holds the engine's model slot for
// the whole call, so calls never overlap.

#include <cstddef>
#include <string_view>
#include <vector>

#include "infra/result.hpp"

namespace tolvane::embedding {

class Embedder {
public:
    virtual ~Embedder() = default;

    // `is_query`: a search question, which the model reads behind its query
    // instruction; false for a document passage, embedded as it stands.
    virtual TextResult<std::vector<float>> embed(std::string_view text, bool is_query) = 0;
    // The width of every vector embed returns.
    virtual std::size_t n_embd() const = 0;
};

}  // namespace tolvane::embedding
