// LZARI decoder: 4,096-byte ring, 60-byte look-ahead, threshold 2, 17-bit
// arithmetic code register, adaptive symbol model, fixed position model; the
// stream begins with its decoded length as a big-endian 32-bit number.
//
// The decoder's state and inner steps are visible so that each step can be
// driven from a known state.
#pragma once

#include <cstdint>

#include "engine/lz_stream.h"

inline constexpr int lzari_symbols = 314;
inline constexpr int lzari_positions = 4096;

extern uint32_t arith_low, arith_high, arith_value;
extern int bit_buffer;
extern uint32_t bit_mask;
extern uint32_t lzari_out_length;
extern uint32_t symbol_freq[lzari_symbols + 1];
extern uint32_t symbol_cum[lzari_symbols + 1];
extern uint32_t symbol_to_char[lzari_symbols + 1];
extern uint32_t position_cum[lzari_positions + 1];

// Decodes the `stored_size` bytes at `stream` into `buffer` of `buffer_size`
// bytes; lz_output_pos, lz_fault and lzari_out_length say what came of it.
void lzari_unpack(const uint8_t* stream, uint8_t* buffer, uint32_t stored_size, uint32_t buffer_size);
void lzari_decode();
int lzari_get_bit();
void lzari_start_decode();
void lzari_start_model();
int lzari_decode_char();
int lzari_decode_position();
int lzari_search_symbol(uint32_t x);
int lzari_search_position(uint32_t x);
void lzari_update_model(int symbol);
