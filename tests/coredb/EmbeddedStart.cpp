// The embedded database step of the server's start, alone, so that tests can
// kill it at chosen moments: files folder and log file as arguments.
#include "core/EmbeddedDatabase.h"
#include "platform/base/Log.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  if (!base::openLogFile(argv[2])) return 3;
  base::setLogToStderr(false);
  core::ensureEmbeddedDatabase(argv[1]);
  return 0;
}
