// Tones on the PC speaker of the Linux console: KIOCSOUND on the terminal
// with the timer's divisor of the frequency. Where the terminal does not take
// it (any terminal emulator), there is no tone.
#include <csignal>
#include <linux/kd.h>
#include <sys/ioctl.h>

#include "platform/device.h"
#include "platform/terminal_device.h"

namespace {

constexpr unsigned long kTimerHz = 1193180; // the PC's programmable interval timer
volatile sig_atomic_t gSounding = 0;

} // namespace

void DeviceStartTone(unsigned hz) {
    if (gTerminal < 0 || hz == 0) return;
    if (ioctl(gTerminal, KIOCSOUND, kTimerHz / hz) == 0) gSounding = 1;
}

void DeviceStopTone() {
    SilenceTone();
}

void SilenceTone() {
    if (!gSounding || gTerminal < 0) return;
    gSounding = 0;
    ioctl(gTerminal, KIOCSOUND, 0);
}
