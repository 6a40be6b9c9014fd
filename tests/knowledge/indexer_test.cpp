/*
 * Runs the knowledge indexer end to end against a temporary project folder, with a fake embedding
 * model in place of a real one. A typical test writes documents, calls index_project, index_file,
 * reindex_file or rag_search, then checks the answer against the rows in the project's database,
 * the model's recorded calls, the log or the progress events. The fixture starts with the engine
 * ready and the model in its slot; tests then change the status, the slot or the model's
 * before_embed hook between calls to provoke failures and stops. Aborts go through the same atomic
 * flag that the indexer reads between chunks.
 */
#include "knowledge/indexer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>

#include "infra/json/codec.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "knowledge/chunk_store.hpp"
#include "knowledge/commands.hpp"
#include "knowledge/knowledge_db.hpp"
#include "knowledge/progress_events.hpp"
#include "knowledge/reindex_file.hpp"
#include "knowledge_fixture.hpp"
#include "support/captured_log.hpp"
#include "support/command_call.hpp"
#include "support/named_pipe.hpp"

namespace tolvane::knowledge {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FakeEmbedder;
using testing::KnowledgeTest;

constexpr std::string_view PROJECT = "novel";

// A ready engine holding a fake model, the progress events it sends, and a
// project folder to fill.
class Indexing : public KnowledgeTest {
protected:
    // The raw pointer is taken before the unique_ptr moves into the state, because the tests still
    // need to set hooks and read calls on a model they no longer own. Ready status lets a run use
    // that model as it is, without going through a download or a load.
    Indexing() {
        auto model = std::make_unique<FakeEmbedder>();
        m_model = model.get();
        m_state.model->model = std::move(model);
        m_state.status->set(status::Ready{}, Announce::No);
        // Each event is kept as the JSON text it serializes to, so the tests compare field names
        // and order as well as values. The lambda captures this, which ties it to the fixture's
        // lifetime.
        set_indexing_progress_emitter([this](const IndexingProgress& progress) -> TextResult<void> {
            const std::lock_guard lock(m_mutex);
            m_events.push_back(json::to_text(progress));
            return {};
        });
    }
    // The emitter is set outside the fixture and points into it. Clearing it in the destructor
    // body, before the members are destroyed, keeps a later event from locking a dead mutex and
    // appending to a dead vector.
    ~Indexing() override { set_indexing_progress_emitter({}); }

    void write(std::string_view relative, std::string_view text) {
        tolvane::testing::write_file(paths::project_dir(PROJECT) / relative, text);
    }
    // Returns a copy made under the lock, so a caller can compare or index it while the emitter
    // remains free to append.
    std::vector<std::string> events() {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }
    // Expected events pass through the same serializer as the received ones. It sets no skip
    // details, so tests of runs with skipped files spell out their final event by hand.
    std::string progress(int current, int total, std::string_view file) {
        return json::to_text(IndexingProgress{static_cast<std::uint64_t>(current),
                                              static_cast<std::uint64_t>(total),
                                              std::string(file)});
    }
    // Lists the sources that have a metadata row, read through a new connection on each call, so
    // it shows what a run committed and not what some open handle remembers. ORDER BY 1 sorts by
    // source_id, which makes the result comparable with a fixed list.
    std::vector<std::string> indexed_files() {
        auto db = open_knowledge_db(PROJECT);
        EXPECT_TRUE(db);
        auto rows = db->prepare(
            "SELECT source_id FROM index_metadata WHERE source_type = 'file' ORDER BY 1");
        std::vector<std::string> ids;
        while (*rows->step() == sqlite::Step::Row) ids.push_back(rows->column_text(0));
        return ids;
    }
    Indexer indexer() { return {m_state, m_loader}; }
    // The abort flag goes up while a chunk that holds `text` is embedded.
    void abort_while_embedding(std::string text) {
        // Returning success after raising the flag lets the current chunk finish normally; the
        // stop takes effect at the next place the indexer looks. The text is searched for anywhere
        // in the chunk, so it need not be the chunk's beginning.
        m_model->before_embed =
            [this, text = std::move(text)](std::string_view chunk) -> TextResult<void> {
            if (chunk.find(text) != std::string_view::npos) m_state.indexing_abort->store(true);
            return {};
        };
    }

