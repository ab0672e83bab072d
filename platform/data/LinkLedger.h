// The connections of one session that hold a borrowed link.
//
// A connection enlists in the ledger of the current session when it borrows
// a link; at an event boundary (an answer sent, a dialog about to wait) the
// session gives back every link that no open transaction holds. The platform
// tells the data layer how to find the current session's ledger.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace data {

class Connection;

class LinkLedger {
 public:
  void enlist(Connection* connection);
  void remove(Connection* connection);
  // Gives back the links of connections outside a transaction.
  void releaseIdle();
  // How many connections hold a link.
  std::size_t held() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Connection*> holders_;
};

using LedgerLookup = std::shared_ptr<LinkLedger> (*)();
// Set once by the platform; without it connections keep their links until
// they close.
void SetLedgerLookup(LedgerLookup lookup);
std::shared_ptr<LinkLedger> CurrentLedger();

}  // namespace data
