// ORVENTAPLISTO: a web application server for business record keeping.
#include "Program.h"

// Read by the allocator (jemalloc) when it starts: a thread of its own hands
// the memory of ended sessions back to the system even while the server is
// quiet, instead of at the next busy moment. Freed pages go back after a
// second unused, not ten: under a flood of bodies that grow and are freed,
// ten seconds' worth of them was some 35 MiB the server no longer used.
extern "C" const char* const malloc_conf = "background_thread:true,dirty_decay_ms:1000";

int main(int argc, char** argv) {
  return ov::runProgram(argc, argv);
}
