#pragma once
#include <cstdint>
#include <functional>

namespace sonabel {

// Called by a long operation once per processed block. `erledigt` and `gesamt` are bytes.
// The window's callback lets pending events run and renews the wait sound; a test's
// callback may count calls. Returning false asks the operation to stop early (where it
// can do so without harm); operations that cannot stop ignore it.
using Fortschritt = std::function<bool(std::int64_t erledigt, std::int64_t gesamt)>;

inline bool FortschrittMelden(const Fortschritt& fortschritt, std::int64_t erledigt,
                              std::int64_t gesamt) {
    return !fortschritt || fortschritt(erledigt, gesamt);
}

} // namespace sonabel
