/*
 * Cleans extracted PDF lines at two levels. remove_running_lines compares whole pages with each
 * other and relies on the after_gap flags set by the layout step, while keep_pdf_line and
 * append_paragraph_line judge and join single lines as paragraphs are built.
 */
#include "documents/pdf/pdf_line_cleanup.hpp"

#include <array>
#include <map>

#include "documents/fountain_text.hpp"
#include "infra/regex.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::documents {

namespace {

constexpr std::array<std::string_view, 2> SITE_DOMAINS = {"gutenberg.org", "pgdp.net"};
constexpr std::size_t PAGE_COUNTER_MAX_BYTES = 8;
constexpr int RUNNING_LINE_MIN_PAGES = 2;

// The line as it repeats from page to page: page numbers vary, the rest does not.
std::string running_key(std::string_view line) {
    static const regex::Regex digits = regex::Regex::compile_constant("[0-9]+");
    // A whole run of digits becomes one "#", so "Page 9" and "Page 10" share the key "Page #".
    return digits.replace_all(trim_unicode_space(line),
                              [](const regex::Match&, std::string& out) { out.push_back('#'); });
}

bool has_header(const std::vector<PdfLine>& page) {
    // The flag sits on the line below a gap, so the second line tells whether the first stands
    // apart.
    return page.size() >= 2 && page[1].after_gap;
}
// The line below a header's gap is body text, never also a footer.
bool has_footer(const std::vector<PdfLine>& page) {
    return page.size() >= (has_header(page) ? 3u : 2u) && page.back().after_gap;
}

}  // namespace

void remove_running_lines(std::vector<std::vector<PdfLine>>& pages) {
    if (pages.size() < 2) return;
    std::map<std::string, int> headers;
    std::map<std::string, int> footers;
    for (const auto& page : pages) {
        if (has_header(page)) ++headers[running_key(page.front().text)];
        if (has_footer(page)) ++footers[running_key(page.back().text)];
    }
    // Removal waits until every page is counted. Both answers are fixed before either line goes,
    // because has_header and has_footer read the page's size and flags, which a removal changes.
    for (auto& page : pages) {
        const bool drop_header =
            has_header(page) && headers[running_key(page.front().text)] >= RUNNING_LINE_MIN_PAGES;
        const bool drop_footer =
            has_footer(page) && footers[running_key(page.back().text)] >= RUNNING_LINE_MIN_PAGES;
        if (drop_footer) page.pop_back();
        if (drop_header && !page.empty()) page.erase(page.begin());
    }
}

bool keep_pdf_line(std::string_view line) {
    static const regex::Regex page_counter =
        regex::Regex::compile_constant(R"(^\+?[0-9]+/\+?[0-9]+$)");
    const std::string_view t = trim_unicode_space(line);
    // The size limit spares longer fractions: "123/456" is 7 bytes and is dropped, "1234/5678" is
    // 9 and stays.
    if (t.size() < PAGE_COUNTER_MAX_BYTES && page_counter.is_match(t)) return false;
    for (const std::string_view domain : SITE_DOMAINS) {
        if (t.find(domain) != std::string_view::npos) {
            return t.find("AM") == std::string_view::npos &&
                   t.find("PM") == std::string_view::npos && !t.starts_with("http");
        }
    }
    return true;
}

void append_paragraph_line(std::string& paragraph, std::string_view line) {
    if (paragraph.ends_with('-')) {
        paragraph.pop_back();
    } else {
        paragraph.push_back(' ');
    }
    paragraph.append(line);
}

}  // namespace tolvane::documents
