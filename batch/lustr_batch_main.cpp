/*
 * Copies the arguments, skipping argv[0], and runs RunBatch on the standard output and error
 * streams.
 */
#include <iostream>
#include <string>
#include <vector>

#include "batch/batch_program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return batch::RunBatch(args, std::cout, std::cerr);
}
