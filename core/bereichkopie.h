#pragma once
// Copies bytes that an operation does not change (merging, the parts of a split, the editor's
// copies) from one open file to another inside the kernel, without a trip through user space;
// and reads and writes of a whole range at an offset.
#include <cstddef>
#include <cstdint>

namespace sonabel {

// Copies `anzahl` bytes from byte offset `von` (counted from 0) of descriptor `quelle` to
// offset `nach` of descriptor `ziel`, with copy_file_range where the file systems allow it
// and plain reads and writes otherwise. Returns the bytes copied: fewer than `anzahl` when
// the source ended early, -1 on a read or write failure.
std::int64_t BereichKopieren(int quelle, std::int64_t von, int ziel, std::int64_t nach,
                             std::int64_t anzahl);

// Reads `anzahl` bytes at byte offset `position` of `fd` into `ziel`, through short reads and
// interruptions; false when the file ends before them or a read fails.
bool GanzLesen(int fd, std::int64_t position, void* ziel, std::size_t anzahl);
// Writes `anzahl` bytes of `quelle` at byte offset `position` of `fd`, through short writes and
// interruptions; false when a write fails.
bool GanzSchreiben(int fd, std::int64_t position, const void* quelle, std::size_t anzahl);

} // namespace sonabel
