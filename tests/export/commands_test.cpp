#include "export/commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "command/command.hpp"
#include "support/command_call.hpp"
#include "support/data_dir_project.hpp"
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
                  false, "The requested item could not be found."},
        ReplyCase{"NoFiles", R"(["p1",[],"OUT"])", false, "No files selected for export"}),
    [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace tolvane::export_
