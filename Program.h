// The program block: registers the modules in their fixed order, then runs
// the application until SIGINT or SIGTERM. `registerMore`, when given, runs
// after the record frames and before the product's screens (a build for tests
// adds its screens, which take the place of product screens of the same name).
#pragma once

namespace ov {

int runProgram(int argc, char** argv, void (*registerMore)() = nullptr);

}  // namespace ov
