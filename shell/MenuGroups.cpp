// The shipped menu groups; see MenuGroups.h. Each group is a table of
// entries written in order through ov_BuildMenuItem and
// ov_BuildMenuItemPermission.
#include "shell/MenuGroups.h"

#include <string>
#include <vector>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "shell/MenuItems.h"

namespace shell {
namespace {

// Room of a group's arrays while it is built: 199 lines and 199 entries.
constexpr int kGroupCapacity = 200;

// One menu line as the groups write it: the designated initializers in the groups must name fields
// in this order, and any field left out keeps its default here, so an entry shows a close button
// unless it sets closeButton to false.
struct MenuEntry {
  // Passed to ov_BuildMenuItem unchanged; the groups use 99, 1, 2, -1 and, by default, 0.
  int level = 0;
  std::string caption;
  std::string icon = {};
  std::string table = {};
  std::string form = {};
  bool modal = false;
  bool hidden = false;
  bool askNew = false;
  // The one entry that sets notShow also sets this to false.
  bool closeButton = true;
  bool notShow = false;
  // Each request becomes its own permission entry for the line, written in this order; an empty
  // list gives the line none.
  std::vector<std::string> permissions = {};
};

// Both arrays are first reset to 200 empty elements and lines are numbered from 1, so element 0
// stays empty; at the end both are cut to what was written, so nothing from an earlier build
// survives a rebuild.
void buildGroup(std::vector<std::string>& lines, std::vector<std::string>& permissions,
                const std::vector<MenuEntry>& entries) {
  lines.assign(kGroupCapacity, std::string());
  permissions.assign(kGroupCapacity, std::string());
  int seq = 1;
  int seqPerm = 1;
  for (const MenuEntry& e : entries) {
    // ov_BuildMenuItem moves seq on only when it stores the line, so comparing with the value
    // before the call tells whether this entry was kept.
    const int before = seq;
    ov_BuildMenuItem(lines, seq, e.level, e.caption, e.table, "", e.form, e.icon, e.modal, e.hidden,
                     e.askNew, false, e.closeButton, e.notShow, false);
    if (seq == before) continue;  // not stored: its entries would name another line
    for (const std::string& request : e.permissions)
      ov_BuildMenuItemPermission(permissions, seq, seqPerm, request);
  }
  // With three lines stored, seq goes from 1 to 4 and lines keeps 4 elements: element 0 and the
  // three lines; permissions are cut the same way by seqPerm.
  lines.resize(static_cast<size_t>(seq));
  permissions.resize(static_cast<size_t>(seqPerm));
}

// Every builder reads and writes the session module, so this throws rather than hand back a null
// one outside a session.
core::Tmm& session() {
  core::Tmm* m = core::mm();
  if (!m) throw std::logic_error("menu groups are built inside a session");
  return *m;
}

// The icon shared by many of the entries that open a form.
const std::string kDot = "fas-dot-circle";

}  // namespace

// Its first entries are sample level headings and items with no form or table; "Demo_Forms"
// appears twice, once without a close button and once under the demo heading.
void ov_BuildMenu_BASICS() {
  core::Tmm& m = session();
  // Captions taken from m, such as MNU_BASICS, are read each time the group is built, so a rebuild
  // uses the session's current text.
  buildGroup(
      m.varA_MenuBasics, m.varA_MenuBasicsPermissions,
      {
          {.level = 99, .caption = "grupo de níveis"},
          {.level = 1, .caption = "Menu Principal", .icon = "fas-sitemap"},
          {.level = 2, .caption = "Menu Nivel 2"},
          {.caption = "Item 1 Menu 1"},
          {.caption = "Item 2 Menu 1"},
          {.level = 2, .caption = "Menu Nivel 2"},
          {.caption = "Item 1 Menu 2"},
          {.caption = "Item 2 Menu 2"},
          {.caption = "Item 3 Menu 2"},
          {.level = 2, .caption = "Menu Nivel 3"},
          {.caption = "Item 1 Menu 3"},
          {.caption = "Item 2 Menu 3"},
          {.caption = "Item 3 Menu 3"},
          {.level = 2, .caption = "Menu Nivel 4"},
          {.caption = "Item 1 Menu 4"},
          {.caption = "Item 2 Menu 4"},
          {.level = -1, .caption = ""},
          {.caption = "Forms( close btn off )",
           .icon = kDot,
           .form = "Demo_Forms",
           .closeButton = false},
          {.level = 99, .caption = "grupo de opções"},
          {.level = 1, .caption = "DashBoards", .icon = "fas-tachometer-alt"},
          {.caption = "CRM", .icon = kDot, .form = "DashboardCrm"},
          {.caption = "Hospital", .icon = kDot, .form = "DashboardHospital"},
          {.caption = "School", .icon = kDot, .form = "DashboardSchool"},
          {.level = 1, .caption = m.MNU_BASICS, .icon = "fa-sitemap"},
          {.level = 2, .caption = "MEGA DEMO"},
          {.caption = "Buttons", .icon = kDot, .form = "Demo_Buttons"},
          {.caption = "Forms", .icon = kDot, .form = "Demo_Forms"},
          {.caption = "bsPill / bsTabs", .icon = kDot, .form = "Demo_Tabs"},
          {.caption = "Messages / Dyn.Align", .icon = kDot, .form = "Demo_Messages"},
          {.caption = "Tool Tips", .icon = kDot, .form = "Demo_Tooltips"},
          {.caption = "Panels / Cards", .icon = kDot, .form = "Demo_Panels"},
          {.caption = "Video / Cam / Image", .icon = kDot, .form = "Demo_VideoImg"},
          {.caption = "Extras", .icon = kDot, .form = "Demo_Extras"},
          {.caption = "Form ( open in tab )", .icon = kDot, .form = "DEMOWITHFORM"},
          {.caption = "Form ( open MODAL )",
           .icon = kDot,
           .form = "DEMOWITHFORMModal",
           .modal = true},
          {.caption = "OV Racing", .form = "OVRacing", .hidden = true, .permissions = {"<A>"}},
          {.caption = "OV Blocks", .icon = kDot, .form = "OvBlocks"},
          {.caption = "Fish Fact", .icon = kDot, .form = "FISHFACT"},
          {.level = 2, .caption = "Cad. Básicos", .icon = "fa-table"},
          {.caption = "Estados", .table = "ufs"},
          {.caption = "Cidades", .table = "cidades"},
          {.caption = "Feriados", .table = "feriados"},
          {.caption = "Tabela alfanumérica", .icon = "fa-barcode", .table = "T040001"},
          {.caption = "Exemplo PK Composta", .icon = "fa-table", .table = "TB_COMPOUNDPK"},
          {.level = 2, .caption = "Cad. Pessoas / Entidades", .icon = "fa-male"},
          {.caption = "Empresas", .table = "empresas", .permissions = {"<AIED>"}},
          {.caption = "Funcionários", .table = "funcionarios", .permissions = {"<AIED>"}},
          {.caption = "Clientes", .table = "clientes", .permissions = {"<AIED>"}},
          {.caption = "Revisões Clientes",
           .table = "clientes_revisoes",
           .closeButton = false,
           .notShow = true,
           .permissions = {"<AIED>"}},
          {.caption = "Fornecedores", .table = "fornecedores"},
          {.level = 2, .caption = "Cad. Estoque / Serviço", .icon = "fa-barcode"},
          {.caption = "Grupos", .table = "grupos"},
          {.caption = "Marcas", .table = "marcas"},
          {.caption = "Produtos", .table = "produtos"},
      });
}

// Three level-2 headings, each with one table entry, under the movement heading.
void ov_BuildMenu_MOVEMENT() {
  core::Tmm& m = session();
  buildGroup(m.varA_MenuMovement, m.varA_MenuMovementPermissions,
             {
                 {.level = 1, .caption = m.MNU_MOVEMENT, .icon = "fa-dollar-sign"},
                 {.level = 2, .caption = "ENTRADAS"},
                 {.caption = "Compras", .table = "compras"},
                 {.level = 2, .caption = "FINANCEIRO"},
                 {.caption = "Movimento de Caixa", .table = "movcaixa"},
                 {.level = 2, .caption = "ADMINISTRATIVO"},
                 {.caption = "Recibos", .table = "recibos"},
             });
}

// The single report line asks for three permission entries, written in order against that line
// through ov_BuildMenuItemPermission.
void ov_BuildMenu_REPORTS() {
  core::Tmm& m = session();
  buildGroup(m.varA_MenuReport, m.varA_MenuReportPermissions,
             {
                 {.level = 1, .caption = m.MNU_REPORT, .icon = "fa-print"},
                 {.level = 2, .caption = "BÁSICOS"},
                 {.caption = "Rel. Clientes",
                  .form = "reportMenuClientes",
                  .permissions = {"<A>", "Clientes - Simples", "Clientes - Completa"}},
             });
}

// The users entry sets askNew and three permission requests; the update entry opens an address
// rather than a form, through the "link:" prefix.
void ov_BuildMenu_TOOLS() {
  core::Tmm& m = session();
  buildGroup(m.varA_MenuTools, m.varA_MenuToolsPermissions,
             {
                 {.level = 1, .caption = m.MNU_TOOLS, .icon = "fa-wrench"},
                 {.level = 2, .caption = m.MNU_TOOLS_SETTINGS, .icon = "fas-cog"},
                 {.caption = m.MNU_TOOLS_USERS,
                  .icon = "fas-user-cog",
                  .table = "usuarios",
                  .askNew = true,
                  .permissions = {"<AIED>", "Cfg.Permis.: MASTER", "Cfg.Permis.: ALL"}},
                 {.level = 2, .caption = m.MNU_TOOLS_VERSIONS, .icon = "fas-code-branch"},
                 {.caption = m.MNU_TOOLS_UPDATE, .form = std::string("link:") + kUpdateLogLink},
             });
}

// The entries sit in a vector rather than a braced list because one heading is added only for some
// customers.
void ov_BuildMenu_OTHERS() {
  core::Tmm& m = session();
  std::vector<MenuEntry> entries = {
      {.level = 1, .caption = m.MNU_OTHERS, .icon = "fa-bars"},
      {.level = 2, .caption = m.MNU_OTHERS_VIDEOS, .icon = "fa-file-video"},
      {.caption = m.MNU_OTHERS_TRAINNING, .form = std::string("link:") + kTrainingVideoLink},
      {.level = 2, .caption = m.MNU_OTHERS_SUPPORT},
      {.caption = m.MNU_OTHERS_OPEN_TICKET, .form = std::string("link:") + kSupportTicketLink},
  };
  // The extra level-2 heading is appended only when the session's customer document equals
  // core::kDefaultCompanyDocument; otherwise the group ends with the ticket entry.
  if (m.varC_Doc_Customer == core::kDefaultCompanyDocument)
    entries.push_back({.level = 2, .caption = "Vantorelle Sistemas"});
  buildGroup(m.varA_MenuOptions, m.varA_MenuOptionsPermissions, entries);
}

}  // namespace shell
