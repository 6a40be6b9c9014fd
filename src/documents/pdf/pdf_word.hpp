#pragma once
// A word of a PDF page as the text extractor reports it: its text and where
// it sits on the page.

#include <string>

namespace tolvane::documents {

struct PdfWord {
    std::string text;  // UTF-8
    // The bounding box in points, x from the left edge, y downward from the top.
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    // The extractor saw a space after the word on its line.
    bool space_after = false;
};

}  // namespace tolvane::documents
