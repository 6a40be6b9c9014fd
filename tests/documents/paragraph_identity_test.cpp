// Trimming, plain text, text hashes, paragraph ids and addressable paragraphs.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <span>
#include <vector>

#include "documents/paragraph_hash.hpp"
#include "documents/paragraph_ids.hpp"
#include "documents/sidecar_outline.hpp"
#include "documents/sidecar_paragraphs.hpp"
#include "documents/tiptap_text.hpp"
#include "infra/paths.hpp"
#include "project/sidecar_path.hpp"
#include "project/sidecar_reader.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::project::tiptap {
namespace {

using nlohmann::json;

struct TrimCase {
    std::string input;
    std::string expected;
};

// The trimmed characters are the ones JavaScript's String.prototype.trim removes, including the
// no-break space and U+FEFF but not U+0085 or U+200B. A trim based on the C locale or on Unicode's
// White_Space property would differ on some of these.
TEST(TrimText, RemovesExactlyTheTrimmableSetFromBothEnds) {
    const std::vector<TrimCase> cases{
        {"  abc  ", "abc"},
        {"\t\n\v\f\rabc\r\n", "abc"},
        {"\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000\uFEFFabc\uFEFF", "abc"},
        {"a  b", "a  b"},                        // nothing inside
        {"\u0085abc\u0085", "\u0085abc\u0085"},  // next line stays
        {"\u200Babc", "\u200Babc"},              // zero-width space is no white space here
        {" \u00A0 ", ""},
        {"", ""},
        {"\xFF abc ", "\xFF abc"},  // invalid bytes are kept as they are
    };
    for (const auto& c : cases) EXPECT_EQ(trim_text(c.input), c.expected) << json(c.input).dump();
}

// A text node counts only when its text is a string: with the number 5 the result is empty, and
// the content beside it is not searched. Blocks and hard breaks add no separator, hence
// "Helloworld" and "ab". A content that is an object, or a root that is a string or an array,
// gives an empty text.
TEST(NodePlainText, JoinsTextNodesAndIgnoresEverythingElse) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"j({"type":"text","text":"hi"})j", "hi"},
        {R"j({"type":"text","text":5,"content":[{"type":"text","text":"x"}]})j", ""},
        {R"j({"type":"paragraph","content":[{"type":"text","text":"Hello"},{"type":"hardBreak"},)j"
         R"j({"type":"text","text":"world"}]})j",
         "Helloworld"},
        {R"j({"type":"blockquote","content":[{"type":"paragraph","content":[)j"
         R"j({"type":"text","text":"a"}]},{"type":"paragraph","content":[{"type":"text","text":"b"}]}]})j",
         "ab"},
        {R"j({"type":"paragraph","content":[]})j", ""},
        {R"j({"type":"paragraph","content":{"type":"text","text":"x"}})j", ""},
        {R"j("text")j", ""},
        {R"j([{"type":"text","text":"x"}])j", ""},
    };
    for (const auto& [node, expected] : cases)
        EXPECT_EQ(node_plain_text(json::parse(node)), expected) << node;
}

// Each level adds an object and an array, so the JSON is 200,000 levels deep. A walk that used a
// stack frame per level could exhaust the stack, so keep the traversal iterative.
TEST(NodePlainText, SurvivesDeepNesting) {
    std::string text;
    constexpr int DEPTH = 100000;
    for (int i = 0; i < DEPTH; ++i) text += R"j({"type":"blockquote","content":[)j";
    text += R"j({"type":"text","text":"deep"})j";
    for (int i = 0; i < DEPTH; ++i) text += "]}";
    EXPECT_EQ(node_plain_text(json::parse(text)), "deep");
}

// The hash is the first 8 hex digits of SHA-256 over the trimmed UTF-8 bytes. Blank input is valid
// and gives e3b0c442, the start of the digest of no bytes, so " \n " and "" hash alike.
TEST(ParagraphTextHash, MatchesSha256PrefixOfTrimmedText) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"abc", "ba7816bf"},
        {"  abc\n", "ba7816bf"},
        {"\uFEFFabc\u00A0", "ba7816bf"},
        {"", "e3b0c442"},
        {" \n ", "e3b0c442"},
        {"The quick brown fox jumps over the lazy dog", "d7a8fbb3"},
        {"h\u00E9llo", "3c48591d"},
    };
    for (const auto& [text, hash] : cases) EXPECT_EQ(paragraph_text_hash(text), hash) << text;
    // U+0085 is not trimmed, so it stays part of the hashed bytes and must change the result.
    EXPECT_NE(paragraph_text_hash("abc\u0085"), paragraph_text_hash("abc"));
}

