// Opening a client library on first use: a missing library or function is a
// DatabaseError that names what is missing; a present one is called as the
// header declares it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "platform/data/ClientLibrary.h"
#include "platform/data/Value.h"

namespace data {
namespace {

std::string ErrorOf(void (*attempt)()) {
  try {
    attempt();
  } catch (const DatabaseError& e) {
    return e.what();
  }
  return "no error";
}

TEST(ClientLibrary, MissingLibraryOrFunctionIsNamed) {
  const std::string noLibrary = ErrorOf([] { ClientLibrary("Nowhere", "libov-nowhere.so.9"); });
  EXPECT_EQ(
      noLibrary.rfind("The Nowhere client library (libov-nowhere.so.9) could not be loaded: ", 0),
      0u)
      << noLibrary;

  const std::string noFunction = ErrorOf([] {
    ClientLibrary c("C", "libc.so.6");
    c.Function<void()>("ov_no_such_function");
  });
  EXPECT_EQ(noFunction.rfind("The C client library (libc.so.6) lacks ov_no_such_function", 0), 0u)
      << noFunction;
}

struct ProcessCalls {
  ClientLibrary library{"C", "libc.so.6"};
  OV_CLIENT_FUNCTION(library, getpid);
};

TEST(ClientLibrary, TableCallsTheLibrarysFunctions) {
  const ProcessCalls calls;
  EXPECT_EQ(calls.getpid(), ::getpid());
  EXPECT_TRUE(ClientLibrary::Loaded("libc.so.6"));
  EXPECT_FALSE(ClientLibrary::Loaded("libov-nowhere.so.9"));
}

}  // namespace
}  // namespace data
