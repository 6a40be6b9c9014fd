// A project's database on a nearly full ext4 disk: a create, an opening, a
// save and the settings read each answer, the reads with what they read and
// the writes with the full-disk record where the disk has no room for them,
// and the application stays up. SQLite maps the
// shared-memory index of a WAL database; on a small ext4 (1 KiB blocks) a
// mapped page can lack the blocks behind it, and touching it then killed the
// process with SIGBUS. Each call runs in a child process, so that such a death
// fails its own case, named by its signal.
//
// Needs root (these machines run the tests as root), mkfs.ext4 and loop
// devices; without them every case is skipped and says which is missing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "infra/rejection.hpp"
#include "infra/result.hpp"
#include "project/dirty_timestamps.hpp"
#include "project/file_contents.hpp"
#include "project/project_settings.hpp"
#include "project/projects.hpp"
#include "project/tree_ui_state.hpp"
#include "support/answer_in_child.hpp"
#include "support/ext4_disk.hpp"
#include "support/scoped_env.hpp"

namespace tolvane::project {
namespace {

constexpr std::size_t DISK_BYTES = 24 << 20;
constexpr std::string_view ANSWERED = "answered";
constexpr std::string_view DOCUMENT = "ch1.md";

// What the page learns from a call: that it answered, or the record of its
// refusal (its text when it has none).
std::string answer_of(const Rejection& rejection) {
    return rejection.record.value_or(rejection.message);
}
template <class T>
std::string answer_of(const KindedResult<T>& result) {
    return result ? std::string(ANSWERED) : answer_of(result.error());
}
template <class T>
std::string answer_of(const Result<T>& result) {
    return result ? std::string(ANSWERED) : answer_of(display_rejection(result.error()));
}

std::string save_document(const std::string& project_id, const std::string& text) {
    DirtyTimestamps activity;
    return answer_of(files::save_file_with_dual_format(
        project_id, DOCUMENT, R"({"type":"doc","content":[]})", text, activity));
}

// A read needs no room on the disk, so it answers what it read; a write may
// answer that the disk is full.
enum class Writes { No, Yes };

struct Call {
    const char* name;
    Writes writes;
    // Runs on a disk that already holds one project with one document.
    std::function<std::string(const std::string& project_id)> run;
};

const Call CALLS[] = {
    {"Create", Writes::Yes,
     [](const std::string&) { return answer_of(create_project("Second", "user-1")); }},
    // What the page reads when it opens a project: its record and its tree's state.
    {"Open", Writes::No,
     [](const std::string& id) {
         if (auto project = get_project(id); !project) return answer_of(project);
         return answer_of(get_tree_state(id));
     }},
    {"Save", Writes::Yes,
     [](const std::string& id) { return save_document(id, "# Dawn\n\nA longer day."); }},
    {"SettingsRead", Writes::No,
     [](const std::string& id) { return answer_of(load_project_settings(id)); }},
};

struct Row {
    const Call* call;
    std::size_t free_kib;
};

std::string name_of(const Row& row) {
    return fmt::format("{}At{}KiB", row.call->name, row.free_kib);
}

void PrintTo(const Row& row, std::ostream* out) {
    *out << name_of(row);
}

class NearlyFullExt4 : public ::testing::TestWithParam<Row> {};

TEST_P(NearlyFullExt4, EveryCallAnswersAndTheProcessLives) {
    const Row row = GetParam();
    auto disk = testing::Ext4Disk::mount(DISK_BYTES);
    if (!disk) GTEST_SKIP() << "needs a loop-mounted ext4 disk: " << disk.error();
    const testing::ScopedEnv data{"TOLVANE_DATA_DIR", (*disk)->path().string()};
    // The project and its document, saved by a run of the application that
    // has ended: none of its connections is open.
    const auto project = create_project("Film", "user-1");
    ASSERT_TRUE(project) << project.error().message;
    ASSERT_EQ(save_document(project->id, "# Dawn"), ANSWERED);

    const std::size_t free_bytes = row.free_kib << 10;
    (*disk)->leave_free(free_bytes);
    ASSERT_EQ((*disk)->free_bytes(), free_bytes) << "the disk could not be filled to the byte";

    const std::string answer = testing::answer_in_child([&] { return row.call->run(project->id); });
    if (row.call->writes == Writes::Yes) {
        EXPECT_THAT(answer, ::testing::AnyOf(std::string(ANSWERED),
                                             std::string(Rejection::FULL_DISK_RECORD)));
    } else {
        EXPECT_EQ(answer, ANSWERED);
    }
}

std::vector<Row> rows() {
    std::vector<Row> all;
    for (const Call& call : CALLS) {
        for (const std::size_t free_kib : {8, 10, 12, 16, 20}) all.push_back({&call, free_kib});
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(FreeKiB, NearlyFullExt4, ::testing::ValuesIn(rows()),
                         [](const auto& param_info) { return name_of(param_info.param); });

}  // namespace
}  // namespace tolvane::project
