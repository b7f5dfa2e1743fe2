// libFuzzer entry point for the save loader and its JSON reader (see SaveFuzz.h).
#include <cstdio>
#include <cstdlib>

#include "SaveFuzz.h"
#include "platform/log/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::log::SetEchoToStderr(false);  // every damaged input logs a line; millions of them say nothing
  savefuzz::SetViolationHandler([](const std::string& what) {
    std::fprintf(stderr, "save_fuzz: %s\n", what.c_str());
    std::abort();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  savefuzz::RunOne(std::span<const std::uint8_t>(data, size));
  return 0;
}