    // Declared ahead of the loader, which keeps a pointer to this runtime's blocking executor.
    // Members are destroyed in reverse order, so the loader goes before the executor it points to.
    Runtime m_runtime{{.async_threads = 1, .blocking_threads = 2}};
    embedding::EmbeddingState m_state;
    // The shelf names a folder with no model in it, so a call that needs loading while the status
    // is Idle ends in the "not downloaded" error.
    embedding::EmbeddingLoader m_loader{
        .shelf = {.folder = m_data / "no-models", .blocking = &m_runtime.blocking_executor()},
        .load = {}};
    // Not owned: the model belongs to the slot in m_state. After a test resets that slot this
    // pointer dangles and must not be used.
    FakeEmbedder* m_model = nullptr;

private:
    // Guards m_events, both where the emitter appends and where events() copies.
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

// The returned number counts chunks, not files; it is 4 here because each of these short files
// makes one chunk.
TEST_F(Indexing, AProjectIsIndexedInByteOrderWithOneEventPerFileAndDone) {
    write("ch1.md", "# One\n\nThe first chapter.\n");
    write("ch1/x.md", "Inside a folder.");
    write("B.md", "Capital first.");
    write("notes.txt", "Plain notes.");

    auto indexed = index_project(indexer(), PROJECT);
    ASSERT_TRUE(indexed) << indexed.error();
    EXPECT_EQ(*indexed, 4u);
    // Byte order puts "B.md" first, since 'B' is 0x42 and 'c' is 0x63. "ch1.md" comes before
    // "ch1/x.md" because '.' is 0x2E and '/' is 0x2F, so a folder's contents don't simply follow
    // in directory order. The closing "done" event repeats the total as its current value.
    const std::vector<std::string> once = {progress(1, 4, "B.md"), progress(2, 4, "ch1.md"),
                                           progress(3, 4, "ch1/x.md"), progress(4, 4, "notes.txt"),
                                           progress(4, 4, "done")};
    EXPECT_EQ(events(), once);
    EXPECT_EQ(indexed_files(),
              (std::vector<std::string>{"B.md", "ch1.md", "ch1/x.md", "notes.txt"}));

    // Unchanged: nothing embedded again, but every file is still announced.
    const std::size_t embedded = m_model->calls().size();
    auto again = index_project(indexer(), PROJECT);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, 0u);
    EXPECT_EQ(m_model->calls().size(), embedded);
    // Both runs send four file events and one "done", so the total goes from 5 to 10 even though
    // the second run stores nothing.
    EXPECT_EQ(events().size(), 2 * once.size());
}

// Every vector is 10 KiB; a first allocation for a thousand of them would
// make three short notes cost megabytes of disk.
TEST_F(Indexing, AFewTinyDocumentsTakeLittleDisk) {
    write("a.md", "A short note.");
    write("b.md", "Another one.");
    write("c.txt", "A third.");
    auto indexed = index_project(indexer(), PROJECT);
    ASSERT_TRUE(indexed) << indexed.error();
    ASSERT_EQ(*indexed, 3u);

    // Matching on the prefix also counts SQLite's side files, such as a write-ahead log, which
    // could otherwise hide the space used. Three vectors need about 30 KiB, well under the 512 KiB
    // limit, while room for a thousand would take nearly 10 MiB.
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(paths::project_studio_dir(PROJECT))) {
        if (entry.path().filename().string().starts_with("knowledge.db"))
            bytes += entry.file_size();
    }
    EXPECT_LT(bytes, 512u * 1024u);
}

TEST_F(Indexing, TheWalkLeavesOutHiddenFilesOtherExtensionsAndLinks) {
    write("kept.md", "Kept.");
    write("act.fountain", "EXT. PARK - DAY\n\nBirds.");
    write(".studio/inside.md", "Private store.");
    write(".drafts/old.md", "Hidden folder.");
    write(".notes.md", "Hidden file.");
    // The walk compares extensions case-sensitively. index_file is less strict: it accepts
    // act1.FOUNTAIN when asked for it by name.
    write("chapter.MD", "Wrong case.");
    write("script.Fountain", "Wrong case.");
    write("image.png", "not text");
    // Following link.md would index the text of kept.md a second time under another name. The
    // dangling links and the ones that point to themselves cannot be resolved at all; they must be
    // passed over without ending the walk in an error, whether their names are hidden or not.
    fs::create_symlink(paths::project_dir(PROJECT) / "kept.md",
                       paths::project_dir(PROJECT) / "link.md");
    fs::create_symlink("gone.md", paths::project_dir(PROJECT) / "dangling.md");
    fs::create_symlink("loop.md", paths::project_dir(PROJECT) / "loop.md");
    fs::create_symlink("gone", paths::project_dir(PROJECT) / ".hidden-dangling");
    fs::create_symlink(".hidden-loop", paths::project_dir(PROJECT) / ".hidden-loop");

    auto indexed = index_project(indexer(), PROJECT);
    ASSERT_TRUE(indexed) << indexed.error();
    EXPECT_EQ(indexed_files(), (std::vector<std::string>{"act.fountain", "kept.md"}));
}

