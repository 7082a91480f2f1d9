// Random file contents through item reading: nothing crashes, every item keeps
// to the string limit and holds no NUL, and reading always ends.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "io/failure.h"
#include "io/files/item_reader.h"
#include "io/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qz::StringSource source(bytes);
  qz::ItemReader reader(source);
  for (size_t items = 0;; ++items) {
    if (items > size + 1) std::abort();  // every item takes at least one byte
    try {
      std::string item = reader.read();
      if (item.size() > qz::kMaxString || item.find('\0') != std::string::npos) std::abort();
    } catch (const qz::Failure& f) {
      if (f.number() != qz::kInputPastEnd && f.number() != qz::kOutOfStringSpace) std::abort();
      break;
    }
  }
  return 0;
}
