#include "platform/ui/Property.h"

#include <atomic>
#include <ostream>

#include "platform/ui/Session.h"

namespace ui {

namespace {
// Writes no session heard of: every session compares all its controls at its
// next answer when this moved.
std::atomic<unsigned long long> unattributedWrites{0};
}  // namespace

void noteChange(const void* where) noexcept {
  if (Session* session = Session::current())
    session->noteChange(where);
  else
    unattributedWrites.fetch_add(1, std::memory_order_relaxed);
}

void noteShapeChange() noexcept {
  if (Session* session = Session::current())
    session->noteStructureChange();
  else
    unattributedWrites.fetch_add(1, std::memory_order_relaxed);
}

unsigned long long unattributedChanges() noexcept {
  return unattributedWrites.load(std::memory_order_relaxed);
}

std::ostream& operator<<(std::ostream& out, const TextProp& t) {
  return out << t.str();
}

}  // namespace ui
