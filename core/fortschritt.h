#pragma once
#include <cstdint>
#include <functional>

namespace sonabel {

// Called by a long operation once per processed block. `erledigt` and `gesamt` are bytes.
// A window runs the operation on a worker thread of its busy guard, which keeps the window
// answering by itself; a test's callback may count calls. The callback is called on the
// operation's thread. Returning false asks the operation to stop early (where it
// can do so without harm); operations that cannot stop ignore it.
using Fortschritt = std::function<bool(std::int64_t erledigt, std::int64_t gesamt)>;

inline bool FortschrittMelden(const Fortschritt& fortschritt, std::int64_t erledigt,
                              std::int64_t gesamt) {
    return !fortschritt || fortschritt(erledigt, gesamt);
}

} // namespace sonabel
