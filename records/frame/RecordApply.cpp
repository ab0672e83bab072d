// The save of a record query's pending row, with the key retry and the
// refused row kept (see RecordApply.h).
#include "records/frame/RecordApply.h"

#include <algorithm>
#include <vector>

#include "core/DatabaseFailure.h"
#include "core/HtmlText.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/SharedTypes.h"
#include "core/Strings.h"
#include "core/WebUtilities.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/data/Connection.h"
#include "platform/data/RowChanged.h"
#include "platform/data/SqlText.h"
#include "platform/ui/DBControls.h"
#include "records/query/RecordSql.h"
#include "toolkit/FormValidation.h"

namespace records {

namespace {

bool listed(std::span<const std::string_view> list, std::string_view table) {
  return std::find(list.begin(), list.end(), table) != list.end();
}

bool numeric(const data::Field& f) {
  return data::IsIntegerType(f.DataType()) || data::IsFloatType(f.DataType());
}

// A key taken at New or Save may collide with one another session took at
// the same moment; the save then moves on past the highest saved key. Each
// try reads that again, so a long run of collisions means others keep
// saving: with a few hundred people saving at once, runs past five were seen.
constexpr int kKeyRetries = 20;

// The refusal of a save whose record another user saved meanwhile, in the
// session language.
std::string ov_RecordChangedText(core::TOVLanguagesType lang) {
  switch (lang) {
    case core::ltpt_BR:
    case core::ltpt_PT:
      return "O registro foi alterado por outro usuário depois de aberto. Cancele e abra-o de "
             "novo para ver a versão atual.";
    case core::ltes_ES:
      return "Otro usuario modificó el registro después de abrirlo. Cancele y ábralo de nuevo "
             "para ver la versión actual.";
    case core::ltfr_FR:
      return "L'enregistrement a été modifié par un autre utilisateur depuis son ouverture. "
             "Annulez et rouvrez-le pour voir la version actuelle.";
    case core::ltde_DE:
      return "Der Datensatz wurde seit dem Öffnen von einem anderen Benutzer geändert. Brechen "
             "Sie ab und öffnen Sie ihn erneut, um die aktuelle Fassung zu sehen.";
    case core::ltit_IT:
      return "Il record è stato modificato da un altro utente dopo l'apertura. Annulla e "
             "riaprilo per vedere la versione attuale.";
    case core::lttr_TR:
      return "Kayıt, açıldıktan sonra başka bir kullanıcı tarafından değiştirildi. İptal edip "
             "güncel sürümü görmek için yeniden açın.";
    case core::ltru_RU:
      return "Запись была изменена другим пользователем после открытия. Отмените и откройте её "
             "снова, чтобы увидеть текущую версию.";
    case core::ltar_SA:
      return "قام مستخدم آخر بتغيير السجل بعد فتحه. ألغِ وافتحه مرة أخرى لرؤية النسخة الحالية.";
    default:
      return "The record was changed by another user since you opened it. Cancel and open it "
             "again to see the current version.";
  }
}

}  // namespace

data::Connection* ov_SessionConnection() {
  core::Tmm* m = core::mm();
  return m ? &m->SQLConn : nullptr;
}

bool ov_IsEditing(const data::DataSet& ds) {
  return ds.State() == data::DataSetState::dsEdit || ds.State() == data::DataSetState::dsInsert;
}

std::vector<std::string> ov_TableKeyColumns(const std::string& table, const std::string& fallback) {
  std::vector<std::string> keys;
  if (core::tdm_ov* dm = core::dm_ov(); dm && dm->memPK.Active()) {
    data::MemTable& pk = dm->memPK;
    const bool wasFiltered = pk.Filtered();
    const std::string filter = pk.Filter();
    pk.SetFiltered(false);
    pk.SetFilter("table='" + ov_ReplaceAll(core::ov_LowerText(table), "'", "''") + "'");
    pk.SetFiltered(true);
    for (pk.First(); !pk.Eof(); pk.Next())
      keys.push_back(core::ov_LowerText(base::trim(pk.FieldByName("pk").AsString())));
    pk.SetFiltered(false);
    pk.SetFilter(filter);
    pk.SetFiltered(wasFiltered);
  }
  if (keys.empty() && !base::trim(fallback).empty())
    keys.push_back(core::ov_LowerText(base::trim(fallback)));
  return keys;
}

void ov_SetGeneratedKey(data::Field& key, const std::string& table, int n) {
  if (numeric(key)) {
    key.SetAsInteger(n);
  } else if (listed(core::ARRAY_PK_NO_ZERO, table)) {
    key.SetAsString(std::to_string(n));
  } else {
    key.SetAsString(
        core::Zeros(std::to_string(n), static_cast<std::uint8_t>(std::min(key.Size(), 255))));
  }
}

int ov_CompletePlaceholderKey(data::Field& key, const std::string& table, const std::string& pk) {
  if (base::trim(key.AsString()) != "-1") return 0;
  core::Tmm& m = *core::mm();
  const int n = core::dm_ov()->ov_GetNextID(m.varB_Use_FireDac, table, pk, "");
  if (n == 0) {
    core::dm_ov()->ov_ShowMessage(m.MSG_BUGERROR_PK_SEQUENCE, "info", 360, 360);
    return -1;
  }
  ov_SetGeneratedKey(key, table, n);
  return n;
}

void ov_StoreMaskedValuesBare(const ui::Component& form) {
  for (const auto& owned : form.ownedComponents()) {
    auto* edit = dynamic_cast<ui::DBEdit*>(owned.get());
    if (!edit || edit->Tag != 9999 || !edit->DataSet()) continue;
    const data::DataSetState state = edit->DataSet()->State();
    if (state != data::DataSetState::dsEdit && state != data::DataSetState::dsInsert) continue;
    // A date keeps its separators: without them it no longer reads as a date.
    data::Field* f = edit->DataSet()->FindField(edit->DataField);
    if (!f || data::IsDateTimeType(f->DataType())) continue;
    // An edit left empty (or holding the mask's marks alone) stores nothing.
    const std::string bare = base::trim(core::StrTokenClear(toolkit::ov_ShownText(*edit)));
    if (bare.empty() && !f->Required())
      f->Clear();
    else
      f->SetAsString(bare);
  }
}

// After a refused insert: the key to try next when the tried key is one
// another session saved meanwhile, else 0. Read on a connection of its own:
// the save's transaction may not show what other sessions committed since
// it began (MySQL reads a snapshot), and a failed statement may have left it
// unusable.
int ov_KeyAfterCollision(const data::Query& record, const std::string& table, const std::string& pk,
                         const data::Value& tried) {
  const data::Connection* session = record.GetConnection();
  if (!session || !data::IsPlainIdentifier(table) || !data::IsPlainIdentifier(pk)) return 0;
  try {
    data::Connection fresh;
    fresh.SetParams(session->Params());
    fresh.Open();
    const data::Value taken =
        fresh.ExecSQLScalar("select count(*) from " + table + " where " + pk + " = :pk", {tried});
    if (data::ValueToInt(taken) == 0) return 0;
    const data::Value last = fresh.ExecSQLScalar("select max(" + pk + ") from " + table);
    const auto number = [](const data::Value& v) -> long long {
      if (data::IsNull(v)) return 0;
      if (const auto* text = std::get_if<std::string>(&v))
        return base::parseInt(base::trim(*text)).value_or(0);
      return data::ValueToInt(v);
    };
    return static_cast<int>(std::max(number(last), number(tried)) + 1);
  } catch (const std::exception& e) {
    base::logLine(std::string("records: the next key of ") + table +
                  " could not be read: " + e.what());
    return 0;
  }
}

bool ov_ApplyRecord(data::Query& record, const TOVApplyRecord& how) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  const bool inserting = record.State() == data::DataSetState::dsInsert;
  data::Field* key = record.FindField(how.pk);
  const bool generatedKey = inserting && key && !key->AutoIncrement() &&
                            !listed(core::ARRAY_PK_NO_INC, how.table) &&
                            (numeric(*key) || data::IsStringType(key->DataType()));

