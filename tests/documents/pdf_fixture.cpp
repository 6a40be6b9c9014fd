#include "pdf_fixture.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::testing {

PdfPageLayout& PdfPageLayout::lines(double x, double y,
                                    std::initializer_list<std::string_view> lines, double leading,
                                    double size) {
    for (const auto line : lines) {
        text(x, y, line, size);
        y += leading;
    }
    return *this;
}

PdfPageLayout& PdfPageLayout::text(double x, double y, std::string_view text, double size) {
    texts.push_back({x, y, size, std::string(text)});
    return *this;
}

void make_pdf(const PdfLayout& layout, const std::filesystem::path& output) {
    nlohmann::json pages = nlohmann::json::array();
    for (const auto& page : layout.pages) {
        nlohmann::json runs = nlohmann::json::array();
        for (const auto& run : page.texts)
            runs.push_back({{"x", run.x}, {"y", run.y}, {"size", run.size}, {"text", run.text}});
        pages.push_back({{"texts", std::move(runs)}});
    }
    const nlohmann::json description = {{"pages", std::move(pages)},
                                        {"password_protected", layout.password_protected}};
    const auto description_path = output.parent_path() / (output.filename().string() + ".json");
    write_file(description_path, description.dump());
    const auto run = run_program({TOLVANE_DEBIAN_PYTHON,
                                  std::string(TOLVANE_TEST_GENERATORS_DIR) + "/make_pdf.py",
                                  description_path.string(), output.string()});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::filesystem::remove(description_path);
}

void typeset_pdf(const std::filesystem::path& ms_source, const std::filesystem::path& output) {
    // groff writes PostScript to standard output, which the runner shares with
    // standard error: -Ww keeps warnings out of it.
    const auto typeset = run_program({TOLVANE_GROFF, "-Ww", "-ms", "-Tps", ms_source.string()});
    ASSERT_EQ(typeset.exit_code, 0) << typeset.output;
    const auto postscript = output.parent_path() / (output.filename().string() + ".ps");
    write_file(postscript, typeset.output);
    const auto converted = run_program({TOLVANE_PS2PDF, postscript.string(), output.string()});
    ASSERT_EQ(converted.exit_code, 0) << converted.output;
    std::filesystem::remove(postscript);
}

}  // namespace tolvane::testing
