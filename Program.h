// The program block: registers the modules in their fixed order, then runs
// the application until SIGINT or SIGTERM. `registerMore`, when given, runs
// after the product's registrations (a build for tests adds its screens).
#pragma once

namespace ov {

int runProgram(int argc, char** argv, void (*registerMore)() = nullptr);

}  // namespace ov
