/*
 * Checks word completion from the loading of the frequency list to the replies of the commands.
 * The fixture points the data directory at a temporary folder and holds one state that start-up
 * fills and both commands use, so a lookup answers from the last load or rebuild. Most tests load
 * a list, build a project on disk with handles and perhaps a knowledge base, rebuild for it and
 * compare the JSON reply to a prefix. The list has to be loaded before the rebuild that ranks
 * project words against it. The last two tests call the word splitters directly.
 */
#include "autocomplete/commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "autocomplete/autocomplete_state.hpp"
#include "autocomplete/init_autocomplete.hpp"
#include "autocomplete/project_rebuild.hpp"
#include "autocomplete/project_words.hpp"
#include "infra/paths.hpp"
#include "infra/sqlite.hpp"
#include "project/file_handles.hpp"
#include "project/projects.hpp"
#include "support/bare_project.hpp"
#include "support/command_call.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::autocomplete {
namespace {

namespace fs = std::filesystem;
using testing::CommandReply;

// A state as start-up leaves it after reading `list`, and the commands on it.
class Autocomplete : public ::testing::Test {
protected:
    // The rebuild command reports on standard error; it is read back here.
    Autocomplete() : m_cerr(std::cerr.rdbuf(m_err.rdbuf())) { m_managed.manage(m_state); }
    // Has to happen before m_err is destroyed, or std::cerr would be left pointing at a dead
    // buffer.
    ~Autocomplete() override { std::cerr.rdbuf(m_cerr); }

    void load(std::string_view list) {
        testing::write_file(m_dev / "resources" / "wordfreq_en.tsv", list);
        init_autocomplete(*m_state, {.resource_dir = std::nullopt, .dev_dir = m_dev.path()}, m_out,
                          m_err);
    }
    CommandReply prefix(const std::string& arguments) {
        return testing::call_command(testing::command_named(command_table(), "autocomplete_prefix"),
                                     arguments, m_managed);
    }
    // The id goes into the JSON text unescaped, so it must hold no quote or backslash.
    CommandReply rebuild(std::string_view project_id) {
        return testing::call_command(
            testing::command_named(command_table(), "rebuild_autocomplete_for_project"),
            R"({"projectId":")" + std::string(project_id) + "\"}", m_managed);
    }
    // A project with a database, and a knowledge base holding `chunks` when given.
    std::string project_with(std::vector<std::string> handles,
                             std::optional<std::vector<std::string>> chunks) {
        auto project = project::create_project("Novel", "user-1");
        EXPECT_TRUE(project) << project.error().message;
        for (std::size_t i = 0; i < handles.size(); ++i) {
            auto saved = project::save_file_handle(project->id, "doc" + std::to_string(i) + ".md",
                                                   handles[i]);
            EXPECT_TRUE(saved) << saved.error().display();
        }
        // No value means no knowledge base file is made; an empty list makes one whose table holds
        // no text.
        if (chunks) {
            auto db = sqlite::Connection::open(paths::knowledge_db_path(project->id));
            EXPECT_TRUE(db->exec("CREATE TABLE doc_chunks (id INTEGER PRIMARY KEY, content)"));
            for (const std::string& chunk : *chunks) {
                EXPECT_TRUE(db->execute("INSERT INTO doc_chunks (content) VALUES (?)", chunk));
            }
            // The column has no type, so 42 is stored as an integer. A rebuild has to pass over
            // this row without failing or reporting it.
            EXPECT_TRUE(
                db->execute("INSERT INTO doc_chunks (content) VALUES (?)", std::int64_t{42}));
        }
        return project->id;
    }

    testing::TempDir m_data;
    // Takes its value from m_data, which therefore has to be declared first.
    testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    testing::TempDir m_dev;
    std::shared_ptr<AutocompleteState> m_state = std::make_shared<AutocompleteState>();
    ManagedState m_managed;
    std::ostringstream m_out;
    std::ostringstream m_err;
    // Declared after m_err, because the constructor needs m_err's buffer to initialise it.
    std::streambuf* m_cerr;
};

// theme, then and there share 50 and show that ties go in alphabetical order. dragon has
// 10000000000 and drape one more, which is just what a document word counted once gets.
constexpr std::string_view BASE_LIST =
    "The\t900\nthey\t300\ntheir\t80\ntheme\t50\nthen\t50\nthere\t50\nthese\t40\nthick\t30\n"
    "thin\t20\ndrama\t70\ndraw\t60\ndragon\t10000000000\ndrape\t10000000001\ncast\t99\n";

