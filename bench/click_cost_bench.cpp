// The server's cost of a click that changes one label, on a form of 10
// controls and on a form of 300: the second should cost no more than 1.2
// times the first, since only the label changed.
//
// Each form holds panels of labels, edits and buttons, the label labCounter
// and the button btnClick, whose handler sets the label's caption. The
// clicks go to the session manager as the HTTP server hands them over; the
// server's share is the CPU time of the worker from its first look at the
// post to the complete answer. Clicks on the two forms alternate, so that
// both meet the machine in the same state.
//
//   build/bench/click_cost_bench [--runs N]
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/ManagerExchange.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// A new panel starts once the current one holds this many children.
constexpr int kPerPanel = 30;  // controls in a panel, the panel not counted

// A form of kControls controls (the form itself not counted).
template <int kControls>
class TfrmClickCost : public ui::Form {
 public:
  // labCounter and btnClick count as the first two controls, which is why the filling loop starts
  // made at 2.
  explicit TfrmClickCost(ui::Component* owner) : ui::Form(owner) {
    Name = "frmClickCost";
    Width = 1200;
    Height = 900;
    auto* counter = ui::make<ui::Label>(this);
    counter->Name = "labCounter";
    counter->setParent(this);
    counter->Caption = "clicks 0";
    auto* click = ui::make<ui::Button>(this);
    click->Name = "btnClick";
    click->Caption = "Click";
    click->setParent(this);
    // The handler counts clicks in clicks_ and writes "clicks N". Page::click looks for this exact
    // text in each answer.
    click->event("OnClick") = [this, counter](ui::Component&, ui::EventArgs&) {
      counter->Caption = "clicks " + std::to_string(++clicks_);
    };
    ui::Panel* panel = nullptr;
    // A panel also counts as a control, and n advances on every pass, panel passes included. For
    // kControls = 10: made 2 creates paGroup2, and made 3 to 9 create ctl1 to ctl7, which gives 2
    // + 1 + 7 = 10.
    for (int made = 2, n = 0; made < kControls; ++made, ++n) {
      if (!panel || panel->ControlCount() == kPerPanel) {
        panel = ui::make<ui::Panel>(this);
        panel->Name = "paGroup" + std::to_string(made);
        panel->SetBounds(10, 40 + made * 2, 1100, 400);
        panel->setParent(this);
        continue;
      }
      const std::string number = std::to_string(n);
      ui::Control* control = nullptr;
      if (n % 3 == 0) {
        auto* label = ui::make<ui::Label>(this);
        label->Caption = "Field " + number;
        control = label;
      } else if (n % 3 == 1) {
        auto* edit = ui::make<ui::Edit>(this);
        edit->EmptyText = "value " + number;
        control = edit;
      } else {
        auto* button = ui::make<ui::Button>(this);
        button->Caption = "Action " + number;
        control = button;
      }
      control->Name = "ctl" + number;
      // Children sit in a grid of three columns by ten rows: column n % 3 and row n / 3 % 10.
      control->SetBounds(8 + (n % 3) * 120, 8 + (n / 3 % 10) * 30, 110, 25);
      control->Hint = "a hint for control " + number;
      control->setParent(panel);
    }
  }
  static const ui::ClassInfo& staticClassInfo() {
    static const ui::ClassInfo info =
        ui::ClassBuilder<TfrmClickCost>("TfrmClickCost" + std::to_string(kControls),
                                        &ui::Form::staticClassInfo())
            .build();
    return info;
  }
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

 private:
  int clicks_ = 0;
};

struct Answer {
  std::string body;
  double cpuMicros = 0;
};