// The cases the editor's own tests read too, so that both sides trim and hash
// alike; each also checks that a paragraph of that text is addressable exactly
// when its trimmed text is not empty, and keeps its text untrimmed.
TEST(ParagraphTextHash, AgreesWithTheSharedCaseTable) {
    const json cases = json::parse(testing::read_file(TOLVANE_PARAGRAPH_HASH_CASES));
    ASSERT_TRUE(cases.is_array());
    // An empty table would let the loop below pass without having checked anything.
    ASSERT_FALSE(cases.empty());
    for (const json& c : cases) {
        const auto text = c.at("text").get<std::string>();
        const auto trimmed = c.at("trimmed").get<std::string>();
        const std::string shown = json(text).dump();
        EXPECT_EQ(trim_text(text), trimmed) << shown;
        EXPECT_EQ(paragraph_text_hash(text), c.at("hash").get<std::string>()) << shown;
        const json doc{{"type", "doc"},
                       {"content",
                        {{{"type", "paragraph"},
                          {"attrs", {{"id", "p_case"}}},
                          {"content", {{{"type", "text"}, {"text", text}}}}}}}};
        // The expected text is the original and not the trimmed one: trimming decides only whether
        // the paragraph is listed.
        const std::vector<SidecarParagraph> expected =
            trimmed.empty() ? std::vector<SidecarParagraph>{}
                            : std::vector<SidecarParagraph>{{"p_case", text}};
        EXPECT_EQ(paragraphs_of_doc(doc), expected) << shown;
    }
}

// The size and prefix tests come first and short-circuit, so begin() + 2 is reached only for a
// string long enough to skip "p_".
bool is_paragraph_id(const std::string& id) {
    return id.size() == PARAGRAPH_ID_LENGTH && id.starts_with(PARAGRAPH_ID_PREFIX) &&
           std::all_of(id.begin() + 2, id.end(), [](char c) {
               return PARAGRAPH_ID_ALPHABET.find(c) != std::string_view::npos;
           });
}

TEST(NewParagraphId, HasTheFormAndIsUniqueWithinTheSet) {
    ParagraphIdSet used;
    for (int i = 0; i < 5000; ++i) {
        const std::string id = new_paragraph_id(used);
        ASSERT_TRUE(is_paragraph_id(id)) << id;
    }
    // new_paragraph_id records the id it returns in the set. Reaching 5,000 entries after 5,000
    // calls shows both that and the absence of repeats.
    EXPECT_EQ(used.size(), 5000u);
}

// 2,000 ids of 8 characters make 16,000 draws, about 250 for each of the 64 characters, so a
// missing one means a skewed mapping and not bad luck. Exactly 64 also rules out characters from
// outside the alphabet.
TEST(NewParagraphId, DrawsEveryAlphabetCharacter) {
    ParagraphIdSet used;
    std::set<char> seen;
    for (int i = 0; i < 2000; ++i)
        for (const char c : new_paragraph_id(used).substr(2)) seen.insert(c);
    EXPECT_EQ(seen.size(), 64u);
}

// Replays a fixed byte sequence, then repeats its last byte.
class ScriptedSource final : public RandomSource {
public:
    // The script must hold at least one byte: with an empty vector, size() - 1 in fill would wrap
    // around and the read would go out of bounds.
    explicit ScriptedSource(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}
    void fill(std::span<unsigned char> out) override {
        for (unsigned char& byte : out) {
            // Past the end the index is clamped to the last byte, so a caller that draws more than
            // was scripted still gets defined values.
            byte = m_bytes[std::min(m_next, m_bytes.size() - 1)];
            ++m_next;
        }
    }

private:
    std::vector<unsigned char> m_bytes;
    std::size_t m_next = 0;
};

