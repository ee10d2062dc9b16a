#pragma once
// How the load targets read their inputs.

#include <cstddef>
#include <cstdint>

#include "table_file/read_sizes.h"

// The window of blocks for most inputs, in blocks of 1 to 300 bytes, so that
// small inputs take the ways of large files; the others are read whole. Both
// chosen by the input's bytes, so that a run repeats.
inline void ChooseReadingSizes(const uint8_t* data, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    table_file_reading::Sizes sizes;
    sizes.block = 1 + h % 300;
    if ((h >> 16) % 4 != 0) sizes.windowFrom = 0;
    table_file_reading::SetSizes(sizes);
}
