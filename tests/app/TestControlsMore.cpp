// Test forms of further controls; registered by the test application.
#include "tests/app/TestForms.h"

namespace testapp {

void registerTestControlsMore() {}

}  // namespace testapp