TEST(NewParagraphId, UsesTheInjectedSourceAndRetriesOnCollision) {
    // Two draws of the same 8 bytes, then a third that differs.
    std::vector<unsigned char> bytes;
    for (int draw = 0; draw < 2; ++draw)
        for (unsigned char b = 0; b < 8; ++b) bytes.push_back(b);
    // These bytes run from 127 down to 120. With the high bits ignored they index the alphabet
    // from 63 down to 56, which shows that values above 63 are reduced and not rejected.
    for (unsigned char b = 0; b < 8; ++b) bytes.push_back(static_cast<unsigned char>(64 + 63 - b));
    ScriptedSource source(bytes);
    const ScopedRandomSource scoped(source);
    ParagraphIdSet used;
    EXPECT_EQ(new_paragraph_id(used), "p_useandom");
    // The second call first draws 0 to 7 again, finds p_useandom already in the set and goes on to
    // the third group of bytes.
    EXPECT_EQ(new_paragraph_id(used), "p_tcirzywv");  // the repeat was discarded; high bits ignored
    EXPECT_EQ(used, (ParagraphIdSet{"p_useandom", "p_tcirzywv"}));
}

struct ExtractCase {
    std::string name;
    std::string sidecar;
    std::vector<SidecarParagraph> expected;
};

