// The table the build generated from frontend/dist.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <set>
#include <string>

#include "context/frontend_assets.hpp"

namespace tolvane::context {
namespace {

// Builds a hash source in the form a Content-Security-Policy expects, with the single quotes as
// part of the value. The 32-byte digest encodes to 44 base64 characters plus a terminating zero,
// which fits the 64-byte buffer and lets it be read as a C string.
std::string policy_hash(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    unsigned char base64[64] = {};
    EVP_EncodeBlock(base64, digest, SHA256_DIGEST_LENGTH);
    return "'sha256-" + std::string(reinterpret_cast<const char*>(base64)) + "'";
}

TEST(EmbeddedFrontend, EveryFileDecompressesAndEveryScriptHasItsHash) {
    const FrontendAssets assets(embedded_frontend());
    ASSERT_NE(assets.find("/index.html"), nullptr);
    EXPECT_TRUE(std::ranges::is_sorted(assets.assets(), {}, &EmbeddedAsset::path));

    std::set<std::string> expected_hashes;
    for (const EmbeddedAsset& asset : assets.assets()) {
        EXPECT_TRUE(asset.path.starts_with("/")) << asset.path;
        const auto body = assets.get(asset.path);
        ASSERT_TRUE(body.has_value()) << asset.path;
        if (asset.path.ends_with(".js")) {
            EXPECT_EQ(asset.content_type, "text/javascript");
            expected_hashes.insert(policy_hash(*body));
        }
    }
    const auto hashes = assets.csp_hashes("/index.html");
    EXPECT_EQ(std::set<std::string>(hashes.begin(), hashes.end()), expected_hashes);
    // The set comparison above hides repeats, so the sizes are compared as well: a hash listed
    // twice fails here. Two scripts with identical bytes count as one expected hash.
    EXPECT_EQ(hashes.size(), expected_hashes.size());
    EXPECT_NE(assets.get("/index.html")->find("<div id=\"root\">"), std::string::npos);
}

}  // namespace
}  // namespace tolvane::context
