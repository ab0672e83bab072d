// The side-menu builder in a Portuguese session: the shipped tree, the
// side-menu records and permission lines, hidden and not-shown options by
// the user's permissions, and the search.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/MessageTable.h"
#include "core/ServiceDataModule.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TreeMenu.h"
#include "tests/core/core_session_fixture.h"
#include "tests/shell/menu_user.h"

namespace {

using Strings = std::vector<std::string>;

class SideMenu : public core::CoreSessionTest {
 protected:
  void SetUp() override {
    CoreSessionTest::SetUp();
    // The captions expected below are those of the Portuguese shipped texts.
    useShippedTexts("pt_BR");
    form_ = make<ui::Form>(nullptr, "MainForm");
    tree_ = make<ui::TreeMenu>(form_, "UniTreeMenu1");
  }

  // Logs in user 7, a master or not, whose "ovracing" string is given
  // (unscrambled; "" stores none).
  void logIn(bool master, const std::string& ovracing) {
    // Only the "ovracing" column is given, so the restrictions row holds that one permission
    // string beside user code 7.
    shell_test::setMenuUser(*dm_, *m_, master, {{"ovracing", ovracing}});
  }

  // The captions of the nodes under parent (top nodes for null) that show.
  Strings shown(const ui::TreeNode* parent = nullptr) const {
    // Only visible nodes count, so options hidden by a search or by permissions are left out even
    // while they stay in the tree.
    const auto& nodes = parent ? parent->children() : tree_->Items.roots();
    Strings out;
    for (const auto& n : nodes)
      if (n->Visible) out.push_back(caption(*n));
    return out;
  }
  static std::string caption(const ui::TreeNode& n) {
    // The caption is the text between "<span> ", which is 7 characters long (hence the + 7), and "
    // </span>". The builder wraps each caption in these after its icon markup.
    const size_t start = n.Text.find("<span> ") + 7;
    return n.Text.substr(start, n.Text.find(" </span>") - start);
  }
  // Walks the path by caption from the top nodes and returns null as soon as a step is missing.
  // Hidden nodes count too, and among equal captions the last one wins, since the loop does not
  // stop at the first match.
  const ui::TreeNode* node(const Strings& path) const {
    const ui::TreeNode* at = nullptr;
    for (const std::string& step : path) {
      const auto& nodes = at ? at->children() : tree_->Items.roots();
      const ui::TreeNode* next = nullptr;
      for (const auto& n : nodes)
        if (caption(*n) == step) next = n.get();
      if (!next) return nullptr;
      at = next;
    }
    return at;
  }
  // Scans records from index 1 up to, but not including, varI_NumMenu, matching the caption inside
  // its span.
  const core::rgSide_Menu* record(const std::string& captionText) const {
    for (int i = 1; i < m_->varI_NumMenu; ++i)
      if (m_->varA_FSideMenu[static_cast<size_t>(i)].Option.find("<span> " + captionText +
                                                                 " </span>") != std::string::npos)
        return &m_->varA_FSideMenu[static_cast<size_t>(i)];
    return nullptr;
  }
  // Permission entries likewise start at index 1 and end before varI_NumMenuPermissions.
  Strings permissionLines() const {
    return Strings(m_->varA_FSideMenuPermissions.begin() + 1,
                   m_->varA_FSideMenuPermissions.begin() + m_->varI_NumMenuPermissions);
  }

