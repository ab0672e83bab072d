/*
 * Builds the test cities screen on the base record frame: its class info is assembled once from
 * the base class info, a form definition file and its UniFrameCreate handler. That handler
 * replaces the master query and the search grid's column directives, then hands over to the base
 * handler. The registration function calls registerTestScreenForms and then registers both test
 * screen classes, once per process.
 */
#include "tests/screens/TestRecordScreens.h"

#include <mutex>
#include <string>

#include "platform/ui/Controls.h"
#include "tests/screens/TestVideoDemo.h"

void registerTestScreenForms();

namespace screens {

namespace {

template <class T>
const ui::ClassInfo& classOf(const char* name, const char* definition) {
  // A function-local static, so each T's class info is built on the first call and then shared.
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>(name, &records::TfrmBaseCRUD::staticClassInfo())
          .definition(definition)
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .build();
  return info;
}

}  // namespace

void TfrmCadCIDADES::UniFrameCreate(ui::Component* sender) {
  sqlMaster.Close();
  sqlMaster.SetSQL(
      " SELECT [[fields]]    FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk [grid] SELECT "
      "tab.[[pk]], tab.descricao, tab.uf, tab.codiibge FROM [[table]] tab ");
  part<ui::Control>("dbgSearchCRUD").Hint =
      "[[fieldmasks:grid-resize| descricao[[title:Cidade]]; uf[[title:Estado|align:c|"
      "cls:{=RJ,ov-uf-rj,}]]; codiibge[[title:Código Ibge|mask:#,##0]]; ]]";
  records::TfrmBaseCRUD::UniFrameCreate(sender);
}

const ui::ClassInfo& TfrmCadCIDADES::staticClassInfo() {
  return classOf<TfrmCadCIDADES>("TfrmCadCIDADES", "tests/screens/untCadCIDADES.form");
}

void registerMainScreenTestScreens() {
  static std::once_flag once;
  std::call_once(once, [] {
    registerTestScreenForms();
    ui::RegisterClass(TfrmCadCIDADES::staticClassInfo());
    ui::RegisterClass(TfrmDEMO_VIDEOIMG::staticClassInfo());
  });
}

}  // namespace screens
