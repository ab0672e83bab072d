// The form-launch convention: which class, linked name, permission column and
// searched table an option's table text gives.
#include <gtest/gtest.h>

#include "shell/FormLauncher.h"

namespace shell {
namespace {

// A plain table opens "TFRMCAD" plus the table, is searched as the table padded with spaces, and
// is keyed by the table. A restriction text becomes the access name. A leading "__" opens "TFRM"
// plus the rest as a screen that is not a record, with no searched or key table, and "__modal_"
// also marks it modal. "usuarios__USERS" opens the class of the part after "__" over the table
// before it, without padding.
TEST(FormLaunchConvention, AnOptionsTableTextNamesItsScreen) {
  struct Case {
    const char* table;
    const char* restriction;
    const char* className;
    const char* linked;
    const char* access;
    const char* tableSearch;
    const char* keyTable;
    bool modal, notRecord;
  };
  const Case cases[] = {
      {"", "", "", "", "", "", "", false, false},
      {"feriados", "", "TFRMCADferiados", "feriados", "feriados", " feriados ", "feriados", false,
       false},
      {"clientes", "cli_acesso", "TFRMCADclientes", "clientes", "cli_acesso", " clientes ",
       "clientes", false, false},
      {"__reportMenuClientes", "", "TFRMreportMenuClientes", "reportMenuClientes",
       "reportMenuClientes", "", "", false, true},
      {"usuarios__USERS", "", "TFRMCADUSERS", "USERS", "USERS", "usuarios", "usuarios", false,
       false},
      {"__modal_DEMOWITHFORMModal", "", "TFRMDEMOWITHFORMModal", "DEMOWITHFORMModal",
       "DEMOWITHFORMModal", "", "", true, true},
      {"__FISHFACT", "", "TFRMFISHFACT", "FISHFACT", "FISHFACT", "", "", false, true},
      {"__link:https://example.org/update", "", "TFRMlink:https://example.org/update",
       "link:https://example.org/update", "link:https://example.org/update", "", "", false, true},
  };
  for (const auto& c : cases) {
    const TOVLaunchTarget t = ov_LaunchTargetOfOption(c.table, c.restriction);
    EXPECT_EQ(t.className, c.className) << c.table;
    EXPECT_EQ(t.linkedName, c.linked) << c.table;
    EXPECT_EQ(t.accessName, c.access) << c.table;
    EXPECT_EQ(t.tableSearch, c.tableSearch) << c.table;
    EXPECT_EQ(t.keyTable, c.keyTable) << c.table;
    EXPECT_EQ(t.modal, c.modal) << c.table;
    EXPECT_EQ(t.notRecord, c.notRecord) << c.table;
  }
}

TEST(FormLaunchConvention, TheBasicTablesShareOneScreen) {
  // The five basic tables map to the shared TfrmCadBasics class; any other table text keeps its
  // own class text.
  for (const char* basic : {"grupos", "marcas", "montadoras", "carros", "ufs"})
    EXPECT_EQ(ov_BasicTableClass(ov_LaunchTargetOfOption(basic, "")), "TfrmCadBasics") << basic;
  // Compared as written.
  EXPECT_EQ(ov_BasicTableClass(ov_LaunchTargetOfOption("UFS", "")), "TFRMCADUFS");
  EXPECT_EQ(ov_BasicTableClass(ov_LaunchTargetOfOption("feriados", "")), "TFRMCADferiados");
}

TEST(FormLaunchConvention, CallsWithoutAMenuRecord) {
  // Unlike an option, a call searches "clientes" without the padding spaces.
  TOVLaunchTarget t = ov_LaunchTargetOfCall("clientes", "", false, false);
  EXPECT_EQ(t.className, "TFRMCADclientes");
  EXPECT_EQ(t.tableSearch, "clientes");
  EXPECT_EQ(t.keyTable, "clientes");
  EXPECT_FALSE(t.notRecord);

  t = ov_LaunchTargetOfCall("__reportMenuClientes", "", true, false);
  EXPECT_EQ(t.className, "TFRMreportMenuClientes");
  EXPECT_TRUE(t.notRecord);
  EXPECT_EQ(t.keyTable, "");

  // With no table, the name alone gives "TFRM" plus the name; here the last flag is set and the
  // target is modal.
  t = ov_LaunchTargetOfCall("", "DEMOWITHFORMModal", false, true);
  EXPECT_EQ(t.className, "TFRMDEMOWITHFORMModal");
  EXPECT_TRUE(t.modal);
  // No record screen of that name is registered: a plain form.
  t = ov_LaunchTargetOfCall("", "FISHFACT", false, false);
  EXPECT_EQ(t.className, "TFRMFISHFACT");
  EXPECT_TRUE(t.notRecord);
}

TEST(FormLaunchConvention, TheCaptionInsideASpan) {
  // The text inside the span is trimmed. Text with no span is trimmed whole, and a span with no
  // closing tag gives an empty caption.
  EXPECT_EQ(ov_SpanCaption("<i class=\"fas fa-calendar\"></i><span> Feriados </span>"), "Feriados");
  EXPECT_EQ(ov_SpanCaption("  Clientes "), "Clientes");
  EXPECT_EQ(ov_SpanCaption("<span>"), "");
}

}  // namespace
}  // namespace shell
