// ORVENTAPLISTO: a web application server for business record keeping.
#include "Program.h"

int main(int argc, char** argv) {
  return ov::runProgram(argc, argv);
}