  ui::Form* form_ = nullptr;
  ui::TreeMenu* tree_ = nullptr;
};

TEST_F(SideMenu, ShippedTreeForTheAdministrator) {
  // A master with no string stored sees every option the tree shows.
  logIn(true, "");
  dm_->ov_BuildMainMenu("", tree_);
  EXPECT_EQ(shown(), (Strings{"grupo de níveis", "Menu Principal", "Forms( close btn off )",
                              "grupo de opções", "DashBoards", "BÁSICOS", "MOVIMENTO", "RELATÓRIOS",
                              "FERRAMENTAS", "OUTROS"}));
  // The first root is a title row: tag 99, disabled, and marked unselectable by its class.
  const ui::TreeNode* title = tree_->Items.roots().front().get();
  EXPECT_EQ(title->Tag, 99);
  EXPECT_FALSE(title->Enabled);
  EXPECT_NE(title->Text.find("ov-treemenu-title unselectable"), std::string::npos);

  // "Menu Nivel 2" appears twice because two nodes carry that caption.
  EXPECT_EQ(shown(node({"Menu Principal"})),
            (Strings{"Menu Nivel 2", "Menu Nivel 2", "Menu Nivel 3", "Menu Nivel 4"}));
  EXPECT_EQ(shown(node({"Menu Principal", "Menu Nivel 4"})),
            (Strings{"Item 1 Menu 4", "Item 2 Menu 4"}));
  EXPECT_EQ(shown(node({"DashBoards"})), (Strings{"CRM", "Hospital", "School"}));
  EXPECT_EQ(
      shown(node({"BÁSICOS"})),
      (Strings{"MEGA DEMO", "Cad. Básicos", "Cad. Pessoas / Entidades", "Cad. Estoque / Serviço"}));
  // "Revisões Clientes" is never shown; the master sees the hidden "OV Racing".
  EXPECT_EQ(shown(node({"BÁSICOS", "Cad. Pessoas / Entidades"})),
            (Strings{"Empresas", "Funcionários", "Clientes", "Fornecedores"}));
  // node finds hidden nodes too, so this proves the option is in the tree, not that it shows.
  EXPECT_NE(node({"BÁSICOS", "MEGA DEMO", "OV Racing"}), nullptr);
  EXPECT_EQ(shown(node({"FERRAMENTAS", "CONFIGURAÇÕES"})), (Strings{"Usuários"}));
  // The company of the default session gets its own row.
  EXPECT_EQ(shown(node({"OUTROS"})), (Strings{"VIDEOS", "SUPORTE", "Vantorelle Sistemas"}));

  // Icons: a group's rewritten, a leaf's default in orange.
  EXPECT_EQ(node({"Menu Principal"})->Text,
            "<i class=\"ov-tree-align-icon fas fa-sitemap\"></i><span> Menu Principal </span> ");
  EXPECT_EQ(node({"MOVIMENTO", "ENTRADAS"})->Text,
            "<i class=\"ov-tree-align-icon\"></i><span> ENTRADAS </span> ");
}

TEST_F(SideMenu, RecordsAndPermissionLines) {
  logIn(true, "");
  dm_->ov_BuildMainMenu("", tree_);
  // A record copies the option's markup, table, restriction field and icon class, plus flags for
  // closing, hiding, modal opening and not showing.
  const core::rgSide_Menu* clientes = record("Clientes");
  ASSERT_NE(clientes, nullptr);
  EXPECT_EQ(clientes->Option,
            "<i style=\"color:#f99500\" class=\"ov-tree-align-icon far fa-dot-circle\"></i>"
            "<span> Clientes </span>");
  EXPECT_EQ(clientes->Table, "clientes");
  EXPECT_EQ(clientes->RestrictionField, "clientes");
  EXPECT_EQ(clientes->Image, "far fa-dot-circle");
  EXPECT_TRUE(clientes->CloseBtn);
  EXPECT_FALSE(clientes->Hidden || clientes->Modal || clientes->NotShow);

  // Each row pins one option's table, icon class and flags. In these rows only the users option
  // asks for new and only the last hidden option is marked Hidden.
  struct Case {
    std::string caption, table, image;
    bool modal, closeBtn, askNew, hidden;
  } cases[] = {
      {"Form ( open MODAL )", "__modal_DEMOWITHFORMModal", "fas fa-dot-circle", true, true, false,
       false},
      {"Forms( close btn off )", "__Demo_Forms", "fas fa-dot-circle", false, false, false, false},
      {"Rel. Clientes", "__reportMenuClientes", "far fa-dot-circle", false, true, false, false},
      {"Usuários", "usuarios", "fas fa-user-cog", false, true, true, false},
      {"OV Racing", "__OVRacing", "far fa-dot-circle", false, true, false, true},
      {"Tabela alfanumérica", "T040001", "fa fa-barcode", false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const core::rgSide_Menu* r = record(c.caption);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Table, c.table);
    EXPECT_EQ(r->Image, c.image);
    EXPECT_EQ(r->Modal, c.modal);
    EXPECT_EQ(r->CloseBtn, c.closeBtn);
    EXPECT_EQ(r->AskNew, c.askNew);
    EXPECT_EQ(r->Hidden, c.hidden);
  }
  // Records of shown options only, in tree order; nodes carry their index.
  EXPECT_EQ(record("Revisões Clientes"), nullptr);
  const ui::TreeNode* leaf = node({"BÁSICOS", "Cad. Pessoas / Entidades", "Clientes"});
  ASSERT_NE(leaf, nullptr);
  // A tree node's Data is its record's index in varA_FSideMenu, so the node leads to the same
  // record.
  EXPECT_EQ(&m_->varA_FSideMenu[static_cast<size_t>(leaf->Data)], clientes);

  // The users option: its six entries, in order.
  const std::string users =
      "<i class=\"ov-tree-align-icon fas fa-user-cog\"></i><span> Usuários "
      "</span>";
  // Each permission line joins, with "<|>", the lower-cased group name, the option's markup, its
  // table, its restriction field and a numbered action. The six lines of the users option share
  // one head and the number 3.
  const Strings lines = permissionLines();
  Strings tools;
  for (const std::string& l : lines)
    if (l.starts_with("ferramentas<|>")) tools.push_back(l);
  const std::string head = "ferramentas<|>" + users + "<|>usuarios<|>usuarios<|>";
  EXPECT_EQ(tools, (Strings{head + "3.Acessar", head + "3.Cadastrar", head + "3.Alterar",
                            head + "3.Excluir", head + "3.Cfg.Permis.: MASTER",
                            head + "3.Cfg.Permis.: ALL"}));
  // The users record's Permission is "1".
  EXPECT_EQ(record("Usuários")->Permission, "1");
  // Every option's entries, shown or not: 1 + 4 * 4 + 3 + 6.
  EXPECT_EQ(lines.size(), 26u);
  // The never-shown option still has exactly one Excluir entry, numbered 49, so permission lines
  // are built even for options that get no record.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) {
                            return l.find("Revisões Clientes") != std::string::npos &&
                                   l.ends_with(">49.Excluir");
                          }),
            1);
  // A second build starts afresh.
  dm_->ov_BuildMainMenu("", tree_);
  // Equal lines after a second build show that the arrays are refilled rather than appended to.
  EXPECT_EQ(permissionLines(), lines);
}

