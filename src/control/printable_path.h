// A path as a line for people shows it: bytes a terminal would act on (C0
// controls, DEL, C1 controls, bytes that are no UTF-8) are each shown as '?'.
#pragma once

#include <string>
#include <string_view>

namespace qz {

std::string printablePath(std::string_view path);

}  // namespace qz
