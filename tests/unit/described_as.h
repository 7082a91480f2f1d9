// A terminal description written in a test: its strings by terminfo name.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "io/terminal/terminfo.h"

namespace qz::test {

inline terminfo::Description describedAs(std::map<std::string, std::string, std::less<>> strings) {
  terminfo::Description d;
  d.strings = std::move(strings);
  return d;
}

}  // namespace qz::test
