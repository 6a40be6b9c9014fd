#pragma once
// A client failure sentence as the tables write it: "{base}" stands for the
// stand-in's address, and a sentence ending in "…" is a prefix that the
// client's own reason (a reader's or a transport's) must follow.

#include <ostream>
#include <string>

#include "shared/fault_script.hpp"

namespace tolvane::imagegen::comfy {

void expect_sentence(const std::string& got, std::string expected, const std::string& base);

// One row of a table of failures: the stand-in's fault and the sentence it
// must give.
struct FaultSentence {
    std::string what;
    standins::Fault fault;
    std::string expected;
};

inline void PrintTo(const FaultSentence& c, std::ostream* out) {
    *out << c.what;
}

}  // namespace tolvane::imagegen::comfy
