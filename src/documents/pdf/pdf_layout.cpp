#include "documents/pdf/pdf_layout.hpp"

#include <algorithm>
#include <optional>

namespace tolvane::documents {

namespace {

// Distances in units of the page's median text height, so that the rules
// hold at any font size.
constexpr double GUTTER_HEIGHTS = 1.0;
constexpr double PARAGRAPH_GAP_HEIGHTS = 0.6;
constexpr double WORD_GAP_HEIGHTS = 0.2;
constexpr std::size_t MIN_COLUMN_LINES = 2;

using Words = std::vector<const PdfWord*>;

double center_y(const PdfWord& word) {
    return (word.top + word.bottom) / 2;
}

class PageReader {
public:
    explicit PageReader(const Words& words)
        : m_height(text_height(words)),
          m_paragraph_gap(line_gap(words) + m_height * PARAGRAPH_GAP_HEIGHTS) {}

    void read_region(Words words, bool gap_before) {
        auto bands = split_bands(words);
        if (bands.size() == 1) {
            if (auto columns = split_columns(words)) {
                read_columns(std::move(*columns), gap_before);
            } else {
                emit_lines(std::move(words), gap_before);
            }
            return;
        }
        std::size_t first = 0;
        while (first < bands.size()) {
            std::size_t end = first + 1;
            std::optional<std::vector<Words>> columns;
            if (split_columns(bands[first])) {
                Words group = bands[first];
                while (end < bands.size() && split_columns(bands[end])) {
                    Words merged = group;
                    merged.insert(merged.end(), bands[end].begin(), bands[end].end());
                    auto merged_columns = split_columns(merged);
                    if (!merged_columns) break;
                    group = std::move(merged);
                    columns = std::move(merged_columns);
                    ++end;
                }
            }
            const bool gap = first == 0 ? gap_before : true;
            if (columns) {
                read_columns(std::move(*columns), gap);
            } else {
                read_region(std::move(bands[first]), gap);
            }
            first = end;
        }
    }

    std::vector<PdfLine> take() { return std::move(m_lines); }

private:
    // A column break is no paragraph break: text runs on from the foot of one
    // column to the head of the next.
    void read_columns(std::vector<Words> columns, bool gap_before) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            read_region(std::move(columns[i]), i == 0 && gap_before);
    }

    // Words on one baseline, each line left to right, lines top to bottom.
    static std::vector<Words> group_lines(Words words) {
        std::sort(words.begin(), words.end(), [](const PdfWord* a, const PdfWord* b) {
            return a->top != b->top ? a->top < b->top : a->left < b->left;
        });
        std::vector<Words> lines;
        double line_top = 0;
        double line_bottom = 0;
        for (const PdfWord* word : words) {
            const double middle = center_y(*word);
            if (!lines.empty() && middle >= line_top && middle <= line_bottom) {
                lines.back().push_back(word);
                continue;
            }
            lines.push_back({word});
            line_top = word->top;
            line_bottom = word->bottom;
        }
        for (auto& line : lines) {
            std::sort(line.begin(), line.end(),
                      [](const PdfWord* a, const PdfWord* b) { return a->left < b->left; });
        }
        return lines;
    }

    // The horizontal extents of the region's text, split wherever a gutter
    // runs from its top to its bottom.
    std::vector<std::pair<double, double>> column_segments(Words words) const {
        std::sort(words.begin(), words.end(),
                  [](const PdfWord* a, const PdfWord* b) { return a->left < b->left; });
        std::vector<std::pair<double, double>> segments;
        for (const PdfWord* word : words) {
            if (segments.empty() ||
                word->left >= segments.back().second + m_height * GUTTER_HEIGHTS) {
                segments.emplace_back(word->left, word->right);
            } else {
                segments.back().second = std::max(segments.back().second, word->right);
            }
        }
        return segments;
    }

    std::optional<std::vector<Words>> split_columns(const Words& words) const {
        const auto segments = column_segments(words);
        if (segments.size() < 2) return std::nullopt;
        std::vector<Words> columns(segments.size());
        for (const PdfWord* word : words) {
            std::size_t column = 0;
            while (column + 1 < segments.size() && word->left >= segments[column + 1].first)
                ++column;
            columns[column].push_back(word);
        }
        for (const auto& column : columns)
            if (group_lines(column).size() < MIN_COLUMN_LINES) return std::nullopt;
        return columns;
    }

    std::vector<Words> split_bands(Words words) const {
        std::sort(words.begin(), words.end(),
                  [](const PdfWord* a, const PdfWord* b) { return a->top < b->top; });
        std::vector<Words> bands;
        double band_bottom = 0;
        for (const PdfWord* word : words) {
            if (bands.empty() || word->top > band_bottom + m_paragraph_gap) {
                bands.push_back({word});
                band_bottom = word->bottom;
            } else {
                bands.back().push_back(word);
                band_bottom = std::max(band_bottom, word->bottom);
            }
        }
        return bands;
    }

    void emit_lines(Words words, bool gap_before) {
        bool first = true;
        for (const auto& line : group_lines(std::move(words))) {
            std::string text;
            for (std::size_t i = 0; i < line.size(); ++i) {
                if (i > 0) {
                    const PdfWord& previous = *line[i - 1];
                    if (previous.space_after ||
                        line[i]->left - previous.right > m_height * WORD_GAP_HEIGHTS)
                        text.push_back(' ');
                }
                text += line[i]->text;
            }
            m_lines.push_back({std::move(text), first && gap_before});
            first = false;
        }
    }

    static double median(std::vector<double> values) {
        const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        return *middle;
    }

    // The median word height, the unit of every distance on the page.
    static double text_height(const Words& words) {
        std::vector<double> heights;
        heights.reserve(words.size());
        for (const PdfWord* word : words) heights.push_back(word->bottom - word->top);
        return std::max(median(std::move(heights)), 1.0);
    }

    // The narrowest white space between one line and the next, so that a
    // paragraph gap means more than the leading: double-spaced text is no list
    // of one-line paragraphs. Lines that overlap (columns set off from each
    // other) count as no gap, which leaves the plain threshold.
    static double line_gap(const Words& words) {
        std::optional<double> narrowest;
        std::optional<double> previous_bottom;
        for (const auto& line : group_lines(words)) {
            double top = line.front()->top;
            double bottom = line.front()->bottom;
            for (const PdfWord* word : line) {
                top = std::min(top, word->top);
                bottom = std::max(bottom, word->bottom);
            }
            if (previous_bottom) {
                const double gap = std::max(top - *previous_bottom, 0.0);
                narrowest = std::min(narrowest.value_or(gap), gap);
            }
            previous_bottom = bottom;
        }
        return narrowest.value_or(0.0);
    }

    double m_height;
    double m_paragraph_gap;
    std::vector<PdfLine> m_lines;
};

}  // namespace

std::vector<PdfLine> reconstruct_page_lines(std::span<const PdfWord> words) {
    Words present;
    for (const PdfWord& word : words)
        if (!word.text.empty()) present.push_back(&word);
    if (present.empty()) return {};
    PageReader reader(present);
    reader.read_region(std::move(present), false);
    return reader.take();
}

}  // namespace tolvane::documents
