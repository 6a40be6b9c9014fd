#pragma once
// Float texts in the shortest form that reads back as the same value, laid
// out the way the interface and stored files expect: "1.0", "0.1", "1e20",
// "1.5e-7".

#include <string>

namespace tolvane::json {

// Finite values only; callers write null for the others.
void append_f64(std::string& out, double value);
void append_f32(std::string& out, float value);

// The double nearest to the float's shortest text, so that writing it as a
// double gives that text ("0.1", not "0.10000000149011612"). Finite values only.
double widened_f32(float value);

}  // namespace tolvane::json
