// Whole files as bytes, and the cap that stops an oversized file while it is read.

#include <gtest/gtest.h>

#include <string>

#include "infra/file_bytes.hpp"
#include "support/temp_dir.hpp"

namespace tolvane {
namespace {

TEST(ReadFileBytes, ReadsEveryByteUpToTheLimit) {
    testing::TempDir dir;
    // Larger than one read, with bytes that are no text.
    std::string bytes(200 * 1024, 'x');
    bytes[7] = '\0';
    bytes[100000] = '\xff';
    testing::write_file(dir / "blob", bytes);

    const auto unlimited = read_file_bytes(dir / "blob");
    ASSERT_TRUE(unlimited) << unlimited.error().message();
    EXPECT_EQ(*unlimited, bytes);
    const auto exact = read_file_bytes(dir / "blob", bytes.size());
    ASSERT_TRUE(exact) << exact.error().message();
    EXPECT_EQ(exact->size(), bytes.size());

    const auto over = read_file_bytes(dir / "blob", bytes.size() - 1);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().kind(), IoErrorKind::FileTooLarge);
    EXPECT_EQ(over.error().message(), "file is larger than 204799 bytes");
}

TEST(ReadFileBytes, ReportsTheSystemError) {
    testing::TempDir dir;
    const auto missing = read_file_bytes(dir / "absent");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "No such file or directory (os error 2)");
    const auto folder = read_file_bytes(dir.path());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().kind(), IoErrorKind::IsADirectory);
}

}  // namespace
}  // namespace tolvane
