// Service points. The program busy-polls: every key test, every wait for a
// frame and every status poll passes through here, and here the platform
// does what the hardware did between two instructions: it raises the
// keyboard interrupt for pending key bytes, runs the frame timer's due ticks,
// shows the screen when it changed, and, when the program is only waiting,
// sleeps until the next due event.
#pragma once

enum class ServiceKind {
    key_test,     // the program tests its keys
    frame_wait,   // the program waits for the frame counter to change
    status_poll,  // the program polls the tune's status
};

void service_point(ServiceKind kind);

// A routine the platform runs when the program is ended from outside (the
// window closed, an interrupt signal) or by a fatal error, before it exits:
// the program puts back what it changed and removes its files.
void platform_set_tidy_up(void (*tidy)());

// Ends the program from outside its normal road: runs the tidy-up routine
// (once), then platform_exit(code).
[[noreturn]] void platform_end(int exit_code);

// Ends the program: runs nothing of the program's, shows the text screen in
// the terminal, closes the window and the audio device, exits with `code`.
[[noreturn]] void platform_exit(int code);
