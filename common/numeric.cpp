#include "common/numeric.h"

#include <climits>
#include <cmath>

namespace common {

long RoundHalfEven(long double x) {
  // nearbyintl rounds in the current mode, which the programs never change
  // from round-to-nearest-even; the range checks keep lrint-style overflow
  // (undefined) away.
  if (std::isnan(x)) {
    return 0;
  }
  const long double r = std::nearbyintl(x);
  if (r >= static_cast<long double>(LONG_MAX)) {
    return LONG_MAX;
  }
  if (r <= static_cast<long double>(LONG_MIN)) {
    return LONG_MIN;
  }
  return static_cast<long>(r);
}

}  // namespace common
