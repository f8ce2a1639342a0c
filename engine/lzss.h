// LZSS decoder: 4,096-byte ring, 18-byte look-ahead, threshold 2, flag bits
// from the least significant bit, match positions absolute ring indices.
#pragma once

#include <cstdint>

#include "engine/lz_stream.h"

// Decodes the `stored_size` bytes at `stream` into `buffer` of `buffer_size`
// bytes; lz_output_pos and lz_fault say what came of it.
void lzss_unpack(const uint8_t* stream, uint8_t* buffer, uint32_t stored_size, uint32_t buffer_size);
// Decodes one stream from the byte source into the sink, until the source
// ends or a byte would not fit.
void lzss_decode();
