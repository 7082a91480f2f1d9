#include "control/program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "control/handover.h"
#include "io/files/file_slot.h"
#include "test_support.h"
#include "version.h"

namespace qz {
namespace {

using test::AdvancingClock;
using test::enter;
using test::FakeHost;
using test::rowText;
using test::ScriptedKeys;

// Five items in the order they are read: the first becomes userId, the second is the password and
// the fourth becomes closingCommand. The first is quoted because its comma would otherwise end the
// item.
constexpr const char* kConfig = "\"76543,210\"\r\nsecret\r\n555-1234\r\nCD \\\r\nC:\\TELVANE\r\n";

// A whole run with scripted keys, a fixed clock and a stand-in host, on the
// disk that the fixture chooses.
class WholeRun {
 public:
  // The slot and the session live only for this call, so what tests look at later is copied to
  // members before they go. If runProgram throws, those copies are not made and the members keep
  // their earlier values.
  int run(Disk& disk) {
    FileSlot slot(disk);
    Session session{.screen = screen_, .keys = keys_, .slot = slot, .clock = clock_};
    RunOutcome outcome = runProgram(session, disk, host_);
    state_ = session.state;
    slotAfter_ = slot.mode();
    afterword_ = outcome.afterword;
    return outcome.status;
  }
  // Types the text and ends it with Enter, so an empty text is an empty reply. Returning the
  // object lets a test read like the user's session.
  WholeRun& reply(std::string_view text) {
    keys_.type(text).press(enter());
    return *this;
  }
  WholeRun& press(Key k) {
    keys_.press(std::move(k));
    return *this;
  }
  /// The key that answers "Hit any key to return to system".
  WholeRun& anyKey() {
    keys_.later(Key::ordinary('k'));
    return *this;
  }
  // Sends one key without Enter, because the menu acts on a single key.
  WholeRun& choose(char c) {
    keys_.type(std::string(1, c));
    return *this;
  }
  // Matches the whole row, not a part of it. Rows count from 1, so 0 means not found; callers that
  // subtract from the result check that it is still positive.
  int rowOf(std::string_view text) {
    for (int r = 1; r <= Screen::kRows; ++r) {
      if (rowText(screen_, r) == text) return r;
    }
    return 0;
  }

  Screen screen_;
  ScriptedKeys keys_;
  AdvancingClock clock_{{2026, 12, 22, 9, 5, 7, 30}, 5};
  // The two strings are the program's own arguments, which a hand-over passes on. ENOEXEC is what
  // starting the setup program meets unless a test sets another refusal.
  FakeHost host_{{"-x", "tail arg"}, ENOEXEC};
  ScriptState state_;
  std::string afterword_;                              ///< the run's line for standard error
  FileSlot::Mode slotAfter_ = FileSlot::Mode::Closed;  ///< as the run left it, before the slot goes
};

// In memory: the files that a run reads and writes are the memory disk's.
class Run : public ::testing::Test, public WholeRun {
 public:
  // The host works on the same memory disk as the run, so both see one set of files.
  Run() { host_.disk = &disk_; }
  using WholeRun::run;
  // This overload would hide run(Disk&), which the using-declaration above keeps reachable.
  int run() { return run(disk_); }
  void writeFile(const std::string& name, const std::string& bytes) { disk_.files[pathOf(name)] = bytes; }
  // A missing file and an empty one both give an empty string; exists() or files() tells them
  // apart.
  std::string readFile(const std::string& name) {
    auto file = disk_.files.find(pathOf(name));
    return file == disk_.files.end() ? "" : file->second;
  }
  /// The names in the working directory, sorted.
  std::vector<std::string> files() {
    std::vector<std::string> names;
    // The map keeps its keys sorted. The directory and its slash are cut off, so /m/QZ.XXX becomes
    // QZ.XXX.
    for (const auto& [p, bytes] : disk_.files) names.push_back(p.substr(kDir.size() + 1));
    return names;
  }
  bool exists(const std::string& name) { return disk_.exists(pathOf(name)); }
  void removeFile(const std::string& name) { disk_.files.erase(pathOf(name)); }
  // Copies first and erases afterwards, so the two names must differ or the file would be lost.
  void renameFile(const std::string& from, const std::string& to) {
    disk_.files[pathOf(to)] = disk_.files[pathOf(from)];
    disk_.files.erase(pathOf(from));
  }
  std::string pathOf(const std::string& name) const { return kDir + "/" + name; }

