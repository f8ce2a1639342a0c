// The program's whole life: start-up, intro, main menu, shutdown.
#pragma once

#include <cstdint>


// The program's entry routine: returns the exit code (0 after a normal end).
int quorbin_main(int argc, char** argv);

void engine_init(const char* name);
void restore_text_mode();
void write_tune_file(const char* name);
void play_intro();
void shut_down();

// Exit codes of the program's own failures (the sound kit's end with 255).
inline constexpr int exit_archive_fault = 3;   // the archive or one of its entries cannot be read
inline constexpr int exit_tune_file_fault = 4; // a tune file cannot be written
