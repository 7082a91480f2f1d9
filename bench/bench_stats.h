// Medians and ranges of repeated measurements.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct Summary {
  double median = 0, min = 0, max = 0;
};

// Sorts its own copy, so the caller's run order stays as it was; an empty vector gives all zeros.
inline Summary summarise(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  // An even count averages the middle two: 1, 2, 4, 9 gives (2 + 4) / 2 = 3.
  double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {median, v.front(), v.back()};
}

inline std::string show(const Summary& s, int decimals = 1) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.*f (%.*f-%.*f)", decimals, s.median, decimals, s.min, decimals, s.max);
  return buf;
}

}  // namespace bench
