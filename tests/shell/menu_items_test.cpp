// The menu definition lines and permission entries as the group builders
// write them: the line format, the letter labels by language, free-text
// entries, the full-array guard and the shipped groups' sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/MenuGroups.h"
#include "shell/MenuItems.h"
#include "tests/core/core_session_fixture.h"

namespace {

using shell::ov_BuildMenuItem;
using shell::ov_BuildMenuItemPermission;
using Strings = std::vector<std::string>;

// An empty fixture. Its tests use the session's m_ and scripts() from CoreSessionTest.
class MenuItems : public core::CoreSessionTest {};

// The line format as the cases show it. The item comes first, then ico:, tbl:, fld: and the flags,
// then frm:. fld: defaults to the table, else to the form. closebtn: appears when closeButton is
// false. Level 2 prefixes "]]", level -1 gives just "-1", and modal prefixes the form with modal_.
TEST_F(MenuItems, DefinitionLines) {
  struct Case {
    int level;
    std::string item, table, field, form, icon;
    bool modal, hidden, askNew, genId, closeButton, notShow, master;
    std::string line;
  } cases[] = {
      {0, "Clientes", "clientes", "", "", "", false, false, false, false, true, false, false,
       "Clientes tbl:clientes fld:clientes"},
      {0, "Forms( close btn off )", "", "", "Demo_Forms", "fas-dot-circle", false, false, false,
       false, false, false, false,
       "Forms( close btn off ) ico:fas-dot-circle fld:Demo_Forms closebtn: frm:Demo_Forms"},
      {2, "Cad. Básicos", "", "", "", "fa-table", false, false, false, false, true, false, false,
       "]]Cad. Básicos ico:fa-table"},
      {-1, "", "", "", "", "", false, false, false, false, true, false, false, "-1"},
      {0, "Modal", "", "", "DEMO", "", true, false, false, false, true, false, false,
       "Modal fld:DEMO frm:modal_DEMO"},
      // Every flag, in the line's order; an own restriction field wins.
      {0, "X", "t", "perm", "f", "", false, true, true, true, false, true, true,
       "X tbl:t fld:perm hide: notshow: m: asknew: genid: closebtn: frm:f"},
  };
  for (const Case& c : cases) {
    // Index 0 stays empty. seq points at the next free slot, so one call writes list[1] and moves
    // seq from 1 to 2.
    Strings list(3);
    int seq = 1;
    ov_BuildMenuItem(list, seq, c.level, c.item, c.table, c.field, c.form, c.icon, c.modal,
                     c.hidden, c.askNew, c.genId, c.closeButton, c.notShow, c.master);
    EXPECT_EQ(seq, 2);
    EXPECT_EQ(list[1], c.line);
  }
}

// Inside angle brackets the letters A, I, E, D and M pick labels, always written in that order.
// For example "<MA>" gives the access label, then OVMaster. Each entry is prefixed by the second
// argument minus one: 47 gives "46.". Text outside brackets, or brackets without those letters, is
// written as given.
TEST_F(MenuItems, PermissionEntriesByLanguage) {
  struct Case {
    core::TOVLanguagesType lang;
    std::string request;
    Strings entries;
  } cases[] = {
      {core::ltpt_BR, "<AIED>", {"46.Acessar", "46.Cadastrar", "46.Alterar", "46.Excluir"}},
      {core::lten_US, "<AIED>", {"46.Access", "46.Insert", "46.Edit", "46.Delete"}},
      {core::ltde_DE, "<DA>", {"46.Zugang", "46.Löschen"}},  // always in A I E D M order
      {core::ltpt_BR, "<A>", {"46.Acessar"}},
      {core::ltru_RU, "<MA>", {"46.Доступ", "46.OVMaster"}},
      // Languages without labels of their own take the Brazilian ones.
      {core::ltpt_PT, "<AIED>", {"46.Acessar", "46.Cadastrar", "46.Alterar", "46.Excluir"}},
      {core::ltUNDEF, "<A>", {"46.Acessar"}},
      {core::ltpt_BR, "Clientes - Simples", {"46.Clientes - Simples"}},
      {core::ltpt_BR, "<xyz>", {"46.<xyz>"}},  // no letter: free text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    m_->varLT_Lang = c.lang;
    Strings list(10);
    int perm = 1;
    // perm ends one past the last entry written, which is the count checked next.
    ov_BuildMenuItemPermission(list, 47, perm, c.request);
    EXPECT_EQ(perm, static_cast<int>(c.entries.size()) + 1);
    EXPECT_EQ(Strings(list.begin() + 1, list.begin() + perm), c.entries);
  }
}

TEST_F(MenuItems, FullArraysAreReportedNotOverrun) {
  scripts();
  Strings lines(2);
  int seq = 1;
  // With a size-2 array the first call fills lines[1]. The second finds no room, so seq stays 2
  // and "B" is dropped.
  ov_BuildMenuItem(lines, seq, 0, "A", "", "", "", "", false, false, false, false, true, false,
                   false);
  ov_BuildMenuItem(lines, seq, 0, "B", "", "", "", "", false, false, false, false, true, false,
                   false);
  EXPECT_EQ(seq, 2);
  EXPECT_EQ(lines, (Strings{"", "A"}));
  // The overflow is reported in the session's scripts under the builder's name.
  EXPECT_TRUE(mentions(scripts(), "ov_BuildMenuItem"));

  Strings perms(3);
  int perm = 1;
  m_->varLT_Lang = core::ltpt_BR;
  // Three slots hold only two entries, so "<AIED>" stops after Acessar and Cadastrar. The prefix 1
  // is 2 minus one.
  ov_BuildMenuItemPermission(perms, 2, perm, "<AIED>");
  EXPECT_EQ(perm, 3);
  EXPECT_EQ(perms, (Strings{"", "1.Acessar", "1.Cadastrar"}));
}

TEST_F(MenuItems, ShippedGroupsAreCutToWhatTheyHold) {
  m_->varLT_Lang = core::ltpt_BR;
  // This label is what appears as the users entry in Tools[3] below.
  m_->MNU_TOOLS_USERS = "Usuários";
  // The customer document decides whether the others group gets its company row. It is compared
  // against a different document at the end.
  m_->varC_Doc_Customer = "11222333000181";
  shell::ov_BuildMenu_BASICS();
  shell::ov_BuildMenu_MOVEMENT();
  shell::ov_BuildMenu_REPORTS();
  shell::ov_BuildMenu_TOOLS();
  shell::ov_BuildMenu_OTHERS();
  struct Case {
    const Strings& lines;
    const Strings& permissions;
    size_t lineCount, entryCount;
  } cases[] = {
      {m_->varA_MenuBasics, m_->varA_MenuBasicsPermissions, 54, 1 + 4 * 4},
      {m_->varA_MenuMovement, m_->varA_MenuMovementPermissions, 7, 0},
      {m_->varA_MenuReport, m_->varA_MenuReportPermissions, 3, 3},
      {m_->varA_MenuTools, m_->varA_MenuToolsPermissions, 5, 6},
      {m_->varA_MenuOptions, m_->varA_MenuOptionsPermissions, 6, 0},
  };
  for (const Case& c : cases) {
    // Each group's array is sized to its entries plus the empty slot 0. For example, basics holds
    // 54 lines in 55 slots and 17 permission entries in 18.
    EXPECT_EQ(c.lines.size(), c.lineCount + 1);
    EXPECT_EQ(c.permissions.size(), c.entryCount + 1);
    EXPECT_EQ(c.lines[0], "");
  }
  // Slot 17 holds a separator line, written as "-1".
  EXPECT_EQ(m_->varA_MenuBasics[17], "-1");
  EXPECT_EQ(m_->varA_MenuBasics[36], "OV Racing fld:OVRacing hide: frm:OVRacing");
  EXPECT_EQ(m_->varA_MenuBasics[49],
            "Revisões Clientes tbl:clientes_revisoes fld:clientes_revisoes notshow: closebtn:");
  EXPECT_EQ(m_->varA_MenuReportPermissions,
            (Strings{"", "3.Acessar", "3.Clientes - Simples", "3.Clientes - Completa"}));
  EXPECT_EQ(m_->varA_MenuTools[3], "Usuários ico:fas-user-cog tbl:usuarios fld:usuarios asknew:");
  EXPECT_NE(m_->varA_MenuTools[5].find(" frm:link:https://"), std::string::npos);

  // The company row of the others group belongs to one company only.
  m_->varC_Doc_Customer = "99888777000166";
  // With another customer document the company row is dropped, leaving 5 lines plus slot 0, which
  // gives a size of 6 instead of 7.
  shell::ov_BuildMenu_OTHERS();
  EXPECT_EQ(m_->varA_MenuOptions.size(), 6u);
}

}  // namespace
