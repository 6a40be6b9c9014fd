#include "project/document_watch.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "file_store_fixture.hpp"
#include "project/dirty_timestamps.hpp"
#include "project/file_contents.hpp"

namespace tolvane::project::files {
namespace {

using namespace std::chrono_literals;

// The announcements in the order they came, and a wait for the next one.
class Announcements {
public:
    TextResult<void> record(const DocumentFileChanged& change) {
        const std::lock_guard lock(m_mutex);
        m_seen.push_back(change.project_id + "/" + change.file_path);
        m_arrived.notify_all();
        return {};
    }

    std::size_t count() {
        const std::lock_guard lock(m_mutex);
        return m_seen.size();
    }

    // Those from the `start`th on, up to the first of `last` among them (which is left
    // out); waits a few seconds at most for it to come.
    std::vector<std::string> until(std::size_t start, const std::string& last) {
        std::unique_lock lock(m_mutex);
        auto end = [&] { return std::find(m_seen.begin() + start, m_seen.end(), last); };
        m_arrived.wait_for(lock, 5s, [&] { return end() != m_seen.end(); });
        EXPECT_NE(end(), m_seen.end()) << last << " was not announced";
        return {m_seen.begin() + start, end()};
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<std::string> m_seen;
};

class DocumentWatchTest : public FileStoreTest {
protected:
    void SetUp() override {
        FileStoreTest::SetUp();
        set_document_change_emitter(
            [this](const DocumentFileChanged& change) { return m_announced.record(change); });
        // Both are written before either is watched: the watch follows their folder.
        for (const char* name : {"story.md", "other.md"}) write(name, "The first line.\n");
        for (const char* name : {"story.md", "other.md"})
            ASSERT_TRUE(watch_document_file(id, name));
    }

    void TearDown() override {
        for (const char* name : {"story.md", "other.md"}) (void)unwatch_document_file(id, name);
        set_document_change_emitter({});
    }

    // What was announced up to a change of other.md made after `step`: the watch reads
    // its events in order, so every change of the step has been dealt with by then.
    std::vector<std::string> announced_after(const std::function<void()>& step) {
        const std::size_t start = m_announced.count();
        step();
        m_sentinels += 1;
        write("other.md", "Another line " + std::to_string(m_sentinels) + ".\n");
        return m_announced.until(start, "p1/other.md");
    }

private:
    Announcements m_announced;
    int m_sentinels = 0;
};

namespace fs = std::filesystem;

struct WatchCase {
    const char* name;
    // Done to project p1, whose folder it is given.
    std::function<void(const fs::path& project)> step;
    std::vector<std::string> announced;
};

const WatchCase CASES[] = {
    {"AnotherProgramAppends",
     [](const fs::path& project) {
         std::FILE* file = std::fopen((project / "story.md").c_str(), "a");
         ASSERT_NE(file, nullptr);
         std::fputs("An outside line.\n", file);
         std::fclose(file);
     },
     {"p1/story.md"}},
    {"AnotherProgramReplacesTheFileByARename",
     [](const fs::path& project) {
         testing::write_file(project / ".story.md.swp", "Rewritten elsewhere.\n");
         fs::rename(project / ".story.md.swp", project / "story.md");
     },
     {"p1/story.md"}},
    {"AWriteThatLeavesTheSameText",
     [](const fs::path& project) {
         testing::write_file(project / "story.md", "The first line.\n");
     },
     {}},
    {"TheStoreWritesTheText",
     [](const fs::path&) { ASSERT_TRUE(update_file_content("p1", "story.md", "Mine.\n")); },
     {}},
    {"TheStoreSavesTheDocumentWithItsSidecar",
     [](const fs::path&) {
         DirtyTimestamps activity;
         ASSERT_TRUE(save_file_with_dual_format("p1", "story.md", R"({"type":"doc","content":[]})",
                                                "Mine.\n", activity));
     },
     {}},
    {"AChangeOfAFileNobodyWatches",
     [](const fs::path& project) { testing::write_file(project / "notes.md", "Unwatched.\n"); },
     {}},
    // Reading it would wait for a writer that never comes, and the watch with it.
    {"AnotherProgramWritesANamedPipeBesideIt",
     [](const fs::path& project) {
         const fs::path pipe = project / "pipe";
         ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
         const int end = ::open(pipe.c_str(), O_RDWR);
         ASSERT_GE(end, 0);
         ::close(end);
     },
     {}},
};

class DocumentWatchCases : public DocumentWatchTest,
                           public ::testing::WithParamInterface<WatchCase> {};

TEST_P(DocumentWatchCases, AnnouncesOnlyWhatAnotherProgramChanged) {
    EXPECT_EQ(announced_after([&] { GetParam().step(project()); }), GetParam().announced);
}

INSTANTIATE_TEST_SUITE_P(Changes, DocumentWatchCases, ::testing::ValuesIn(CASES),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(DocumentWatchTest, FollowsTheFileUntilItsLastWatchEnds) {
    ASSERT_TRUE(watch_document_file(id, "story.md"));
    ASSERT_TRUE(unwatch_document_file(id, "story.md"));
    EXPECT_EQ(announced_after([&] { write("story.md", "Still watched.\n"); }),
              std::vector<std::string>{"p1/story.md"});
    ASSERT_TRUE(unwatch_document_file(id, "story.md"));
    EXPECT_EQ(announced_after([&] { write("story.md", "No longer watched.\n"); }),
              std::vector<std::string>{});
}

TEST_F(DocumentWatchTest, RefusesAPathOutsideTheProject) {
    auto refused = watch_document_file(id, "../elsewhere.md");
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().message.empty());
}

}  // namespace
}  // namespace tolvane::project::files
