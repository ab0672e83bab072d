// Times a data grid's page as the browser gets it, against the bare query of
// the same page, on a table of 1,000,000 rows in SQLite (a temporary file)
// and in PostgreSQL (a server whose facts servers.sh wrote), and measures the
// memory of sessions that hold one page each.
//
// The grid pages by the application: its OnLoadPage handler opens the query
// again with LIMIT/OFFSET for the page asked for, as a large table needs.
// Each timed grid run is a whole event answer without the socket: the
// browser's post {"events":[{"id":<grid>,"name":"page","params":{"page":N}}]}
// goes to the session manager as the HTTP server hands it over, a worker
// runs the handler, and the answer with the page's rows comes back. The
// server's time runs from the worker's first look at the post to the
// complete answer. The yardstick is Connection::Execute of the same statement
// and parameters inside an event of the same session (a button's handler),
// which meets the worker in the state the grid's query does; the same query
// on a thread of the benchmark's own is shown beside it.
//
//   build/bench/grid_bench [--rows N] [--runs N] [--deep-runs N] [--sessions N]
//                          [--pg-env FILE] [--dir FOLDER]
//
// --pg-env names the facts file of tests/db/servers.sh (PG_HOST, PG_PORT, ...);
// without it, or when it names no running server, PostgreSQL is skipped.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "bench/AnswerWait.h"
#include "bench/ServerFacts.h"
#include "platform/base/Random.h"
#include "platform/base/Text.h"
#include "platform/data/Connection.h"
#include "platform/data/Query.h"
#include "platform/http/Server.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kPageSize = 25;
constexpr const char* kTable = "grid_bench_items";
constexpr const char* kFormKey = "bench/grid_bench/frmGridBench.form";
constexpr const char* kFormText = R"(object frmGridBench: TfrmGridBench
  Caption = 'Grid benchmark'
  OnCreate = FormCreate
  object dsItems: TDataSource
  end
  object grdItems: TUniDBGrid
    Width = 760
    Height = 620
    DataSource = dsItems
    PageSize = 25
    OnLoadPage = grdItemsLoadPage
  end
  object btnBare: TUniButton
    Top = 630
    Caption = 'Bare query'
    OnClick = btnBareClick
  end
end
)";

// The statement of one page, in each dialect's words.
std::string pageSql(data::DriverKind kind) {
  const std::string select =
      std::string("SELECT id, name, amount, created, active FROM ") + kTable + " ORDER BY id";
  if (kind == data::DriverKind::FIREBIRD)
    return select + " OFFSET :start ROWS FETCH NEXT :limit ROWS ONLY";
  return select + " LIMIT :limit OFFSET :start";
}

// Its parameter values, in the order the names first appear.
std::vector<data::Value> pageParams(data::DriverKind kind, std::int64_t start) {
  if (kind == data::DriverKind::FIREBIRD) return {start, std::int64_t{kPageSize}};
  return {std::int64_t{kPageSize}, start};
}

// The database the next session's form opens. Set by main between sessions,
// read by the form on a worker thread.
struct Target {
  std::string label;
  data::DriverKind kind = data::DriverKind::SQLITE;
  std::vector<std::string> params;
  // The table's row count when the form need not count it (-1: it counts).
  long long knownTotal = -1;
};

class TargetSlot {
 public:
  void set(Target t) {
    std::lock_guard lock(mutex_);
    target_ = std::move(t);
  }
  Target get() const {
    std::lock_guard lock(mutex_);
    return target_;
  }

 private:
  mutable std::mutex mutex_;
  Target target_;
};

TargetSlot& currentTarget() {
  static TargetSlot slot;
  return slot;
}

// The page the form's bare-query button reads, and its time there. Set by
// main before the click, read after the answer.
struct BareInEvent {
  std::mutex mutex;
  std::int64_t start = 0;
  size_t expected = 0;
  double micros = 0;
};

