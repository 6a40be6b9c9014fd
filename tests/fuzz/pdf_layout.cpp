// The reading order of a PDF page's words, whatever positions a PDF gives
// them. The input lists a page's words one per line, as the text extractor
// reports them:
//
//   left top right bottom space-after text
//
// in points (any finite numbers: a PDF's boxes may overlap, be inverted or
// lie off the page), space-after 0 or 1, and the word's UTF-8 text. A line
// that does not read so is skipped.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/pdf/pdf_layout.hpp"
#include "documents/pdf/pdf_word.hpp"

namespace {

using tolvane::documents::PdfWord;

// The next space-separated field of `line`, taken off its front.
std::string_view take_field(std::string_view& line) {
    const std::size_t end = line.find(' ');
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end + 1);
    return field;
}

std::optional<double> finite_number(std::string_view field) {
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<PdfWord> read_word(std::string_view line) {
    PdfWord word;
    for (double* box : {&word.left, &word.top, &word.right, &word.bottom}) {
        const auto value = finite_number(take_field(line));
        if (!value) return std::nullopt;
        *box = *value;
    }
    const std::string_view space = take_field(line);
    if (space != "0" && space != "1") return std::nullopt;
    word.space_after = space == "1";
    word.text = std::string(line);
    return word;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<PdfWord> words;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (auto word = read_word(text.substr(start, end - start)))
            words.push_back(std::move(*word));
        start = end + 1;
    }
    (void)tolvane::documents::reconstruct_page_lines(words);
    return 0;
}