TEST_F(Indexing, AProjectWithNothingToIndexAnswersZeroAndSendsNothing) {
    write("image.png", "x");
    auto indexed = index_project(indexer(), PROJECT);
    ASSERT_TRUE(indexed) << indexed.error();
    EXPECT_EQ(*indexed, 0u);
    // An empty run doesn't even send "done", so a listener cannot count on a closing event when
    // there was nothing to index.
    EXPECT_TRUE(events().empty());

    // A project folder that doesn't exist is an error, unlike an existing one without documents,
    // which answers zero.
    auto missing = index_project(indexer(), "no-such-project");
    EXPECT_FALSE(missing);
}

TEST_F(Indexing, FilesThatFailAreSkippedAndTheRunEndsWithDoneSayingWhy) {
    write("a.md", "Good text.");
    write("b.md", "Will be in another encoding.");
    write("c.md", "Cannot be embedded.");
    write("d.md", "Indexed later.");
    // This first run gives all four files stored rows. Without it the last check could not show
    // that c.md keeps its old rows after its new text is refused.
    ASSERT_TRUE(index_project(indexer(), PROJECT));
    // These two bytes are also the UTF-16 little-endian mark, but no NULs follow them, so the file
    // is indexed with replacements and not refused as UTF-16.
    write("b.md", "\xff\xfe not UTF-8, indexed all the same");
    write("c.md", "Changed, and refused.");
    write("d.md", "Changed, and indexed.");
    m_model->before_embed = [](std::string_view text) -> TextResult<void> {
        if (text.starts_with("Changed, and refused")) {
            return std::unexpected<std::string>("out of memory");
        }
        return {};
    };
    tolvane::testing::CapturedLog log("info");

    auto indexed = index_project(indexer(), PROJECT);
    ASSERT_TRUE(indexed) << indexed.error();
    // a.md is unchanged and adds nothing, c.md fails, and b.md and d.md add one chunk each. The
    // log line below still says 4 files, because it counts the unchanged and the skipped ones too.
    EXPECT_EQ(*indexed, 2u);
    EXPECT_NE(log.text().find("[indexer] error indexing c.md: embedding failed: out of memory"),
              std::string::npos)
        << log.text();
    EXPECT_NE(log.text().find("[indexer] project novel indexed: 4 files, 2 chunks"),
              std::string::npos)
        << log.text();
    EXPECT_EQ(events().back(), R"({"current":4,"total":4,"file":"done","skipped":1,)"
                               R"("first_skipped":"c.md: embedding failed: out of memory"})");
    // The skipped file keeps what an earlier run stored.
    EXPECT_EQ(indexed_files(), (std::vector<std::string>{"a.md", "b.md", "c.md", "d.md"}));
}

// A file another program wrote in an 8-bit encoding is indexed with each broken
// sequence as U+FFFD (in a whole run too, above): the index only reads it, and its
// other words stay findable.
TEST_F(Indexing, AFileThatIsNotUtf8IsIndexedWithItsBrokenBytesReplaced) {
    write(".studio/project.json", "{}");
    // In UTF-8, 0xE9 opens a three-byte sequence, but the space after it is no continuation byte,
    // so the one byte is replaced and the space survives. 0x80 is the opposite case, a
    // continuation byte with nothing before it.
    const std::pair<std::string, std::string> cases[] = {
        {"caf\xE9 au lait", "caf\uFFFD au lait"},
        {"a lone \x80 byte", "a lone \uFFFD byte"},
    };
    for (const auto& [bytes, stored] : cases) {
        // Both cases use one file name, so the second pass also needs the new chunk to replace the
        // old one; the query reads the first row for that source.
        write("foreign.md", bytes);
        auto one = index_file(indexer(), PROJECT, "foreign.md");
        ASSERT_TRUE(one) << one.error();
        auto db = open_knowledge_db(PROJECT);
        auto rows = db->prepare("SELECT content FROM doc_chunks WHERE source_id = 'foreign.md'");
        ASSERT_EQ(*rows->step(), sqlite::Step::Row);
        EXPECT_TRUE(rows->column_text(0).starts_with(stored)) << rows->column_text(0);
    }
}

