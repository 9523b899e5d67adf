// The PC's key codes, as the device gives them and the program reads them:
// the character codes of the keys the program acts on, and the scan codes of
// the keys that have no character (device.h: kExtendedKey plus the scan code;
// NextKeyCode: 0, then the scan code).
#pragma once

// Character codes.
constexpr int kEnterKey = 13;
constexpr int kEscapeKey = 27;

// PC scan codes of the keys that have no character.
enum ScanCode : int {
    kCtrlAt = 3, // Ctrl-@ (Ctrl-2), the key that gives byte 0
    kShiftTab = 15,
    kF1 = 59,
    kF2,
    kF3,
    kF4,
    kF5,
    kF6,
    kF7,
    kF8,
    kF9,
    kF10,
    kHome = 71,
    kUp = 72,
    kPageUp = 73,
    kLeft = 75,
    kRight = 77,
    kEnd = 79,
    kDown = 80,
    kPageDown = 81,
    kInsert = 82,
    kDelete = 83,
    kShiftF1 = 84,
    kCtrlF1 = 94,
    kAltF1 = 104,
    kCtrlLeft = 115,
    kCtrlRight = 116,
    kCtrlEnd = 117,
    kCtrlPageDown = 118,
    kCtrlHome = 119,
    kAltDigit1 = 120, // Alt-1 ... Alt-9, then Alt-0 at 129
    kCtrlPageUp = 132,
    kF11 = 133,
    kF12 = 134,
    kCtrlUp = 141,
    kCtrlDown = 145,
};
