#pragma once
// Rounding as fixed-notation text does it: the digits nearest to the exact
// double (an exact half to the even digit), read back to the nearest double.
// So 12.35, stored just below the half, gives 12.3. Pure; any thread.

namespace tolvane::figcount {

double round_to(double value, int decimals);

}  // namespace tolvane::figcount