// A file in UTF-16 holds a NUL in every other byte, which no model embeds: a run
// skips it and a single index refuses it, each naming its encoding as the window does.
TEST_F(Indexing, AFileInUtf16IsRefusedNamedByItsEncoding) {
    write(".studio/project.json", "{}");
    write("a.md", "Good text.");
    // The explicit length is needed because a plain literal would end at its first NUL. The six
    // bytes are the little-endian mark followed by "hi" with two bytes per letter.
    write("UTF16.md", std::string_view("\xFF\xFEh\0i\0", 6));
    const std::string why =
        "the file is not UTF-8 text: it looks like UTF-16. Save it as UTF-8 in the program that "
        "made it to have it indexed.";
    tolvane::testing::CapturedLog log("info");

    auto indexed = index_project(indexer(), PROJECT);
    ASSERT_TRUE(indexed) << indexed.error();
    EXPECT_EQ(*indexed, 1u);
    EXPECT_NE(log.text().find("[indexer] skipping UTF16.md: " + why), std::string::npos)
        << log.text();
    EXPECT_EQ(events().back(), R"({"current":2,"total":2,"file":"done","skipped":1,)"
                               R"("first_skipped":"UTF16.md: )" +
                                   why + R"("})");
    EXPECT_EQ(indexed_files(), (std::vector<std::string>{"a.md"}));

    // The reason is the same as in the whole run, but a single index puts "failed to read" before
    // the path, while the run's summary gives just the path and the reason.
    auto one = index_file(indexer(), PROJECT, "UTF16.md");
    ASSERT_FALSE(one);
    EXPECT_EQ(one.error(), "failed to read UTF16.md: " + why);
}

// Without its byte-order mark a file in UTF-16 is told by a NUL at every other byte,
// in either byte order, whether or not its bytes also pass as UTF-8.
TEST_F(Indexing, AFileInUtf16WithoutItsMarkIsRefusedAsOneWithIt) {
    write(".studio/project.json", "{}");
    // The first two are "hi" in little-endian and big-endian order; being ASCII and NULs, they are
    // also valid UTF-8, so a validity check alone would let them through. The last two spell
    // "café", whose 0xE9 byte does break UTF-8. These must get the UTF-16 refusal rather than have
    // the byte replaced.
    const std::string cases[] = {
        std::string("h\0i\0", 4),
        std::string("\0h\0i", 4),
        std::string("c\0a\0f\0\xE9\0", 8),
        std::string("\0c\0a\0f\0\xE9", 8),
    };
    for (const std::string& bytes : cases) {
        write("UTF16.md", bytes);
        auto one = index_file(indexer(), PROJECT, "UTF16.md");
        ASSERT_FALSE(one);
        EXPECT_EQ(one.error(),
                  "failed to read UTF16.md: the file is not UTF-8 text: it looks like UTF-16. "
                  "Save it as UTF-8 in the program that made it to have it indexed.");
    }
}

TEST_F(Indexing, AnAbortStopsTheRunAndKeepsWhatWasStored) {
    write("1.md", "First.");
    write("2.md", "Second.");
    write("3.md", "Third.");
    abort_while_embedding("Second.");
    auto indexed = index_project(indexer(), PROJECT);
    ASSERT_FALSE(indexed);
    EXPECT_EQ(indexed.error(), "Indexing aborted");
    // The flag is read before each chunk: the second file's only chunk was under way already.
    EXPECT_EQ(indexed_files(), (std::vector<std::string>{"1.md", "2.md"}));
    // The run ends on the event of the file it was working on: 3.md is not announced and no "done"
    // follows.
    EXPECT_EQ(events().back(), progress(2, 3, "2.md"));

    // A later run clears the flag and goes on.
    m_model->before_embed = {};
    // The flag is still raised from the first run and nothing in the test lowers it, so success
    // here depends on index_project clearing it at the start.
    auto resumed = index_project(indexer(), PROJECT);
    ASSERT_TRUE(resumed) << resumed.error();
    EXPECT_EQ(indexed_files(), (std::vector<std::string>{"1.md", "2.md", "3.md"}));
}

