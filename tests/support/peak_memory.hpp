#pragma once
// Peak memory of a piece of work, for tests that bound what an input costs.
// The address sanitizer's allocator keeps freed memory in quarantine, so such
// tests skip under it.

#include <functional>

namespace tolvane::testing {

// The peak of resident memory while `work` runs, above what was resident before.
long long peak_resident_growth(const std::function<void()>& work);

// What is resident after `work` ran above what was resident before: what it
// kept, or what the allocator kept of what it freed.
long long resident_growth(const std::function<void()>& work);

}  // namespace tolvane::testing
