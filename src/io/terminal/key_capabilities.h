// The key strings of a description this program reads, with the PC key each
// stands for: one list, which the terminfo reader reads and the key table
// turns into keys.
#pragma once

#include "io/keys.h"

namespace qz::terminfo {

struct KeyCapability {
  const char* name;
  Key key;
};

// In the order they are taken: a string two of them share keeps the first one's key.
inline constexpr KeyCapability kKeyCapabilities[] = {
    {"kcuu1", Key::extended(kUp)},
    {"kcud1", Key::extended(kDown)},
    {"kcub1", Key::extended(kLeft)},
    {"kcuf1", Key::extended(kRight)},
    {"khome", Key::extended(kHome)},
    {"kend", Key::extended(kEnd)},
    {"kich1", Key::extended(kIns)},
    {"kdch1", Key::extended(kDel)},
    {"kpp", Key::extended(kPgUp)},
    {"knp", Key::extended(kPgDn)},
    // Shifted forms: on a PC, Shift with these keys gives the plain key.
    {"kLFT", Key::extended(kLeft)},
    {"kRIT", Key::extended(kRight)},
    {"kHOM", Key::extended(kHome)},
    {"kEND", Key::extended(kEnd)},
    {"kIC", Key::extended(kIns)},
    {"kDC", Key::extended(kDel)},
    {"kPRV", Key::extended(kPgUp)},
    {"kNXT", Key::extended(kPgDn)},
    {"kLFT5", Key::extended(kCtrlLeft)},
    {"kRIT5", Key::extended(kCtrlRight)},
    {"kEND5", Key::extended(kCtrlEnd)},
    {"kHOM5", Key::extended(kCtrlHome)},
    {"kUP5", Key::extended(kCtrlUp)},
    {"kDN5", Key::extended(kCtrlDown)},
    {"kPRV5", Key::extended(kCtrlPgUp)},
    {"kNXT5", Key::extended(kCtrlPgDn)},
    {"kIC5", Key::extended(kCtrlIns)},
    {"kDC5", Key::extended(kCtrlDel)},
    // kf13 and up mean different keys on different terminals (xterm's Shift-F1
    // is rxvt's Shift-F3); the decoder's grammar reads their modifiers instead.
    {"kf1", Key::extended(kF1)},
    {"kf2", Key::extended(kF1 + 1)},
    {"kf3", Key::extended(kF1 + 2)},
    {"kf4", Key::extended(kF1 + 3)},
    {"kf5", Key::extended(kF1 + 4)},
    {"kf6", Key::extended(kF1 + 5)},
    {"kf7", Key::extended(kF1 + 6)},
    {"kf8", Key::extended(kF1 + 7)},
    {"kf9", Key::extended(kF1 + 8)},
    {"kf10", Key::extended(kF1 + 9)},
    {"kf11", Key::extended(kF11)},
    {"kf12", Key::extended(kF12)},
    // The keypad's own keys, which are these characters on a PC whatever NumLock
    // says. Its digits are read by their codes (ESC O p is 0): ka1..kc3 name
    // places on a pad, which the VT100's descriptions give to 1 3 2 0 and the
    // point, and elsewhere strings of the navigation keys with NumLock off.
    {"kent", Key::ordinary(kEnter)},
    {"kpDIV", Key::ordinary('/')},
    {"kpMUL", Key::ordinary('*')},
    {"kpSUB", Key::ordinary('-')},
    {"kpADD", Key::ordinary('+')},
    {"kpDOT", Key::ordinary('.')},
    {"kpZRO", Key::ordinary('0')},
};

}  // namespace qz::terminfo
