// Beside the precompiled header in the build's folder (tests/CMakeLists.txt): g++ takes the precompiled
// header only for a source's first include and, once it has looked in this folder, wants the header here
// as well, so every later #include <gtest/gtest.h> comes here and goes on to GoogleTest's own.
#include_next <gtest/gtest.h>