TEST_F(SideMenu, HiddenOptionFollowsTheUsersAccess) {
  struct Case {
    bool master;
    std::string ovracing;
    bool shown;
  } cases[] = {
      {true, "0000", true},
      {false, "1000", true},
      {false, "0111", false},
      {false, "", true},  // no string stored grants every position
  };
  // Each case logs in again and rebuilds. The master sees the hidden option whatever the string,
  // while a non-master sees it with "1000" but not with "0111". The option and its record appear
  // or go away together.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ovracing);
    logIn(c.master, c.ovracing);
    dm_->ov_BuildMainMenu("", tree_);
    EXPECT_EQ(node({"BÁSICOS", "MEGA DEMO", "OV Racing"}) != nullptr, c.shown);
    EXPECT_EQ(record("OV Racing") != nullptr, c.shown);
    // Options without "hide:" show whatever the string says.
    EXPECT_NE(node({"BÁSICOS", "MEGA DEMO", "OV Blocks"}), nullptr);
  }
  // Across all four builds, no script mentioning "acesso" was sent.
  EXPECT_FALSE(mentions(scripts(), "acesso"));  // refused silently
}

TEST_F(SideMenu, SearchKeepsMatchesAndTheirGroups) {
  logIn(true, "");
  // Searching for "clientes" keeps the matching leaves and the groups above them, and opens those
  // groups.
  dm_->ov_BuildMainMenu("clientes", tree_);
  EXPECT_EQ(shown(), (Strings{"BÁSICOS", "RELATÓRIOS"}));
  EXPECT_EQ(shown(node({"BÁSICOS"})), (Strings{"Cad. Pessoas / Entidades"}));
  EXPECT_EQ(shown(node({"BÁSICOS", "Cad. Pessoas / Entidades"})), (Strings{"Clientes"}));
  EXPECT_EQ(shown(node({"RELATÓRIOS", "BÁSICOS"})), (Strings{"Rel. Clientes"}));
  EXPECT_TRUE(node({"BÁSICOS", "Cad. Pessoas / Entidades"})->Expanded);

  // These cases show that matching ignores case, accented capitals included, and looks only at
  // captions, not their markup. A search made only of spaces leaves the whole tree shown.
  struct Case {
    std::string search;
    Strings top;
  } cases[] = {
      {"CLIENTES", {"BÁSICOS", "RELATÓRIOS"}},
      {"básicos", {"BÁSICOS", "RELATÓRIOS"}},  // the group itself, and "BÁSICOS" of reports
      {"span", {}},                            // the node's HTML is not searched
      {"ov-tree", {}},
      {"grupo", {"grupo de níveis", "grupo de opções", "BÁSICOS"}},  // and "Grupos"
      {"  ",
       {"grupo de níveis", "Menu Principal", "Forms( close btn off )", "grupo de opções",
        "DashBoards", "BÁSICOS", "MOVIMENTO", "RELATÓRIOS", "FERRAMENTAS", "OUTROS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    dm_->ov_BuildMainMenu(c.search, tree_);
    EXPECT_EQ(shown(), c.top);
  }
  // An empty search restores the whole tree, closed.
  dm_->ov_BuildMainMenu("", tree_);
  EXPECT_EQ(shown().size(), 10u);
  // The group under BÁSICOS again shows all four of its options, not only the one that matched.
  EXPECT_EQ(shown(node({"BÁSICOS", "Cad. Pessoas / Entidades"})).size(), 4u);
  EXPECT_FALSE(node({"BÁSICOS"})->Expanded);
}

}  // namespace
