// A whole scripted session on the disk in memory, then the same session once
// for every disk call it made, with that one call failing. Whatever fails, the
// promises hold: the failure that the run reports is the one the call met, the
// setup program is handed the run, every line written before the failure is on
// the disk (in whole blocks of 512 bytes), QUILLZAP.CFG is untouched, and no run
// ends as a success with less than the whole file. The setup program's write of
// QUILLZAP.CFG is tried the same way.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "control/program.h"
#include "io/failure.h"
#include "io/files/file_slot.h"
#include "memory_disk.h"
#include "setup/setup_program.h"
#include "test_support.h"

namespace qz {
namespace {

using Op = test::MemoryDisk::Op;

constexpr const char* kConfig = "\"76543,210\"\r\nsecret\r\n555-1234\r\nCD \\\r\nC:\\TELVANE\r\n";
const std::string kConfigPath = "/m/QUILLZAP.CFG";

// The setup program stands there, but the system will not start it: the run
// ends at the hand-over with the refusal's status, so the test sees it.
class RecordingHost final : public Host {
 public:
  const std::vector<std::string>& arguments() const override { return args_; }
  void handBackTerminal() override {}
  int replaceProcess(int, const std::vector<std::string>& argv) override {
    startedWith = argv;
    return ENOEXEC;
  }
  std::string ownSetupProgram() const override { return {}; }
  std::vector<std::string> startedWith;