BareInEvent& bareInEvent() {
  static BareInEvent slot;
  return slot;
}

// The application's form: a grid that reads one page at a time.
class TfrmGridBench : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo() {
    using T = TfrmGridBench;
    static const ui::ClassInfo info =
        ui::ClassBuilder<T>("TfrmGridBench", &ui::Form::staticClassInfo())
            .definition(kFormKey)
            .handler("FormCreate", &T::FormCreate)
            .handler("grdItemsLoadPage", &T::grdItemsLoadPage)
            .handler("btnBareClick", &T::btnBareClick)
            .build();
    return info;
  }
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void FormCreate(ui::Component*) {
    const Target target = currentTarget().get();
    kind_ = target.kind;
    connection_ = std::make_unique<data::Connection>(target.kind);
    connection_->SetParams(target.params);
    const data::Value total =
        target.knownTotal >= 0
            ? data::Value{std::int64_t{target.knownTotal}}
            : connection_->ExecSQLScalar(std::string("SELECT COUNT(*) FROM ") + kTable);
    query_ = std::make_unique<data::Query>(connection_.get());
    query_->SetName("sqlItems");
    query_->SetSQL(pageSql(target.kind));
    setPage(0);
    query_->Open();
    query_->FieldByName("amount").SetDisplayFormat("#,##0.00");
    auto* grid = dynamic_cast<ui::DBGrid*>(FindComponent("grdItems"));
    const auto* count = std::get_if<std::int64_t>(&total);
    grid->TotalRecords = count ? *count : -1;
    dynamic_cast<ui::DataSourceComponent*>(FindComponent("dsItems"))->SetDataSet(query_.get());
  }

  // The page's bare query inside an event, on the session's connection:
  // the yardstick in the grid's own circumstances.
  void btnBareClick(ui::Component*) {
    BareInEvent& bare = bareInEvent();
    std::lock_guard lock(bare.mutex);
    const auto start = std::chrono::steady_clock::now();
    const data::Result r = connection_->Execute(pageSql(kind_), pageParams(kind_, bare.start));
    bare.micros =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    if (r.rows.size() != bare.expected) throw std::runtime_error("the bare query missed rows");
  }

  void grdItemsLoadPage(ui::Component*, ui::EventArgs& args) {
    query_->Close();
    setPage(std::stoll(args.param("start")), std::stoll(args.param("limit")));
    query_->Open();
  }

 private:
  void setPage(std::int64_t start, std::int64_t limit = kPageSize) {
    query_->ParamByName("start").SetAsInteger(start);
    query_->ParamByName("limit").SetAsInteger(limit);
  }

  data::DriverKind kind_ = data::DriverKind::SQLITE;
  std::unique_ptr<data::Connection> connection_;
  std::unique_ptr<data::Query> query_;
};

// Takes the session manager's answer, whichever way it comes.
//
// It also notes when the server began and ended its work on the request: the
// first time a thread other than the sender's reads the request (a worker
// starting on the post) and the moment the answer is complete.
class BenchExchange : public http::Exchange {
 public:
  explicit BenchExchange(http::Request request)
      : request_(std::move(request)), sender_(std::this_thread::get_id()) {}
  const http::Request& request() const override {
    if (std::this_thread::get_id() != sender_) {
      std::lock_guard lock(mutex_);
      if (!started_) started_ = Clock::now();
    }
    return request_;
  }
  void respond(http::Response response) override {
    std::lock_guard lock(mutex_);
    if (done_) return;
    ended_ = Clock::now();
    status_ = response.status;
    headers_ = response.headers;
    body_ = std::string(response.bodyText());
    done_ = true;
    ready_.notify_all();
  }
  void beginStream(int status, http::HeaderList headers) override {
    std::lock_guard lock(mutex_);
    status_ = status;
    headers_ = std::move(headers);
  }
  void writeChunk(std::string data) override {
    std::lock_guard lock(mutex_);
    body_ += data;
  }
  void endStream() override {
    std::lock_guard lock(mutex_);
    ended_ = Clock::now();
    done_ = true;
    ready_.notify_all();
  }
  // The status and body; throws when no answer comes (a stuck session).
  std::pair<int, std::string> wait() {
    std::unique_lock lock(mutex_);
    if (!bench::waitForAnswer(lock, ready_, std::chrono::minutes(2), [this] { return done_; }))
      throw std::runtime_error("no answer to " + request_.path);
    return {status_, body_};
  }
  // Microseconds from the worker's start on the request to the complete
  // answer; call after wait().
  double serverMicros() const {
    std::lock_guard lock(mutex_);
    if (!started_) throw std::runtime_error("no worker read " + request_.path);
    return std::chrono::duration<double, std::micro>(ended_ - *started_).count();
  }
  std::string header(std::string_view name) const {
    std::lock_guard lock(mutex_);
    for (const auto& [k, v] : headers_)
      if (base::iequals(k, name)) return v;
    return {};
  }

