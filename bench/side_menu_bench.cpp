// The side menu in a Portuguese session: server time to build the whole menu
// and to build it filtered by a search text, for a master user and for a
// user whose stored permission strings grant every position (each shown
// option then reads and unscrambles its string). Run by hand:
// build/bench/side_menu_bench [rounds].
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/MainModule.h"
#include "core/MessageTable.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Random.h"
#include "platform/http/Message.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"
#include "platform/ui/TreeMenu.h"
#include "tests/shell/menu_user.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every permission column the shipped menu names.
const char* const kColumns[] = {
    "demo_forms",   "dashboardcrm",      "dashboardschool", "dashboardhospital", "ovracing",
    "ufs",          "cidades",           "clientes",        "empresas",          "funcionarios",
    "fornecedores", "produtos",          "usuarios",        "compras",           "movcaixa",
    "recibos",      "reportmenuclientes"};

// Every column gets a string of fifty '1' characters, the same for the master and the other user,
// so the two runs differ only in the master flag.
void logIn(core::tdm_ov& dm, const core::Tmm& m, bool master) {
  std::vector<std::pair<std::string, std::string>> strings;
  for (const char* column : kColumns) strings.emplace_back(column, std::string(50, '1'));
  shell_test::setMenuUser(dm, m, master, strings);
}

// Takes its own copy to sort; with an even count it returns the upper middle value, e.g. index 2
// of four. An empty vector is never passed here, since rounds is at least 1.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Each round rebuilds the whole menu into the same tree, so the result is the median of rounds
// full builds, in microseconds.
double timeBuild(core::tdm_ov& dm, ui::TreeMenu* tree, const std::string& search, int rounds) {
  std::vector<double> times;
  for (int r = 0; r < rounds; ++r) {
    const auto start = Clock::now();
    dm.ov_BuildMainMenu(search, tree);
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return median(times);
}

}  // namespace

int main(int argc, char** argv) {
  // A missing argument gives 500 rounds; a non-numeric or negative one gives 1.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
  ui::registerPlatformClasses();
  core::registerCoreDefinitions();
  ui::registerModuleClass(core::tdm_ov::staticClassInfo());
  ui::registerMainModuleClass(core::Tmm::staticClassInfo());

  // The process id keeps folders of concurrent runs apart; the whole folder is removed at the end.
  const auto folder =
      std::filesystem::temp_directory_path() / ("ov-side-menu-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "files");
  int status = 0;
  {
    ui::ServerModule module;
    module.setPaths(folder, folder / "files");
    ui::SessionManager manager(module, 1);
    auto session = std::make_unique<ui::Session>(manager, base::randomHex(16), base::randomHex(16));
    http::Request page;
    page.method = "GET";
    page.target = page.path = "/";
    session->start(page);
    {
      // core::mm() and the module lookup below run with this session current.
      ui::CurrentSessionScope scope(session.get());
      core::Tmm& m = *core::mm();
      auto& dm = *dynamic_cast<core::tdm_ov*>(session->module("tdm_ov"));
      core::MessageSettings settings;
      settings.folder = std::filesystem::path(OV_FILES_DIR) / "translate" / "messages";
      m.CONFIG_LANGUAGE = "pt_BR";
      // Portuguese messages are loaded before any menu is built, so every build reads the
      // translated captions.
      core::ov_ConfigTranslateMessages(m, settings);
      auto* form = ui::make<ui::Form>(nullptr);
      form->Name = "MainForm";
      auto* tree = ui::make<ui::TreeMenu>(form);

      std::printf("side menu, rounds %d\n", rounds);
      for (const bool master : {true, false}) {
        logIn(dm, m, master);
        // An untimed build first, so the timed rounds do not pay for first use.
        dm.ov_BuildMainMenu("", tree);  // warm up
        const double build = timeBuild(dm, tree, "", rounds);
        // Nodes are counted after the unfiltered builds; the search build that follows only
        // changes which of them show.
        const int nodes = tree->Items.Count();
        const double search = timeBuild(dm, tree, "clientes", rounds);
        int shown = 0;
        // After the filtered build the nodes remain in the tree, so the count of those still
        // showing is the search's result.
        for (int i = 0; i < tree->Items.Count(); ++i) shown += tree->Items[i]->isShowing();
        std::printf("%-22s build %8.1f us (%d nodes)   search \"clientes\" %8.1f us (%d shown)\n",
                    master ? "master user:" : "every permission:", build, nodes, search, shown);
        // Status 1 when either user sees an empty menu or the search hides every node.
        if (nodes == 0 || shown == 0) status = 1;
      }
    }
    // The session goes before the manager and module it was built on.
    session.reset();
  }
  // The error_code overload keeps a failed cleanup from throwing or changing the exit status.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}
