#pragma once
// A client failure sentence as the tables write it: "{base}" stands for the
// stand-in's address, and a sentence ending in "…" is a prefix that the
// client's own reason (a reader's or a transport's) must follow.

#include <string>

namespace tolvane::imagegen::comfy {

void expect_sentence(const std::string& got, std::string expected, const std::string& base);

}  // namespace tolvane::imagegen::comfy
