// The tone generator's sound output: the square wave of terminal/square_wave.h
// played through ALSA's default playback device (which PipeWire and
// PulseAudio also serve). A thread of the device's own opens the device in the
// background and feeds it in periods of a few milliseconds behind a buffer of
// about ten, so that a tone starts and stops without a lag a user would
// notice; after a quarter of a second of silence the device rests until the
// next tone. Where the program was built without ALSA, or no sound device
// answers (CI, ssh), every routine does nothing and nothing is printed.
#pragma once

#include <ctime>

// True when the program was built with ALSA.
bool SoundOutputBuiltIn();

// Starts the output thread and waits (a few seconds at most) until it has
// opened the device or found none, so that the first tone plays whole;
// nothing when it runs already. The thread takes no signals: they stay with
// the program's own thread.
void OpenSoundOutput();

// Sounds `hz` hertz from the time `at` (CLOCK_MONOTONIC) on, until the next
// change; 0 is silence. The output plays the changes a little behind their
// times, each tone for exactly its time, however late the program or the
// output thread runs (up to kSoundOutputLagMs for the program).
constexpr unsigned kSoundOutputLagMs = 100;
void SetSoundOutputTone(unsigned hz, const struct timespec& at);

// Silence at once, changes not yet played dropped. Only stores a flag, so
// it is safe in a signal handler.
void SilenceSoundOutput();

// Lets a sounding tone fade out, stops the thread and closes the device.
void CloseSoundOutput();
