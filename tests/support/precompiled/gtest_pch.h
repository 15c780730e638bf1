// What the test programs' precompiled GoogleTest header is made of: GoogleTest's header and nothing else,
// so a source that loads it sees what its own #include <gtest/gtest.h> would have given it.
#include <gtest/gtest.h>
