#include "core/CompanyScope.h"

#include <algorithm>
#include <vector>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/TableColumns.h"
#include "platform/base/Text.h"

namespace core {

std::string ov_CompanyCondition(const std::string& table, const std::string& alias) {
  Tmm* m = mm();
  tdm_ov* dm = dm_ov();
  if (!m || !dm || m->varI_Code_Company <= 0) return {};
  const std::string name = base::asciiLower(base::trim(table));
  if (name.empty()) return {};
  const std::string company = std::to_string(m->varI_Code_Company);
  const std::string prefix = base::trim(alias).empty() ? std::string() : base::trim(alias) + ".";
  // A user's own codiemp is only the company he was made in; the links say
  // which companies he may enter.
  if (name == "usuarios")
    return "exists (select 1 from usuarios_empresa ov_ue where ov_ue.codiuser = " + prefix +
           "codigo and ov_ue.codiemp = " + company + ")";
  // The catalogue question leaves the session's error and state as they were.
  const std::string lastError = m->varC_LastErrorMsg;
  const bool processed = m->varB_OperationProcessed;
  const bool connected = dm->ov_ConnectFireDAC(m->CONFIG_DATABASE_FIREDAC, m->SQLConn, false);
  m->varC_LastErrorMsg = lastError;
  m->varB_OperationProcessed = processed;
  if (!connected) return {};
  // Kept per table, as a lookup asks at every search.
  const std::vector<std::string> columns = ov_TableColumns(m->SQLConn, name);
  const bool scoped = std::find(columns.begin(), columns.end(), "codiemp") != columns.end();
  return scoped ? prefix + "codiemp = " + company : std::string();
}

}  // namespace core
