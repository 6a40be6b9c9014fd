#pragma once
// Peak memory of a piece of work, for tests that bound what an input costs.
// The address sanitizer's allocator keeps freed memory in quarantine, so such
// tests skip under it.

#include <chrono>
#include <functional>

namespace tolvane::testing {

// The peak of resident memory while `work` runs, above what was resident before.
long long peak_resident_growth(const std::function<void()>& work);

// What is resident after `work` ran above what was resident before: what it
// kept, or what the allocator kept of what it freed.
long long resident_growth(const std::function<void()>& work);

// The same for work that gives memory back on another thread after it has
// returned: what is resident once it came under `bound`, or after `patience`.
long long resident_growth_settled(const std::function<void()>& work, long long bound,
                                  std::chrono::milliseconds patience);

}  // namespace tolvane::testing
