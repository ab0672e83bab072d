// The entered company's rows: every table with a codiemp column belongs to
// one company, and a session reads only the rows of the company it entered.
// Screens, lookups, reports and dashboards all read through this condition.
#pragma once

#include <string>

namespace core {

// The condition that keeps a read of table `table` (named `alias` in the
// statement; "" for none) to the rows of the session's company:
// "<alias>.codiemp = <company>" for a table with a codiemp column (the
// catalogue says), and for the users, who may enter several companies,
// their links in usuarios_empresa. "" for any other table, outside a
// session and before a company was entered.
std::string ov_CompanyCondition(const std::string& table, const std::string& alias);

}  // namespace core
