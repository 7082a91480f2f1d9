// A whole run on keys from the fuzz input: the real start-up, menu and block
// writers over a disk in memory, a fixed clock and a process that cannot be
// replaced. Property: every file written is lines that end in CR LF, with no
// CR or LF anywhere else.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "control/host.h"
#include "control/program.h"
#include "io/clock.h"
#include "io/console/exits.h"
#include "io/console/key_decoder.h"
#include "io/console/key_source.h"
#include "io/files/file_slot.h"
#include "memory_disk.h"

namespace {

// Aborts rather than using assert, so the check also holds in builds with NDEBUG.
void check(bool ok) {
  if (!ok) std::abort();
}

// Decodes the whole input up front and hands the keys out in order. Running out throws InputEnded,
// which ends a run that has not finished by itself.
class BytesAsKeys final : public qz::KeySource {
 public:
  BytesAsKeys(const std::uint8_t* data, size_t size) {
    qz::KeyDecoder decoder(true);
    for (size_t i = 0; i < size; ++i) decoder.feed(data[i]);
    // Settles a sequence still undecided after the last byte, before the keys are collected.
    decoder.flush();
    while (auto k = decoder.next()) keys_.push_back(*k);
  }
  qz::Key wait() override {
    if (at_ >= keys_.size()) throw qz::InputEnded{};
    return keys_[at_++];
  }
  // The whole input counts as already typed, so a discard drops all remaining keys and the next
  // wait throws.
  void discardPending() override { at_ = keys_.size(); }
  void pause(int) override {}
  bool interactive() const override { return false; }

 private:
  std::vector<qz::Key> keys_;
  size_t at_ = 0;
};

class FixedClock final : public qz::Clock {
 public:
  // A constant time keeps a run repeatable: the same input gives the same files.
  qz::ClockReading now() override { return {1994, 7, 4, 23, 59, 59, 70}; }
};

class NoExec final : public qz::Host {
 public:
  const std::vector<std::string>& arguments() const override { return args_; }
  void handBackTerminal() override {}
  // Every attempt to hand over to another program fails with this error, so the run stays in this
  // process.
  int replaceProcess(int, const std::vector<std::string>&) override { return -ENOEXEC; }
  std::string ownSetupProgram() const override { return {}; }

 private:
  std::vector<std::string> args_;
};

void checkLines(const std::string& file) {
  for (size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '\r') {
      check(i + 1 < file.size() && file[i + 1] == '\n');
      // Steps over the LF just matched; the next pass would otherwise reject it as a stray one.
      ++i;
    } else {
      check(file[i] != '\n');
    }
  }
  // Keeps size() - 2 below from wrapping. The ending needs its own check, since "A\r\nB" passes
  // the loop although its last line is open.
  check(file.empty() || file.size() >= 2);
  if (!file.empty()) check(file.compare(file.size() - 2, 2, "\r\n") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  qz::test::MemoryDisk disk("/fz");
  disk.files["/fz/QUILLZAP.CFG"] = "\"76543,210\"\r\nsecret\r\n555-1234\r\nCD \\\r\nC:\\TELVANE\r\n";
  disk.files["/fz/QZSETUP.EXE"] = "#!/bin/sh\n";
  qz::Screen screen;
  BytesAsKeys keys(data, size);
  qz::FileSlot slot(disk);
  FixedClock clock;
  NoExec host;
  qz::Session session{.screen = screen, .keys = keys, .slot = slot, .clock = clock};
  try {
    qz::runProgram(session, disk, host);
  } catch (const qz::InputEnded&) {
  }
  // InputEnded can cut a run short with a file still open, so the slot is closed before the
  // contents are checked.
  slot.closeQuietly();
  for (const auto& [path, bytes] : disk.files) {
    // The two seeded files are not the run's output, and the script's lone LF would fail the
    // check.
    if (path != "/fz/QUILLZAP.CFG" && path != "/fz/QZSETUP.EXE") checkLines(bytes);
  }
  check(screen.row(qz::Screen::kRows).find_first_not_of(' ') == std::string_view::npos);
  return 0;
}
