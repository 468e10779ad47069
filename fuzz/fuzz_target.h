#pragma once
// One fuzz target per parser that reads outside input. A target is a function of the raw
// input bytes; it drives the parser the way the program does and checks what must hold
// whatever the input (nothing out of bounds, no hang, nothing written half).
//
// Built two ways from the same source:
// - with clang and libFuzzer (option ZOV_FUZZ): the target is LLVMFuzzerTestOneInput and
//   a failed check aborts, so the fuzzer keeps the input;
// - in the ordinary build: the target registers itself by name, and a test replays the
//   corpus checked in under fuzz/corpus/<name>/, a failed check failing the test.
#include <cstddef>
#include <cstdint>

namespace zov::fuzz {

using Target = void (*)(const std::uint8_t* data, std::size_t size);

// Replay build: records the target; true, for a static initialiser.
bool RegisterTarget(const char* name, Target target);
// A check that did not hold.
void CheckFailed(const char* file, int line, const char* condition);

}  // namespace zov::fuzz

#define ZOV_FUZZ_CHECK(condition)                                           \
  do {                                                                      \
    if (!(condition)) zov::fuzz::CheckFailed(__FILE__, __LINE__, #condition); \
  } while (0)

#ifdef ZOV_LIBFUZZER
#define ZOV_FUZZ_TARGET(name)                                                    \
  static void ZovFuzz##name(const std::uint8_t* data, std::size_t size);        \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    ZovFuzz##name(data, size);                                                   \
    return 0;                                                                    \
  }                                                                              \
  static void ZovFuzz##name(const std::uint8_t* data, std::size_t size)
#else
#define ZOV_FUZZ_TARGET(name)                                                              \
  static void ZovFuzz##name(const std::uint8_t* data, std::size_t size);                  \
  [[maybe_unused]] static const bool kZovFuzzRegistered##name =                           \
      zov::fuzz::RegisterTarget(#name, &ZovFuzz##name);                                    \
  static void ZovFuzz##name(const std::uint8_t* data, std::size_t size)
#endif
