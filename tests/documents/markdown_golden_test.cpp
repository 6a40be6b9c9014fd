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
    {5, 60, "5a37a5dcd3e1c34d927be7841464698186c0b3ff033384de3b41613fb1fa4088",
     "d83352b871f4f33de56369cc906302198fa2f2bb675214731e34a96978140068"},
    {6, 150, "707aef45384eb653bb48c09ee522cace357d4326cdffd872563ac549c9be3b46",
     "fa316f253ed66ff5adaec7aeaefb6d4f9bce2a9ff15926164abeaaf2695490e6"},
    {7, 400, "b97efddd9a563a63ed656fb9c9d75cf0374afdbc7fb442ae8705ba2eecd3fd01",
     "bd2c12bb9c1e0261a356cb561c34e729ec0aedfed596f2bbf73c61758a859c8a"},
    {8, 1000, "81a1418af589e87d7fb52768301762642f7d795c6579d845c663ebfd068b654d",
     "2f1ddcc246f7d2b2d0fc4b65427c91a271fd76f5defde9eb232065daf6606b8e"},
    {9, 4000, "e793ba13df7829cebb7d826b1397ff137a219bef35b79c55f0ba7c6cb195612d",
     "fb524fee0fee737f1d6d9a84a837810b0bb3abf81e831d143240301678af5279"},
};

INSTANTIATE_TEST_SUITE_P(SeededDocuments, MarkdownGolden, ::testing::ValuesIn(CASES),
                         [](const auto& param_info) {
                             return "seed_" + std::to_string(param_info.param.seed);
                         });

}  // namespace
}  // namespace tolvane::project::tiptap
