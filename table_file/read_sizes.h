#pragma once
// For tests: the sizes with which LoadTableFile reads a file, so that small
// files can take the ways of large ones (the window of blocks, a line or a
// header longer than a block). Not for the program itself, which keeps the
// sizes below.

#include <cstddef>
#include <cstdint>

namespace table_file_reading {

struct Sizes {
    // Files of this size or more are read through a window of blocks; smaller
    // ones are read whole.
    uint64_t windowFrom = uint64_t{4} << 20;
    // The bytes read at once, by the window and by the reading of a whole file.
    size_t block = size_t{1} << 20;
};

// Sets the sizes for the loads that follow; returns the ones before.
Sizes SetSizes(Sizes sizes);

}  // namespace table_file_reading
