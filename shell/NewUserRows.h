// The rows registration and password reset write. Every value is bound;
// a registration's user and permission rows go in one transaction, so a
// failure leaves neither.
#pragma once

#include <string>

namespace core {
class Tmm;
}

namespace shell {

struct RowsOutcome {
  // "" on success, else what failed ("Error saving access restrictions", ...).
  std::string failure;
  // The database's words, for the log.
  std::string detail;
  int userCode = 0;
};

// The first user row of the address (a registration in company 1) with
// every permission denied and no company he may enter. The session
// connection must be open.
RowsOutcome insertNewUser(core::Tmm& m, const std::string& name, const std::string& email,
                          const std::string& passwordDigest);

// Stores a password digest on one user row.
RowsOutcome storePasswordDigest(core::Tmm& m, int userCode, const std::string& passwordDigest);

}  // namespace shell
