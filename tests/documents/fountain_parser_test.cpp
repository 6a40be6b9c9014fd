// The Fountain parser, rule by rule and on whole screenplays.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "documents/fountain_parser.hpp"
#include "tiptap_test_support.hpp"

namespace tolvane::documents::fountain {
namespace {

// One readable line per element, so that a failure shows the whole script.
struct Describe {
    // Writes each entry as [key=value]. A value that runs over several lines keeps its line break,
    // so "Author: B" followed by an indented "second line" is expected as [Author=B\nsecond line].
    std::string operator()(const TitlePage& page) const {
        std::string text = "TitlePage";
        for (const auto& entry : page.entries)
            text += fmt::format(" [{}={}]", entry.key, entry.value);
        return text;
    }
    // The number is optional and printed without its closing hash: "INT. HOUSE - DAY #12#" becomes
    // "SceneHeading INT. HOUSE - DAY #12". A heading whose text itself ended in " #12" would print
    // the same, so only the field comparison in KeepsTheTypedFields tells the two apart.
    std::string operator()(const SceneHeading& e) const {
        return e.number ? fmt::format("SceneHeading {} #{}", e.text, *e.number)
                        : "SceneHeading " + e.text;
    }
    std::string operator()(const Action& e) const { return "Action " + e.text; }
    // The name still includes the extension, so "BOB (V.O.) ^" prints as "Character BOB (V.O.)
    // ext=(V.O.) dual": the extension shows twice, the caret only as the dual flag.
    std::string operator()(const Character& e) const {
        return fmt::format("Character {}{}{}", e.name, e.extension ? " ext=" + *e.extension : "",
                           e.dual ? " dual" : "");
    }
    std::string operator()(const Dialogue& e) const { return "Dialogue " + e.text; }
    std::string operator()(const Parenthetical& e) const { return "Parenthetical " + e.text; }
    std::string operator()(const Transition& e) const { return "Transition " + e.text; }
    std::string operator()(const PageBreak&) const { return "PageBreak"; }
    // The level sits directly against the word, as in "Section3 Act Two". The space after it is
    // written even for empty text, so a lone "#" is expected as "Section1 " with a trailing space.
    std::string operator()(const Section& e) const {
        return fmt::format("Section{} {}", e.level, e.text);
    }
    std::string operator()(const Synopsis& e) const { return "Synopsis " + e.text; }
    std::string operator()(const Note& e) const { return "Note " + e.text; }
    std::string operator()(const Blank&) const { return "Blank"; }
};

std::vector<std::string> describe(const FountainScript& script) {
    std::vector<std::string> lines;
    // std::visit needs an overload for every alternative of the element variant. An alternative
    // added to the parser without one in Describe stops this line from compiling.
    for (const auto& element : script) lines.push_back(std::visit(Describe{}, element));
    return lines;
}

// `text` is Fountain source in AppliesEachRule but the name of a fixture file in
// ParsesWholeScreenplays; `expected` holds describe() lines in both.
struct FountainCase {
    std::string text;
    std::vector<std::string> expected;
};

// A cue is settled by what follows it: BOB before "Hello." is a character, but before an empty
// line or the end of the text it is action. Once speech has begun even "INT. HOUSE" is dialogue,
// until a blank line, a note or a section ends it; "Hi" after [[note]] is action again.
TEST(ParseFountain, AppliesEachRule) {
    // A leading \n puts an empty line before the tested one and accounts for the "Blank" that
    // opens those expectations. Some rules depend on it: "\nCUT TO:" is a transition, while the
    // same line right after "Text" is action. A final line end adds no element, so "\nBOB\n\n"
    // ends in one Blank, not two.
    const std::vector<FountainCase> cases{
        {"", {}},
        {"\n \n\t", {"Blank", "Blank", "Blank"}},
        {"\u0085", {"Blank"}},
        {"\uFEFF", {"Action \uFEFF"}},
        // Title page
        {"Title: A\nAuthor: B\n  second line", {"TitlePage [Title=A] [Author=B\nsecond line]"}},
        {"TITLE: A\nnot a key: x\n\nBody", {"TitlePage [TITLE=A] [not a key=x]", "Action Body"}},
        {"  draft DATE : 2024 : v2\n", {"TitlePage [draft DATE=2024 : v2]"}},
        {"Written by: X", {"Action Written by: X"}},
        {"Title: A\n\nINT. HOUSE - DAY", {"TitlePage [Title=A]", "SceneHeading INT. HOUSE - DAY"}},
        // Scene headings
        {"\nINT. HOUSE - DAY #12#", {"Blank", "SceneHeading INT. HOUSE - DAY #12"}},
        {"\nint. house", {"Blank", "SceneHeading int. house"}},
        {"\n\u0131nt. house", {"Blank", "SceneHeading \u0131nt. house"}},
        {"\nINTERIOR HOUSE", {"Blank", "Action INTERIOR HOUSE"}},
        {"EXT. PARK - NIGHT #1# #2#", {"SceneHeading EXT. PARK - NIGHT #1# #2"}},
        {"I/E CAR - MOVING ##", {"SceneHeading I/E CAR - MOVING"}},
        {"EST. CITY\nINT. ROOM", {"SceneHeading EST. CITY", "Action INT. ROOM"}},
        {"\nINT./EXT. CAR", {"Blank", "SceneHeading INT./EXT. CAR"}},
        {"Text\n.FLASHBACK", {"Action Text", "SceneHeading FLASHBACK"}},
        {".flashback #1A#", {"SceneHeading flashback #1A"}},
        {"...", {"Action ..."}},
        {".", {"Action ."}},
        // Transitions
        {"\nCUT TO:", {"Blank", "Transition CUT TO:"}},
        {"\nCut to:", {"Blank", "Action Cut to:"}},
        {"Text\nCUT TO:", {"Action Text", "Action CUT TO:"}},
        {"> FADE OUT.", {"Transition FADE OUT."}},
        {">THE END<", {"Action >THE END<"}},
        // Character cues and dialogue
        {"\nBOB\nHello.", {"Blank", "Character BOB", "Dialogue Hello."}},
        {"\nBOB\n\n", {"Blank", "Action BOB", "Blank"}},
        {"\nBOB", {"Blank", "Action BOB"}},
        {"\nMARY ^\nHi.", {"Blank", "Character MARY dual", "Dialogue Hi."}},
        {"\nBOB (V.O.)\nHi", {"Blank", "Character BOB (V.O.) ext=(V.O.)", "Dialogue Hi"}},
        {"\nBOB (V.O.) ^\nHi", {"Blank", "Character BOB (V.O.) ext=(V.O.) dual", "Dialogue Hi"}},
        {"\nBOB\n  (quietly)  \n  Hi.  ",
         {"Blank", "Character BOB", "Parenthetical (quietly)", "Dialogue Hi."}},
        {"(quietly)", {"Action (quietly)"}},
        {"\nBOB\nHi\nINT. HOUSE\n\nAfter",
         {"Blank", "Character BOB", "Dialogue Hi", "Dialogue INT. HOUSE", "Blank", "Action After"}},
        {"\r\nBOB\r\nHi\r\n", {"Blank", "Character BOB", "Dialogue Hi"}},
        {"\n\u00C9MILE\nSalut.", {"Blank", "Character \u00C9MILE", "Dialogue Salut."}},
        {"\n\u00C9mile\nSalut.", {"Blank", "Action \u00C9mile", "Action Salut."}},
        {"\nR2-D2\nBeep.", {"Blank", "Character R2-D2", "Dialogue Beep."}},
        {"@McKAY\nOnly me.", {"Character McKAY", "Dialogue Only me."}},
        {"@ Ann ^ \nYes", {"Character Ann dual", "Dialogue Yes"}},
        // A cue needs a letter.
        {"\n2024\nA year.", {"Blank", "Action 2024", "Action A year."}},
        {"\n...\nSilence.", {"Blank", "Action ...", "Action Silence."}},
        {"\n!!!\nx", {"Blank", "Action !!", "Action x"}},
        // Page breaks, synopses, sections, notes
        {"===", {"PageBreak"}},
        {"  =====  ", {"PageBreak"}},
        {"==", {"Synopsis ="}},
        {"= A synopsis", {"Synopsis A synopsis"}},
        {"### Act Two", {"Section3 Act Two"}},
        {"####### Deep", {"Section6 # Deep"}},
        {"#", {"Section1 "}},
        {"[[check this]]", {"Note check this"}},
        {"  [[ spaced ]]  ", {"Note  spaced "}},
        {"\nBOB\n[[note]]\nHi", {"Blank", "Character BOB", "Note note", "Action Hi"}},
        {"\nBOB\n# Act\nHi", {"Blank", "Character BOB", "Section1 Act", "Action Hi"}},
        {"\nBOB\n= beat\n===", {"Blank", "Character BOB", "Synopsis beat", "PageBreak"}},
        // Forced action keeps its text untrimmed.
        {"!INT. HOUSE", {"Action INT. HOUSE"}},
        {"!  two spaces", {"Action   two spaces"}},
        {"   indented action", {"Action    indented action"}},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(parse_fountain(c.text)), c.expected) << c.text;
}

TEST(ParseFountain, ParsesWholeScreenplays) {
    // Adjacent literals with no comma between them join into one string. The title page of
    // title_page.fountain is a single expected line written as three literals; a comma added there
    // would turn it into several elements.
    const std::vector<FountainCase> cases{
        {"dual_dialogue.fountain",
         {"SceneHeading INT. KITCHEN - MORNING", "Blank", "Character ODA", "Dialogue Not again.",
          "Blank", "Character RUNE dual", "Dialogue Not again.", "Blank",
          "Character ODA (O.S.) ext=(O.S.)", "Parenthetical (shouting)", "Dialogue Coffee!"}},
        {"title_page.fountain",
         {"TitlePage [Title=\n_**HARBOUR LIGHTS**_\n_**A SECOND WINTER**_] [Credit=Written by] "
          "[Author=Ana Lind] [Draft date=3/14/2024] [Contact=\nNorth Pier Pictures\n12 Harbour "
          "Road]",
          "SceneHeading EXT. PIER - DAY"}},
        {"short_film.fountain",
         {"TitlePage [Title=The Long Night] [Author=A. Writer]",
          "Section1 ACT ONE",
          "Blank",
          "Synopsis Mara finds the letter.",
          "Blank",
          "Action FADE IN:",
          "Blank",
          "SceneHeading EXT. LIGHTHOUSE - NIGHT #1",
          "Blank",
          "Action Waves hammer the rocks. [[make this louder]]",
          "Blank",
          "SceneHeading UNDERWATER",
          "Blank",
          "Action Bubbles rise.",
          "Blank",
          "Character MARA",
          "Parenthetical (whispering)",
          "Dialogue Is anyone there?",
          "Dialogue ~Row, row, row your boat~",
          "Blank",
          "Character McKAY",
          "Dialogue Only me.",
          "Blank",
          "Character MARA dual",
          "Dialogue Only you.",
          "Blank",
          "Action /* Cut this scene?",
          "Action Maybe later. */",
          "Blank",
          "Action 2024",
          "Blank",
          "Action ...",
          "Action A long pause.",
          "Blank",
          "Transition CUT TO:",
          "Blank",
          "Transition BLACK",
          "Blank",
          "PageBreak",
          "Blank",
          "Action >THE END<"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(parse_fountain(testing::read_document_fixture(c.text))), c.expected)
            << c.text;
}

TEST(ParseFountain, KeepsTheTypedFields) {
    // Blank lines take up places in the script: the elements are Section, Blank, SceneHeading,
    // Blank, Character and Dialogue, so the ones checked below sit at 0, 2 and 4.
    const FountainScript script = parse_fountain("### Part\n\nINT. A #7#\n\nBOB (CONT'D) ^\nHi");
    // ASSERT ends the test on a wrong count, before the indexing below could run past the end.
    ASSERT_EQ(script.size(), 6u);
    EXPECT_EQ(std::get<Section>(script[0]), (Section{3, "Part"}));
    EXPECT_EQ(std::get<SceneHeading>(script[2]), (SceneHeading{"INT. A", "7"}));
    // The extension is both left in the name and stored on its own; the caret is in neither and
    // only sets the last field.
    EXPECT_EQ(std::get<Character>(script[4]), (Character{"BOB (CONT'D)", "(CONT'D)", true}));
}

}  // namespace
}  // namespace tolvane::documents::fountain