 private:
  std::vector<std::string> args_;
};
constexpr int kRefusedStart = 255;

struct Outcome {
  int status = 0;
  std::string afterword;
  bool handedOver = false;
  std::map<std::string, std::string> files;
  std::vector<std::string> log;
  std::vector<std::string> open;  // files left open, but for the setup program
};

// Choices 1 to 5 with a few names, twice choice 1 (the first file is closed by
// the second), and enough names for several blocks of 512 bytes.
// Files an earlier run left, with bytes to be cut.
using Leftovers = std::map<std::string, std::string>;
const Leftovers kLeftovers = {
    {"/m/QZ.XXX", "left by an earlier run\r\n"},
    {"/m/FIRST.CMD", "WAITFOR \"an earlier file\"\r\n"},
    {"/m/SECOND.CMD", std::string(700, 'o')},
};

Outcome runSession(test::MemoryDisk& disk, const Leftovers& leftovers = {}) {
  for (const auto& [path, bytes] : leftovers) disk.files[path] = bytes;
  disk.files[kConfigPath] = kConfig;
  disk.files["/m/QZSETUP.EXE"] = "#!/bin/sh\n";
  test::ScriptedKeys keys;
  auto reply = [&](const std::string& text) { keys.type(text).press(test::enter()); };
  reply("C:\\DL");
  keys.type("1");
  reply("first");
  keys.type("2");
  reply("IBMNET");
  keys.type("3");
  reply("7");
  keys.type("4");
  for (int i = 0; i < 14; ++i) reply("file" + std::to_string(i) + ".zip");
  reply("");
  keys.type("1");
  reply("second");
  keys.type("4");
  reply("last.arc");
  reply("");
  keys.type("5");
  Screen screen;
  FileSlot slot(disk);
  test::AdvancingClock clock({2026, 12, 24, 8, 30, 0, 0}, 5);
  RecordingHost host;
  Outcome out;
  Session session{.screen = screen, .keys = keys, .slot = slot, .clock = clock};
  RunOutcome ended = runProgram(session, disk, host);
  out.status = ended.status;
  out.afterword = ended.afterword;
  slot.closeQuietly();
  out.handedOver = !host.startedWith.empty();
  out.files = disk.files;
  out.log = disk.log;
  // The hand-over's descriptor of the setup program is the process's to close
  // (the program that replaces this one runs from it), not the disk's.
  for (const std::string& path : disk.openFiles()) {
    if (path != "/m/QZSETUP.EXE") out.open.push_back(path);
  }
  return out;
}

// What a call in the log is, and how many of its kind came before it.
struct Call {
  Op op;
  std::string path;
  int before;
};
std::vector<Call> callsOf(const std::vector<std::string>& log) {
  static const std::map<std::string, Op> kOps = {
      {"openRead", Op::OpenRead},   {"openWrite", Op::OpenWrite}, {"truncate", Op::Truncate},
      {"createNew", Op::CreateNew}, {"sync", Op::Sync},           {"rename", Op::Rename},
      {"remove", Op::Remove},       {"read", Op::Read},           {"write", Op::Write},
      {"close", Op::Close},
  };
  std::vector<Call> calls;
  std::map<Op, int> seen;
  for (const std::string& entry : log) {
    size_t space = entry.find(' ');
    size_t end = entry.find(' ', space + 1);
    Op op = kOps.at(entry.substr(0, space));
    calls.push_back({op, entry.substr(space + 1, end - space - 1), seen[op]++});
  }
  return calls;
}

// The bytes of each file on the disk once the first `count` calls were made:
// what those calls wrote, after the last cut; cut names the files cut by then.
std::map<std::string, size_t> writtenAfter(const std::vector<std::string>& log, size_t count,
                                           std::set<std::string>& cut) {
  std::map<std::string, size_t> sizes;
  for (size_t i = 0; i < count; ++i) {
    const std::string& e = log[i];
    if (e.rfind("write ", 0) == 0) {
      size_t last = e.find_last_of(' ');
      sizes[e.substr(6, last - 6)] += std::stoul(e.substr(last + 1));
    } else if (e.rfind("truncate ", 0) == 0) {
      sizes[e.substr(9)] = 0;
      cut.insert(e.substr(9));
    }
  }
  return sizes;
}

// The error each kind of call fails with, and the failure the run must report.
struct Injected {
  int err;
  int failure;  // 0: the program goes on as if nothing happened
};
Injected injectedFor(const Call& c) {
  switch (c.op) {
    case Op::Write: return {ENOSPC, kDiskFull};
    case Op::Read: return {EIO, kDiskMediaError};
    // Closing a file that was only read loses nothing.
    case Op::Close: return {EIO, c.path == kConfigPath ? 0 : kDeviceIoError};
    default: return {EIO, kDeviceIoError};
  }
}

// In an empty directory, and over the files an earlier run left, which are
// cut before anything new is written to them.
TEST(WholeSession, EveryDiskCallFailingInTurnKeepsThePromises) {
  size_t failures = 0, harmless = 0, cuts = 0;
  for (const Leftovers& leftovers : {Leftovers{}, kLeftovers}) {
    test::MemoryDisk cleanDisk;
    const Outcome clean = runSession(cleanDisk, leftovers);
    ASSERT_EQ(clean.status, 0);
    ASSERT_GT(clean.files.at("/m/FIRST.CMD").size(), 3 * 512u) << "the script writes several blocks";
    ASSERT_GT(clean.files.at("/m/SECOND.CMD").size(), 0u);
    EXPECT_EQ(clean.files.at("/m/QZ.XXX"), "") << "the leftover default file is emptied";
    const std::vector<Call> calls = callsOf(clean.log);
    for (size_t i = 0; i < calls.size(); ++i) {
      const Call& call = calls[i];
      const std::string what = "call " + std::to_string(i) + " (" + clean.log[i] + ")";
      Injected inject = injectedFor(call);
      cuts += call.op == Op::Truncate;
      test::MemoryDisk disk;
      disk.failOn(call.op, inject.err, call.before);
      const Outcome out = runSession(disk, leftovers);
      EXPECT_EQ(out.files.at(kConfigPath), kConfig) << what;
      EXPECT_EQ(out.open, std::vector<std::string>{}) << what;
      if (inject.failure == 0) {
        EXPECT_EQ(out.status, 0) << what;
        EXPECT_EQ(out.files, clean.files) << what;
        ++harmless;
        continue;
      }
      ++failures;
      EXPECT_NE(out.status, 0) << what << ": a success with a failed call";
      EXPECT_TRUE(out.handedOver) << what;
      EXPECT_EQ(out.status, kRefusedStart) << what;
      EXPECT_EQ(out.afterword.rfind("quillzap: " + std::string(failureMessage(inject.failure)) + ";", 0), 0u)
          << what << ": " << out.afterword;
      // Each command file holds exactly what reached the disk before the failure;
      // a leftover not cut by then, its old bytes.
      std::set<std::string> cut;
      std::map<std::string, size_t> before = writtenAfter(clean.log, i, cut);
      for (const auto& [path, bytes] : out.files) {
        if (path == kConfigPath || path == "/m/QZSETUP.EXE") continue;
        if (leftovers.count(path) != 0 && cut.count(path) == 0) {
          EXPECT_EQ(bytes, leftovers.at(path)) << what << ": " << path;
          continue;
        }
        const std::string& whole = clean.files.at(path);
        size_t expected = before.count(path) != 0 ? before.at(path) : 0;
        EXPECT_EQ(bytes, whole.substr(0, expected)) << what << ": " << path;
        if (bytes.size() != whole.size()) {
          EXPECT_EQ(bytes.size() % 512, 0u) << what << ": " << path;
        }
      }
    }
  }
  EXPECT_EQ(harmless, 2u) << "closing QUILLZAP.CFG after reading it";
  EXPECT_GE(failures, 20u);
  EXPECT_EQ(cuts, kLeftovers.size()) << "one cut for each file that was there, none for a new one";
  std::cout << "[          ] " << failures + harmless << " failure points in two sessions: " << failures
            << " failures, " << harmless << " harmless\n";
}

// The setup program's write, every call failing in turn: the old file stays
// whole and alone (no temporary left), and a success means the new file is whole.
TEST(WholeSession, EverySetupWriteCallFailingInTurnLeavesTheOldFileOrTheNewOne) {
  const std::string old = "old\r\nold\r\nold\r\nold\r\nold\r\n";
  auto runOnce = [&](test::MemoryDisk& disk) {
    disk.files[kConfigPath] = old;
    test::ScriptedKeys keys;
    for (const char* answer : {"12345,678", "pw", "555-0000", "BYE", "C:\\HOME"}) {
      keys.type(answer).press(test::enter());
    }
    Screen screen;
    return setup::runSetup(screen, keys, disk);
  };
  test::MemoryDisk cleanDisk;
  ASSERT_EQ(runOnce(cleanDisk), 0);
  const std::string written = cleanDisk.files.at(kConfigPath);
  ASSERT_EQ(written, "\"12345,678\"\r\npw\r\n555-0000\r\nBYE\r\nC:\\HOME\r\n");
  const std::vector<Call> calls = callsOf(cleanDisk.log);
  size_t refused = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    const int err = calls[i].op == Op::Write ? ENOSPC : EIO;
    const std::string what = cleanDisk.log[i] + " failing with " + std::to_string(err);
    test::MemoryDisk disk;
    disk.failOn(calls[i].op, err, calls[i].before);
    int status = runOnce(disk);
    EXPECT_EQ(disk.openCount(), 0) << what;
    EXPECT_EQ(disk.files.size(), 1u) << what << ": something was left beside the file";
    if (status == 0) {
      EXPECT_EQ(disk.files.at(kConfigPath), written) << what;
    } else {
      EXPECT_EQ(status, 1) << what;
      EXPECT_EQ(disk.files.at(kConfigPath), old) << what;
      ++refused;
    }
    // Only the steps of the write itself may fail the run; reading the old values may not.
    EXPECT_EQ(status != 0, calls[i].path != kConfigPath) << what;
  }
  EXPECT_GE(refused, 4u) << "create, write, sync, close and rename can each fail";
  std::cout << "[          ] " << calls.size() << " calls of the setup program's write, " << refused
            << " of them failing it\n";
}

}  // namespace
}  // namespace qz
