// A model download that a full disk stops answers the text it always did
// and, beside it, the record of a full disk, so the page learns the cause
// without reading the words; a download that fails for any other reason
// answers its text alone. The application directory lies on a disk too small
// for the large file, on both roads into the stream: an engine's presigned
// download and download_model_file.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "model_download/presigned_download.hpp"
#include "model_download/single_file_download.hpp"
#include "model_store.hpp"
#include "support/small_disk.hpp"

namespace tolvane::model_download {
namespace {

namespace fs = std::filesystem;
using testing::ModelStore;
using testing::pattern;
using testing::sha256_hex;
using tolvane::testing::SmallDisk;

constexpr std::size_t DISK_BYTES = 1 << 20;
const std::string LARGE = pattern(3 * DISK_BYTES);
const std::string SMALL = pattern(64 * 1024);
const std::string WRONG_DIGEST(64, 'a');
const std::string MISMATCH =
    "SHA-256 " + sha256_hex(SMALL) + " does not match the expected " + WRONG_DIGEST;
const std::optional<std::string> FULL_DISK{Rejection::FULL_DISK_RECORD};

enum class Road { Engine, SingleFile };

struct DiskCase {
    const char* name;
    Road road;
    // "large.onnx", which does not fit the disk, or "small.onnx", which fits
    // but whose digest the store names wrongly.
    const char* file;
    standins::Fault fault;  // on the file's transfer
    std::string text;
    std::optional<std::string> record;
};

class DownloadOntoSmallDisk : public ::testing::TestWithParam<DiskCase> {
protected:
    void SetUp() override {
        if (!m_disk) GTEST_SKIP() << "this process may not mount a file system";
        m_store.emplace(m_disk->path() / "app");
        m_store->put("zarozav", "onnx/large.onnx", LARGE);
        m_store->put("zarozav", "onnx/small.onnx", SMALL, WRONG_DIGEST);
        fs::create_directories(folder());
    }

    KindedResult<void> download(const DiskCase& c) {
        DownloadContext context = m_store->context();
        const std::string remote = "onnx/" + std::string(c.file);
        const fs::path dest = folder() / c.file;
        if (c.road == Road::Engine) {
            return stream_from_r2(context, "zarozav", remote, dest, {0, 100}, {});
        }
        return download_single_model_file(context, "zarozav", remote, dest.string(), {});
    }
    fs::path folder() const { return m_store->ckpt("zarozav"); }

    std::unique_ptr<SmallDisk> m_disk = SmallDisk::mount(DISK_BYTES);
    std::optional<ModelStore> m_store;
};

TEST_P(DownloadOntoSmallDisk, AnswersItsTextAndAFullDiskItsRecord) {
    const DiskCase& c = GetParam();
    m_store->cloud().faults().set("GET", "/r2/zarozav/onnx/" + std::string(c.file), c.fault);
    const KindedResult<void> done = download(c);
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().message, c.text);
    EXPECT_EQ(done.error().kind, std::nullopt);
    EXPECT_EQ(done.error().record, c.record);
    // Neither the file nor its temporary stays.
    EXPECT_TRUE(fs::is_empty(folder())) << m_store->log();
}

INSTANTIATE_TEST_SUITE_P(
    Table, DownloadOntoSmallDisk,
    ::testing::Values(
        DiskCase{"EngineFullDisk",
                 Road::Engine,
                 "large.onnx",
                 {},
                 "No space left on device (os error 28)",
                 FULL_DISK},
        DiskCase{"SingleFileFullDisk",
                 Road::SingleFile,
                 "large.onnx",
                 {},
                 "Write error: No space left on device (os error 28)",
                 FULL_DISK},
        DiskCase{"EngineNotFound",
                 Road::Engine,
                 "large.onnx",
                 {.status = 404, .body = "{}"},
                 "R2 error 404 Not Found",
                 std::nullopt},
        DiskCase{"SingleFileNotFound",
                 Road::SingleFile,
                 "large.onnx",
                 {.status = 404, .body = "{}"},
                 "R2 returned 404 Not Found",
                 std::nullopt},
        DiskCase{"EngineDigestMismatch", Road::Engine, "small.onnx", {}, MISMATCH, std::nullopt},
        DiskCase{"SingleFileDigestMismatch",
                 Road::SingleFile,
                 "small.onnx",
                 {},
                 "Checksum mismatch: " + MISMATCH,
                 std::nullopt}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace tolvane::model_download
