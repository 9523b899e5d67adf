// Tones: on the PC speaker of the Linux console, with KIOCSOUND on the
// terminal and the timer's divisor of the frequency, and through the sound
// output (terminal/sound.h) everywhere else as well, since a console
// that takes KIOCSOUND may have no speaker to sound it. The sound output is
// opened, and waited for, at the first tone, so that a run without tones (the word Q) neither
// starts its thread nor reads ALSA's configuration: that costs start-up time
// and a few hundred KiB.
#include <csignal>
#include <linux/kd.h>
#include <sys/ioctl.h>

#include "console/device.h"
#include "terminal/sound.h"
#include "terminal/terminal.h"

namespace {

constexpr unsigned long kTimerHz = 1193180; // the PC's programmable interval timer
volatile sig_atomic_t gSounding = 0;

} // namespace

void DeviceStartTone(unsigned hz) {
    if (hz == 0) return;
    OpenSoundOutput();
    SetSoundOutputTone(hz, DelayClockNow());
    if (gTerminal >= 0 && ioctl(gTerminal, KIOCSOUND, kTimerHz / hz) == 0) gSounding = 1;
}

namespace {

void SilenceSpeaker() {
    if (!gSounding || gTerminal < 0) return;
    gSounding = 0;
    ioctl(gTerminal, KIOCSOUND, 0);
}

} // namespace

void DeviceStopTone() {
    SetSoundOutputTone(0, DelayClockNow()); // the tone's end, at the time its delay ended
    SilenceSpeaker();
}

void SilenceTone() {
    SilenceSoundOutput();
    SilenceSpeaker();
}