// One browser page: opens the session and clicks btnClick.
class Page {
 public:
  explicit Page(ui::SessionManager& manager) : manager_(manager) {
    http::Request page;
    page.method = "GET";
    page.target = page.path = "/";
    page.remoteHost = "127.0.0.1";
    page.headers = {{"User-Agent", "click_cost_bench"}};
    auto exchange = send(std::move(page));
    const std::string body = exchange->wait();
    const std::string cookie = exchange->header("Set-Cookie");
    const std::string prefix = std::string(ui::kBrowserCookie) + "=";
    // This takes the cookie value from after "name=" up to the first ';'. Without a ';', find
    // returns npos, and substr keeps the rest of the header.
    token_ = cookie.substr(prefix.size(), cookie.find(';') - prefix.size());
    const std::string tag = "id=\"ov-boot\">";
    const size_t start = body.find(tag);
    if (start == std::string::npos) throw std::runtime_error("no boot data in the page");
    // The boot JSON is the text between the ov-boot tag and the next "</script>".
    const json boot = json::parse(
        body.substr(start + tag.size(), body.find("</script>", start) - start - tag.size()));
    sessionId_ = boot.at("session");
    const json creates = boot.at("batch").value("create", json::array());
    // Every entry in the first batch's create list is one component, so subtracting the form's own
    // entry leaves the control count. This is the number the report prints.
    controls_ = static_cast<int>(creates.size()) - 1;  // the form not counted
    for (const auto& c : creates)
      if (c["props"].value("name", "") == "btnClick") clickId_ = c["id"];
    // A clickId_ of 0 means no create entry was named btnClick.
    if (clickId_ == 0) throw std::runtime_error("no btnClick in the first batch");
  }
  int controls() const { return controls_; }
  Answer click() {
    http::Request request;
    request.method = "POST";
    request.target = request.path = "/ov/event";
    request.remoteHost = "127.0.0.1";
    request.headers = {{"X-OV-Session", sessionId_},
                       {"Cookie", std::string(ui::kBrowserCookie) + "=" + token_}};
    // seq_ starts at 0, so the first post carries seq 1, and each later click raises it by one.
    request.body = "{\"seq\":" + std::to_string(++seq_) +
                   ",\"events\":[{\"id\":" + std::to_string(clickId_) +
                   ",\"name\":\"click\",\"params\":{}}]}";
    auto exchange = send(std::move(request));
    Answer answer{exchange->wait(), 0};
    answer.cpuMicros = exchange->serverCpuMicros();
    // Only this page clicks its form's button, and both counters start at 0, so the nth click must
    // come back as "clicks n".
    const std::string expected = "\"clicks " + std::to_string(++clicks_) + "\"";
    if (answer.body.find(expected) == std::string::npos)
      throw std::runtime_error("the answer lacks " + expected + ": " + answer.body);
    return answer;
  }

 private:
  std::shared_ptr<bench::ManagerExchange> send(http::Request request) {
    auto exchange = std::make_shared<bench::ManagerExchange>(std::move(request));
    // A refused request throws, and main reports it with exit status 1.
    if (!manager_.handle(exchange)) throw std::runtime_error("the manager refused a request");
    return exchange;
  }

  ui::SessionManager& manager_;
  std::string token_, sessionId_;
  int clickId_ = 0, controls_ = 0;
  long long seq_ = 0, clicks_ = 0;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // An empty list yields 0, which main treats as "no ratio".
  return values.empty() ? 0 : values[values.size() / 2];
}

template <class FormClass>
std::unique_ptr<Page> openPage(ui::SessionManager& manager) {
  // The class is registered before the Page is built, because the Page's GET opens the session and
  // reads its first batch right away.
  ui::RegisterClass(FormClass::staticClassInfo());
  ui::registerLoginFormClass(FormClass::staticClassInfo());
  return std::make_unique<Page>(manager);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 2000;
  // Because of i + 1 < argc, a trailing "--runs" with no value is ignored. A non-numeric value
  // becomes 0 and then 1 run.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string_view(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[++i]));

  ui::registerPlatformClasses();
  const fs::path folder =
      fs::temp_directory_path() / ("ov-click-cost-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder / "files");
  int status = 0;
  {
    ui::ServerModule module;
    module.setPaths(folder, folder / "files");
    ui::SessionManager manager(module, 1);
    try {
      auto small = openPage<TfrmClickCost<10>>(manager);
      auto large = openPage<TfrmClickCost<300>>(manager);
      // Warm-up clicks are neither timed nor counted, but they still advance both counters and seq
      // numbers.
      for (int i = 0; i < 50; ++i) small->click(), large->click();  // warm-up
      std::vector<double> smallTimes, largeTimes;
      size_t smallBytes = 0, largeBytes = 0;
      // Small and large clicks alternate in every round, so both forms are measured under the same
      // machine conditions.
      for (int i = 0; i < runs; ++i) {
        const Answer s = small->click();
        smallTimes.push_back(s.cpuMicros);
        smallBytes = std::max(smallBytes, s.body.size());
        const Answer l = large->click();
        largeTimes.push_back(l.cpuMicros);
        largeBytes = std::max(largeBytes, l.body.size());
      }
      const double smallMedian = median(smallTimes), largeMedian = median(largeTimes);
      std::printf("a click that changes one label, %d clicks on each form (median server CPU)\n",
                  runs);
      std::printf("  form of %3d controls  %8.1f us  %5zu bytes\n", small->controls(), smallMedian,
                  smallBytes);
      std::printf("  form of %3d controls  %8.1f us  %5zu bytes\n", large->controls(), largeMedian,
                  largeBytes);
      std::printf("  ratio %.2f (target at most 1.20)\n",
                  smallMedian > 0 ? largeMedian / smallMedian : 0.0);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "click_cost_bench: %s\n", e.what());
      status = 1;
    }
    // This runs after an exception too, so the sessions are closed before the manager and module
    // go out of scope.
    manager.closeAll();
  }
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing, so the status already chosen is
  // still returned.
  fs::remove_all(folder, ignored);
  return status;
}
