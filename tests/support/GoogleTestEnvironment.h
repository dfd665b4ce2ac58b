// GoogleTest reads its GTEST_* variables once, while the program's static objects are built. A suite
// forked from its program's zygote (TestZygote.h) takes on its caller's environment only after that,
// so without this the variables the zygote itself was started with would decide the suite's run: a
// stress round's shuffle and seed would be those of the round that started the zygote, and a run
// without shuffle would still shuffle after a shuffled one. Called before InitGoogleTest (whose
// command-line flags still win), it reads them again from the environment the suite runs with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

inline void TakeGoogleTestFlagsFromEnvironment() {
  const auto Text = [](const char* Name, const char* Default) {
    const char* Value = std::getenv(Name);
    return Value ? Value : Default;
  };
  // As GoogleTest reads them: a flag is on unless its variable is "0"; a number is read as written.
  const auto On = [](const char* Name, bool Default) {
    const char* Value = std::getenv(Name);
    return Value ? std::strcmp(Value, "0") != 0 : Default;
  };
  const auto Number = [](const char* Name, int32_t Default) {
    const char* Value = std::getenv(Name);
    return Value ? static_cast<int32_t>(std::strtol(Value, nullptr, 10)) : Default;
  };
  GTEST_FLAG_SET(shuffle, On("GTEST_SHUFFLE", false));
  GTEST_FLAG_SET(random_seed, Number("GTEST_RANDOM_SEED", 0));
  GTEST_FLAG_SET(repeat, Number("GTEST_REPEAT", 1));
  GTEST_FLAG_SET(filter, Text("GTEST_FILTER", "*"));
  GTEST_FLAG_SET(fail_fast, On("GTEST_FAIL_FAST", false));
  GTEST_FLAG_SET(break_on_failure, On("GTEST_BREAK_ON_FAILURE", false));
  GTEST_FLAG_SET(also_run_disabled_tests, On("GTEST_ALSO_RUN_DISABLED_TESTS", false));
  GTEST_FLAG_SET(brief, On("GTEST_BRIEF", false));
  GTEST_FLAG_SET(color, Text("GTEST_COLOR", "auto"));
  GTEST_FLAG_SET(output, Text("GTEST_OUTPUT", ""));
}
