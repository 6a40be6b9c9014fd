// The PDF import through the dispatcher: the file is read off the window's
// thread, so a synchronous command is answered while an import still runs.

#include <gtest/gtest.h>

#include <future>
#include <string>

#include <nlohmann/json.hpp>

#include "dispatch_harness.hpp"
#include "infra/paths.hpp"
#include "support/temp_dir.hpp"
#include "support/test_generators.hpp"

namespace tolvane::app {
namespace {

using nlohmann::json;
using testing::DispatchHarness;
using testing::PendingReply;
using testing::Reply;

TEST(PdfImportDispatch, TheWindowsCommandsAreAnsweredWhileAPdfIsRead) {
    DispatchHarness harness;
    const Reply created = harness.call("create_project", R"({"name":"Film","userId":"u"})");
    ASSERT_TRUE(created.ok) << created.text;
    const std::string id = json::parse(created.text)["id"];
    tolvane::testing::TempDir sources;
    const auto layout = sources.path() / "scene.json";
    const auto pdf = sources.path() / "scene.pdf";
    tolvane::testing::write_file(
        layout,
        R"({"pages":[{"texts":[{"x":72,"y":100,"size":12,"text":"The harbour at dawn."}]}]})");
    tolvane::testing::run_generator("make_pdf.py", {layout.string(), pdf.string()});

    // Every blocking worker waits on the gate, so the import cannot finish before it opens.
    std::promise<void> gate;
    const std::shared_future<void> opened = gate.get_future().share();
    for (int worker = 0; worker < 2; ++worker)
        harness.runtime().spawn_blocking([opened] { opened.wait(); });

    const PendingReply import = harness.start(
        "import_pdf_to_markdown",
        json{{"projectId", id}, {"sourcePath", pdf.string()}, {"destinationName", "Scene"}}.dump());
    const Reply speech = harness.call("get_tts_content", R"({"content":"Go @potion."})");
    EXPECT_TRUE(speech.ok) << speech.text;
    EXPECT_EQ(speech.text, R"("Go potion.")");
    EXPECT_FALSE(import.answered());

    gate.set_value();
    const Reply imported = import.wait();
    ASSERT_TRUE(imported.ok) << imported.text;
    EXPECT_EQ(imported.text, R"("Scene.md")");
    EXPECT_EQ(tolvane::testing::read_file(paths::project_dir(id) / "Scene.md"),
              "The harbour at dawn.\n");
}

}  // namespace
}  // namespace tolvane::app
