#include "core/ServerModule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <latch>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/Constants.h"
#include "core/ExceptionReport.h"
#include "core/PasswordDigest.h"
#include "core/Strings.h"
#include "platform/base/IniFile.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/PlatformTexts.h"
#include "tests/unit/ChildProcess.h"

namespace core {
namespace {

namespace fs = std::filesystem;

// A Tsm on a fresh home folder, with the log going to a file of its own.
class TsmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    home_ = fs::temp_directory_path() /
            ("orventa-sm-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(home_);
    files_ = home_ / "files";
    fs::create_directories(files_);
    tsm_.setPaths(home_, files_);

    savedLog_ = base::logFilePath();
    logFile_ = home_ / "logs" / "server.log";
    ASSERT_TRUE(base::openLogFile(logFile_));
    base::setLogToStderr(false);
  }
  void TearDown() override {
    base::setLogToStderr(true);
    base::closeLogFile();
    if (!savedLog_.empty()) base::openLogFile(savedLog_);
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  // The platform calls the module through these.
  ui::ServerModule& hooks() { return tsm_; }

  fs::path configFile() const { return files_ / "ORVENTAPLISTO_cfg.ini"; }
  void writeConfig(std::string_view text) const {
    std::ofstream(configFile(), std::ios::binary | std::ios::trunc) << text;
  }
  std::string log() const {
    std::ifstream in(logFile_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path home_;
  fs::path files_;
  fs::path logFile_;
  fs::path savedLog_;
  Tsm tsm_;
};

TEST_F(TsmTest, FirstStartWritesTheDefaultConfigurationThenCreateSetsUp) {
  EXPECT_EQ(ui::serverModule(), &tsm_);
  EXPECT_EQ(sm(), &tsm_);

  hooks().onBeforeInit();
  const base::IniFile config(configFile());
  ASSERT_TRUE(config.fileExists());
  EXPECT_EQ(config.readString("App", "app_port", ""), "8075");
  EXPECT_EQ(config.readString("App", "session_log", ""), "s");
  EXPECT_EQ(tsm_.Port, 8075);
  EXPECT_EQ(tsm_.Title, "ORVENTAPLISTO 4.0.0.6 [8075]");
  EXPECT_FALSE(tsm_.FUniGUIServerModuleError);

  hooks().onCreate();
  EXPECT_EQ(tsm_.Title, "ORVENTAPLISTO");
  EXPECT_EQ(tsm_.Options, (ui::ServerOptionSet{ui::ServerOption::AutoPlatformSwitch,
                                               ui::ServerOption::RestartSessionOnTimeout,
                                               ui::ServerOption::EnableSessionMonitor,
                                               ui::ServerOption::EnableSessionMonitorAdmin}));
  const auto& mime = tsm_.mimeTable();
  EXPECT_EQ(mime.typeOf("a.xlsx"),
            "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  for (auto name : {"a.woff", "a.woff2", "a.ttf"}) EXPECT_EQ(mime.typeOf(name), "application/font");
  EXPECT_EQ(mime.typeOf("app.js.map"), "application/map");
}

TEST_F(TsmTest, PortComesFromTheConfigurationFile) {
  struct Case {
    std::string setting;
    int port;
  };
  const std::vector<Case> cases = {
      {"9000", 9000},  {"65535", 65535}, {"abc", 8075}, {"", 8075},    {"80.5", 8075},
      {"99999", 8075}, {"65536", 8075},  {"0", 8075},   {"-80", 8075},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    writeConfig("[App]\napp_port=" + c.setting + "\nsession_log=s\n");
    tsm_.Port = 1234;  // a bad setting must not leave an earlier port behind
    hooks().onBeforeInit();
    EXPECT_EQ(tsm_.Port, c.port);
    EXPECT_TRUE(tsm_.Title.ends_with(" [" + std::to_string(c.port) + "]")) << tsm_.Title;
    EXPECT_FALSE(tsm_.FUniGUIServerModuleError);
  }
}

TEST_F(TsmTest, UnwritableFilesFolderStopsStartUp) {
  const auto blocker = home_ / "blocker";
  std::ofstream(blocker) << "a file where a folder should be";
  tsm_.setPaths(home_, blocker / "files");

  hooks().onBeforeInit();
  EXPECT_TRUE(tsm_.FUniGUIServerModuleError);
  EXPECT_EQ(tsm_.Port, 8075);
  EXPECT_NE(tsm_.lastStartupMessage.find("ORVENTAPLISTO_cfg.ini"), std::string::npos)
      << tsm_.lastStartupMessage;
  EXPECT_NE(log().find(tsm_.lastStartupMessage), std::string::npos);

  // Once failed, before-init only reports: even a usable folder is left alone.
  tsm_.setPaths(home_, files_);
  tsm_.Port = 4321;
  tsm_.Title = "unchanged";
  tsm_.FUniGUIServerModuleStarted = false;
  tsm_.lastStartupMessage.clear();
  hooks().onBeforeInit();
  EXPECT_TRUE(tsm_.FUniGUIServerModuleError);
  EXPECT_FALSE(tsm_.lastStartupMessage.empty());
  EXPECT_EQ(tsm_.Port, 4321);
  EXPECT_EQ(tsm_.Title, "unchanged");
  EXPECT_FALSE(tsm_.FUniGUIServerModuleStarted);
  EXPECT_FALSE(fs::exists(configFile()));
}

// A configuration file that is there but cannot be read (a folder in its
// place) at the first start is no missing file: the start stops and says
// so, and nothing is written in its place.
TEST_F(TsmTest, AConfigurationThatCannotBeReadStopsStartUp) {
  fs::create_directory(configFile());
  hooks().onBeforeInit();
  EXPECT_TRUE(tsm_.FUniGUIServerModuleError);
  EXPECT_EQ(tsm_.Port, 8075);
  EXPECT_NE(tsm_.lastStartupMessage.find("cannot read " + configFile().string()), std::string::npos)
      << tsm_.lastStartupMessage;
  EXPECT_TRUE(fs::is_directory(configFile()));
  EXPECT_TRUE(fs::is_empty(configFile()));
}

TEST_F(TsmTest, HttpCommandMarksControlPanelRequests) {
  struct Case {
    std::string path;
    int mark;
  };
  const std::vector<Case> cases = {
      {"/server", 1},       {"/SERVER/x", 1}, {"/Server", 1},
      {"/files/server", 0}, {"/", 0},         {"/serve", 0},
  };
  for (const auto& c : cases) {
    http::Request request;
    request.method = "GET";
    request.path = c.path;
    ui::RequestMarks marks;
    marks.tag = 7;  // left over from nowhere: the hook sets it either way
    bool handled = false;
    hooks().onHttpCommand(request, marks, handled);
    EXPECT_EQ(marks.tag, c.mark) << c.path;
    EXPECT_FALSE(handled) << c.path;
  }
}

TEST_F(TsmTest, RequestMarkBelongsToTheRequestOfTheThread) {
  EXPECT_EQ(tsm_.requestMark(), 0);
  std::latch bothInside(2);
  int seen[2] = {-1, -1};
  int after[2] = {-1, -1};
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&, i] {
      {
        ui::RequestMarks marks;
        marks.tag = i == 0 ? 1 : 5;
        ui::CurrentRequestScope scope(marks);
        bothInside.arrive_and_wait();
        seen[i] = tsm_.requestMark();
      }
      after[i] = tsm_.requestMark();
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(seen[0], 1);
  EXPECT_EQ(seen[1], 5);
  EXPECT_EQ(after[0], 0);
  EXPECT_EQ(after[1], 0);

  ui::RequestMarks outer{1}, inner{2};
  {
    ui::CurrentRequestScope outerScope(outer);
    {
      ui::CurrentRequestScope innerScope(inner);
      EXPECT_EQ(tsm_.requestMark(), 2);
    }
    EXPECT_EQ(tsm_.requestMark(), 1);
  }
  EXPECT_EQ(tsm_.requestMark(), 0);
}

TEST_F(TsmTest, ControlPanelLogInChecksTheAdministratorSettings) {
  struct Case {
    std::string user, password;
    bool accepted;
  };
  auto check = [this](const std::vector<Case>& cases) {
    for (const auto& c : cases)
      EXPECT_EQ(hooks().onControlPanelLogin(c.user, c.password), c.accepted)
          << c.user << " / " << c.password;
  };
  check({
      {"orventaadmin", "Orventa#Admin26", true},
      {"ORVENTAADMIN", "Orventa#Admin26", false},
      {"orventaadmin", "orventa#admin26", false},
      {"orventaadmin", "", false},
      {"", "", false},
  });

  // Settings changed in the file take effect; a lower-case digest counts too.
  base::IniFile config(configFile());
  config.writeString("Server", "admin_user", "chefe");
  config.writeString("Server", "admin_password_md5", base::asciiLower(passwordDigest("N0va$enha")));
  check({
      {"chefe", "N0va$enha", true},
      {"chefe", "Orventa#Admin26", false},
      {"orventaadmin", "Orventa#Admin26", false},
  });
}

// A server out of descriptors cannot read its configuration: the settings
// and the administrator's credentials it read last stand, never the defaults
// nor the shipped password.
TEST_F(TsmTest, WithNoDescriptorLeftTheSettingsLastReadStand) {
  writeConfig(
      "[App]\napp_port=9000\n[DataBase]\ndbms=SQLITE\n[Server]\nmax_sessions=7\n"
      "admin_user=chefe\nadmin_password_md5=" +
      passwordDigest("N0va$enha") + "\n");
  hooks().onBeforeInit();
  ASSERT_EQ(tsm_.Port, 9000);
  const std::string seen = child::run([this] {
    child::useUpDescriptors();
    tsm_.Port = 0;
    tsm_.MaxSessions = 0;
    hooks().onBeforeInit();
    std::ostringstream out;
    out << tsm_.Port << " " << tsm_.MaxSessions << (tsm_.FUniGUIServerModuleError ? " failed" : "")
        << " " << adminCredentials(tsm_.filesFolderPath()).userName
        << (hooks().onControlPanelLogin("chefe", "N0va$enha") ? " chefe in" : "")
        << (hooks().onControlPanelLogin("orventaadmin", "Orventa#Admin26") ? " shipped in" : "")
        << " " << base::IniFile(configFile()).readString("DataBase", "dbms", "FIREBIRD");
    return out.str();
  });
  EXPECT_EQ(seen, "9000 7 chefe chefe in SQLITE");
}

TEST(ExceptionReport, ListsTheFactsEscaped) {
  ExceptionReportFacts context;
  context.sysUser = "u";
  context.remoteHost = "1.2.3.4";
  ExceptionReportFacts withComponent = context;
  withComponent.componentName = "btnGravar";
  withComponent.componentClass = "TUniButton";
  withComponent.ownerFormName = "frmCliente";

  ExceptionReportFacts plain;
  plain.className = "X";
  plain.message = "m";
  ExceptionReportFacts markup;
  markup.className = "E<T>";
  markup.message = "<b>a & 'b'</b>";

  const std::string head =
      "<strong>Class:</strong> X<br><strong>Msg:</strong> m<br><strong>SysUser:</strong> "
      "u<br><strong>Ip:</strong> 1.2.3.4<br><br>";
  struct Case {
    const ExceptionReportFacts* error;
    const ExceptionReportFacts* context;
    std::string report;
  };
  const std::vector<Case> cases = {
      {&plain, &context, head},
      {&plain, &withComponent,
       head + "<strong>Obj:</strong> btnGravar (TUniButton)<br><strong>Form:</strong> "
              "frmCliente<br>"},
      {&markup, &context,
       "<strong>Class:</strong> E&lt;T&gt;<br><strong>Msg:</strong> &lt;b&gt;a &amp; "
       "&#39;b&#39;&lt;/b&gt;<br><strong>SysUser:</strong> u<br><strong>Ip:</strong> "
       "1.2.3.4<br><br>"},
  };
  for (const auto& c : cases) EXPECT_EQ(ov_ExceptionReport(c.error, *c.context), c.report);
}

TEST(ExceptionReport, ClassNameIsTheTypeWithoutNamespaces) {
  EXPECT_EQ(ui::exceptionClassName(std::runtime_error("x")), "runtime_error");
  EXPECT_EQ(ui::exceptionClassName(EConvertError("x")), "EConvertError");
  EXPECT_EQ(ui::exceptionClassName(ui::EAbort()), "EAbort");
}

TEST_F(TsmTest, ExceptionHookIsIdleBeforeInit) {
  bool handled = false;
  hooks().onException(std::runtime_error("too early"), handled);
  EXPECT_FALSE(handled);
  EXPECT_EQ(log().find("too early"), std::string::npos);
}

TEST_F(TsmTest, ExceptionHookReportsOnlyTheApplicationsExceptions) {
  hooks().onBeforeInit();

  const ui::EAbort abort;
  const ui::PlatformError platformError("platform failure");
  const ui::SessionError sessionError("session failure");
  for (const std::exception* e :
       std::initializer_list<const std::exception*>{&abort, &platformError, &sessionError}) {
    bool handled = false;
    hooks().onException(*e, handled);
    EXPECT_FALSE(handled) << e->what();
    EXPECT_EQ(log().find(e->what()), std::string::npos) << e->what();
  }

  struct Case {
    std::string expected;
    const std::exception* error;
  };
  const std::runtime_error runtimeError("boom <1>");
  const EConvertError convertError("'x' is not a number");
  const std::vector<Case> cases = {
      {"<strong>Class:</strong> runtime_error<br><strong>Msg:</strong> boom &lt;1&gt;<br>",
       &runtimeError},
      {"<strong>Class:</strong> EConvertError<br><strong>Msg:</strong> &#39;x&#39; is not a "
       "number<br>",
       &convertError},
  };
  base::LogOrigin origin({"10.1.2.3", ""});
  for (const auto& c : cases) {
    bool handled = false;
    hooks().onException(*c.error, handled);
    EXPECT_TRUE(handled) << c.error->what();
    const auto text = log();
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
  }
  EXPECT_NE(log().find("<strong>Ip:</strong> 10.1.2.3<br>"), std::string::npos) << log();
}

TEST(ServerModuleTexts, RegisteringPutsThePortugueseTextsInPlace) {
  using ui::PlatformText;
  constexpr auto kCount = static_cast<int>(PlatformText::Count);
  ASSERT_EQ(kCount, 17);
  std::vector<std::string> before;
  for (int i = 0; i < kCount; ++i) {
    const auto id = static_cast<PlatformText>(i);
    before.push_back(ui::platformText(id));
    ui::replacePlatformText(id, std::string(ui::defaultPlatformText(id)));
  }

  registerServerModule();
  struct Case {
    PlatformText id;
    std::string text, english;
  };
  const std::vector<Case> cases = {
      {PlatformText::NavFirstRecord, "Primeiro Registro", "First record"},
      {PlatformText::NavDeleteRecordQuestion, "Excluir Registro?", "Delete record?"},
      {PlatformText::DialogError, "Erro", "Error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::platformText(c.id), c.text);
    EXPECT_EQ(ui::defaultPlatformText(c.id), c.english);
  }
  for (int i = 0; i < kCount; ++i) {
    const auto id = static_cast<PlatformText>(i);
    EXPECT_NE(ui::platformText(id), ui::defaultPlatformText(id)) << "text " << i;
    ui::replacePlatformText(id, before[i]);
  }
}

TEST(PasswordDigest, IsUpperCaseMd5OfSingleByteCharacters) {
  struct Case {
    std::string text, digest;
  };
  const std::vector<Case> cases = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"Orventa#Admin26", "A5EBE1C88FD98B0A7C9BD239329CB563"},
      {"?", "D1457B72C3FB323A2671125AEF3EAB5D"},
  };
  for (const auto& c : cases) EXPECT_EQ(passwordDigest(c.text), c.digest) << c.text;

  // Every character above 127 counts as one "?", however many bytes it takes.
  EXPECT_EQ(passwordDigest("\xC3\xA3"), passwordDigest("?"));            // ã
  EXPECT_EQ(passwordDigest("s\xC3\xA3o"), passwordDigest("s?o"));        // são
  EXPECT_EQ(passwordDigest("\xF0\x9F\x98\x80!"), passwordDigest("?!"));  // emoji
  // A lead byte with too few bytes after it counts as one "?", and the text after it stays.
  EXPECT_EQ(passwordDigest(std::string("x\xE3") + "y"), passwordDigest("x?y"));
}

}  // namespace
}  // namespace core
