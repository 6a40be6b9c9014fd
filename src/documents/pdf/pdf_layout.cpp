#include "documents/pdf/pdf_layout.hpp"

#include <algorithm>
#include <optional>

namespace tolvane::documents {

namespace {

// Distances in units of the page's median text height, so that the rules
// hold at any font size.
constexpr double GUTTER_HEIGHTS = 1.0;
constexpr double PARAGRAPH_GAP_HEIGHTS = 0.6;
// The widest white space, beyond the narrowest gap between lines, over which
// a band without columns of its own still belongs to the columns beside it.
constexpr double COLUMN_JOIN_HEIGHTS = 2.0;
constexpr double WORD_GAP_HEIGHTS = 0.2;
constexpr std::size_t MIN_COLUMN_LINES = 2;
// The narrowest column of a set, as a share of the widest.
constexpr double MIN_COLUMN_WIDTH_SHARE = 0.5;

using Words = std::vector<const PdfWord*>;
// The horizontal extents of a region's columns, left to right.
using Segments = std::vector<std::pair<double, double>>;

double center_y(const PdfWord& word) {
    return (word.top + word.bottom) / 2;
}

double top_of(const Words& words) {
    double top = words.front()->top;
    for (const PdfWord* word : words) top = std::min(top, word->top);
    return top;
}

double bottom_of(const Words& words) {
    double bottom = words.front()->bottom;
    for (const PdfWord* word : words) bottom = std::max(bottom, word->bottom);
    return bottom;
}

// How a band's text lies about its own gutters.
enum class BandShape {
    Single,     // no gutter
    Scattered,  // gutters, but too few lines in every column: a table row, a running header
    Lopsided,   // gutters, and lines enough in some columns only
    Columns,    // lines enough in every column
};

// Words between two wide horizontal gaps, their vertical extent and shape.
struct Band {
    Words words;
    double top = 0;
    double bottom = 0;
    BandShape shape = BandShape::Single;
};

// Consecutive bands read as one set of columns, and the columns' words.
struct ColumnRun {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<Words> columns;
};

class PageReader {
public:
    explicit PageReader(const Words& words)
        : m_height(text_height(words)),
          m_paragraph_gap(line_gap(words) + m_height * PARAGRAPH_GAP_HEIGHTS),
          m_join_gap(line_gap(words) + m_height * COLUMN_JOIN_HEIGHTS) {}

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
        auto described = describe_bands(std::move(bands));
        const auto read_band = [&](std::size_t index) {
            read_region(std::move(described[index].words), index == 0 ? gap_before : true);
        };
        std::size_t unread = 0;
        std::size_t seed = 0;
        while (seed < described.size()) {
            auto run = column_run(described, unread, seed);
            if (!run) {
                ++seed;
                continue;
            }
            for (; unread < run->begin; ++unread) read_band(unread);
            read_columns(std::move(run->columns), run->begin == 0 ? gap_before : true);
            unread = seed = run->end;
        }
        for (; unread < described.size(); ++unread) read_band(unread);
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
    Segments column_segments(Words words) const {
        std::sort(words.begin(), words.end(),
                  [](const PdfWord* a, const PdfWord* b) { return a->left < b->left; });
        Segments segments;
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
        auto columns = words_by_column(words, segments);
        for (const auto& column : columns)
            if (group_lines(column).size() < MIN_COLUMN_LINES) return std::nullopt;
        return columns;
    }

    // The set of columns grown from a band with a gutter over its neighbours,
    // back to `first`. Two bands that each have columns of their own join
    // across any gap while the whole still has columns. Any other band joins
    // its neighbour across a paragraph gap at most, keeping the gutters as
    // they are: text in one column alone (a column running on below a shorter
    // one), or lines enough on one side only (a heading level with the other
    // column's text). A band with too few lines on every side (a running
    // header split over the columns, a table row) never joins, nor does a
    // line set apart by a wider gap. A set that holds such a weaker band must
    // have columns alike in width, so that short terms beside their
    // descriptions stay a list. None when the seed has too few lines on every
    // side or a column of the whole set has too few lines.
    std::optional<ColumnRun> column_run(const std::vector<Band>& bands, std::size_t first,
                                        std::size_t seed) const {
        if (bands[seed].shape != BandShape::Columns && bands[seed].shape != BandShape::Lopsided)
            return std::nullopt;
        std::size_t count = column_segments(bands[seed].words).size();
        ColumnRun run{seed, seed + 1, {}};
        Words group = bands[seed].words;
        bool all_columns = bands[seed].shape == BandShape::Columns;
        const auto joins = [&](const Band& band, const Band& neighbour, double gap) {
            Words merged = group;
            merged.insert(merged.end(), band.words.begin(), band.words.end());
            if (band.shape == BandShape::Columns && neighbour.shape == BandShape::Columns) {
                const auto columns = split_columns(merged);
                if (!columns) return false;
                count = columns->size();
            } else if (band.shape == BandShape::Scattered || gap > m_join_gap ||
                       column_segments(merged).size() != count) {
                return false;
            }
            group = std::move(merged);
            all_columns = all_columns && band.shape == BandShape::Columns;
            return true;
        };
        while (run.end < bands.size() && joins(bands[run.end], bands[run.end - 1],
                                               bands[run.end].top - bands[run.end - 1].bottom))
            ++run.end;
        while (run.begin > first && joins(bands[run.begin - 1], bands[run.begin],
                                          bands[run.begin].top - bands[run.begin - 1].bottom))
            --run.begin;
        auto columns = split_columns(group);
        if (!columns || columns->size() != count) return std::nullopt;
        if (!all_columns && !alike_in_width(column_segments(group))) return std::nullopt;
        run.columns = std::move(*columns);
        return run;
    }

    static std::vector<Words> words_by_column(const Words& words, const Segments& segments) {
        std::vector<Words> columns(segments.size());
        for (const PdfWord* word : words) {
            std::size_t column = 0;
            while (column + 1 < segments.size() && word->left >= segments[column + 1].first)
                ++column;
            columns[column].push_back(word);
        }
        return columns;
    }

    static bool alike_in_width(const Segments& segments) {
        double narrowest = segments.front().second - segments.front().first;
        double widest = narrowest;
        for (const auto& [left, right] : segments) {
            narrowest = std::min(narrowest, right - left);
            widest = std::max(widest, right - left);
        }
        return narrowest >= widest * MIN_COLUMN_WIDTH_SHARE;
    }

    std::vector<Band> describe_bands(std::vector<Words> bands) const {
        std::vector<Band> described;
        described.reserve(bands.size());
        for (auto& words : bands) {
            const BandShape shape = shape_of(words);
            const double top = top_of(words);
            const double bottom = bottom_of(words);
            described.push_back({std::move(words), top, bottom, shape});
        }
        return described;
    }

    BandShape shape_of(const Words& words) const {
        const Segments segments = column_segments(words);
        if (segments.size() < 2) return BandShape::Single;
        std::size_t full = 0;
        for (const auto& column : words_by_column(words, segments))
            if (group_lines(column).size() >= MIN_COLUMN_LINES) ++full;
        if (full == segments.size()) return BandShape::Columns;
        return full > 0 ? BandShape::Lopsided : BandShape::Scattered;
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
    double m_join_gap;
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
