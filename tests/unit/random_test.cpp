// Random bytes for session ids and tokens: the length asked for, never the
// same draw twice.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/base/Random.h"

namespace {

TEST(Random, BytesOfEveryLengthAndNoRepeats) {
  for (size_t count : {0u, 1u, 16u, 257u, 1u << 20}) {
    EXPECT_EQ(base::randomBytes(count).size(), count);
  }
  // A megabyte of zeros would mean the buffer was never filled.
  EXPECT_NE(base::randomBytes(1u << 20).find_first_not_of('\0'), std::string::npos);

  std::set<std::string> tokens;
  for (int i = 0; i < 100; ++i) tokens.insert(base::randomHex(16));
  EXPECT_EQ(tokens.size(), 100u);
  EXPECT_EQ(base::randomHex(16).find_first_not_of("0123456789abcdef"), std::string::npos);
}

}  // namespace