  // Must stay declared before disk_, which is initialised from it: members are built in the order
  // of their declaration.
  const std::string kDir = "/m";
  test::MemoryDisk disk_{kDir};
};

TEST_F(Run, TypicalRun) {
  writeFile("QUILLZAP.CFG", kConfig);
  // The download directory is asked for before the menu appears, so each script starts with that
  // reply. In choice 4 the empty reply ends the list of names.
  reply("C:\\DL").choose('1').reply("test").choose('2').reply("IBMNET").choose('3').reply("7");
  choose('4').reply("a.zip").reply("b.arc").reply("c.txt").reply("").choose('5');
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(readFile("TEST.CMD"), test::goldenFile("typical.cmd"));
  EXPECT_EQ(afterword_, "") << "a run that went well adds nothing";
  // Lines go to QZ.XXX until choice 1 names a command file. Here choice 1 comes first, so nothing
  // went there.
  EXPECT_EQ(readFile("QZ.XXX"), "") << "left behind empty";
  EXPECT_EQ(clock_.reads(), 2) << "date and time, each read once";
  EXPECT_EQ(host_.replacedWith, "");
  EXPECT_EQ(state_.userId, "76543,210");
  EXPECT_EQ(state_.closingCommand, "CD \\");
}

TEST_F(Run, TheDateIsReadBeforeTheTimeEachOnItsOwn) {
  // Across midnight: the date of the first reading, the time of the second.
  clock_ = AdvancingClock({2026, 12, 31, 23, 59, 59, 40}, 20);
  writeFile("QUILLZAP.CFG", kConfig);
  reply("d").choose('1').reply("night").choose('5');
  EXPECT_EQ(run(), 0);
  std::string file = readFile("NIGHT.CMD");
  // The old date stands beside 24:00:00, not beside 23:59:59: the clock moved on between the two
  // readings and each was used for one line only.
  EXPECT_NE(file.find("; 12-31-2026\r\n; 24:00:00\r\n"), std::string::npos) << file.substr(0, 40);
  EXPECT_EQ(clock_.reads(), 2);
}

TEST_F(Run, ARepliesLastColumnsStayWhenTheDownloadPromptIsAskedAgain) {
  // The prompt's row is blanked to column 78 only: a reply that reached columns
  // 79 and 80 leaves them as they were.
  writeFile("QUILLZAP.CFG", kConfig);
  // The indent of 4 and the prompt's 28 characters fill columns 1 to 32, so the reply starts at
  // column 33. Index 46 falls on column 79 and index 47 on column 80; the last two letters wrap to
  // the next row.
  std::string longName(50, 'n');
  longName[46] = 'Y';  // column 79
  longName[47] = 'Z';  // column 80
  reply("d").choose('4').reply(longName).reply("").choose('5');
  // Passes keys through unchanged and looks at the screen each time the program asks for one.
  struct Watch final : public KeySource {
    Watch(KeySource& k, Screen& s) : inner(k), screen(s) {}
    Key wait() override {
      // Column 33 with the prompt on the row means that nothing has been typed yet. This holds
      // once for each time the prompt is asked, and the last look, after the long name, is the one
      // that is kept.
      if (screen.row(22).substr(4, 28) == "Enter Filename to Download: " && screen.cursor().col == 33) {
        seen = std::string(screen.row(22).substr(76));
      }
      return inner.wait();
    }
    void discardPending() override { inner.discardPending(); }
    void pause(int ms) override { inner.pause(ms); }
    bool interactive() const override { return inner.interactive(); }
    KeySource& inner;
    Screen& screen;
    std::string seen;
  } watch(keys_, screen_);
  FileSlot slot(disk_);
  // The session is built here and not by run(), because it has to take its keys through the
  // watcher.
  Session session{.screen = screen_, .keys = watch, .slot = slot, .clock = clock_};
  EXPECT_EQ(runProgram(session, disk_, host_).status, 0);
  EXPECT_EQ(watch.seen, "  YZ") << "columns 77 to 80 when the prompt stood again";
}

// One scripted run and the output file to compare. The name only labels a failed check.
struct GoldenCase {
  const char* name;
  std::string config;
  std::vector<std::string> steps;  // "#c" chooses c; anything else is a reply
  const char* file;
  const char* golden;
};

TEST_F(Run, GoldenFiles) {
  // The fourth item is 300 characters long, far past the 80 columns of the screen, to show that
  // the width of the screen does not cut or wrap what goes to the file.
  std::string wideConfig = "\"76543,210\"\r\nsecret\r\n555-1234\r\n" + std::string(300, 'x') + "\r\nC:\\TELVANE\r\n";
  const GoldenCase cases[] = {
      {"sign-off without a command file", kConfig, {"C:\\DL", "#5"}, "QZ.XXX", "signoff_only.xxx"},
      {"choice 3 before choice 2",
       kConfig,
       {"C:\\DL", "#1", "libfirst", "#3", "12", "#2", "IBMNET", "#5"},
       "LIBFIRST.CMD",
       "library_first.cmd"},
      {"empty library number",
       kConfig,
       {"C:\\DL", "#1", "emptylib", "#3", "", "#4", "x.zip", "", "#5"},
       "EMPTYLIB.CMD",
       "empty_library.cmd"},
      {"empty configuration fields",
       "\r\n\r\n\r\n\r\n\r\n",
       {"", "#1", "empty", "#5"},
       "EMPTY.CMD",
       "empty_fields.cmd"},
      {"fields holding double quotes",
       "say \"hi\r\nsecret\r\n555-1234\r\nCD \\\r\nC:\\TELVANE\r\n",
       {"C:\\DL", "#1", "quote", "#2", "a \"quoted\" forum", "#5"},
       "QUOTE.CMD",
       "double_quote.cmd"},
      {"lines far wider than the screen",
       wideConfig,
       {"C:\\DL", "#1", "wide", "#4", std::string(255, 'W'), "", "#5"},
       "WIDE.CMD",
       "wide_line.cmd"},
  };
  for (const auto& c : cases) {
    // Every case starts from an empty disk, so a file left by an earlier case cannot pass for this
    // one's output. The clock is set back too, since its readings appear in the files.
    disk_.files.clear();
    writeFile("QUILLZAP.CFG", c.config);
    keys_ = ScriptedKeys();
    clock_ = AdvancingClock({2026, 12, 22, 9, 5, 7, 30}, 5);
    for (const auto& step : c.steps) {
      // A two-character step that starts with # is a menu key, so "#3" chooses 3 while "12" is
      // typed as a reply. A reply of that same form cannot be written in this table.
      if (step.size() == 2 && step[0] == '#') {
        choose(step[1]);
      } else {
        reply(step);
      }
    }
    EXPECT_EQ(run(), 0) << c.name;
    EXPECT_EQ(readFile(c.file), test::goldenFile(c.golden)) << c.name;
    // Keys left over would mean that the run ended before the script did.
    EXPECT_EQ(keys_.remaining(), 0u) << c.name;
  }
}

TEST_F(Run, SignOffWithoutChoiceOneMakesNoCommandFile) {
  writeFile("QUILLZAP.CFG", kConfig);
  reply("x").choose('5');
  EXPECT_EQ(run(), 0);
  // The complete list is compared, so any additional file fails the test, whatever its name.
  EXPECT_EQ(files(), (std::vector<std::string>{"QUILLZAP.CFG", "QZ.XXX"}));
}

TEST_F(Run, ChoiceOneTwiceKeepsTheFirstFileAsItWas) {
  writeFile("QUILLZAP.CFG", kConfig);
  // Choice 2 stands between the two names so that the first file has lines of its own, which
  // opening the second must not disturb.
  reply("C:\\DL").choose('1').reply("first").choose('2').reply("IBMNET").choose('1').reply("second").choose('5');
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(readFile("FIRST.CMD"), test::goldenFile("twice_first.cmd"));
  EXPECT_EQ(readFile("SECOND.CMD"), test::goldenFile("twice_second.cmd"));
}

TEST_F(Run, OtherKeysAtTheMenuAreIgnored) {
  writeFile("QUILLZAP.CFG", kConfig);
  reply("d").choose('x').press(test::ext(kF1)).press(Key::breakKey()).choose('5');
  EXPECT_EQ(run(), 0);
  // The same golden file serves a run that replied C:\DL and then signed off. It therefore shows
  // both that the extra keys did nothing and that the directory reply does not reach this file.
  EXPECT_EQ(readFile("QZ.XXX"), test::goldenFile("signoff_only.xxx"));
}

TEST_F(Run, DownloadPromptRowIsBlankedBeforeEveryName) {
  writeFile("QUILLZAP.CFG", kConfig);
  reply("d").choose('4').reply("first-name.zip");
  // No Enter follows, so the second name is still being edited when the keys run out.
  keys_.type("sec");
  // The run ends where the script does: mid-reply, like a pipe that runs dry.
  EXPECT_THROW(run(), InputEnded);
  // The second name is shorter than the first on purpose: on a row that had not been blanked, sec
  // would stand as secst-name.zip.
  EXPECT_EQ(rowText(screen_, 22), "    Enter Filename to Download: sec");
  EXPECT_EQ(rowText(screen_, 23), "") << "the first reply's row below was left alone";
}

// Keys and screen are the terminal here, so the key prompt is shown.
class Failing : public Run {
 protected:
  // No configuration is written here, so a test that adds none fails right after the first reply
  // and goes to the hand-over.
  void SetUp() override {
    keys_.setInteractive(true);
    writeFile("QZSETUP.EXE", "#!/bin/sh\n");
  }
};

// The same on the real disk, in a scratch directory, where the setup program
// is vetted by its owner and modes and those of its directory.
class FailingOnDisk : public test::ScratchDir, public WholeRun {
 protected:
  using WholeRun::run;
  int run() { return run(test::realDisk()); }
  void SetUp() override {
    // The base class has to set up the scratch directory before files can be written into it.
    test::ScratchDir::SetUp();
    keys_.setInteractive(true);
    writeFile("QZSETUP.EXE", "#!/bin/sh\n");
    // Mode 0700 gives group and others nothing. This is the state that passes the vetting, from
    // which each test below spoils one thing.
    std::filesystem::permissions(dir_ / "QZSETUP.EXE", std::filesystem::perms::owner_all);
  }
  /// A run whose setup program is refused as one another user could have put there.
  void expectSetupRefusedAsUnsafe() {
    // Status 2 belongs to the fatal report. A setup program that was vetted but that the system
    // then refused to start gives 255 or 8 instead.
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(rowText(screen_, 3).substr(0, 31), "Path/File access error in line ");
    EXPECT_EQ(host_.replacedWith, "");
    EXPECT_NE(afterword_.find("QZSETUP.EXE was not run: it is no regular file, or another user can change it"),
              std::string::npos)
        << afterword_;
  }
};

TEST_F(Failing, NoConfigurationHandsOverAfterTheDownloadDirectory) {
  removeFile("QUILLZAP.CFG");
  host_.refusal = ENOEXEC;
  reply("C:\\DL").anyKey();
  EXPECT_EQ(run(), 255);
  EXPECT_EQ(rowText(screen_, 1), "Enter Download Directory for this file: C:\\DL");
  EXPECT_EQ(rowText(screen_, 3), "Hit any key to return to system");
  EXPECT_EQ(keys_.remaining(), 0u) << "the key prompt took its key";
  // The terminal is handed back once, before the start is tried; the run-time error then appears
  // below the key prompt.
  EXPECT_EQ(host_.handedBack, 1);
  EXPECT_EQ(host_.replacedWith, pathOf("QZSETUP.EXE"));
  // The path found comes first, then the program's own arguments unchanged: "tail arg" stays one
  // argument in spite of its blank.
  EXPECT_EQ(host_.argv, (std::vector<std::string>{pathOf("QZSETUP.EXE"), "-x", "tail arg"}));
  EXPECT_EQ(rowText(screen_, 5), "run-time error R6006");
  EXPECT_EQ(rowText(screen_, 6), "- bad format on exec");
}

TEST_F(Failing, RefusalsToStartTheSetupProgram) {
  struct Case {
    int err;
    int status;
    const char* first;
    const char* second;
    const char* afterword;  // after the run's own failure and the system's words
  } cases[] = {
      {ENOEXEC, 255, "run-time error R6006", "- bad format on exec",
       ": it must be a program, or a script whose first line starts with #!"},
      {E2BIG, 255, "run-time error R6007", "- bad environment on exec",
       ": the environment and the command line are too large for it"},
      {EACCES, 255, "run-time error R6005", "- not enough memory on exec",
       ": make it executable (chmod u+x QZSETUP.EXE), or run /opt/qz/bin/qzsetup here to write QUILLZAP.CFG, or link "
       "it: ln -s "
       "/opt/qz/bin/qzsetup QZSETUP.EXE"},
      {ENOMEM, 8, "", "", ""},
  };
  for (const auto& c : cases) {
    screen_ = Screen();
    keys_ = ScriptedKeys();
    // The new ScriptedKeys has lost the setting made in SetUp, and without it the key prompt would
    // not be shown.
    keys_.setInteractive(true);
    host_.refusal = c.err;
    reply("d").anyKey();
    EXPECT_EQ(run(), c.status) << c.err;
    EXPECT_EQ(rowText(screen_, 5), c.first) << c.err;
    EXPECT_EQ(rowText(screen_, 6), c.second) << c.err;
    std::string opening = std::string(
                              "quillzap: File not found; the system would not start the setup program "
                              "QZSETUP.EXE (") +
                          std::strerror(c.err) + ")";
    // Compared as a prefix, since more may follow. For ENOMEM the expected advice is empty, so
    // only the opening is held to its text.
    EXPECT_EQ(afterword_.substr(0, opening.size() + std::strlen(c.afterword)), opening + c.afterword) << c.err;
  }
}

TEST_F(Failing, NoSetupProgramEndsWithTheFatalReport) {
  removeFile("QZSETUP.EXE");
  reply("d").anyKey();
  EXPECT_EQ(run(), 2) << "a fatal report is a failure";
  std::string report = rowText(screen_, 3);
  EXPECT_EQ(report.substr(0, 68), "File not found in line No line number in module QUILLZAP at address ");
  // The fixed text takes 68 characters, which leaves nine for the address. Its length is checked
  // but not its value.
  EXPECT_EQ(report.size(), 77u);
  EXPECT_EQ(rowText(screen_, 5), "Hit any key to return to system");
  EXPECT_EQ(host_.replacedWith, "");
  EXPECT_EQ(afterword_,
            "quillzap: File not found; the setup program QZSETUP.EXE, which writes QUILLZAP.CFG, is not in the "
            "current directory: run /opt/qz/bin/qzsetup here to write QUILLZAP.CFG, or link it: ln -s "
            "/opt/qz/bin/qzsetup QZSETUP.EXE");
}

// The advice names the setup program that is there, as a word to paste.
TEST_F(Failing, TheWayOutNamesTheSetupProgramThatIsThere) {
  // A plain path is printed as it is. One with a blank or an apostrophe is put in single quotes,
  // with each inner apostrophe as '\'' so that a shell reads it back unchanged. With no path, or
  // one that holds control bytes, the advice names no path at all.
  struct Case {
    std::string setup;
    std::string wayOut;
  } cases[] = {
      {"/home/u/build/qzsetup",
       "run /home/u/build/qzsetup here to write QUILLZAP.CFG, or link it: ln -s /home/u/build/qzsetup QZSETUP.EXE"},
      {"/home/u/my tools/it's/qzsetup",
       "run '/home/u/my tools/it'\\''s/qzsetup' here to write QUILLZAP.CFG, or link it: ln -s '/home/u/my "
       "tools/it'\\''s/qzsetup' QZSETUP.EXE"},
      {"",
       "install qzsetup, which comes with quillzap, and run it here to write QUILLZAP.CFG, or link it here as "
       "QZSETUP.EXE"},
      {"/tmp/\x1B]2;x\x07/qzsetup",
       "install qzsetup, which comes with quillzap, and run it here to write QUILLZAP.CFG, or link it here as "
       "QZSETUP.EXE"},
  };
  for (const auto& c : cases) {
    removeFile("QZSETUP.EXE");
    screen_ = Screen();
    keys_ = ScriptedKeys();
    host_.setupProgram = c.setup;
    reply("d").anyKey();
    EXPECT_EQ(run(), 2);
    std::string_view tail = "is not in the current directory: ";
    // Stops the test here, because the next line works out a position from the text it finds.
    ASSERT_NE(afterword_.find(tail), std::string::npos) << afterword_;
    EXPECT_EQ(afterword_.substr(afterword_.find(tail) + tail.size()), c.wayOut) << c.setup;
  }
}

// A run that ends at the report's key prompt, by a signal or the end of input,
// still leaves its line for standard error.
TEST_F(Failing, TheLineOutlivesAnEndAtTheKeyPrompt) {
  removeFile("QZSETUP.EXE");
  for (bool bySignal : {false, true}) {
    screen_ = Screen();
    keys_ = ScriptedKeys();
    keys_.setInteractive(true);
    reply("d");  // no key for "Hit any key to return to system"
    // The keys run out there; with bySignal, a SIGTERM ends the run instead.
    struct Ending final : KeySource {
      // Lets both endings strike at the same moment: the script's end is either passed on as
      // InputEnded or turned into Terminated.
      Ending(ScriptedKeys& k, bool s) : inner(k), bySignal(s) {}
      Key wait() override {
        try {
          return inner.wait();
        } catch (const InputEnded&) {
          if (bySignal) throw Terminated{SIGTERM};
          throw;
        }
      }
      size_t takeText(char* out, size_t max) override { return inner.takeText(out, max); }
      void discardPending() override { inner.discardPending(); }
      void pause(int ms) override { inner.pause(ms); }
      bool interactive() const override { return inner.interactive(); }
      ScriptedKeys& inner;
      bool bySignal;
    } keys(keys_, bySignal);
    FileSlot slot(disk_);
    Session session{.screen = screen_, .keys = keys, .slot = slot, .clock = clock_};
    std::string line;
    try {
      runProgram(session, disk_, host_);
    } catch (const InputEnded& ended) {
      // The line is kept only from the expected exception. The other one, or a normal return,
      // leaves it empty and fails the check below.
      line = bySignal ? "" : ended.afterword;
    } catch (const Terminated& terminated) {
      line = bySignal ? terminated.afterword : "";
    }
    EXPECT_EQ(rowText(screen_, 5), "Hit any key to return to system") << bySignal;
    EXPECT_TRUE(line.starts_with("quillzap: File not found; the setup program QZSETUP.EXE, which writes "))
        << bySignal << ": " << line;
  }
}

// The report names what went wrong in the hand-over, not the failure that led to it.
TEST_F(Failing, TheFatalReportNamesTheHandOversFailure) {
  removeFile("QZSETUP.EXE");
  writeFile("QUILLZAP.CFG", kConfig);
  // The name has nine letters, one more than the eight that a DOS name allows.
  reply("d").choose('1').reply("abcdefghi").anyKey();  // Bad file name, then no setup program
  EXPECT_EQ(run(), 2);
  // The menu pushes the report down, so its row is found from the key prompt, which stands two
  // rows below it.
  int report = rowOf("Hit any key to return to system") - 2;
  ASSERT_GT(report, 0);
  EXPECT_EQ(rowText(screen_, report).substr(0, 23), "File not found in line ");
  // Screen and standard error differ here: the report gives the hand-over's failure, while this
  // line opens with the one that came first and then goes on to the setup program.
  EXPECT_EQ(afterword_.substr(0, 71), "quillzap: Bad file name; the setup program QZSETUP.EXE, which writes QU");
}

// Where something already stands as QZSETUP.EXE and could not be opened, the
// advice says what is wrong with it; a link made there would fail, or land
// inside a directory, so none is offered in its place.
TEST_F(Failing, TheAdviceNamesWhatIsWrongWithTheSetupProgramThatIsThere) {
  struct Case {
    int err;  // what opening QZSETUP.EXE meets
    const char* report;
    const char* afterword;  // after "quillzap: File not found; the setup program QZSETUP.EXE"
  } cases[] = {
      {EMFILE, "Too many files in line ",
       " is there, but no file handle was free to open it (Too many files): quillzap was started with too many "
       "files open, or the system has all open that it may; close some, or raise the limit (ulimit -n), and run "
       "quillzap again"},
      {ENFILE, "Too many files in line ",
       " is there, but no file handle was free to open it (Too many files): quillzap was started with too many "
       "files open, or the system has all open that it may; close some, or raise the limit (ulimit -n), and run "
       "quillzap again"},
      {EISDIR, "Path/File access error in line ",
       " is a directory here, which cannot be run: rename or remove that directory, and then run "
       "/opt/qz/bin/qzsetup here to write QUILLZAP.CFG, or link it: ln -s /opt/qz/bin/qzsetup QZSETUP.EXE"},
      {EIO, "Device I/O error in line ",
       " is there, but could not be opened (Device I/O error): once it can be read, run quillzap again; or run "
       "/opt/qz/bin/qzsetup here to write QUILLZAP.CFG"},
  };
  for (const auto& c : cases) {
    screen_ = Screen();
    keys_ = ScriptedKeys();
    keys_.setInteractive(true);
    // One open is let through and finds no configuration, which is why the line below still starts
    // with File not found. The second open, of the setup program, meets the error, and that is
    // what the screen reports.
    disk_.failOn(test::MemoryDisk::Op::OpenRead, c.err, 1);  // the configuration's open comes first
    reply("d").anyKey();
    EXPECT_EQ(run(), 2) << c.err;
    EXPECT_EQ(rowText(screen_, 3).substr(0, std::strlen(c.report)), c.report) << c.err;
    EXPECT_EQ(afterword_, std::string("quillzap: File not found; the setup program QZSETUP.EXE") + c.afterword)
        << c.err;
    EXPECT_EQ(host_.replacedWith, "") << c.err;
  }
}

// The real disk says which of its refusals is a directory.
TEST_F(FailingOnDisk, ADirectoryAsTheSetupProgramIsNamedSo) {
  // Linux lets a directory be opened for reading, so a real one is needed here: the scripted
  // EISDIR of the memory disk cannot show that it is recognised.
  std::filesystem::remove(dir_ / "QZSETUP.EXE");
  std::filesystem::create_directory(dir_ / "QZSETUP.EXE");
  std::filesystem::remove(dir_ / "QUILLZAP.CFG");
  reply("d").anyKey();
  EXPECT_EQ(run(), 2);
  EXPECT_NE(afterword_.find("the setup program QZSETUP.EXE is a directory here, which cannot be run: rename or "
                            "remove that directory, and then "),
            std::string::npos)
      << afterword_;
}

// Ways another user could have put a setup program in a shared directory.
enum class Planted { GroupWritable, OthersWritable, OthersFile, OthersLink };

// Runs the same refusal once for each way of planting, on a real disk, because owners and modes
// decide the outcome.
class PlantedSetup : public FailingOnDisk, public ::testing::WithParamInterface<Planted> {};

TEST_P(PlantedSetup, IsNotRunAndTheFatalReportFollows) {
  std::filesystem::path p = dir_ / "QZSETUP.EXE";
  switch (GetParam()) {
    // Both this mode and the next keep the owner's rights, so the program could still be started;
    // only the added write permission speaks against it.
    case Planted::GroupWritable: chmod(p.c_str(), 0770); break;
    case Planted::OthersWritable: chmod(p.c_str(), 0702); break;
    case Planted::OthersFile:
      // Only root may give a file to another user, so without root this case is skipped.
      if (geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
      ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
      break;
    case Planted::OthersLink:
      if (geteuid() != 0) GTEST_SKIP() << "giving a link away needs root";
      // The real file keeps its good owner and modes, and only the link that leads to it changes
      // hands.
      std::filesystem::rename(p, dir_ / "real");
      std::filesystem::create_symlink("real", p);
      // lchown changes the link itself; chown would follow it and change the target instead.
      ASSERT_EQ(lchown(p.c_str(), 65534, 65534), 0);
      break;
  }
  std::filesystem::remove(dir_ / "QUILLZAP.CFG");
  reply("d").anyKey();
  expectSetupRefusedAsUnsafe();
}

INSTANTIATE_TEST_SUITE_P(Failing, PlantedSetup,
                         ::testing::Values(Planted::GroupWritable, Planted::OthersWritable, Planted::OthersFile,
                                           Planted::OthersLink));

TEST_F(FailingOnDisk, TheSetupProgramThatRunsIsTheOneVetted) {
  std::filesystem::remove(dir_ / "QUILLZAP.CFG");
  writeFile("QZSETUP.EXE", "#!/bin/sh\n# vetted\n");
  // The swap happens after the vetting and before the start. The rename puts another file under
  // the same name, while a file that is already open keeps its old contents.
  host_.onHandBack = [&] {  // swapped while the key prompt waited
    writeFile("SWAPPED", "#!/bin/sh\n# swapped\n");
    std::filesystem::rename(dir_ / "SWAPPED", dir_ / "QZSETUP.EXE");
  };
  reply("d").anyKey();
  run();
  // A start by path would have run the swapped script, so the start has to use the very file that
  // was vetted.
  EXPECT_EQ(host_.ran, "#!/bin/sh\n# vetted\n");
}

// A directory in which another user can replace the setup program.
TEST_F(FailingOnDisk, ASetupProgramInADirectoryOthersCanChangeIsNotRun) {
  std::filesystem::remove(dir_ / "QUILLZAP.CFG");
  // The setup program itself keeps mode 0700. Write permission on the directory is enough to
  // replace an entry, whatever the modes of the file.
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  reply("d").anyKey();
  expectSetupRefusedAsUnsafe();
}

TEST_F(FailingOnDisk, AConfigurationOthersCanChangeHandsOver) {
  writeFile("QUILLZAP.CFG", kConfig);
  // The contents are valid, so the mode alone is the reason for the hand-over.
  ASSERT_EQ(chmod("QUILLZAP.CFG", 0666), 0);
  reply("d").anyKey();
  run();
  EXPECT_EQ(host_.replacedWith, (dir_ / "QZSETUP.EXE").string());
  // An empty field shows that the file was turned down before its items were taken over.
  EXPECT_EQ(state_.closingCommand, "") << "nothing of it was used";
}

TEST_F(FailingOnDisk, AFifoForAConfigurationIsAFailureNotAWait) {
  std::filesystem::remove(dir_ / "QUILLZAP.CFG");
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a plain
  // open would hang the test instead of failing it.
  ASSERT_EQ(mkfifo("QUILLZAP.CFG", 0600), 0);
  reply("d").anyKey();
  run();
  EXPECT_EQ(host_.replacedWith, (dir_ / "QZSETUP.EXE").string()) << "handed over at once";
}

TEST_F(Failing, SetupProgramFoundInAnyCase) {
  renameFile("QZSETUP.EXE", "qzsetup.exe");
  reply("d").anyKey();
  run();
  // The host gets the name as it stands on the disk, not the spelling that was searched for.
  EXPECT_EQ(host_.replacedWith, pathOf("qzsetup.exe"));
}

TEST_F(Failing, TooFewItemsHandOver) {
  // Four items where five are needed: the read runs past the end, and the incomplete file is left
  // as it was.
  writeFile("QUILLZAP.CFG", "a\r\nb\r\nc\r\nd\r\n");
  reply("d").anyKey();
  run();
  EXPECT_NE(host_.replacedWith, "");
  EXPECT_EQ(readFile("QUILLZAP.CFG"), "a\r\nb\r\nc\r\nd\r\n");
}

TEST_F(Failing, RejectedCommandFileNamesHandOverAndKeepThePreviousFile) {
  // One name is longer than eight letters, two bring an extension although the program adds CMD
  // itself, one is empty, and one lies in a directory that does not exist.
  for (const char* name : {"abcdefghi", "a.b", "", "TEST.CMD", "nodir/x"}) {
    // Removed each time, so that the contents checked below were written by this round.
    removeFile("QZ.XXX");
    writeFile("QUILLZAP.CFG", kConfig);
    keys_ = ScriptedKeys();
    keys_.setInteractive(true);
    host_.replacedWith.clear();
    screen_ = Screen();
    // The forum is chosen first so that QZ.XXX holds lines when choice 1 fails; these must survive
    // the rejected name.
    reply("d").choose('2').reply("FORUM").choose('1').reply(name).anyKey();
    EXPECT_EQ(run(), 255) << name;
    EXPECT_NE(host_.replacedWith, "") << name;
    EXPECT_EQ(readFile("QZ.XXX"), "TRANSMIT \"GO FORUM!\"\r\nWAITFOR \"^G\"\r\n") << name;
    // After the reply nothing more is written before the key prompt.
    int prompt = rowOf("Hit any key to return to system");
    ASSERT_GT(prompt, 2) << name;
    EXPECT_EQ(rowText(screen_, prompt - 1), "") << name;
    std::string typed = "    Enter cmd filename: " + std::string(name);
    // Screen rows are compared without trailing blanks, so the blank after the colon has to go
    // when the name is empty.
    typed.erase(typed.find_last_not_of(' ') + 1);
    EXPECT_EQ(rowText(screen_, prompt - 2), typed) << name;
  }
}

TEST_F(Run, FullDiskKeepsWhatFittedAndHandsOver) {
  keys_.setInteractive(true);
  writeFile("QZSETUP.EXE", "#!/bin/sh\n");
  writeFile("QUILLZAP.CFG", kConfig);
  disk_.room = 700;
  reply("C:\\DL").choose('1').reply("full").choose('4');
  for (int i = 0; i < 50; ++i) reply("file" + std::to_string(i) + ".zip");
  reply("").choose('5').anyKey();
  EXPECT_EQ(run(), 255);
  EXPECT_NE(host_.replacedWith, "");
  std::string got = readFile("FULL.CMD");
  // The file ends exactly where the room did, even if that is in the middle of a line.
  EXPECT_EQ(got.size(), 700u);
  // The clock and the configuration match the typical run, so the start of the file can be held to
  // its golden file.
  EXPECT_EQ(got.substr(0, 100), test::goldenFile("typical.cmd").substr(0, 100));
}

// The first n lines of a file, each with its CR LF.
std::string firstLines(const std::string& file, int n) {
  // Moves just past one CR LF in each round, so end is the length of the first n lines. The file
  // must hold at least n of them.
  size_t end = 0;
  for (int i = 0; i < n; ++i) end = file.find("\r\n", end) + 2;
  return file.substr(0, end);
}

// A line past the string limit stops its block, and every line before it is on
// disk by the time the setup program starts, as if each had been written alone.
TEST_F(Failing, ALineTooLongKeepsEveryLineBeforeIt) {
  const std::string typical = test::goldenFile("typical.cmd");
  // As an item this still fits, since the run gets as far as the menu. Only the line built around
  // it passes the limit.
  const std::string longItem(32767, 'p');
  struct Case {
    const char* what;
    std::string config;
    bool signOff;
    std::string onDisk;
  } cases[] = {
      {"a password that makes line 21 too long",
       "\"76543,210\"\r\n" + longItem + "\r\n555-1234\r\nCD \\\r\nC:\\TELVANE\r\n", false, firstLines(typical, 20)},
      {"a closing command that makes sign-off line 6 too long",
       "\"76543,210\"\r\nsecret\r\n555-1234\r\n" + longItem + "\r\nC:\\TELVANE\r\n", true,
       firstLines(typical, 23) +
           "IF WAITFOR\r\n  TRANSMIT \"OFF!\"\r\n  PAUSE 10\r\n  HANGUP\r\n  CHDIR \"C:\\TELVANE\"\r\n"},
  };
  for (const auto& c : cases) {
    writeFile("QUILLZAP.CFG", c.config);
    keys_ = ScriptedKeys();
    keys_.setInteractive(true);
    reply("C:\\DL").choose('1').reply("test");
    // The first case already fails at choice 1, so a menu key would be left over there.
    if (c.signOff) choose('5');
    anyKey();
    std::string atHandOver;
    // The file is read when the terminal is handed back, before the start is tried. Looking after
    // the run would not show that the lines were on disk in time.
    host_.onHandBack = [&] { atHandOver = readFile("TEST.CMD"); };
    EXPECT_EQ(run(), 255) << c.what;
    EXPECT_EQ(atHandOver, c.onDisk) << c.what;
  }
}

// The hand-over cannot write out the lines the failure left in the buffer: the
// line on standard error names that, not the setup program, which is fine.
TEST_F(Failing, AWriteOutThatFailsAtTheHandOverIsNamed) {
  writeFile("QUILLZAP.CFG", "\"76543,210\"\r\n" + std::string(32767, 'p') + "\r\n555-1234\r\nCD \\\r\nC:\\X\r\n");
  // No byte fits, so the 20 lines still in the buffer cannot be written out, and the failure moves
  // from the long line to the hand-over.
  disk_.room = 0;
  reply("C:\\DL").choose('1').reply("test").anyKey();  // line 21 is too long: 20 lines wait in the buffer
  // Status 2 and not 255, because the setup program was never tried.
  EXPECT_EQ(run(), 2);
  int report = rowOf("Hit any key to return to system") - 2;
  ASSERT_GT(report, 0);
  EXPECT_EQ(rowText(screen_, report).substr(0, 18), "Disk full in line ");
  EXPECT_EQ(host_.replacedWith, "");
  EXPECT_EQ(afterword_, "quillzap: Out of string space; then " + pathOf("TEST.CMD") +
                            " could not be written out (Disk full), so the setup program QZSETUP.EXE was not "
                            "started; what reached the disk is kept");
}

TEST_F(Failing, BreakAtAPromptEndsWithoutTheTrap) {
  writeFile("QUILLZAP.CFG", kConfig);
  // Choice 2 puts two lines in QZ.XXX, so that the break at choice 3 has something to write out.
  reply("d").choose('2').reply("F").choose('3');
  // The break comes in the middle of a reply, and the text typed after it must not be echoed or
  // taken as an answer.
  keys_.type("12").press(Key::ordinary(kCtrlC)).type("more");
  keys_.later(Key::ordinary('x'));  // still typed when the break empties the keyboard
  anyKey();
  // A break is a normal end: the status is 0, and neither a report nor a hand-over follows.
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(rowText(screen_, 22), "    Enter Library Number: 12*Break*");
  EXPECT_EQ(rowText(screen_, 23), "Hit any key to return to system");
  EXPECT_EQ(host_.replacedWith, "");
  EXPECT_EQ(slotAfter_, FileSlot::Mode::Closed) << "closed before the key prompt";
  EXPECT_EQ(readFile("QZ.XXX"), "TRANSMIT \"GO F!\"\r\nWAITFOR \"^G\"\r\n") << "written out and closed";
}

TEST_F(Failing, BreakAtTheFirstPromptNeedsNoConfiguration) {
  keys_.type("half").press(Key::breakKey()).later(Key::ordinary('x'));
  anyKey();
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(rowText(screen_, 1), "Enter Download Directory for this file: half*Break*");
  // At the first prompt no output file has been opened yet. The missing configuration does not
  // matter either, as the break ends the run before it is needed.
  EXPECT_FALSE(exists("QZ.XXX"));
}

TEST_F(Failing, AnInternalFailureGoesStraightToTheFatalReport) {
  // Keys that run out of memory on the third key.
  class Exhausting final : public KeySource {
   public:
    Key wait() override {
      // The first two keys, d and Enter, answer the directory prompt, so the third request comes
      // from the menu and throws there.
      if (++count_ == 3) throw std::bad_alloc();
      return Key::ordinary(count_ == 1 ? 'd' : kEnter);
    }
    void discardPending() override {}
    void pause(int) override {}
    // Not interactive, so no key prompt asks for a further key after the report.
    bool interactive() const override { return false; }

   private:
    int count_ = 0;
  } keys;
  // With a valid configuration the run reaches the menu, and the failure cannot be taken for one
  // of reading the file.
  writeFile("QUILLZAP.CFG", kConfig);
  FileSlot slot(disk_);
  Session session{.screen = screen_, .keys = keys, .slot = slot, .clock = clock_};
  RunOutcome outcome = runProgram(session, disk_, host_);
  afterword_ = outcome.afterword;
  EXPECT_EQ(outcome.status, 2);
  int prompt = 0;  // the menu's choice prompt, found by its text
  // The search stops at the first match, and prompt stays 0 if the menu never appeared.
  for (int r = 1; r <= Screen::kRows && prompt == 0; ++r) {
    if (rowText(screen_, r).find("Enter your choice") != std::string::npos) prompt = r;
  }
  ASSERT_NE(prompt, 0) << "the menu was shown";
  EXPECT_EQ(rowText(screen_, prompt + 1).substr(0, 71),
            "Unprintable error in line No line number in module QUILLZAP at address ")
      << "below the menu's choice prompt";
  EXPECT_EQ(host_.replacedWith, "") << "no hand-over";
  // This slot outlives runProgram, so its mode can be read directly: the run has to close it even
  // when it ends by an internal failure.
  EXPECT_EQ(slot.mode(), FileSlot::Mode::Closed);
  EXPECT_EQ(afterword_,
            "quillzap: an internal failure ended the run (std::bad_alloc); the lines written before it "
            "are in the command file");
}

}  // namespace
}  // namespace qz
