/*
 * Keeps one session's list of connections that hold a borrowed link, each at most once, under a
 * mutex. releaseIdle asks every listed connection to give its link back. CurrentLedger finds the
 * ledger through a function the platform installs, and returns null until one is set.
 */
#include "platform/data/LinkLedger.h"

#include <algorithm>
#include <atomic>

#include "platform/data/Connection.h"

namespace data {
namespace {
std::atomic<LedgerLookup> gLookup{nullptr};
}  // namespace

void LinkLedger::enlist(Connection* connection) {
  std::lock_guard lock(mutex_);
  if (std::find(holders_.begin(), holders_.end(), connection) == holders_.end())
    holders_.push_back(connection);
}

void LinkLedger::remove(Connection* connection) {
  std::lock_guard lock(mutex_);
  std::erase(holders_, connection);
}

void LinkLedger::releaseIdle() {
  std::vector<Connection*> holders;
  {
    std::lock_guard lock(mutex_);
    // Copying under the lock and calling outside it lets ReleaseIdleLink call remove without
    // waiting forever on the non-recursive mutex_.
    holders = holders_;
  }
  // Each connection takes itself off the ledger when it gives its link back.
  for (Connection* c : holders) c->ReleaseIdleLink();
}

std::size_t LinkLedger::held() const {
  std::lock_guard lock(mutex_);
  return holders_.size();
}

void SetLedgerLookup(LedgerLookup lookup) {
  gLookup = lookup;
}

std::shared_ptr<LinkLedger> CurrentLedger() {
  const LedgerLookup lookup = gLookup.load();
  return lookup ? lookup() : nullptr;
}

}  // namespace data
