// The setup program: asks for the five settings and writes QUILLZAP.CFG.
#pragma once

#include "io/console/key_source.h"
#include "io/console/screen.h"
#include "io/files/disk.h"

namespace qz::setup {

/// Runs the questions and writes the file; returns the exit status.
int runSetup(Screen& screen, KeySource& keys, Disk& disk);

}  // namespace qz::setup
