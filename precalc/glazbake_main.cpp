/*
 * Hands the arguments after the program name to RunGlazbake and exits with the code it returns.
 */
#include <iostream>
#include <string>
#include <vector>

#include "precalc/glazbake.h"

int main(int argc, char** argv) {
  std::vector<std::string> params;
  for (int i = 1; i < argc; ++i) {
    params.emplace_back(argv[i]);
  }
  const int code = precalc::RunGlazbake(params, std::cin, std::cout);
  std::cout.flush();
  return code;
}
