// The issue archive (quorbin4.dat).
//
// The archive is read from its end: a 14-byte trailer whose last four bytes
// hold the entry count, the 27-byte directory entries in front of it (entry 0
// next to the trailer), and the entries' data wherever the directory points.
// Entries are stored plain, LZSS- or LZARI-compressed (engine/lzss.h,
// engine/lzari.h).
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
