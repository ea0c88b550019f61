#pragma once
// The command words that run a program as the user nobody through setpriv
// (util-linux), for the cases root cannot show: root writes anywhere.
// Empty when setpriv is not installed.
#include <unistd.h>

#include <string>
#include <vector>

namespace test_support {

inline std::vector<std::string> AsNobody() {
  for (const char* p : {"/usr/bin/setpriv", "/bin/setpriv"}) {
    if (access(p, X_OK) == 0) return {p, "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  }
  return {};
}

}  // namespace test_support