// With a single chunk there is no next chunk before which the flag would be read, so the run has
// to look again after the last file. Otherwise it would report success and send "done" for a run
// the user stopped.
TEST_F(Indexing, AnAbortInsideTheLastFileIsNoSuccess) {
    write("only.md", "Alone.");
    abort_while_embedding("Alone.");
    auto indexed = index_project(indexer(), PROJECT);
    ASSERT_FALSE(indexed);
    EXPECT_EQ(indexed.error(), "Indexing aborted");
    EXPECT_EQ(events(), (std::vector<std::string>{progress(1, 1, "only.md")}));
}

TEST_F(Indexing, AnAbortAfterAFailedFileSaysHowManyHadFailed) {
    write("1.md", "Cannot be embedded.");
    // Two sections, each too long to be merged with the other.
    write("2.md",
          "# One\n\nSecond." + std::string(300, 'a') + "\n\n# Two\n\n" + std::string(300, 'b'));
    write("3.md", "Third.");
    // Replaces the hook with one that does two jobs: it fails the only chunk of 1.md, then raises
    // the abort flag during the first section of 2.md. The second section is what gives the
    // indexer a further check inside the same file.
    m_model->before_embed = [this](std::string_view chunk) -> TextResult<void> {
        if (chunk.starts_with("Cannot be embedded")) {
            return std::unexpected<std::string>("out of memory");
        }
        if (chunk.find("Second.") != std::string_view::npos) m_state.indexing_abort->store(true);
        return {};
    };
    // 2.md counts among the 2 files reached but not among the failures, which leaves 1.md as the
    // one that could not be indexed. With no earlier failure the message is the bare "Indexing
    // aborted".
    auto indexed = index_project(indexer(), PROJECT);
    ASSERT_FALSE(indexed);
    // The file the stop cut short is no failure of its own.
    EXPECT_TRUE(indexed.error().starts_with(
        "Indexing aborted after 2 of 3 files; 1 could not be indexed, first: 1.md: "))
        << indexed.error();
}

TEST_F(Indexing, LoadingFailuresAndAnEmptySlotEndTheCommandsAsTheyAre) {
    write("a.md", "Text.");
    // The slot still holds the fake model here, so the refusal shows that the status decides and a
    // filled slot alone is not enough.
    m_state.status->set(status::Idle{}, Announce::No);
    auto not_downloaded = index_project(indexer(), PROJECT);
    ASSERT_FALSE(not_downloaded);
    EXPECT_EQ(not_downloaded.error(),
              "Embedding model not downloaded. Download it from Settings > Models.");

    // Ready with an empty slot: what the shutdown release leaves behind.
    m_state.status->set(status::Ready{}, Announce::No);
    m_state.model->model.reset();
    // Both calls run while the list is built, before the loop checks either answer. The same text
    // is expected from the project run, the single file and the search below.
    for (auto run : {index_project(indexer(), PROJECT), index_file(indexer(), PROJECT, "a.md")}) {
        ASSERT_FALSE(run);
        EXPECT_EQ(run.error(), "Embedding pipeline not loaded");
    }
    auto search = rag_search(indexer(), PROJECT, "where", std::nullopt, std::nullopt);
    ASSERT_FALSE(search);
    EXPECT_EQ(search.error(), "Embedding pipeline not loaded");
}

