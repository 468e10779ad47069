// The libFuzzer build: a failed check ends the run, so the fuzzer keeps the input.
#include "fuzz/fuzz_target.h"

#include <cstdio>
#include <cstdlib>

namespace zov::fuzz {

bool RegisterTarget(const char*, Target) { return true; }

void CheckFailed(const char* file, int line, const char* condition) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::abort();
}

}  // namespace zov::fuzz