 private:
  http::Request request_;
  std::thread::id sender_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  mutable std::optional<Clock::time_point> started_;
  Clock::time_point ended_;
  bool done_ = false;
  int status_ = 0;
  http::HeaderList headers_;
  std::string body_;
};

// An event's answer and the server's share of its time.
struct Answer {
  std::string body;
  double serverMicros = 0;
};

// A browser of one session: opens it and posts its events.
class Browser {
 public:
  explicit Browser(ui::SessionManager& manager) : manager_(manager) {
    http::Request page;
    page.method = "GET";
    page.target = page.path = "/";
    page.remoteHost = "127.0.0.1";
    page.headers = {{"User-Agent", "grid_bench"}};
    auto exchange = send(std::move(page));
    const auto [status, body] = exchange->wait();
    if (status != 200) throw std::runtime_error("the page answered " + std::to_string(status));
    const std::string cookie = exchange->header("Set-Cookie");
    const std::string prefix = std::string(ui::kBrowserCookie) + "=";
    token_ = cookie.substr(prefix.size(), cookie.find(';') - prefix.size());
    const std::string tag = "id=\"ov-boot\">";
    const size_t start = body.find(tag);
    if (start == std::string::npos) throw std::runtime_error("no boot data in the page");
    const size_t end = body.find("</script>", start);
    const json boot = json::parse(body.substr(start + tag.size(), end - start - tag.size()));
    sessionId_ = boot.at("session");
    for (const auto& c : boot.at("batch").value("create", json::array())) {
      if (c["props"].value("name", "") == "grdItems") gridId_ = c["id"];
      if (c["props"].value("name", "") == "btnBare") bareId_ = c["id"];
    }
    if (gridId_ == 0 || bareId_ == 0)
      throw std::runtime_error("no grid or button in the first batch");
  }

  // Asks for a page as the paging toolbar does.
  Answer loadPage(long long page) {
    return postGridEvent("page", "{\"page\":" + std::to_string(page) + "}");
  }
  // An event the grid takes and that changes nothing (the browser confirming
  // a load that is not the last): the cost of any answer.
  Answer idleEvent() { return postGridEvent("loaded", "{\"load\":-1}"); }
  // Runs the page's bare query in the form's button handler.
  Answer clickBare() { return postEvent(bareId_, "click", "{}"); }

  const std::string& sessionId() const { return sessionId_; }

  // The grid's rows in an answer (null when it sends none).
  json rowsIn(const std::string& answer) const {
    const json batch = json::parse(answer.substr(0, answer.find('\n')));
    for (const auto& u : batch.value("update", json::array()))
      if (u["id"] == gridId_ && u["props"].contains("rows")) return u["props"]["rows"];
    return nullptr;
  }

