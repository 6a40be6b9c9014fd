#pragma once
// The web interface's files as the build embedded them: each one Brotli
// stream keyed by its path ("/index.html", "/assets/index-....js"), with the
// content type it is served with, and the policy hashes of the scripts.
//
// Errors: get() returns nullopt for a key not in the table and for a stream
// that does not decompress. Threads: immutable; any thread.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::context {

struct EmbeddedAsset {
    std::string_view path;
    std::string_view content_type;
    std::string_view compressed;  // one Brotli stream
};

// Tables generated at build time; `assets` is sorted by path.
struct FrontendAssetsTable {
    std::span<const EmbeddedAsset> assets;
    // "'sha256-<Base64 of the digest of the uncompressed script>'", one per script.
    std::span<const std::string_view> script_hashes;
};

class FrontendAssets {
public:
    explicit FrontendAssets(FrontendAssetsTable table) : m_table(table) {}

    const EmbeddedAsset* find(std::string_view key) const;
    // The uncompressed bytes, decompressed afresh on every call.
    std::optional<std::string> get(std::string_view key) const;
    // The hashes completing the script policy of a document: the script hashes;
    // no document carries further hashes of its own.
    std::vector<std::string_view> csp_hashes(std::string_view document_key) const;
    std::span<const EmbeddedAsset> assets() const { return m_table.assets; }

private:
    FrontendAssetsTable m_table;
};

// The table compiled into the program: defined by the generated library
// tolvane_embedded_frontend (from frontend/dist).
FrontendAssetsTable embedded_frontend();

}  // namespace tolvane::context
