#include "io/process/crash_exit.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

namespace qz::crash {
namespace {

// The main line fills the spare buffer and then flips the index, so a handler
// never reads one half-written.
struct Bytes {
  char data[128];
  size_t length;
};
Bytes buffers[2] = {};
volatile sig_atomic_t current = 0;

}  // namespace

void setExitBytes(std::string_view bytes) {
  int spare = 1 - current;
  Bytes& b = buffers[spare];
  b.length = std::min(bytes.size(), sizeof b.data);
  std::memcpy(b.data, bytes.data(), b.length);
  current = spare;
}

void writeExitBytes() {
  const Bytes& b = buffers[current];
  if (b.length > 0) {
    [[maybe_unused]] auto n = ::write(STDOUT_FILENO, b.data, b.length);
  }
}

}  // namespace qz::crash
