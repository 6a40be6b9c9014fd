/*
 * Checks the JSON text that screenplay_manifest_text makes from chosen Fountain scripts. Each
 * row's files are written into a temporary project and passed on in the same order, and the
 * elements of all scripts come back in one list. The separate guard test covers paths that lead
 * out of the project, which are skipped like missing ones.
 */
#include "export_pdf/screenplay_manifest.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/data_dir_project.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::export_::pdf {
namespace {

namespace fs = std::filesystem;

struct ScreenplayCase {
    std::string name;
    std::vector<std::pair<std::string, std::string>> files;  // written, then chosen in order
    // The title asked for by the request. A Title entry on the first script's title page goes
    // before it, so "Ignored" never shows up, while "Given" is used for a script without a title
    // page.
    std::optional<std::string> title;
    // Compared as whole text, so the keys must stay in alphabetical order, and a scene without a
    // number needs an explicit null.
    std::string manifest;
};

void PrintTo(const ScreenplayCase& row, std::ostream* out) {
    *out << row.name;
}

// The fixture is built anew for each row, so no row sees the files of another.
class ScreenplayManifest : public ::testing::TestWithParam<ScreenplayCase> {
protected:
    testing::DataDirProject m_data;
};

TEST_P(ScreenplayManifest, TagsTheElementsInScriptOrder) {
    std::vector<std::string> paths;
    for (const auto& [path, text] : GetParam().files) {
        testing::write_file(m_data.project() / path, text);
        paths.push_back(path);
    }
    // Every row also chooses a file that was never written, which must change nothing. In the row
    // without files it is the whole selection, and the result is an empty element list, not an
    // error.
    paths.emplace_back("missing.fountain");
    const auto text = screenplay_manifest_text(
        m_data.project(), {m_data.id(), paths, "/tmp/out.pdf", GetParam().title});
    ASSERT_TRUE(text) << text.error().display();
    EXPECT_EQ(*text, GetParam().manifest);
}

// Only the first script's title page is kept as one; "Title: Second" in the next script comes out
// as action. A page break goes between scripts only when elements precede it, so an empty first
// file adds none. "#4#" is cut from the heading and becomes the scene number "4". Where a title
// page names the title twice, the later entry wins whatever its case. The row with the cue "BOB
// (V.O.)" needs the raw string delimiter j, because its text holds a bracket followed by a quote,
// which would end a plain raw string.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenplayManifest,
    ::testing::Values(
        ScreenplayCase{
            "TwoScriptsWithTitlePages",
            {{"one.fountain", "Title: First\nAuthor: Ann\n\nINT. ROOM - DAY\n\nBOB\nHello.\n"},
             {"two.fountain", "Title: Second\n\nEXT. PARK - NIGHT #4#\n"}},
            "Ignored",
            R"({"elements":[{"pairs":[["Title","First"],["Author","Ann"]],"type":"title_page"},)"
            R"({"sceneNumber":null,"text":"INT. ROOM - DAY","type":"scene_heading"},)"
            R"({"text":"BOB","type":"character"},{"text":"Hello.","type":"dialogue"},)"
            R"({"type":"page_break"},{"text":"Title: Second","type":"action"},)"
            R"({"sceneNumber":"4","text":"EXT. PARK - NIGHT","type":"scene_heading"}],)"
            R"("format":"screenplay","title":"First"})"},
        ScreenplayCase{"AnEmptyFirstFileAddsNoPageBreak",
                       {{"empty.fountain", ""}, {"two.fountain", "EXT. PARK - NIGHT\n"}},
                       std::nullopt,
                       R"({"elements":[{"sceneNumber":null,"text":"EXT. PARK - NIGHT",)"
                       R"("type":"scene_heading"}],"format":"screenplay","title":""})"},
        ScreenplayCase{"TheLastTitleEntryInAnyCaseWins",
                       {{"one.fountain", "TITLE: Loud\ntitle: Quiet\n\nINT. ROOM - DAY\n"}},
                       "Ignored",
                       R"({"elements":[{"pairs":[["TITLE","Loud"],["title","Quiet"]],)"
                       R"("type":"title_page"},{"sceneNumber":null,"text":"INT. ROOM - DAY",)"
                       R"("type":"scene_heading"}],"format":"screenplay","title":"Quiet"})"},
        ScreenplayCase{
            "CuesAsidesAndTransitions",
            {{"one.fountain", "INT. ROOM - DAY\n\nBOB (V.O.)\n(quietly)\nHi.\n\nCUT TO:\n"}},
            "Given",
            R"j({"elements":[{"sceneNumber":null,"text":"INT. ROOM - DAY",)j"
            R"j("type":"scene_heading"},{"text":"BOB (V.O.)","type":"character"},)j"
            R"j({"text":"(quietly)","type":"parenthetical"},)j"
            R"j({"text":"Hi.","type":"dialogue"},{"text":"CUT TO:","type":"transition"}],)j"
            R"j("format":"screenplay","title":"Given"})j"},
        ScreenplayCase{
            "NotesForTheWriterLeaveNoTrace",
            {{"one.fountain", "# Act One\n\n= The start\n\n[[check this]]\n\nShe waits.\n"}},
            std::nullopt,
            R"({"elements":[{"text":"She waits.","type":"action"}],)"
            R"("format":"screenplay","title":""})"},
        ScreenplayCase{"NoFileExists",
                       {},
                       std::nullopt,
                       R"({"elements":[],"format":"screenplay","title":""})"}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace tolvane::export_::pdf

namespace tolvane::export_::pdf {
namespace {

TEST(ScreenplayManifestGuard, NothingOutsideTheProjectIsRead) {
    testing::DataDirProject data;
    testing::write_file(data.outside() / "secret.fountain", "INT. VAULT - NIGHT\n");
    // The link has an ordinary name inside the project; only its target lies outside, so checking
    // the written path alone would let it through.
    fs::create_symlink(data.outside() / "secret.fountain", data.project() / "leak.fountain");
    const auto text = screenplay_manifest_text(
        data.project(),
        {data.id(), {"../outside/secret.fountain", "leak.fountain"}, "/tmp/out.pdf", std::nullopt});
    ASSERT_TRUE(text) << text.error().display();
    // Both paths are refused without an error, and nothing of the vault scene may appear in the
    // text.
    EXPECT_EQ(*text, R"({"elements":[],"format":"screenplay","title":""})");
}

}  // namespace
}  // namespace tolvane::export_::pdf
