/*
 * Looks up embedded files by key in a sorted table and unpacks them on request. Lookup and
 * decompression are separate steps, so an entry's details can be read without unpacking its body.
 */
#include "context/frontend_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

namespace tolvane::context {
namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// Gives back the full output or nothing: partly decoded text is dropped on any failure. Empty
// input also fails, as it holds no complete stream.
std::optional<std::string> decompress(std::string_view compressed) {
    std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return std::nullopt;
    std::string output;
    const auto* next_in = reinterpret_cast<const uint8_t*>(compressed.data());
    size_t available_in = compressed.size();
    std::array<uint8_t, 65536> chunk{};
    while (true) {
        uint8_t* next_out = chunk.data();
        size_t available_out = chunk.size();
        BrotliDecoderResult result = BrotliDecoderDecompressStream(
            decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
        // Appended before the result is examined, because the final call can deliver bytes along
        // with success.
        output.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
        if (result == BROTLI_DECODER_RESULT_SUCCESS) {
            if (available_in != 0) return std::nullopt;  // trailing bytes after the stream
            return output;
        }
        // The decoder has advanced next_in and available_in, so the next round resumes where this
        // one stopped with an empty chunk. All input was supplied at once, so a request for more
        // means it was truncated.
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
        return std::nullopt;  // an error, or a stream cut short
    }
}

}  // namespace

// The pointer refers to the table's own storage; null means no such key.
const EmbeddedAsset* FrontendAssets::find(std::string_view key) const {
    auto found = std::ranges::lower_bound(m_table.assets, key, {}, &EmbeddedAsset::path);
    if (found == m_table.assets.end() || found->path != key) return nullptr;
    return &*found;
}

std::optional<std::string> FrontendAssets::get(std::string_view key) const {
    const EmbeddedAsset* asset = find(key);
    if (asset == nullptr) return std::nullopt;
    return decompress(asset->compressed);
}

std::vector<std::string_view> FrontendAssets::csp_hashes(std::string_view) const {
    return {m_table.script_hashes.begin(), m_table.script_hashes.end()};
}

}  // namespace tolvane::context
