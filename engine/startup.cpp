#include "engine/startup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/archive.h"
#include "engine/issue_data.h"
#include "engine/keyboard.h"
#include "engine/page_state.h"
#include "engine/screen.h"
#include "engine/text.h"
#include "engine/tune.h"
#include "platform/core/bios.h"
#include "platform/core/dos.h"
#include "platform/core/service.h"
#include "platform/sound/sound_kit.h"

namespace {

constexpr const char* issue_archive = "quorbin4.dat";

bool tune_files_written = false;

void delete_tune_files() {
    dos_delete(tune_file_names[0]);
    dos_delete(tune_file_names[1]);
    tune_files_written = false;
}

// What the program puts back when it is ended from outside (the window
// closed, a signal) or by the sound kit's fatal error: the keyboard handler,
// text mode, and no tune file left behind.
void tidy_up() {
    keyboard_remove();
    restore_text_mode();
    if (tune_files_written) delete_tune_files();
}

[[noreturn]] void fail(int code, const char* message) {
    std::fprintf(stderr, "quorbin: %s\n", message);
    if (tune_files_written) delete_tune_files();
    archive_free_entry();
    platform_exit(code);
}

[[noreturn]] void archive_fault() { fail(exit_archive_fault, archive_error_message().c_str()); }

// Loads an entry and checks it holds at least `needed` bytes.
void load_entry(const char* name, uint32_t needed) {
    if (!archive_load(name)) archive_fault();
    if (loaded_entry_size < needed) {
        char message[200];
        std::snprintf(message, sizeof message, "%s: entry \"%s\" holds %u bytes, %u needed", archive_name, name,
                      unsigned(loaded_entry_size), unsigned(needed));
        fail(exit_archive_fault, message);
    }
}

// Every entry is read once before anything is written, so that an archive
// with a missing, short or damaged entry ends the program before a tune file
// exists. (The original read each entry only where it used it, and checked nothing.)
void check_entries() {
    const struct {
        const char* name;
        uint32_t needed;
    } entries[] = {{"mod01.xm", 0}, {"mod02.xm", 0}, {"title.dat", screen_pixels}, {"panel.dat", screen_pixels},
                   {"fontdata.dat", font_image_size}};
    for (const auto& e : entries) load_entry(e.name, e.needed);
    archive_free_entry();
}

void check_sound(int result) {
    if (result != 0) sound_fatal_error(result);
}

// Waits, polling the tune's status, until its song position reaches `position`.
void wait_for_position(uint32_t position) {
    while (tune_position < position) poll_tune_status();
}

}  // namespace

void engine_init(const char* name) {
    std::printf("Please wait...\n");
    std::fflush(stdout);
    for (uint32_t y = 0; y < font_height; ++y) font_row_offsets[y] = y * font_width;
    archive_name = name;
}

void restore_text_mode() {
    bios_set_video_mode(3);
    archive_free_entry();
}

// The original ignored every result here; a tune file that cannot be
// written ends the program with a message naming it.
void write_tune_file(const char* name) {
    const int handle = dos_create(name);
    if (handle < 0) {
        char message[200];
        std::snprintf(message, sizeof message, "cannot create %s: %s", name, std::strerror(errno));
        fail(exit_tune_file_fault, message);
    }
    tune_files_written = true;
    const int32_t written = dos_write(handle, loaded_entry, loaded_entry_size);
    const int closed = dos_close(handle);
    if (written != int32_t(loaded_entry_size) || closed != 0) {
        char message[200];
        std::snprintf(message, sizeof message, "cannot write %s: %s", name, std::strerror(errno));
        fail(exit_tune_file_fault, message);
    }
}

void play_intro() {
    upload_palette();
    present_back_buffer();
    fade_to_palette(title_palette);
    wait_for_position(2);
    fade_to_black();
    wait_for_position(3);
    upload_palette();
    copy_background();
    draw_main_menu_items();
    present_back_buffer();
    std::memset(current_palette, 0, sizeof current_palette);
    fade_to_palette(menu_palette);
    main_menu();
}

void shut_down() {
    fade_to_black();
    sound_stop_module(tune_handle);
    check_sound(sound_free_module(tune_handle));
    tune_handle = nullptr;
    keyboard_remove();
    restore_text_mode();
    sound_close();
    std::memcpy(text_screen(), exit_screen, exit_screen_size);
    delete_tune_files();
}

int quorbin_main(int, char**) {
    engine_init(issue_archive);
    platform_set_tidy_up(tidy_up);
    check_entries();

    load_entry("mod01.xm", 0);
    write_tune_file(tune_file_names[0]);
    load_entry("mod02.xm", 0);
    write_tune_file(tune_file_names[1]);
    load_entry("title.dat", screen_pixels);
    std::memcpy(back_buffer, loaded_entry, screen_pixels);
    load_entry("panel.dat", screen_pixels);
    std::memcpy(background_image, loaded_entry, screen_pixels);
    load_entry("fontdata.dat", font_image_size);
    std::memcpy(font_image, loaded_entry, font_image_size);

    sound_set_defaults();
    sound_setup_dialog();
    sound_init();

    keyboard_install();
    setup_one_shot_keys();

    check_sound(sound_load_module(tune_file_names[0], 1, nullptr, &tune_handle));
    timer_screen_sync = 0;
    timer_default_frame_rate = 6000;
    check_sound(sound_get_frame_sync(&frame_sync));
    sound_play_handle = sound_play_module(tune_handle, 0);
    check_sound(sound_start_frame_timer(frame_sync, frame_tick, nullptr, nullptr));
    check_sound(sound_set_player_callback(sound_play_handle, empty_player_callback));

    // The original also called video BIOS function 4FFFh here; nothing depends on it.
    vesa_set_mode(0x101);

    play_intro();
    shut_down();
    return 0;
}
