// The issue archive (quorbin4.dat) and its two decoders.
//
// The archive is read from its end: a 14-byte trailer whose last four bytes
// hold the entry count, the 27-byte directory entries in front of it (entry 0
// next to the trailer), and the entries' data wherever the directory points.
// Entries are stored plain, LZSS- or LZARI-compressed.
//
// One entry is loaded at a time into `loaded_entry`. Every load checks what it
// reads: a load that fails leaves no entry loaded, writes nothing outside the
// entry's buffer, and says why in archive_error_message().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t archive_trailer_size = 14;
inline constexpr uint32_t archive_entry_size = 27;
inline constexpr uint32_t archive_name_field_size = 13;

inline constexpr uint16_t method_stored = 0;
inline constexpr uint16_t method_lzss = 1;
inline constexpr uint16_t method_lzari = 2;

struct ArchiveTrailer {
    uint8_t unused[10];   // never examined
    int32_t entry_count;  // taken as a signed number
};

struct ArchiveEntry {
    char name[archive_name_field_size];  // NUL-terminated within the field
    uint32_t distance;                   // data begin this many bytes before the end of the file
    uint32_t stored_size;                // bytes of data in the archive
    uint32_t unpacked_size;              // bytes the entry yields
    uint16_t method;                     // method_stored, method_lzss or method_lzari
};

enum class ArchiveError {
    none,
    cannot_open,     // the archive file cannot be opened
    read_failed,     // a read of the archive failed or fell short
    too_short,       // the file is shorter than its trailer
    bad_count,       // the entry count is negative or larger than the file can hold
    bad_name,        // a directory entry's name has no NUL within its field
    not_found,       // no directory entry has the name asked for
    outside_file,    // the entry's data lie outside the file
    size_mismatch,   // a stored entry whose stored and unpacked sizes differ
    unknown_method,  // a method other than 0, 1 or 2
    no_memory,       // the entry's buffer cannot be allocated
    stream_short,    // the compressed stream ends before it yields the unpacked size
    stream_overrun,  // the compressed stream would write past the unpacked size
    length_mismatch, // an LZARI stream's length header differs from the unpacked size
};

// Reader state.
extern const char* archive_name;      // the name handed to the engine at start-up (pointer kept, not copied)
extern char* archive_name_copy;       // private heap copy, replaced at every load
extern ArchiveTrailer archive_trailer;
extern ArchiveEntry found_entry;
extern uint8_t* loaded_entry;         // the entry loaded last, or nullptr
extern uint32_t loaded_entry_size;

extern ArchiveError archive_error;    // why the last failed operation failed

// Loads the entry called `name` into a new `loaded_entry` (freeing the previous
// one first) and sets `loaded_entry_size`. False on any failure; then no entry
// is loaded and archive_error_message() names the file, the entry and the fault.
bool archive_load(const char* name);

// Replaces archive_name_copy by a fresh heap copy of `name`.
void archive_set_name(const char* name);

// Looks `name` up in the directory (the first match from the end of the file
// wins) and leaves it in found_entry. Returns its unpacked size; on failure
// sets archive_error and returns 0.
uint32_t archive_find_entry(const char* name);

// Reads found_entry's data into `buffer` (found_entry.unpacked_size bytes) by
// its method. False on failure (archive_error says why).
bool archive_read_entry(uint8_t* buffer);

// Frees loaded_entry if it holds an entry.
void archive_free_entry();

// One line for the user: "quorbin4.dat: entry \"title.dat\" not found".
std::string archive_error_message();

// The whole directory, entry 0 first (for the packer's listing). False on
// failure (archive_error says why).
bool archive_read_directory(std::vector<ArchiveEntry>& entries);

// ---------------------------------------------------------------------------
// The decoders' byte source, byte sink and ring, shared by LZSS and LZARI.

enum class LzFault {
    none,
    overrun,          // a byte would have gone past the end of the output buffer
    cut_short,        // LZARI: the stream asked for far more bytes than it holds
    length_mismatch,  // LZARI: the length header differs from the output buffer's size
};

inline constexpr int lz_ring_size = 4096;

extern const uint8_t* lz_source;   // the entry's stored data
extern uint32_t lz_source_count;   // reads made since the source was set
extern uint32_t lz_source_limit;   // the entry's stored size
extern uint8_t* lz_output;         // the buffer being filled
extern uint32_t lz_output_pos;     // bytes written so far
extern uint32_t lz_output_limit;   // the buffer's size: no byte is written at or past it
extern LzFault lz_fault;
extern uint8_t lz_ring[lz_ring_size + 59];

// The next byte of the entry's data (0..255), or -1 once the stored size has
// been read (every call counts as a read, the ones that yield -1 included).
inline int lz_get_byte() {
    if (lz_source_count >= lz_source_limit) {
        if (lz_source_count != UINT32_MAX) ++lz_source_count;  // counts reads past the end, never wraps
        return -1;
    }
    return lz_source[lz_source_count++];
}

// Appends one byte to the output; a byte that does not fit sets lz_fault.
inline void lz_put_byte(int byte) {
    if (lz_output_pos >= lz_output_limit) {
        lz_fault = LzFault::overrun;
        return;
    }
    lz_output[lz_output_pos++] = static_cast<uint8_t>(byte);
}

// Copies a match of `length` bytes from ring index `start` to the output and
// to the ring at index r (advancing r), byte for byte as if each byte were
// read after the ones before it had been written: a match that overlaps the
// bytes it writes repeats them.
void lz_copy_match(uint32_t& r, uint32_t start, uint32_t length);

// Sets the byte source (`stored_size` bytes at `stream`) and the sink
// (`buffer` of `buffer_size` bytes), clears lz_fault.
void lz_set_streams(const uint8_t* stream, uint32_t stored_size, uint8_t* buffer, uint32_t buffer_size);

// LZSS: 4,096-byte ring, 18-byte look-ahead, threshold 2, flag bits from the
// least significant bit, match positions absolute ring indices.
void lzss_unpack(const uint8_t* stream, uint8_t* buffer, uint32_t stored_size, uint32_t buffer_size);
void lzss_decode();

// ---------------------------------------------------------------------------
// LZARI: 4,096-byte ring, 60-byte look-ahead, threshold 2, 17-bit arithmetic
// code register, adaptive symbol model, fixed position model; the stream
// begins with its decoded length as a big-endian 32-bit number.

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