  // What the user typed, to put back when the database refuses the row.
  std::vector<data::Value> typed;
  for (int i = 0; i < record.FieldCount(); ++i) typed.push_back(record.Fields(i).Value());
  auto restore = [&] {
    if (inserting) {
      record.Insert();
    } else {
      record.Edit();
    }
    for (int i = 0; i < record.FieldCount(); ++i)
      if (!record.Fields(i).ReadOnly()) record.Fields(i).SetValue(typed[static_cast<size_t>(i)]);
  };

  record.Post();
  if (how.transaction) how.transaction->StartTransaction();
  for (int attempt = 0;; ++attempt) {
    const int failed = record.ApplyUpdates(-1);
    m.varI_ApplyUpdateErrors = failed;
    if (failed == 0) {
      if (how.transaction && how.alsoWrite && !how.alsoWrite()) {
        if (how.transaction->InTransaction()) how.transaction->Rollback();
        if (m.varI_ApplyUpdateErrors == 0) m.varI_ApplyUpdateErrors = 1;
        record.CancelUpdates();
        restore();
        return false;
      }
      if (how.transaction) {
        try {
          how.transaction->Commit();
        } catch (const std::exception& e) {
          if (how.transaction->InTransaction()) how.transaction->Rollback();
          record.CancelUpdates();
          dm.ov_ShowError(m.MSG_BUGERROR_POST + "<br><br>" +
                              core::ov_DatabaseFailure(e, "commit of " + how.table).html,
                          360, 360);
          restore();
          return false;
        }
      }
      record.CommitUpdates();
      return true;
    }
    // A key another session saved meanwhile: the next one.
    if (generatedKey && attempt < kKeyRetries) {
      if (const int next = ov_KeyAfterCollision(record, how.table, how.pk, key->Value());
          next > 0) {
        record.Edit();
        ov_SetGeneratedKey(*key, how.table, next);
        typed[static_cast<size_t>(key->Index())] = key->Value();
        if (how.onNewKey) how.onNewKey(next);
        record.Post();
        continue;
      }
    }
    const auto& errors = record.RowErrors();
    if (const auto changed = std::find_if(
            errors.begin(), errors.end(),
            [](const data::RowError& e) { return data::IsRowChangedError(e.message); });
        changed != errors.end()) {
      // Someone saved the row since it was read: refused, not overwritten.
      base::logLine("records: save of " + how.table + " refused: " + changed->message);
      record.CancelUpdates();
      dm.ov_ShowMessage(ov_RecordChangedText(m.varLT_Lang), "warning", 360, 360);
    } else {
      dm.ov_ApplyUpdatesError(record, failed, m.MSG_BUGERROR_POST);
    }
    if (how.transaction && how.transaction->InTransaction()) how.transaction->Rollback();
    restore();
    return false;
  }
}

}  // namespace records