 private:
  Answer postGridEvent(const std::string& name, const std::string& params) {
    return postEvent(gridId_, name, params);
  }
  Answer postEvent(int id, const std::string& name, const std::string& params) {
    http::Request post;
    post.method = "POST";
    post.target = post.path = "/ov/event";
    post.remoteHost = "127.0.0.1";
    post.headers = {{"X-OV-Session", sessionId_},
                    {"Cookie", std::string(ui::kBrowserCookie) + "=" + token_}};
    post.body = "{\"seq\":" + std::to_string(++seq_) +
                ",\"events\":[{\"id\":" + std::to_string(id) + ",\"name\":\"" + name +
                "\",\"params\":" + params + "}]}";
    const auto exchange = send(std::move(post));
    auto [status, body] = exchange->wait();
    if (status != 200) throw std::runtime_error("the event answered " + std::to_string(status));
    return {std::move(body), exchange->serverMicros()};
  }

  std::shared_ptr<BenchExchange> send(http::Request request) {
    auto exchange = std::make_shared<BenchExchange>(std::move(request));
    if (!manager_.handle(exchange)) throw std::runtime_error("the manager refused a request");
    return exchange;
  }

  ui::SessionManager& manager_;
  std::string token_, sessionId_;
  int gridId_ = 0, bareId_ = 0;
  long long seq_ = 0;
};

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// A thread that sleeps until it is given work, runs it and times it: woken
// as a session's worker is, but with nothing else to do, so the database's
// code stays in its CPU's caches from one run to the next.
class HandOffThread {
 public:
  HandOffThread() : thread_([this] { loop(); }) {}
  ~HandOffThread() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  // Runs work on the thread; returns its microseconds there.
  double run(const std::function<void()>& work) {
    std::unique_lock lock(mutex_);
    work_ = &work;
    error_ = nullptr;
    wake_.notify_all();
    done_.wait(lock, [this] { return work_ == nullptr; });
    if (error_) std::rethrow_exception(error_);
    return micros_;
  }

 private:
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return work_ || stopping_; });
      if (stopping_) return;
      const auto start = Clock::now();
      try {
        (*work_)();
      } catch (...) {
        error_ = std::current_exception();
      }
      micros_ = microsSince(start);
      work_ = nullptr;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void()>* work_ = nullptr;
  std::exception_ptr error_;
  double micros_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

struct Stats {
  double median = 0, p90 = 0;
};

Stats statsOf(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  auto at = [&](double q) {
    return samples[std::min(samples.size() - 1, static_cast<size_t>(q * samples.size()))];
  };
  return {at(0.5), at(0.9)};
}

long vmRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

// Fills the table with rows ids 1..rows: the test form's rows, by SQL.
void makeTable(data::Connection& c, int rows) {
  try {
    c.ExecSQL(std::string("DROP TABLE ") + kTable);
  } catch (const data::DatabaseError&) {
  }
  c.ExecSQL(std::string("CREATE TABLE ") + kTable +
            " (id INTEGER PRIMARY KEY, name VARCHAR(40), amount NUMERIC(12,2), created DATE, "
            "active CHAR(1))");
  const std::string n = std::to_string(rows);
  if (c.Kind() == data::DriverKind::PGSQL) {
    c.ExecSQL(std::string("INSERT INTO ") + kTable +
              " SELECT i, 'Item ' || i, (i::bigint * 7919) % 10000 + 0.25, "
              "date '2024-01-01' + (i % 365), CASE WHEN i % 3 = 0 THEN 'N' ELSE 'S' END "
              "FROM generate_series(1, " +
              n + ") AS i");
    c.ExecSQL(std::string("ANALYZE ") + kTable);
  } else {
    c.ExecSQL(std::string("INSERT INTO ") + kTable +
              " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n +
              ") SELECT i, 'Item ' || i, (i * 7919) % 10000 + 0.25, "
              "date('2024-01-01', '+' || (i % 365) || ' days'), "
              "CASE WHEN i % 3 = 0 THEN 'N' ELSE 'S' END FROM n");
  }
}