TEST_F(Indexing, OneFileIsIndexedByItsPathAndHiddenOnesAreRefused) {
    write("act1.fountain", "EXT. PARK - DAY\n\nBirds sing.\n");
    write("act1.FOUNTAIN", "EXT. PARK - DAY\n\nBirds sing.\n");
    write(".studio/x.md", "Private.");
    write("drafts/.old/y.md", "Hidden.");

    auto screenplay = index_file(indexer(), PROJECT, "act1.fountain");
    ASSERT_TRUE(screenplay) << screenplay.error();
    EXPECT_EQ(*screenplay, 1u);
    // The uppercase extension is accepted but does not select the screenplay chunker, so the same
    // text is stored without a heading.
    auto markdown = index_file(indexer(), PROJECT, "act1.FOUNTAIN");
    ASSERT_TRUE(markdown) << markdown.error();
    auto db = open_knowledge_db(PROJECT);
    auto trails = db->prepare("SELECT source_id, heading_context FROM doc_chunks ORDER BY 1");
    std::vector<std::pair<std::string, std::optional<std::string>>> rows;
    while (*trails->step() == sqlite::Step::Row) {
        rows.emplace_back(trails->column_text(0), trails->column_optional_text(1));
    }
    // Only the screenplay chunker reads the scene heading as a heading.
    EXPECT_EQ(rows, (decltype(rows){{"act1.FOUNTAIN", std::nullopt},
                                    {"act1.fountain", "EXT. PARK - DAY"}}));

    // The same file by another spelling of its name is the same source.
    for (std::string_view same : {"act1.fountain", "./act1.fountain", ".//act1.fountain"}) {
        // Zero shows that the spelling was reduced to the stored source_id and the text found
        // unchanged. Had "./act1.fountain" been taken as a source of its own, it would have been
        // embedded and answered 1.
        auto unchanged = index_file(indexer(), PROJECT, same);
        ASSERT_TRUE(unchanged) << same << ": " << unchanged.error();
        EXPECT_EQ(*unchanged, 0u) << same;
    }
    // Links inside the project reach no further than the walk does.
    fs::create_symlink(".studio/x.md", paths::project_dir(PROJECT) / "private.md");
    fs::create_symlink("drafts/.old/y.md", paths::project_dir(PROJECT) / "old.md");

    // The last two paths look harmless and are refused for what their links lead to, yet the
    // message names the path the caller gave. A leading ".studio" has its own wording, apart from
    // other hidden names.
    const std::vector<std::pair<std::string_view, std::string_view>> refusals = {
        {"../other/a.md", "Invalid path '../other/a.md': '..' is not allowed"},
        {"/etc/passwd", "Invalid path '/etc/passwd': absolute paths are not allowed"},
        {".studio/x.md", "Invalid path '.studio/x.md': '.studio' is reserved"},
        {"drafts/.old/y.md", "Invalid path 'drafts/.old/y.md': hidden files are not indexed"},
        {"private.md", "Invalid path 'private.md': '.studio' is reserved"},
        {"old.md", "Invalid path 'old.md': hidden files are not indexed"},
    };
    for (const auto& [path, text] : refusals) {
        auto refused = index_file(indexer(), PROJECT, path);
        ASSERT_FALSE(refused) << path;
        EXPECT_EQ(refused.error(), text);
    }
    // This path passes the checks and fails at reading. Only the start of the message is compared,
    // leaving the cause after it free to vary.
    auto missing = index_file(indexer(), PROJECT, "missing.md");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("failed to read missing.md: ")) << missing.error();
    // Indexing a single file sends no progress events, whether it succeeds, finds nothing changed
    // or is refused.
    EXPECT_TRUE(events().empty());
}

// A named pipe under a document's name is refused at once for what it is; the
// indexing of the project's other documents goes on.
TEST_F(Indexing, ANamedPipeIsRefusedAtOnceAndHoldsNoOtherFile) {
    write("before.md", "Words before the pipe.\n");
    const tolvane::testing::NamedPipe pipe(paths::project_dir(PROJECT) / "pipe.md");
    tolvane::testing::PipeCalls calls(pipe);
    // Opening a pipe for reading normally blocks until a writer appears, so a plain call could
    // hang the whole test. The time limit turns that into an empty result, which is checked before
    // the answer itself.
    const auto refused =
        calls.within(1s, [&] { return index_file(indexer(), PROJECT, "pipe.md"); });
    ASSERT_TRUE(refused.has_value()) << "no answer within a second";
    ASSERT_FALSE(*refused);
    EXPECT_EQ(refused->error(),
              "failed to read pipe.md: pipe.md is a named pipe, not a regular file");
    EXPECT_TRUE(pipe.still_there());

    // A second call, made while the pipe is still in the folder, shows that the refusal left
    // nothing blocked that other documents need.
    write("after.md", "Words after the pipe.\n");
    const auto indexed =
        calls.within(1s, [&] { return index_file(indexer(), PROJECT, "after.md"); });
    ASSERT_TRUE(indexed.has_value()) << "another file held";
    EXPECT_TRUE(*indexed) << indexed->error();
}