TEST_F(Autocomplete, StartUpLoadsTheListAndCountsEveryEntryRead) {
    // Two lines added to the 14 of the list make 16, yet 15 words are counted, in the message and
    // in the state alike.
    load(std::string(BASE_LIST) + "the\t5\nit\t3\n");
    EXPECT_EQ(m_out.str(), "[autocomplete] loaded 15 words\n");
    EXPECT_EQ(m_err.str(), "");
    EXPECT_EQ(m_state->base_words().size(), 15u);
}

struct PrefixCase {
    const char* name;
    const char* arguments;
    const char* reply;
};

class AutocompletePrefix : public Autocomplete, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(AutocompletePrefix, AnswersTheRankedWords) {
    load(BASE_LIST);
    const CommandReply reply = prefix(GetParam().arguments);
    ASSERT_TRUE(reply.ok) << reply.text;
    EXPECT_EQ(reply.text, GetParam().reply);
}

// A lookup needs three bytes: "th" has two, and so has é in UTF-8. `the` has the highest
// frequency, 900, but is left out as the prefix itself; the rest go by frequency, they at 300
// before their at 80. For THI, thick at 30 beats thin at 20.
INSTANTIATE_TEST_SUITE_P(
    Calls, AutocompletePrefix,
    ::testing::Values(PrefixCase{"TooShort", R"({"prefix":"th","limit":10})", "[]"},
                      PrefixCase{"TooShortInBytesNotLetters", R"({"prefix":"é"})", "[]"},
                      // Lower-cased before the search; the prefix itself is not offered.
                      PrefixCase{"DefaultLimitIsSix", R"({"prefix":"The"})",
                                 R"(["they","their","theme","then","there","these"])"},
                      PrefixCase{"NullLimitIsTheDefault", R"({"prefix":"the","limit":null})",
                                 R"(["they","their","theme","then","there","these"])"},
                      PrefixCase{"Limit", R"({"prefix":"THI","limit":1})", R"(["thick"])"},
                      PrefixCase{"LimitZero", R"({"prefix":"the","limit":0})", "[]"},
                      PrefixCase{"NoMatch", R"({"prefix":"xyz"})", "[]"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Autocomplete, WithoutAListEveryLookupIsEmptyUntilARebuild) {
    init_autocomplete(*m_state, {.resource_dir = m_dev / "app", .dev_dir = m_dev / "src"}, m_out,
                      m_err);
    // A missing list is reported but leaves the state usable: the rebuild further down fills it
    // from the handle alone.
    EXPECT_EQ(m_err.str(), "[autocomplete] wordfreq_en.tsv not found in resource_dir or " +
                               (m_dev / "src" / "resources" / "wordfreq_en.tsv").string() + "\n");
    EXPECT_EQ(m_out.str(), "");
    EXPECT_EQ(prefix(R"({"prefix":"dra"})").text, "[]");

    const std::string id = project_with({"Dragonfly"}, std::nullopt);
    ASSERT_TRUE(rebuild(id).ok);
    EXPECT_EQ(prefix(R"({"prefix":"dra"})").text, R"(["dragonfly"])");
}

// Each list holds a different word, so the reply tells which file was read. The search goes
// through resources/ inside the resource folder, then that folder itself, then the development
// folder, and stops at the first file found without merging the others.
TEST_F(Autocomplete, TheResourceFolderComesFirst) {
    testing::write_file(m_dev / "app" / "resources" / "wordfreq_en.tsv", "apple\t1\n");
    testing::write_file(m_dev / "app" / "wordfreq_en.tsv", "apricot\t1\n");
    testing::write_file(m_dev / "src" / "resources" / "wordfreq_en.tsv", "april\t1\n");
    init_autocomplete(*m_state, {.resource_dir = m_dev / "app", .dev_dir = m_dev / "src"}, m_out,
                      m_err);
    EXPECT_EQ(prefix(R"({"prefix":"apr"})").text, "[]");
    EXPECT_EQ(prefix(R"({"prefix":"app"})").text, R"(["apple"])");
    fs::remove(m_dev / "app" / "resources" / "wordfreq_en.tsv");
    init_autocomplete(*m_state, {.resource_dir = m_dev / "app", .dev_dir = m_dev / "src"}, m_out,
                      m_err);
    EXPECT_EQ(prefix(R"({"prefix":"apr"})").text, R"(["apricot"])");
}

TEST_F(Autocomplete, DocumentWordsOutrankTheListAndTheHandlesGiveWayToThem) {
    load(BASE_LIST);
    // "dragonfly" is new (boost + 2); "drama" is in the list and keeps 70;
    // "dragon" keeps its list frequency, the smaller one; "draper" (boost + 1)
    // sits above "drape" (boost + 1 too, from the list) by key order.
    const std::string id = project_with(
        {"Drawbridge"}, std::vector<std::string>{"The dragonfly's drama: a DRAGONFLY, 42draper.",
                                                 "dragon dr dra drape"});
    const CommandReply rebuilt = rebuild(id);
    ASSERT_TRUE(rebuilt.ok) << rebuilt.text;
    EXPECT_EQ(rebuilt.text, "null");
    // dragonfly occurs twice and gets 10000000002; drape and draper have 10000000001, dragon
    // 10000000000, drama 70 and draw 60. `dr` is too short and `dra` is the prefix itself.
    // drawbridge is absent because handles count only when the documents give no words.
    EXPECT_EQ(prefix(R"({"prefix":"dra","limit":10})").text,
              R"(["dragonfly","drape","draper","dragon","drama","draw"])");
    EXPECT_EQ(m_err.str(), "");
}

TEST_F(Autocomplete, ARebuildForAnotherProjectReplacesTheFirstProjectsWords) {
    load(BASE_LIST);
    const std::string first = project_with({"Jane_Doe", "Al"}, std::vector<std::string>{});
    const std::string second = project_with({"Casteel"}, std::nullopt);
    ASSERT_TRUE(rebuild(first).ok);
    // An empty knowledge base: the handles are the project words ("al" is too short).
    EXPECT_EQ(prefix(R"({"prefix":"jan"})").text, R"(["jane_doe"])");
    ASSERT_TRUE(rebuild(second).ok);
    // The second rebuild starts again from the loaded list, so jane_doe is gone and not merely
    // outranked.
    EXPECT_EQ(prefix(R"({"prefix":"jan"})").text, "[]");
    // casteel comes from a handle and still outranks cast, which has 99 in the list.
    EXPECT_EQ(prefix(R"({"prefix":"cas"})").text, R"(["casteel","cast"])");
}

TEST_F(Autocomplete, AnUnknownProjectFailsAndLeavesTheIndexAndTheDiskAlone) {
    load(BASE_LIST);
    testing::make_bare_project("bare");
    for (const char* id : {"ghost", "..", "bare"}) {
        SCOPED_TRACE(id);
        const CommandReply reply = rebuild(id);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.text.rfind("failed to get handles: ", 0), 0u) << reply.text;
    }
    EXPECT_EQ(rebuild("ghost").text,
              "failed to get handles: Not found: Project database not found for 'ghost'");
    // A failed rebuild must not create a folder or a database merely by trying to open it.
    EXPECT_FALSE(fs::exists(paths::project_dir("ghost")));
    EXPECT_FALSE(fs::exists(paths::knowledge_db_path("bare")));
    EXPECT_EQ(prefix(R"({"prefix":"the","limit":1})").text, R"(["they"])");
}

TEST_F(Autocomplete, AKnowledgeBaseWithoutTheTableFallsBackToTheHandles) {
    load(BASE_LIST);
    const std::string id = project_with({"Castle"}, std::nullopt);
    // Creating an unrelated table makes the file exist, so the rebuild gets as far as the query
    // before it fails. That failure goes to standard error and the command still succeeds.
    auto db = sqlite::Connection::open(paths::knowledge_db_path(id));
    ASSERT_TRUE(db->exec("CREATE TABLE other (x)"));
    ASSERT_TRUE(rebuild(id).ok);
    EXPECT_EQ(m_err.str(),
              "[autocomplete] failed to query doc_chunks: no such table: doc_chunks\n");
    EXPECT_EQ(prefix(R"({"prefix":"cas"})").text, R"(["castle","cast"])");
}

// A handle word counts once however often it occurs: cast and jane appear twice each and stay at
// 1. `Bo`, `x` and the empty piece between the two slashes are too short. É becomes é, so
// lower-casing is not limited to ASCII.
TEST(HandleWords, SplitsAtSlashesAndLowerCasesEachPiece) {
    EXPECT_EQ(handle_words(std::vector<std::string>{"Cast/Jane", "cast/Bo/ÉLAN", "x//Jane"}),
              (WordCounts{{"cast", 1}, {"jane", 1}, {"élan", 1}}));
}

TEST(DocumentWords, CountsAsciiLetterRunsOfThreeOrMore) {
    // Unlike handle words, these counts add up: stop, Stop and STOP make 3.
    WordCounts counts;
    count_words("Don't stop: naïve Stop-STOP x2go ab abc", counts);
    // Apostrophes, digits and non-ASCII letters end a word: "na", "ve", "go" are too short.
    EXPECT_EQ(counts, (WordCounts{{"abc", 1}, {"don", 1}, {"stop", 3}}));
}

}  // namespace
}  // namespace tolvane::autocomplete
