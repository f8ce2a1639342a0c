// Plain decoders of the same two formats, written the way a C program of
// 1989 reads them: every byte through getc on a FILE stream, the model
// walked linearly, no fast paths. The benchmark runs them on the same streams
// as the engine's decoders, as the yardstick those must at least match.
#pragma once

#include <cstddef>
#include <cstdint>

// Decode `size` bytes of stream into `out` (which holds the decoded length).
void baseline_lzss_decode(const uint8_t* stream, size_t size, uint8_t* out);
void baseline_lzari_decode(const uint8_t* stream, size_t size, uint8_t* out);
