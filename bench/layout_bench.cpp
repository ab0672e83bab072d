// Times the layout pass of a form of 200 controls as a screen runs it, and
// counts the bytes of the answer each pass sends: the first pass, and passes
// repeated with nothing changed (which should send about what an event that
// changes nothing sends).
//
// A session of the product's session main module and service data module
// shows a form of 100 labels and 100 edits with alignment directives in
// their hints, inside ten panels. A click on the form's button runs the
// layout entry and the layout pass (ov_RenderLayout, ov_ResizeBlocks); the
// click goes to the session manager as the HTTP server hands it over, and
// the server's time runs from the worker's first look at the post to the
// complete answer. The yardstick is a click on a button that does nothing.
//
//   build/bench/layout_bench [--runs N]
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/ManagerExchange.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/http/Server.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"
#include "toolkit/LayoutEntry.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kPanels = 10;
constexpr int kPerPanel = 10;  // labels and edits each, per panel

// The form: ten panels of ten labels and ten edits, each with directives
// the alignment pass acts on, and the two buttons.
class TfrmLayoutBench : public ui::Form {
 public:
  explicit TfrmLayoutBench(ui::Component* owner) : ui::Form(owner) {
    Name = "frmLayoutBench";
    Width = 1200;
    Height = 800;
    for (int p = 0; p < kPanels; ++p) {
      auto* panel = ui::make<ui::Panel>(this);
      panel->Name = "paGroup" + std::to_string(p);
      panel->setParent(this);
      panel->SetBounds(10, 10 + p * 70, 1100, 64);
      for (int i = 0; i < kPerPanel; ++i) {
        auto* label = ui::make<ui::Label>(this);
        label->Name = "lab" + std::to_string(p) + "_" + std::to_string(i);
        label->setParent(panel);
        label->SetBounds(i * 110, 4, 100, 20);
        label->Caption = "Caption number " + std::to_string(i) + " of group " + std::to_string(p);
        label->Hint = "[[caption-dots:mobile-12|fontsize-r:12 mobile-v-10|hide:mobile-v]]";
        auto* edit = ui::make<ui::Edit>(this);
        edit->Name = "ed" + std::to_string(p) + "_" + std::to_string(i);
        edit->setParent(panel);
        edit->SetBounds(i * 110, 30, 100, 24);
        edit->Hint = "[[width:100 mobile-80|max-width:104|align:" + label->Name + " t:h+6 l:0]]";
      }
    }
    auto* layout = ui::make<ui::Button>(this);
    layout->Name = "btnLayout";
    layout->setParent(this);
    layout->event("OnClick") = [this](ui::Component&, ui::EventArgs&) { runLayout(); };
    auto* idle = ui::make<ui::Button>(this);
    idle->Name = "btnIdle";
    idle->setParent(this);
    idle->event("OnClick") = [](ui::Component&, ui::EventArgs&) {};
  }
  static const ui::ClassInfo& staticClassInfo() {
    static const ui::ClassInfo info =
        ui::ClassBuilder<TfrmLayoutBench>("TfrmLayoutBench", &ui::Form::staticClassInfo()).build();
    return info;
  }
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

 private:
  void runLayout() {
    core::Tmm* m = core::mm();
    m->varI_ScreenWidth = 1280;
    m->varI_ScreenHeight = 800;
    toolkit::ov_RenderLayout(this, false, false, true, false, true);
    core::dm_ov()->ov_ResizeBlocks(this, true, true, false);
  }
};

using BenchExchange = bench::ManagerExchange;

