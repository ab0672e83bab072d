#include "tests/screens/TestRecordScreens.h"

#include <chrono>
#include <mutex>
#include <regex>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/data/Connection.h"
#include "platform/ui/Controls.h"

void registerTestScreenForms();

namespace screens {

namespace {

template <class T>
const ui::ClassInfo& classOf(const char* name, const char* definition) {
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>(name, &records::TfrmBaseCRUD::staticClassInfo())
          .definition(definition)
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .handler("UniFrameReady", &T::UniFrameReady)
          .build();
  return info;
}

}  // namespace

std::string firstPageSql(const data::Connection& connection, const std::string& columns,
                         const std::string& table, const std::string& order) {
  if (connection.Kind() == data::DriverKind::FIREBIRD)
    return "select first 19 " + columns + " from " + table + " order by " + order;
  return "select " + columns + " from " + table + " order by " + order + " limit 19";
}

void TestRecordScreen::UniFrameCreate(ui::Component* sender) {
  records::TfrmBaseCRUD::UniFrameCreate(sender);
  // The table name goes into SQL: only a plain identifier is listed.
  static const std::regex identifier("^[A-Za-z_][A-Za-z0-9_]*$");
  const std::string table = stateEdit("ed_Table_ItemSel").Text;
  if (core::Tmm* m = core::mm(); m && std::regex_match(table, identifier))
    sqlSearchMaster.SetSQL(firstPageSql(m->SQLConn, "*", table, "1"));
}

// Lists the first page. When the owner has a "labTime" label (the launcher's
// benchmark host), the ready handler's time goes in front of what it says.
void TestRecordScreen::UniFrameReady(ui::Component* sender) {
  records::TfrmBaseCRUD::UniFrameReady(sender);
  const auto start = std::chrono::steady_clock::now();
  if (core::tdm_ov* dm = core::dm_ov(); dm && !sqlSearchMaster.SQL().empty())
    dm->ov_OpenQuery(sqlSearchMaster, true);
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
  ui::Component* owner = Owner();
  if (auto* label = owner ? dynamic_cast<ui::Label*>(owner->FindComponent("labTime")) : nullptr) {
    const std::string before = label->Caption;
    label->Caption = "ready " + std::to_string(micros) + " " + before;
  }
}

const ui::ClassInfo& TfrmCadFERIADOS::staticClassInfo() {
  return classOf<TfrmCadFERIADOS>("TfrmCadFERIADOS", "tests/screens/untCadFERIADOS.form");
}

const ui::ClassInfo& TfrmCadCIDADES::staticClassInfo() {
  return classOf<TfrmCadCIDADES>("TfrmCadCIDADES", "tests/screens/untCadCIDADES.form");
}

const ui::ClassInfo& TfrmCadBasics::staticClassInfo() {
  return classOf<TfrmCadBasics>("TfrmCadBasics", "tests/screens/untCadBasics.form");
}

void registerTestRecordScreens() {
  static std::once_flag once;
  std::call_once(once, [] {
    registerTestScreenForms();
    ui::RegisterClass(TfrmCadFERIADOS::staticClassInfo());
    ui::RegisterClass(TfrmCadCIDADES::staticClassInfo());
    ui::RegisterClass(TfrmCadBasics::staticClassInfo());
  });
}

}  // namespace screens
