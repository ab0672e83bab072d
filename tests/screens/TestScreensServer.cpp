// The product's server with the test record screens registered after its own
// modules: what the browser tests of the main screen and the form launcher
// run, with a database that holds the fixtures.
#include "Program.h"
#include "tests/screens/TestRecordScreens.h"

int main(int argc, char** argv) {
  return ov::runProgram(argc, argv, &screens::registerMainScreenTestScreens);
}
