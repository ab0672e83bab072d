// ORVENTAPLISTO: a web application server for business record keeping.
#include "Program.h"

// Read by the allocator (jemalloc) when it starts: a thread of its own hands
// the memory of ended sessions back to the system even while the server is
// quiet, instead of at the next busy moment.
extern "C" const char* const malloc_conf = "background_thread:true";

int main(int argc, char** argv) {
  return ov::runProgram(argc, argv);
}
