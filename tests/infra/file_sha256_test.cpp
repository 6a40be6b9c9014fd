#include "infra/file_sha256.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "infra/crypto/digest.hpp"
#include "support/temp_dir.hpp"

namespace tolvane {
namespace {

using testing::TempDir;
using testing::write_file;

// Lengths around the 8 KiB read buffer, where a streamed hash goes wrong first.
TEST(FileSha256, StreamsFilesOfAnyLength) {
    TempDir dir;
    for (const std::size_t size : {std::size_t{0}, std::size_t{8191}, std::size_t{8192},
                                   std::size_t{8193}, std::size_t{3 * 8192 + 5}}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
        write_file(dir / "f.bin", bytes);
        const auto digest = file_sha256(dir / "f.bin");
        ASSERT_TRUE(digest.has_value()) << size;
        EXPECT_EQ(*digest, crypto::lower_hex(crypto::digest_bytes(crypto::sha256(bytes)))) << size;
    }
}

TEST(FileSha256, TellsAFailedOpenFromAFailedRead) {
    TempDir dir;
    const auto missing = file_sha256(dir / "absent.onnx");
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().opening);
    EXPECT_EQ(missing.error().error.message(), "No such file or directory (os error 2)");
    std::filesystem::create_directories(dir / "folder.onnx");
    const auto folder = file_sha256(dir / "folder.onnx");
    ASSERT_FALSE(folder.has_value());
    EXPECT_FALSE(folder.error().opening);
    EXPECT_EQ(folder.error().error.message(), "Is a directory (os error 21)");
}

}  // namespace
}  // namespace tolvane
