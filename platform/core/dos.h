// DOS file services by name in the current directory.
#pragma once

#include <cstdint>

// Creates (or empties) a file with normal attributes; a handle, or -1.
int dos_create(const char* name);
// Writes `size` bytes; the number written, or -1.
int32_t dos_write(int handle, const void* data, uint32_t size);
// 0, or -1.
int dos_close(int handle);
// Deletes a file; 0, or -1.
int dos_delete(const char* name);