struct Answer {
  size_t bytes = 0;
  double micros = 0;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

class Browser {
 public:
  explicit Browser(ui::SessionManager& manager) : manager_(manager) {
    http::Request page;
    page.method = "GET";
    page.target = page.path = "/";
    page.remoteHost = "127.0.0.1";
    page.headers = {{"User-Agent", "layout_bench"}};
    auto exchange = send(std::move(page));
    const std::string body = exchange->wait();
    const std::string cookie = exchange->header("Set-Cookie");
    const std::string prefix = std::string(ui::kBrowserCookie) + "=";
    token_ = cookie.substr(prefix.size(), cookie.find(';') - prefix.size());
    const std::string tag = "id=\"ov-boot\">";
    const size_t start = body.find(tag);
    if (start == std::string::npos) throw std::runtime_error("no boot data in the page");
    const json boot = json::parse(
        body.substr(start + tag.size(), body.find("</script>", start) - start - tag.size()));
    sessionId_ = boot.at("session");
    for (const auto& c : boot.at("batch").value("create", json::array())) {
      if (c["props"].value("name", "") == "btnLayout") layoutId_ = c["id"];
      if (c["props"].value("name", "") == "btnIdle") idleId_ = c["id"];
    }
    if (layoutId_ == 0 || idleId_ == 0) throw std::runtime_error("no buttons in the first batch");
    post(0, "screen", R"({"width":1280,"height":800,"device":"{\"desktop\":true}"})");
  }
  Answer layout() { return post(layoutId_, "click", "{}"); }
  Answer idle() { return post(idleId_, "click", "{}"); }

 private:
  Answer post(int id, const std::string& name, const std::string& params) {
    http::Request request;
    request.method = "POST";
    request.target = request.path = "/ov/event";
    request.remoteHost = "127.0.0.1";
    request.headers = {{"X-OV-Session", sessionId_},
                       {"Cookie", std::string(ui::kBrowserCookie) + "=" + token_}};
    request.body = "{\"seq\":" + std::to_string(++seq_) +
                   ",\"events\":[{\"id\":" + std::to_string(id) + ",\"name\":\"" + name +
                   "\",\"params\":" + params + "}]}";
    auto exchange = send(std::move(request));
    const std::string body = exchange->wait();
    return {body.size(), exchange->serverMicros()};
  }
  std::shared_ptr<BenchExchange> send(http::Request request) {
    auto exchange = std::make_shared<BenchExchange>(std::move(request));
    if (!manager_.handle(exchange)) throw std::runtime_error("the manager refused a request");
    return exchange;
  }

  ui::SessionManager& manager_;
  std::string token_, sessionId_;
  int layoutId_ = 0, idleId_ = 0;
  long long seq_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 200;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string_view(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[++i]));

  ui::registerPlatformClasses();
  core::registerCoreDefinitions();
  ui::registerModuleClass(core::tdm_ov::staticClassInfo());
  ui::registerMainModuleClass(core::Tmm::staticClassInfo());
  ui::RegisterClass(TfrmLayoutBench::staticClassInfo());
  ui::registerLoginFormClass(TfrmLayoutBench::staticClassInfo());

  const fs::path folder =
      fs::temp_directory_path() / ("ov-layout-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder / "files");
  int status = 0;
  {
    ui::ServerModule module;
    module.setPaths(folder, folder / "files");
    ui::SessionManager manager(module, 1);
    try {
      Browser browser(manager);
      const Answer first = browser.layout();
      std::vector<double> times, idleTimes;
      size_t repeatedBytes = 0, idleBytes = 0;
      for (int i = 0; i < runs; ++i) {
        const Answer again = browser.layout();
        times.push_back(again.micros);
        repeatedBytes = std::max(repeatedBytes, again.bytes);
        const Answer idle = browser.idle();
        idleTimes.push_back(idle.micros);
        idleBytes = std::max(idleBytes, idle.bytes);
      }
      std::printf("layout pass of a form of %d controls, %d repeated passes\n",
                  kPanels * (2 * kPerPanel + 1), runs);
      std::printf("  first pass      %9.1f us  %7zu bytes\n", first.micros, first.bytes);
      std::printf("  repeated pass   %9.1f us  %7zu bytes (median time, largest answer)\n",
                  median(times), repeatedBytes);
      std::printf("  idle event      %9.1f us  %7zu bytes\n", median(idleTimes), idleBytes);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "layout_bench: %s\n", e.what());
      status = 1;
    }
    manager.closeAll();
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return status;
}