// An id has to be a string inside an attrs object; a number, a missing attrs or an array as attrs
// drops the paragraph. The empty string passes here and is returned as it is. Repeated ids are
// both returned in document order, and the root needs no type "doc" to be read. Anything that is
// not a usable document gives an empty list and no error.
TEST(ExtractParagraphs, TakesTopLevelParagraphsWithStringIdsAndText) {
    const std::vector<ExtractCase> cases{
        {"plain",
         R"j({"type":"doc","content":[{"type":"paragraph","attrs":{"id":"p_a"},)j"
         R"j("content":[{"type":"text","text":" Hi "}]}]})j",
         {{"p_a", " Hi "}}},
        {"blank text and hard break only are skipped",
         R"j({"type":"doc","content":[)j"
         R"j({"type":"paragraph","attrs":{"id":"p_1"},"content":[{"type":"text","text":" \u00a0 "}]},)j"
         R"j({"type":"paragraph","attrs":{"id":"p_2"},"content":[{"type":"hardBreak"}]},)j"
         R"j({"type":"paragraph","attrs":{"id":"p_3"}}]})j",
         {}},
        {"id must be a string in an attrs object",
         R"j({"type":"doc","content":[)j"
         R"j({"type":"paragraph","attrs":{"id":7},"content":[{"type":"text","text":"a"}]},)j"
         R"j({"type":"paragraph","content":[{"type":"text","text":"b"}]},)j"
         R"j({"type":"paragraph","attrs":[],"content":[{"type":"text","text":"c"}]},)j"
         R"j({"type":"paragraph","attrs":{"id":""},"content":[{"type":"text","text":"d"}]}]})j",
         {{"", "d"}}},
        {"headings, nested and odd types are never addressable",
         R"j({"type":"doc","content":[)j"
         R"j({"type":"heading","attrs":{"id":"p_h","level":1},"content":[{"type":"text","text":"H"}]},)j"
         R"j({"type":"blockquote","content":[{"type":"paragraph","attrs":{"id":"p_n"},)j"
         R"j("content":[{"type":"text","text":"n"}]}]},)j"
         R"j({"type":"Paragraph","attrs":{"id":"p_c"},"content":[{"type":"text","text":"c"}]},)j"
         R"j(3,{"type":"paragraph","attrs":{"id":"p_ok"},"content":[{"type":"text","text":"ok"}]}]})j",
         {{"p_ok", "ok"}}},
        {"duplicates stay in order",
         R"j({"content":[{"type":"paragraph","attrs":{"id":"x"},"content":[{"type":"text","text":"1"}]},)j"
         R"j({"type":"paragraph","attrs":{"id":"x"},"content":[{"type":"text","text":"2"}]}]})j",
         {{"x", "1"}, {"x", "2"}}},
        {"not a document", "[]", {}},
        {"a number", "42", {}},
        {"unparseable", "{", {}},
        {"content not an array", R"j({"type":"doc","content":{}})j", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(extract_paragraphs(c.sidecar), c.expected) << c.name;
}

// A NUL after the document is not JSON to any reader of a sidecar: one that
// took it would answer ids that the next conversion, which reads the sidecar
// as absent, replaces.
TEST(SidecarReaders, ANulAfterTheDocumentReadsAsNoSidecarEverywhere) {
    const std::string document =
        R"j({"type":"doc","content":[{"type":"paragraph","attrs":{"id":"p_a"},)j"
        R"j("content":[{"type":"text","text":"Hi"}]}]})j";
    using namespace std::string_literals;
    // The s suffix keeps the NUL inside the string; a plain literal would end at it and the cases
    // would test an ordinary document. The size serves as the message because the variants would
    // look alike when printed.
    for (const std::string& text : {document + "\0"s, document + "\0 tail"s, document + " \0\n"s}) {
        testing::TempDir dir;
        testing::write_file(dir / "s.json", text);
        EXPECT_FALSE(read_sidecar(dir / "s.json")) << text.size();
        EXPECT_FALSE(read_sidecar_outline(text)) << text.size();
        EXPECT_EQ(extract_paragraphs(text), std::vector<SidecarParagraph>{}) << text.size();
    }
}

class SidecarFiles : public ::testing::Test {
protected:
    // The path comes from the same function the program uses, so the tests do not depend on how
    // sidecars are laid out on disk.
    void write_sidecar(std::string_view file_path, std::string_view content) {
        testing::write_file(files::sidecar_json_path(PROJECT, file_path), content);
    }

    static constexpr std::string_view PROJECT = "proj-1";
    testing::TempDir m_data;
    // Members are initialised in the order of their declaration, so m_data has to stay above
    // m_env, which reads its path. On the way out the order is reversed, and the directory is
    // still there when m_env is destroyed.
    testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
};

// Only a lower-case ".md" ending can be missing a sidecar, so "notes.MD" and "notes.markdown"
// answer false although they have none. A blank or unparseable file counts as missing, but "[]"
// does not: it parses, even though it holds no document.
TEST_F(SidecarFiles, MissingOnlyForMarkdownPathsWithoutAUsableSidecar) {
    write_sidecar("good.md", R"j({"type":"doc","content":[]})j");
    write_sidecar("blank.md", " \n\uFEFF\t");
    write_sidecar("broken.md", "{");
    write_sidecar("array.md", "[]");
    const std::vector<std::pair<std::string, bool>> cases{
        {"good.md", false},  {"absent.md", true}, {"blank.md", true},        {"broken.md", true},
        {"array.md", false}, {"notes.MD", false}, {"notes.markdown", false}, {"notes.txt", false},
        {".md", true},       {"md", false},
    };
    for (const auto& [path, missing] : cases)
        EXPECT_EQ(sidecar_missing(PROJECT, path), missing) << path;
}

// p_blank has no text and p_nested sits inside a list, so neither is in the set. A file without a
// sidecar gives an empty set, not an error.
TEST_F(SidecarFiles, IdSetHoldsOnlyAddressableParagraphIds) {
    write_sidecar(
        "a.md",
        R"j({"type":"doc","content":[)j"
        R"j({"type":"paragraph","attrs":{"id":"p_top"},"content":[{"type":"text","text":"x"}]},)j"
        R"j({"type":"paragraph","attrs":{"id":"p_blank"}},)j"
        R"j({"type":"bulletList","content":[{"type":"listItem","content":[)j"
        R"j({"type":"paragraph","attrs":{"id":"p_nested"},"content":[{"type":"text","text":"y"}]}]}]}]})j");
    EXPECT_EQ(paragraph_id_set(PROJECT, "a.md"), (ParagraphIdSet{"p_top"}));
    EXPECT_TRUE(paragraph_id_set(PROJECT, "none.md").empty());
    EXPECT_EQ(load_sidecar_for_file(PROJECT, "none.md"), std::nullopt);
}

// An empty id, the dot names and one with a slash cannot serve as a single directory name. Loading
// gives nothing for them, and the markdown path is reported as lacking its sidecar.
TEST_F(SidecarFiles, InvalidProjectIdsNameNoSidecar) {
    for (const std::string_view id : {"", ".", "..", "a/b"}) {
        EXPECT_EQ(load_sidecar_for_file(id, "a.md"), std::nullopt) << id;
        EXPECT_TRUE(sidecar_missing(id, "a.md")) << id;
    }
}

}  // namespace
}  // namespace tolvane::project::tiptap
