// Random names through normalisation: nothing crashes, and every name that is
// accepted is made of parts that obey the 8.3 rules.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "io/failure.h"
#include "io/files/dos_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::string_view name(reinterpret_cast<const char*>(data), size);
  qz::NormalisedName n = qz::normaliseName(name, "/work/dir");
  if (n.failure == 0) {
    if (name.empty() || name.size() > qz::kMaxNameLength || n.parts.empty()) std::abort();
    for (const auto& part : n.parts) {
      if (part.given && !qz::isDosPart(part.text)) std::abort();
    }
  } else if (n.failure != qz::kBadFileName && n.failure != qz::kDeviceUnavailable) {
    std::abort();
  }
  return 0;
}
