#pragma once
// Small PDF files made at test time: a layout of text runs placed on pages,
// written out by tests/generators/make_pdf.py, or a groff -ms document
// typeset by groff and ps2pdf as a real typesetter lays it out.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::testing {

struct PdfTextRun {
    double x = 0;  // points from the left edge
    double y = 0;  // points from the top edge down to the baseline
    double size = 12;
    std::string text;
};

struct PdfPageLayout {
    std::vector<PdfTextRun> texts;

    // One run per line, `leading` points apart, starting at baseline y.
    PdfPageLayout& lines(double x, double y, std::initializer_list<std::string_view> lines,
                         double leading = 14, double size = 12);
    PdfPageLayout& text(double x, double y, std::string_view text, double size = 12);
};

struct PdfLayout {
    std::vector<PdfPageLayout> pages;
    bool password_protected = false;
};

// Writes the PDF of the layout to `output`; a failing generator fails the test.
void make_pdf(const PdfLayout& layout, const std::filesystem::path& output);

// Typesets the -ms source to PDF at `output`; a failing tool fails the test.
void typeset_pdf(const std::filesystem::path& ms_source, const std::filesystem::path& output);

}  // namespace tolvane::testing
