// The record screen's listing: the grid query as creation left it, with the
// screen's fixed filter and order, read with the first search's row limit
// once, and the number of records found shown from then on.
#include <algorithm>
#include <chrono>
#include <string>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrid.h"
#include "records/BaseRecordFrame.h"

namespace records {
namespace {

// n with the session's thousands separator.
std::string withThousands(long long n, const std::string& separator) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<size_t>(at), separator);
  return (n < 0 ? "-" : "") + digits;
}

// The grid query without the conditions and order of an earlier search.
std::string baseStatement(const std::string& sql) {
  const size_t where = base::asciiLower(sql).find(" where ((  ((");
  if (where != std::string::npos) return sql.substr(0, where);
  return base::trim(std::string_view(sql).substr(0, sql.find(" order by   ")));
}

}  // namespace

void TfrmBaseCRUD::btnSearchCRUDClick(ui::Component*) {
  core::Tmm* m = core::mm();
  core::tdm_ov* dm = core::dm_ov();
  ov_CloseLookUpLite();
  ov_DefaultTitleForm();
  // A template the screen could not use left no grid query to run.
  if (base::trim(sqlSearchMaster.SQL()).empty() || !m || !dm) return;

  std::string sql = baseStatement(sqlSearchMaster.SQL());
  const std::string where = base::trim(stateEdit("ed_Where_Search").Text);
  if (!where.empty()) sql += " WHERE " + where;
  sql = core::RemoveLineBreaks(sql);
  const std::string order = base::trim(stateEdit("ed_Order_Search").Text);
  sql += " order by   " + (order.empty() ? "tab." + stateEdit("ed_PK").Text + " DESC " : order);
  sql = core::RemoveLineBreaks(sql);

  sqlSearchMaster.Close();
  const std::string& hint = part<ui::DBGrid>("dbgSearchCRUD").Hint;
  if ((hint.find("firstshow:") != std::string::npos || Tag != 0) && sqlSearchMasterTag == 1) {
    const int limit = stateEdit("ed_CodMaster").Tag != 0 ? 1 : std::max(iFirstShow, 0);
    const std::string& kind = m->CONFIG_DATABASE_FIREDAC;
    if (kind != "SQLSERVER") {
      sql +=
          " " + dm->ov_GetSQL(kind, "cmd_paginate", 0, 0, "") + " " + std::to_string(limit) + " ";
    } else if (base::asciiLower(base::trim(sql)).starts_with("select")) {
      sql = base::trim(sql);
      sql.replace(0, 6, "SELECT TOP " + std::to_string(limit) + " ");
    }
    sqlSearchMasterTag = 0;
  }

  sqlSearchMaster.SetSQL(sql);
  m->varDW_LastTick =
      static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  if (!dm->ov_OpenQuery(sqlSearchMaster, true)) {
    sqlSearchMaster.Close();
    return;
  }
  if (iFirstShow < 0)
    part<ui::Label>("labState").Caption =
        "[ " + withThousands(sqlSearchMaster.RecordCount(), m->FormatSettings.ThousandSeparator) +
        " " + m->MSG_RECORDS + " ]";
  iFirstShow = -1;
}

}  // namespace records
