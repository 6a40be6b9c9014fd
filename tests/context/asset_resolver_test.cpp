/*
 * Resolves request paths against a small table of Brotli-compressed files and checks which file
 * answers, with what content type, body and security policy. Each test that needs files builds its
 * own table, takes a descriptor of it and passes that to `resolve_asset` with the policy and the
 * request. Requests that match no usable file are expected to end at `/index.html`, and resolving
 * fails when that is absent too. The content type rules are also tested directly.
 */
#include "context/asset_resolver.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "context/content_type.hpp"

namespace tolvane::context {
namespace {

std::string brotli(const std::string& bytes) {
    std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size()) + 16;
    std::string out(size, '\0');
    // `size` goes in as the room available and comes back as the number of bytes written.
    BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, bytes.size(),
                          reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                          reinterpret_cast<uint8_t*>(out.data()));
    // Cuts the unused zero bytes, which would otherwise count as part of the stream.
    out.resize(size);
    return out;
}

// A small table standing in for the embedded interface.
class AssetTable {
public:
    AssetTable() {
        add("/index.html", "<!DOCTYPE html><title>entry</title>");
        add("/about.html", "<p>about</p>");
        add("/docs/index.html", "<p>docs</p>");
        add("/assets/index-abc.css", "body{}");
        add("/assets/app x.js", "console.log(1)");
        add("/assets/font-1.woff2", "wOF2....");
        // Stored without going through `add`, so the lookup finds an entry whose bytes cannot be
        // decompressed.
        m_streams.push_back("not a brotli stream");
        m_entries.push_back({"/assets/broken.js", "text/javascript", m_streams.back()});
        // Entries are added out of path order, `/index.html` before `/about.html`, and handed over
        // sorted. Sorting moves the entries but not the strings they view.
        std::ranges::sort(m_entries, {}, &EmbeddedAsset::path);
    }
    // The descriptor refers to this table's storage, so the table must outlive it.
    FrontendAssets assets() const { return FrontendAssets({m_entries, m_hashes}); }

private:
    void add(std::string_view path, const std::string& body) {
        m_streams.push_back(brotli(body));
        // The type is taken from the plain body, since a font's leading `wOF2` is no longer
        // readable once compressed.
        m_entries.push_back({path, content_type_for(path, body), m_streams.back()});
    }
    std::vector<std::string_view> m_hashes = {"'sha256-one'", "'sha256-two'"};
    // A deque leaves its elements in place on `push_back`. A growing vector would move them, and
    // views into short strings, whose characters lie inside the string object, would dangle.
    std::deque<std::string> m_streams;  // entries keep views into these strings
    std::vector<EmbeddedAsset> m_entries;
};

struct ResolveCase {
    std::string request;
    std::string key;
    std::string content_type;
    // True for the HTML answers, including fallbacks, and false for styles, scripts and fonts.
    bool has_policy;

    friend void PrintTo(const ResolveCase& c, std::ostream* os) { *os << '"' << c.request << '"'; }
};

class ResolveAsset : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveAsset, AnswersWithTheResolvedFile) {
    AssetTable table;
    const auto resolved = resolve_asset(table.assets(), security_policy(), GetParam().request);
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(resolved->key, GetParam().key);
    EXPECT_EQ(resolved->content_type, GetParam().content_type);
    EXPECT_EQ(resolved->content_security_policy.has_value(), GetParam().has_policy);
}

// `/assets/app%20x.js/` shows the path being normalised: the closing slash goes and `%20` becomes
// a space, which gives the key `/assets/app x.js`.
INSTANTIATE_TEST_SUITE_P(
    Requests, ResolveAsset,
    ::testing::Values(
        ResolveCase{"", "/index.html", "text/html", true},
        ResolveCase{"/", "/index.html", "text/html", true},
        ResolveCase{"/index.html", "/index.html", "text/html", true},
        // A client-side route gets the entry document.
        ResolveCase{"/projects/42/files", "/index.html", "text/html", true},
        ResolveCase{"/assets/index-abc.css", "/assets/index-abc.css", "text/css", false},
        ResolveCase{"/about", "/about.html", "text/html", true},
        ResolveCase{"/docs", "/docs/index.html", "text/html", true},
        ResolveCase{"/assets/app%20x.js/", "/assets/app x.js", "text/javascript", false},
        ResolveCase{"/assets/font-1.woff2", "/assets/font-1.woff2", "application/font-woff", false},
        // One character off is not the file.
        ResolveCase{"/assets/index-abd.css", "/index.html", "text/html", true},
        // A stream that does not decompress falls back like a missing file.
        ResolveCase{"/assets/broken.js", "/index.html", "text/html", true}));

TEST(ResolveAsset, DecompressesTheBodyAndCompletesThePolicy) {
    AssetTable table;
    const auto resolved = resolve_asset(table.assets(), security_policy(), "/");
    ASSERT_TRUE(resolved.has_value());
    EXPECT_EQ(resolved->body, "<!DOCTYPE html><title>entry</title>");
    // Both hashes of the table must follow `'self'` in table order, and the semicolon shows that
    // nothing comes after them.
    EXPECT_NE(
        resolved->content_security_policy->find("script-src 'self' 'sha256-one' 'sha256-two';"),
        std::string::npos);
}

TEST(ResolveAsset, FailsOnlyWithoutAnEntryDocument) {
    const std::vector<EmbeddedAsset> none;
    EXPECT_FALSE(
        resolve_asset(FrontendAssets({none, {}}), security_policy(), "/anything").has_value());
}

TEST(ContentType, SniffsFontsAndFallsBackOnTheExtension) {
    EXPECT_EQ(content_type_for("/a.woff", "wOFFxxxx"), "application/font-woff");
    // The leading bytes win over the extension: a `.bin` file that starts with `wOF2` is still a
    // font.
    EXPECT_EQ(content_type_for("/a.bin", "wOF2xxxx"), "application/font-woff");
    EXPECT_EQ(content_type_for("/a.js", "x"), "text/javascript");
    EXPECT_EQ(content_type_for("/a.png", "x"), "application/octet-stream");
}

}  // namespace
}  // namespace tolvane::context
