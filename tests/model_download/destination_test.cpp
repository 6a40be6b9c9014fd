// Where downloads may write: the temporary names and the refusals of every
// destination that does not stay inside the ckpt folder.

#include "model_download/destination.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.hpp"

namespace tolvane::model_download {
namespace {

namespace fs = std::filesystem;

// Only the last extension is swapped, so a.tar.gz gives a.tar.tmp, and by the path rules a leading
// dot starts no extension, so .cache gains .tmp under both forms.
TEST(TemporaryNames, ReplaceTheExtensionOrAppend) {
    const struct {
        const char* dest;
        const char* replaced;
        const char* appended;
    } cases[] = {
        {"models/onnx/speech_encoder.onnx", "models/onnx/speech_encoder.tmp",
         "models/onnx/speech_encoder.onnx.tmp"},
        // Two destinations differing only in their extension share one temporary.
        {"models/onnx/speech_encoder.onnx_data", "models/onnx/speech_encoder.tmp",
         "models/onnx/speech_encoder.onnx_data.tmp"},
        {"voices/af_sky", "voices/af_sky.tmp", "voices/af_sky.tmp"},
        {".cache", ".cache.tmp", ".cache.tmp"},
        {"a.tar.gz", "a.tar.tmp", "a.tar.gz.tmp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extension_replaced_temp(c.dest), fs::path(c.replaced)) << c.dest;
        EXPECT_EQ(appended_temp(c.dest), fs::path(c.appended)) << c.dest;
    }
}

class DownloadDestination : public ::testing::Test {
protected:
    // Two links lead out of the ckpt folder into m_outside and one, inner_link, leads to a folder
    // inside it. Together they let the tests tell a refusal for where a link leads from a refusal
    // for being a link.
    void SetUp() override {
        fs::create_directories(m_ckpt / "zarozav");
        fs::create_directories(m_outside.path() / "elsewhere");
        tolvane::testing::write_file(m_outside.path() / "secret.txt", "keep");
        fs::create_directory_symlink(m_outside.path() / "elsewhere", m_ckpt / "linked_dir");
        fs::create_symlink(m_outside.path() / "secret.txt", m_ckpt / "linked_file.onnx");
        fs::create_directory_symlink(m_ckpt / "zarozav", m_ckpt / "inner_link");
    }

    tolvane::testing::TempDir m_app;
    tolvane::testing::TempDir m_outside;
    // Built from m_app, so it must stay declared after it: members are initialised in declaration
    // order.
    fs::path m_ckpt = ckpt_dir(m_app.path());
};

// Neither new/dirs nor codec exists, so a missing folder is no reason to refuse, and a dot-dot
// that comes back inside is resolved rather than rejected.
TEST_F(DownloadDestination, InsideTheFolderResolves) {
    const struct {
        std::string dest;
        fs::path expected;
    } cases[] = {
        {(m_ckpt / "zarozav/model.onnx").string(), m_ckpt / "zarozav/model.onnx"},
        {(m_ckpt / "new/dirs/m.bin").string(), m_ckpt / "new/dirs/m.bin"},
        {(m_ckpt / "zarozav/../codec/x.onnx").string(), m_ckpt / "codec/x.onnx"},
        {(m_ckpt / "inner_link/v.bin").string(), m_ckpt / "zarozav/v.bin"},
    };
    for (const auto& c : cases) {
        auto resolved = resolve_download_destination(m_ckpt, c.dest);
        ASSERT_TRUE(resolved.has_value()) << c.dest << ": " << resolved.error();
        // The expected path is made canonical too, since the temporary folder may itself be
        // reached through a link; weakly_canonical accepts a tail that does not exist yet.
        EXPECT_EQ(*resolved, fs::weakly_canonical(c.expected)) << c.dest;
    }
}

// The sibling's text begins with the whole ckpt path, so a comparison of plain strings would let
// it in. The dot-dots after a missing folder count as well: missing/.. is the ckpt folder, and two
// more steps lead to its parent's parent.
TEST_F(DownloadDestination, LeavingTheFolderIsRefused) {
    const struct {
        const char* what;
        std::string dest;
    } cases[] = {
        {"dot-dot out", (m_ckpt / "zarozav/../../tokens.enc").string()},
        {"dot-dot through a missing folder", (m_ckpt / "missing/../../../x").string()},
        {"absolute elsewhere", (m_outside.path() / "model.onnx").string()},
        {"the folder itself", m_ckpt.string()},
        {"a sibling sharing the prefix", m_ckpt.string() + "-other/model.onnx"},
        {"through a linked folder", (m_ckpt / "linked_dir/model.onnx").string()},
        {"a linked file", (m_ckpt / "linked_file.onnx").string()},
    };
    const std::string root = fs::weakly_canonical(m_ckpt).string();
    for (const auto& c : cases) {
        auto resolved = resolve_download_destination(m_ckpt, c.dest);
        ASSERT_FALSE(resolved.has_value()) << c.what << " resolved to " << resolved->string();
        // The message quotes the destination as it was given but names the folder in canonical
        // form, hence root.
        EXPECT_EQ(resolved.error(), "Invalid destination '" + c.dest +
                                        "': model files are written only inside " + root)
            << c.what;
    }
}

}  // namespace
}  // namespace tolvane::model_download
