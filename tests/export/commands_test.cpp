#include "export/commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "command/command.hpp"
#include "support/command_call.hpp"
#include "support/data_dir_project.hpp"
#include "support/small_disk.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::export_ {
namespace {

// The zip export answers a failure with its kind's user sentence.
struct ReplyCase {
    std::string name;
    std::string input;  // OUT stands for the output path
    bool ok;
    std::string reply;  // OUT as above, SIZE for the archive's size
};

void PrintTo(const ReplyCase& row, std::ostream* out) {
    *out << row.name;
}

class ZipCommand : public ::testing::TestWithParam<ReplyCase> {
protected:
    testing::DataDirProject m_data;
};

TEST_P(ZipCommand, AnswersAsDeclared) {
    testing::write_file(m_data.project() / "a.md", "A");
    const std::string output = (m_data.data() / "a.zip").string();
    std::string arguments = R"({"input":)" + GetParam().input + "}";
    std::string reply_text = GetParam().reply;
    for (std::string* text : {&arguments, &reply_text}) {
        for (std::size_t at; (at = text->find("OUT")) != std::string::npos;) {
            text->replace(at, 3, output);
        }
    }
    const auto reply =
        testing::call_command(testing::command_named(command_table(), "export_files"), arguments);
    EXPECT_EQ(reply.count, 1);
    EXPECT_EQ(reply.ok, GetParam().ok);
    if (const std::size_t at = reply_text.find("SIZE"); at != std::string::npos) {
        reply_text.replace(at, 4, std::to_string(std::filesystem::file_size(output)));
    }
    EXPECT_EQ(reply.text, reply_text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZipCommand,
    ::testing::Values(
        ReplyCase{"OneFile", R"({"projectId":"p1","filePaths":["a.md"],"outputPath":"OUT"})", true,
                  R"({"outputPath":"OUT","fileCount":1,"fileSize":SIZE})"},
        ReplyCase{"AMissingProject", R"({"projectId":"nope","filePaths":[],"outputPath":"OUT"})",
                  false, "The requested item could not be found. This project no longer exists."},
        ReplyCase{"NoFiles", R"(["p1",[],"OUT"])", false, "No files selected for export"}),
    [](const auto& row) { return row.param.name; });

// What the writer is told when the archive cannot be written: the kind's
// sentence first, as the interface knows it, then the cause where the
// system named one the writer can act on. The answer has no kind; a full
// disk's carries its record beside the text, so the page need not read it.
struct CauseCase {
    std::string name;
    // The output path; an empty one skips the case (no disk to fill here).
    std::function<std::string(const testing::DataDirProject&, std::unique_ptr<testing::SmallDisk>&)>
        output;
    std::string answer;
    std::optional<std::string> record = std::nullopt;
};

void PrintTo(const CauseCase& row, std::ostream* out) {
    *out << row.name;
}

class ZipFailure : public ::testing::TestWithParam<CauseCase> {
protected:
    testing::DataDirProject m_data;
    std::unique_ptr<testing::SmallDisk> m_disk;
};

TEST_P(ZipFailure, AnswersTheCause) {
    testing::write_file(m_data.project() / "a.md", std::string(64 * 1024, 'A'));
    const std::string output = GetParam().output(m_data, m_disk);
    if (output.empty()) GTEST_SKIP() << "this process may not mount a file system";
    const std::string arguments =
        R"({"input":{"projectId":"p1","filePaths":["a.md"],"outputPath":")" + output + R"("}})";
    const auto reply =
        testing::call_command(testing::command_named(command_table(), "export_files"), arguments);
    EXPECT_EQ(reply.count, 1);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text, GetParam().answer);
    EXPECT_EQ(reply.kind, std::nullopt);
    EXPECT_EQ(reply.record, GetParam().record);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, ZipFailure,
    ::testing::Values(
        CauseCase{"AFullDisk",
                  [](const testing::DataDirProject&, std::unique_ptr<testing::SmallDisk>& disk) {
                      disk = testing::SmallDisk::mount(1 << 20);
                      if (!disk) return std::string();
                      disk->fill();
                      return (disk->path() / "book.zip").string();
                  },
                  "A file operation failed. Please try again. The disk is full.",
                  std::string(Rejection::FULL_DISK_RECORD)},
        // sysfs refuses new files to every user, root included.
        CauseCase{"APermissionRefused",
                  [](const testing::DataDirProject&, std::unique_ptr<testing::SmallDisk>&) {
                      return std::string("/sys/book.zip");
                  },
                  "A file operation failed. Please try again. Permission to use that file or "
                  "folder was denied."},
        // procfs has no folder of that name and makes none.
        CauseCase{"NoSuchFolder",
                  [](const testing::DataDirProject&, std::unique_ptr<testing::SmallDisk>&) {
                      return std::string("/proc/tolvane-exports/book.zip");
                  },
                  "A file operation failed. Please try again. No such file or folder."},
        CauseCase{"AFileWhereTheFolderShouldBe",
                  [](const testing::DataDirProject& data, std::unique_ptr<testing::SmallDisk>&) {
                      return (data.project() / "a.md" / "book.zip").string();
                  },
                  "A file operation failed. Please try again. A file stands where a folder is "
                  "needed."},
        // A cause the writer cannot act on keeps the sentence alone.
        CauseCase{"AFolderAtTheOutputPath",
                  [](const testing::DataDirProject& data, std::unique_ptr<testing::SmallDisk>&) {
                      std::filesystem::create_directories(data.data() / "book.zip" / "inside");
                      return (data.data() / "book.zip").string();
                  },
                  "A file operation failed. Please try again."}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace tolvane::export_
