// The setup program: asks for the five settings and writes QUILLZAP.CFG.
#pragma once

#include "io/disk.h"
#include "io/key_source.h"
#include "io/screen.h"

namespace qz::setup {

/// Runs the questions and writes the file; returns the exit status.
int runSetup(Screen& screen, KeySource& keys, Disk& disk);

}  // namespace qz::setup
