// Whole conversions of seeded documents compared with recorded digests, so
// that any change to what the converter writes shows: the written document
// and its addressable paragraphs, fresh and with ids carried over from a
// previous sidecar. A deliberate change of output records new digests.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "documents/markdown_to_tiptap.hpp"
#include "infra/crypto/digest.hpp"
#include "infra/json/codec.hpp"
#include "markdown_corpus.hpp"

namespace tolvane::project::tiptap {
namespace {

using nlohmann::json;

std::string hex(const crypto::Sha256Digest& digest) {
    static constexpr std::string_view DIGITS = "0123456789abcdef";
    std::string out;
    for (const unsigned char byte : digest) {
        out += DIGITS[byte >> 4];
        out += DIGITS[byte & 15];
    }
    return out;
}

// The written document, then each addressable paragraph's id and bytes.
std::string digest_of(const MarkdownConversion& conversion) {
    crypto::Sha256Hasher hasher;
    hasher.update(conversion.json);
    for (const SidecarParagraph& paragraph : conversion.paragraphs) {
        hasher.update("\n");
        hasher.update(paragraph.id);
        hasher.update("\t");
        hasher.update(std::to_string(paragraph.text.size()));
        hasher.update("\t");
        hasher.update(paragraph.text);
    }
    return hex(hasher.finish());
}

// The sidecar as the editor may have left it: here and there two or three
// neighbouring non-blank paragraphs joined by hard breaks into one.
std::string edited_sidecar(json document, std::uint64_t seed) {
    testing::SeededRandom random(seed);
    auto non_blank_paragraph = [](const json& node) {
        return node.at("type") == "paragraph" && node.contains("content");
    };
    json::array_t joined;
    json::array_t& content = document.at("content").get_ref<json::array_t&>();
    for (std::size_t i = 0; i < content.size(); ++i) {
        std::size_t run = 1;
        const std::size_t wanted = 2 + random.below(2);
        while (random.chance(25) && run < wanted && i + run < content.size() &&
               non_blank_paragraph(content[i]) && non_blank_paragraph(content[i + run]))
            ++run;
        if (run == 1) {
            joined.push_back(std::move(content[i]));
            continue;
        }
        json merged = std::move(content[i]);
        for (std::size_t part = 1; part < run; ++part) {
            merged["content"].push_back({{"type", "hardBreak"}});
            for (json& child : content[i + part]["content"])
                merged["content"].push_back(std::move(child));
        }
        joined.push_back(std::move(merged));
        i += run - 1;
    }
    content = std::move(joined);
    return tolvane::json::write_compact(document);
}

struct GoldenCase {
    std::uint64_t seed;
    std::size_t lines;
    std::string fresh;    // digest of the conversion without a previous sidecar
    std::string carried;  // of the edited document, with the first one's edited sidecar
};

void PrintTo(const GoldenCase& c, std::ostream* out) {
    *out << "seed " << c.seed << ", " << c.lines << " lines";
}

class MarkdownGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(MarkdownGolden, ConvertsExactlyAsRecorded) {
    const GoldenCase& c = GetParam();
    testing::SeededIdSource ids(c.seed);
    const ScopedRandomSource scoped(ids);
    const std::string markdown = testing::generate_markdown(c.seed, c.lines);
    const MarkdownConversion fresh = markdown_to_tiptap(markdown, std::nullopt);
    EXPECT_EQ(digest_of(fresh), c.fresh);
    const std::string previous = edited_sidecar(json::parse(fresh.json), c.seed + 1);
    const std::string edited = testing::edit_markdown(markdown, c.seed + 2);
    EXPECT_EQ(digest_of(markdown_to_tiptap(edited, previous)), c.carried);
}

const std::vector<GoldenCase> CASES{
    {1, 0, "f688656dc67e4774d148c41a1cbf8d1cfbef112cfeb1c22905c0ab5be61473bb",
     "ed9d668dc725b107cac7a763e2f494c6bdc801d5665f58e06cfb1ce8b3b318e7"},
    {2, 3, "5553b9fa644d4bb9ca26a86333811ad344aa86b4bb889dfba6b4a48d361fa5ae",
     "1a55b2782f27f190bc008781ada0351f0553017a25c5403a93da4f76f417f9e8"},
    {3, 10, "9e65f513f503154f7328d8cc24a19cd7c7ed05dccd6949552177cba310fcc92d",
     "899d60b1a78dbbe6c2e95fe262fbc49e42f06c3b0eb92fb6669734c31166ad03"},
    {4, 25, "75af1e52c53dddbd410335c9701c417a0391631a82069e2855f523651ded97db",
     "e4433998ccd7cf51c7e705b5327c4d2415b9f3d023fe7f04ac579a9427eebee8"},
    {5, 60, "a73e628585b83d9bf892a87504c857a719163065eaef50f6f3ae09bca5e70844",
     "5adf9f66f72afd9f0dfedab99786581b07db448ea600f23f5cb72028e8c3681e"},
    {6, 150, "7d0bcf414cc55b459d9abc224732ceaee546773cba1173718ff919823d010cc7",
     "6778ee315e0fdd17e4147a68b9cc3192009c61a2d908a07667bd2dc7e98a9696"},
    {7, 400, "e1fb4e4da8a67e7bee4b4017151af26e2ddee505a9a595e3d826b177a256dc56",
     "1ecf1565555ceb8ede16ea23074cb1de2fd947253d7648380d39b65214dd7694"},
    {8, 1000, "b81252ffcaa55d174561cf6eb048165c60bed927320e5b04fb03ecf8c59b37eb",
     "471b2332727320a5a3af0402f215fccb7312b5220f72488f52211fd6d6b48870"},
    {9, 4000, "34800abe96c17da433104fbd8160eb7bf943373a01bdbac64406b1d532893057",
     "1504ba55a049e34a5750541ac7932ca74a1e8f777306aed1650b1b40985ba748"},
};

INSTANTIATE_TEST_SUITE_P(SeededDocuments, MarkdownGolden, ::testing::ValuesIn(CASES),
                         [](const auto& param_info) {
                             return "seed_" + std::to_string(param_info.param.seed);
                         });

}  // namespace
}  // namespace tolvane::project::tiptap