struct Options {
  int rows = 1000000;
  int runs = 101;      // of the near page
  int deepRuns = 21;   // of the far page
  int sessions = 200;  // for the memory
  std::string pgEnv;
  fs::path dir = fs::temp_directory_path();
};

struct Row {
  std::string kind;
  long long page;
  Stats bare, open;
  Stats bareInEvent;                // the bare query inside an event, on the session's connection
  Stats server;                     // the worker's start on the post to the complete answer
  Stats roundTrip;                  // the post handed over to the answer received
  Stats idleServer, idleRoundTrip;  // the same for an answer that changes nothing
  size_t answerBytes;
};

// The near and the far page of one database: bare query, the query opened as
// the form's handler opens it, and the grid's event answer.
std::vector<Row> measure(const Target& target, const Options& o, ui::SessionManager& manager) {
  currentTarget().set(target);
  Browser browser(manager);
  data::Connection bare(target.kind);
  bare.SetParams(target.params);
  data::Query query(&bare);
  query.SetSQL(pageSql(target.kind));
  HandOffThread handOff;

  // Runs one way of reading a page in a loop of its own, after one round
  // that warms caches; once() gives its microseconds.
  auto timed = [](int runs, auto&& once) {
    std::vector<double> times;
    for (int run = -1; run < runs; ++run) {
      const double us = once();
      if (run >= 0) times.push_back(us);
    }
    return statsOf(std::move(times));
  };
  const long long lastPage = (o.rows + kPageSize - 1) / kPageSize;
  std::vector<Row> out;
  for (const long long page : {2LL, std::min(40000LL, lastPage)}) {
    const int runs = page > 100 ? o.deepRuns : o.runs;
    const std::int64_t start = (page - 1) * kPageSize;
    const std::vector<data::Value> params = pageParams(target.kind, start);
    const size_t expected = static_cast<size_t>(std::min<long long>(kPageSize, o.rows - start));
    // The query alone, on a thread of its own (for comparison).
    const Stats bareStats = timed(runs, [&] {
      return handOff.run([&] {
        const data::Result r = bare.Execute(pageSql(target.kind), params);
        if (r.rows.size() != expected)
          throw std::runtime_error("the bare query read " + std::to_string(r.rows.size()) +
                                   " rows");
      });
    });
    const Stats openStats = timed(runs, [&] {
      query.Close();
      query.ParamByName("start").SetAsInteger(start);
      query.ParamByName("limit").SetAsInteger(kPageSize);
      return handOff.run([&] { query.Open(); });
    });
    size_t answerBytes = 0;
    // What every answer costs, whatever the handler does, taken next to the
    // page's answers so that both meet the machine in the same state.
    std::vector<double> serverTimes, idleServerTimes, idleTimes, bareInEventTimes;
    const Stats roundTripStats = timed(runs, [&] {
      // Another page first, so that this one's rows are news to the browser.
      browser.loadPage(page == 1 ? 2 : 1);
      auto t = Clock::now();
      const Answer idle = browser.idleEvent();
      idleTimes.push_back(microsSince(t));
      idleServerTimes.push_back(idle.serverMicros);
      t = Clock::now();
      const Answer answer = browser.loadPage(page);
      const double us = microsSince(t);
      serverTimes.push_back(answer.serverMicros);
      const json rows = browser.rowsIn(answer.body);
      if (!rows.is_array() || rows.size() != expected || rows[0][0] != std::to_string(start + 1))
        throw std::runtime_error("the answer for page " + std::to_string(page) +
                                 " does not hold its rows: " + answer.body.substr(0, 300));
      answerBytes = answer.body.size();

      // The bare query in the same circumstances: an event after the same
      // two, run by the form on the session's connection.
      browser.loadPage(page == 1 ? 2 : 1);
      browser.idleEvent();
      {
        std::lock_guard lock(bareInEvent().mutex);
        bareInEvent().start = start;
        bareInEvent().expected = expected;
        bareInEvent().micros = -1;
      }
      browser.clickBare();
      {
        std::lock_guard lock(bareInEvent().mutex);
        if (bareInEvent().micros < 0) throw std::runtime_error("the bare query did not run");
        bareInEventTimes.push_back(bareInEvent().micros);
      }
      return us;
    });
    // Without the warming round's.
    for (auto* times : {&serverTimes, &idleServerTimes, &idleTimes, &bareInEventTimes})
      times->erase(times->begin());
    out.push_back(Row{target.label, page, bareStats, openStats,
                      statsOf(std::move(bareInEventTimes)), statsOf(std::move(serverTimes)),
                      roundTripStats, statsOf(std::move(idleServerTimes)),
                      statsOf(std::move(idleTimes)), answerBytes});
  }
  return out;
}

bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view key = argv[i];
    const std::string value = argv[i + 1];
    auto number = [&](int& into) {
      const auto n = base::parseInt(value);
      if (!n || *n < 1) return false;
      into = static_cast<int>(*n);
      return true;
    };
    bool ok = true;
    if (key == "--rows")
      ok = number(o.rows);
    else if (key == "--runs")
      ok = number(o.runs);
    else if (key == "--deep-runs")
      ok = number(o.deepRuns);
    else if (key == "--sessions")
      ok = number(o.sessions);
    else if (key == "--pg-env")
      o.pgEnv = value;
    else if (key == "--dir")
      o.dir = value;
    else
      ok = false;
    if (!ok) return false;
  }
  return argc % 2 == 1;
}

int run(const Options& o) {
  ui::registerPlatformClasses();
  ui::registerDefinition(kFormKey, kFormText);
  ui::RegisterClass(TfrmGridBench::staticClassInfo());
  ui::registerMainFormClass(TfrmGridBench::staticClassInfo());

  std::vector<Target> targets;
  const fs::path sqliteFile = o.dir / ("grid_bench-" + base::randomHex(6) + ".sqlite");
  targets.push_back(
      {"SQLite", data::DriverKind::SQLITE, {"DriverID=SQLite", "Database=" + sqliteFile.string()}});
  if (!o.pgEnv.empty()) {
    auto facts = bench::readFacts(o.pgEnv);
    if (facts.count("PG_PORT")) {
      targets.push_back({"PostgreSQL",
                         data::DriverKind::PGSQL,
                         {"DriverID=PG", "Server=" + facts["PG_HOST"], "Port=" + facts["PG_PORT"],
                          "Database=" + facts["PG_DATABASE"], "User_Name=" + facts["PG_USER"],
                          "Password=" + facts["PG_PASSWORD"]}});
    } else {
      std::printf("PostgreSQL skipped: %s\n",
                  facts.count("PG_ERROR") ? facts["PG_ERROR"].c_str() : "no facts in the file");
    }
  } else {
    std::printf("PostgreSQL skipped: no --pg-env\n");
  }

  struct Cleanup {
    const std::vector<Target>& targets;
    fs::path file;
    ~Cleanup() {
      for (const Target& t : targets) {
        if (t.kind == data::DriverKind::SQLITE) continue;
        try {
          data::Connection c(t.kind);
          c.SetParams(t.params);
          c.ExecSQL(std::string("DROP TABLE ") + kTable);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "could not drop the table of %s: %s\n", t.label.c_str(), e.what());
        }
      }
      std::error_code ignored;
      fs::remove(file, ignored);
    }
  } cleanup{targets, sqliteFile};

  for (const Target& t : targets) {
    data::Connection c(t.kind);
    c.SetParams(t.params);
    const auto start = Clock::now();
    makeTable(c, o.rows);
    std::printf("%s: %d rows made in %.1f s\n", t.label.c_str(), o.rows, microsSince(start) / 1e6);
  }

  ui::ServerModule module;
  ui::SessionManager manager(module, 1);

  // Memory first, on a fresh heap. A few sessions before the count: the
  // first ones parse the definition and start the worker. Then sessions that
  // are given the row count, and sessions that count the rows themselves:
  // SQLite's COUNT(*) reads the whole table through the connection's page
  // cache (2 MB by default), which the session keeps.
  std::vector<std::unique_ptr<Browser>> held;
  Target given = targets.front();
  given.knownTotal = o.rows;
  currentTarget().set(given);
  for (int i = 0; i < 5; ++i) held.push_back(std::make_unique<Browser>(manager));
  for (const bool counting : {false, true}) {
    currentTarget().set(counting ? targets.front() : given);
    const long rssBefore = vmRssKb();
    for (int i = 0; i < o.sessions; ++i) held.push_back(std::make_unique<Browser>(manager));
    const long rssAfter = vmRssKb();
    std::printf(
        "memory: %d sessions each holding page 1 of the %s grid, row count %s: VmRSS "
        "%+ld KB, %.1f KB per session\n",
        o.sessions, given.label.c_str(), counting ? "by COUNT(*)" : "given", rssAfter - rssBefore,
        static_cast<double>(rssAfter - rssBefore) / o.sessions);
  }

  // What the grid and its page dataset hold, counted: the page's rows as
  // the browser got them, and the dataset's values.
  if (ui::Form* form = manager.find(held.back()->sessionId())->mainForm()) {
    auto* grid = dynamic_cast<ui::DBGrid*>(form->FindComponent("grdItems"));
    const data::DataSet* ds = grid ? grid->DataSet() : nullptr;
    if (ds) {
      size_t values = 0;
      for (const auto& row : ds->VisibleRows()) {
        values += sizeof(row) + row.capacity() * sizeof(data::Value);
        for (const data::Value& v : row)
          if (const auto* text = std::get_if<std::string>(&v); text && text->capacity() > 15)
            values += text->capacity() + 1;
      }
      std::printf("counted: the grid's page text %zu B, the page dataset's %d rows %zu B\n",
                  grid->pageRowsJson().size(), ds->RecordCount(), values);
    }
  }

  std::vector<Row> rows;
  for (const Target& t : targets) {
    const auto measured = measure(t, o, manager);
    rows.insert(rows.end(), measured.begin(), measured.end());
  }
  manager.closeAll();

  std::printf(
      "\npage size %d; medians (p90) in microseconds over %d runs (near page) and %d "
      "runs (far page)\n",
      kPageSize, o.runs, o.deepRuns);
  std::printf("%-11s %6s %14s %14s %14s %14s %14s %14s %14s %7s %7s %9s  %s\n", "database", "page",
              "bare Execute", "Query open", "bare in event", "grid server", "empty server",
              "grid trip", "empty trip", "ratio", "ratio/B", "answer B", "target (not enforced)");
  auto cell = [](const Stats& s) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f (%.0f)", s.median, s.p90);
    return std::string(text);
  };
  for (const Row& r : rows) {
    const double ratio = r.server.median / r.bareInEvent.median;
    std::printf(
        "%-11s %6lld %14s %14s %14s %14s %14s %14s %14s %7.2f %7.2f %9zu  grid within 1.5x bare: "
        "%s\n",
        r.kind.c_str(), r.page, cell(r.bare).c_str(), cell(r.open).c_str(),
        cell(r.bareInEvent).c_str(), cell(r.server).c_str(), cell(r.idleServer).c_str(),
        cell(r.roundTrip).c_str(), cell(r.idleRoundTrip).c_str(), ratio,
        r.server.median / r.bare.median, r.answerBytes, ratio <= 1.5 ? "met" : "missed");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parseOptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: grid_bench [--rows N] [--runs N] [--deep-runs N] [--sessions N] "
                 "[--pg-env FILE] [--dir FOLDER]\n");
    return 2;
  }
  try {
    return run(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "grid_bench: %s\n", e.what());
    return 1;
  }
}
