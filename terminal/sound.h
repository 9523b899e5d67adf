// The tone generator's sound output: the square wave of terminal/square_wave.h
// played through ALSA's default playback device (which PipeWire and
// PulseAudio also serve). A thread of the device's own opens the device in the
// background and feeds it in periods of a few milliseconds behind a buffer of
// about ten, so that a tone starts and stops without a lag a user would
// notice; after a quarter of a second of silence the device rests until the
// next tone. Where the program was built without ALSA, or no sound device
// answers (CI, ssh), every routine does nothing and nothing is printed.
#pragma once

// True when the program was built with ALSA.
bool SoundOutputBuiltIn();

// Starts the output thread and waits (a few seconds at most) until it has
// opened the device or found none, so that the first tone plays whole;
// nothing when it runs already. The thread takes no signals: they stay with
// the program's own thread.
void OpenSoundOutput();

// Sounds `hz` hertz from now on, until the next call; 0 is silence.
void SetSoundOutputTone(unsigned hz);

// Silence from now on. Only stores a number, so it is safe in a signal
// handler.
void SilenceSoundOutput();

// Lets a sounding tone fade out, stops the thread and closes the device.
void CloseSoundOutput();