TEST_F(Indexing, SearchEmbedsTheQueryAsAQuestionAndABlankOneIsAnsweredAtOnce) {
    // Seven one-chunk passages are enough to fill a default answer, so the size check below tests
    // the limit and not a shortage of documents.
    for (int i = 0; i < 7; ++i) write(std::to_string(i) + ".md", "Passage " + std::to_string(i));
    ASSERT_TRUE(index_project(indexer(), PROJECT));

    auto hits = rag_search(indexer(), PROJECT, "Passage 3", std::nullopt, std::nullopt);
    ASSERT_TRUE(hits) << hits.error();
    EXPECT_EQ(hits->size(), DEFAULT_TOP_K);
    // The true in the recorded call marks the text as a query rather than a passage to store.
    EXPECT_EQ(m_model->calls().back(), (FakeEmbedder::Call{"Passage 3", true}));
    auto two = rag_search(indexer(), PROJECT, "Passage 3", std::string("file"), 2);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->size(), 2u);

    // Blank: no embedding, no loading (an idle engine would refuse to load).
    m_state.status->set(status::Idle{}, Announce::No);
    const std::size_t calls = m_model->calls().size();
    // U+3000 is the ideographic space, three bytes in UTF-8, so a check for ASCII blanks alone
    // would take this query for text and go on to the idle engine.
    auto blank = rag_search(indexer(), PROJECT, " \t\u3000 ", std::nullopt, std::nullopt);
    ASSERT_TRUE(blank) << blank.error();
    EXPECT_TRUE(blank->empty());
    EXPECT_EQ(m_model->calls().size(), calls);
}

TEST_F(Indexing, ReindexingSkipsUnchangedTextAndRemovesTextThatChunksToNothing) {
    std::atomic<bool> abort{false};
    std::atomic<bool> shutting_down{false};
    // The flags are seen through this object as they change: the test raises shutting_down after
    // building it and expects the next call to stop.
    const StopFlags stop{abort, shutting_down};
    FakeEmbedder& model = *m_model;
    // reindex_file is handed the text directly, so no a.md has to exist in the project folder.
    ASSERT_EQ(*reindex_file(PROJECT, "a.md", "Some text.", model, stop), 1u);
    auto db = open_knowledge_db(PROJECT);
    // Reads the one metadata row there is, a.md being the only source, to tell whether a call
    // rewrote it.
    auto stamp = [&db] {
        auto row = db->prepare("SELECT last_indexed_at FROM index_metadata");
        (void)row->step();
        return row->column_text(0);
    };
    const std::string first = stamp();
    EXPECT_EQ(*reindex_file(PROJECT, "a.md", "Some text.", model, stop), 0u);
    EXPECT_EQ(stamp(), first);

    // A stop raised before the first chunk writes nothing: the old rows stay.
    shutting_down.store(true);
    // A shutdown gives the same error text as a user's abort, so callers cannot tell the two apart
    // by the message.
    auto stopped = reindex_file(PROJECT, "a.md", "New text.", model, stop);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error(), "Indexing aborted");
    EXPECT_EQ(indexed_files(), (std::vector<std::string>{"a.md"}));
    shutting_down.store(false);

    // Zero has two meanings: unchanged text leaves the rows alone, as above, while text that
    // yields no chunks deletes the source's rows and metadata.
    EXPECT_EQ(*reindex_file(PROJECT, "a.md", "  \n\n ", model, stop), 0u);
    EXPECT_TRUE(indexed_files().empty());
}

TEST_F(Indexing, AbortIndexingRaisesTheFlagAndLogs) {
    ManagedState managed;
    // The command finds its state through ManagedState, so this test registers a state of its own
    // and checks the flag there, not on the fixture's m_state.
    auto state = std::make_shared<embedding::EmbeddingState>();
    managed.manage(state);
    tolvane::testing::CapturedLog log("info");
    auto reply = tolvane::testing::call_command(
        tolvane::testing::command_named(command_table(), "abort_indexing"), "{}", managed);
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.text, "null");
    EXPECT_TRUE(state->indexing_abort->load());
    EXPECT_NE(log.text().find("[INFO] [embedding] abort_indexing requested"), std::string::npos)
        << log.text();
}

}  // namespace
}  // namespace tolvane::knowledge
