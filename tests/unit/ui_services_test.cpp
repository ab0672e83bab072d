// The service components' server side: safe names for uploaded files, the
// cache files of a session and their addresses, the Content-Disposition of
// downloads, the error page, the alert's options, the control panel page and
// attached properties.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Base64.h"
#include "platform/base/Random.h"
#include "platform/ui/CacheFiles.h"
#include "platform/ui/ControlPanel.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FileUpload.h"
#include "platform/ui/LoginThrottle.h"
#include "platform/ui/PageShell.h"
#include "platform/ui/ScreenMask.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"
#include "platform/ui/SweetAlert.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// A folder of its own for each test, removed at the end.
class TempDir {
 public:
  // Each instance makes its own folder under the system temp directory, with a random hex suffix.
  TempDir() : path_(fs::temp_directory_path() / ("ov-services-" + base::randomHex(6))) {
    fs::create_directories(path_);
  }
  // Removes the whole tree using the error_code overload, so a failed removal cannot throw from
  // the destructor.
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Reads the whole file as raw bytes. A missing file yields an empty string.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(UiServices, UploadNamesKeepOnlySafeCharactersOfTheLastPart) {
  struct Case {
    const char* client;
    const char* stored;  // null: a generated name
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"C:\\Users\\ana\\Desktop\\report.pdf", "report.pdf"},
      {"/home/ana/report.pdf", "report.pdf"},
      {"../../etc/passwd", "passwd"},
      {"..\\..\\boot.ini", "boot.ini"},
      {"a..b.txt", "a.b.txt"},
      {"....txt", "txt"},
      {".bashrc", "bashrc"},
      {"-rf", "rf"},
      {"trailing.", "trailing"},
      {"notes été.txt", "notes__t_.txt"},
      {"日本.txt", "__.txt"},
      {"semi;colon|pipe$.csv", "semi_colon_pipe_.csv"},
      {"new\nline.txt", "new_line.txt"},
      {"", nullptr},
      {"..", nullptr},
      {"/", nullptr},
      {"C:\\", nullptr},
      {"日本", nullptr},
  };
  // Gathers the generated names so that the check at 580 can require the five empty cases to get
  // five different names.
  std::set<std::string> generated;
  for (const Case& c : cases) {
    std::string name = ui::safeUploadName(c.client);
    if (c.stored) {
      EXPECT_EQ(name, c.stored) << c.client;
    } else {
      EXPECT_TRUE(std::regex_match(name, std::regex("upload-[0-9a-f]{12}")))
          << c.client << " -> " << name;
      generated.insert(name);
    }
    // Every result, given or generated, holds no ".." and no slash of either kind.
    EXPECT_EQ(name.find(".."), std::string::npos) << c.client;
    EXPECT_EQ(name.find_first_of("/\\"), std::string::npos) << c.client;
  }
  EXPECT_EQ(generated.size(), 5u) << "generated names repeat";

  // A long name is cut, its extension kept.
  std::string longName = ui::safeUploadName(std::string(300, 'a') + ".pdf");
  // Worked: 300 letters plus ".pdf" is cut to 120 characters, so 116 letters are kept before the
  // extension.
  EXPECT_EQ(longName.size(), 120u);
  EXPECT_TRUE(longName.ends_with("a.pdf"));
  // A cut that ends on a dot brings no "..".
  EXPECT_EQ(ui::safeUploadName(std::string(115, 'x') + ".yyyyyyyy.pdf"),
            std::string(115, 'x') + ".pdf");
}

TEST(UiServices, StoredUploadsGetASuffixUnlessTheyOverwrite) {
  TempDir dir;
  struct Step {
    const char* name;
    bool overwrite;
    const char* expected;
  } steps[] = {
      {"report.pdf", false, "report.pdf"},   {"report.pdf", false, "report-1.pdf"},
      {"report.pdf", false, "report-2.pdf"}, {"report.pdf", true, "report.pdf"},
      {"README", false, "README"},           {"README", false, "README-1"},
  };
  int n = 0;
  for (const Step& s : steps) {
    // Each step writes different content, so the checks can tell which write ended up in which
    // file.
    std::string bytes = "content " + std::to_string(++n);
    fs::path stored = ui::storeUploadedFile(dir.path(), s.name, bytes, s.overwrite);
    EXPECT_EQ(stored, dir.path() / s.expected) << n;
    EXPECT_EQ(readFile(stored), bytes) << n;
  }
  // The overwrite left no part file behind, and the first report has the
  // overwriting content.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path()))
    names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"README", "README-1", "report-1.pdf", "report-2.pdf",
                                          "report.pdf"}));
  // The fourth step overwrote the first file, so it now holds that step's content.
  EXPECT_EQ(readFile(dir.path() / "report.pdf"), "content 4");
}

TEST(UiServices, HumanSizes) {
  // Below 1024 the count is given in bytes. 1536 is 1.5 times 1024, giving 1.5 KB, and whole
  // results are printed without decimals.
  const std::pair<long long, const char*> cases[] = {
      {0, "0 bytes"},   {1000, "1000 bytes"},        {1024, "1 KB"},
      {1536, "1.5 KB"}, {10 * 1024 * 1024, "10 MB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(ui::humanSize(bytes), text) << bytes;
}

TEST(UiServices, ContentDispositionCarriesAnAsciiFallbackAndTheExactName) {
  struct Case {
    bool attachment;
    std::string name;
    const char* header;
  } cases[] = {
      {true, "report.pdf", "attachment; filename=\"report.pdf\"; filename*=UTF-8''report.pdf"},
      {false, "report.pdf", "inline; filename=\"report.pdf\"; filename*=UTF-8''report.pdf"},
      {true, "Relatório \"final\" de março.pdf",
       "attachment; filename=\"Relat_rio _final_ de mar_o.pdf\"; "
       "filename*=UTF-8''Relat%C3%B3rio%20%22final%22%20de%20mar%C3%A7o.pdf"},
      {true, "a\\b/c;d.txt",
       "attachment; filename=\"a_b_c;d.txt\"; filename*=UTF-8''a%5Cb%2Fc%3Bd.txt"},
      {true, "x\r\nSet-Cookie: y",
       "attachment; filename=\"x__Set-Cookie: y\"; filename*=UTF-8''x%0D%0ASet-Cookie%3A%20y"},
      {true, "", "attachment"},
  };
  for (const Case& c : cases) {
    std::string header = ui::contentDisposition(c.attachment, c.name);
    EXPECT_EQ(header, c.header) << c.name;
    // No case, including one with CR and LF in the name, lets a line break into the header.
    EXPECT_EQ(header.find_first_of("\r\n"), std::string::npos) << c.name;
  }
}

class UiCacheFiles : public ::testing::Test {
 protected:
  // Points the module's home and files paths into this test's temporary folder.
  void SetUp() override { module_.setPaths(home_.path(), home_.path() / "files"); }

  TempDir home_;
  ui::ServerModule module_;
  ui::SessionManager manager_{module_, 1};
};

TEST_F(UiCacheFiles, AddressesAreUniqueAndReadOnlyByTheirSession) {
  std::string id = base::randomHex(16);
  auto session = std::make_unique<ui::Session>(manager_, id, base::randomHex(16));
  // Cache files of a session are expected in temp/<session id> under the home folder.
  fs::path folder = home_.path() / "temp" / id;

  std::set<std::string> paths, urls;
  // An extension given with or without its dot gives the same ".pdf" result. The twenty names are
  // all distinct, and the first call creates the folder.
  for (int i = 0; i < 20; ++i) paths.insert(ui::NewCacheFileName(*session, i % 2 ? ".pdf" : "pdf"));
  EXPECT_EQ(paths.size(), 20u);
  for (const auto& p : paths) {
    EXPECT_EQ(fs::path(p).parent_path(), folder) << p;
    EXPECT_EQ(fs::path(p).extension(), ".pdf") << p;
  }
  EXPECT_TRUE(fs::is_directory(folder));
  // An extension that holds path parts is refused with invalid_argument.
  EXPECT_THROW(ui::NewCacheFileName(*session, "/../../x"), std::invalid_argument);

  std::string path = *paths.begin();
  std::ofstream(path, std::ios::binary) << "%PDF-1.4 tiny";
  for (int i = 0; i < 20; ++i) urls.insert(ui::CacheFileUrl(*session, path));
  EXPECT_EQ(urls.size(), 20u);
  std::string name = fs::path(path).filename().string();
  std::regex shape("/ov/cache/" + id + "/([0-9a-f]{32})/" + name);
  std::smatch m;
  std::string url = *urls.begin();
  ASSERT_TRUE(std::regex_match(url, m, shape)) << url;
  std::string token = m[1];

  // The response is looked up by session id and token. It serves the file's bytes with the content
  // type taken from the extension and an inline disposition.
  http::Response own = ui::cacheFileResponse(id, token);
  EXPECT_EQ(own.status, 200);
  ASSERT_TRUE(own.file);  // sent from the file, not from memory
  EXPECT_EQ(own.file->readAll(), "%PDF-1.4 tiny");
  EXPECT_EQ(own.header("Content-Type"), "application/pdf");
  EXPECT_EQ(own.header("Content-Disposition").substr(0, 7), "inline;");

  // The token of one session names nothing in another, nor a made-up token.
  std::string otherId = base::randomHex(16);
  auto other = std::make_unique<ui::Session>(manager_, otherId, base::randomHex(16));
  // Registering the same file with the other session does not make the first session's token valid
  // there.
  ui::CacheFileUrl(*other, path);
  EXPECT_EQ(ui::cacheFileResponse(otherId, token).status, 404);
  EXPECT_EQ(ui::cacheFileResponse(id, std::string(32, '0')).status, 404);

  // The session's end takes its folder and its addresses.
  session.reset();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(ui::cacheFileResponse(id, token).status, 404);
  other.reset();
}

TEST(UiServices, ExceptionPageFillsTheTemplateOnceAndEscaped) {
  ui::ServerModule module;
  struct Case {
    const char* templ;
    const char* message;
    const char* expected;
  } cases[] = {
      {"<p>[###message###]</p><a href=\"[###url###]\">again</a>", "bad <b>thing</b> & \"more\"",
       "<p>bad &lt;b&gt;thing&lt;/b&gt; &amp; &quot;more&quot;</p><a href=\"/\">again</a>"},
      {"[###message###] [###message###]", "twice", "twice twice"},
      {"<p>[###message###]</p>", "[###url###]", "<p>[###url###]</p>"},
  };
  for (const Case& c : cases) {
    ui::ServerMessages messages;
    messages.exceptionTemplate = c.templ;
    module.setServerMessages(messages);
    http::Response page = ui::exceptionPage(module, c.message, "/");
    EXPECT_EQ(page.status, 500);
    EXPECT_EQ(page.bodyText(), c.expected) << c.templ;
  }
  // With empty server messages a built-in page is used, which still escapes the message and links
  // to the given address.
  module.setServerMessages({});
  std::string plain(ui::exceptionPage(module, "<oops>", "/").bodyText());
  EXPECT_NE(plain.find("&lt;oops&gt;"), std::string::npos) << plain;
  EXPECT_NE(plain.find("href=\"/\""), std::string::npos) << plain;
}

TEST(UiServices, AlertOptionsCarryTheSettingsAndTextButtons) {
  ui::registerPlatformClasses();
  ui::SweetAlert alert(nullptr);
  alert.Title = "Title <x>";
  alert.Text = "<b>bold</b>";
  alert.ConfirmButtonText = "<i>Yes</i>";
  alert.Width = 360;
  ASSERT_TRUE(alert.setProperty("AlertType", std::string("atError")));
  // Title and Text pass unchanged into titleText and html, while the button text is HTML-escaped.
  // No timer key is written when none is set.
  json options = json::parse(alert.optionsJson());
  EXPECT_EQ(options["icon"], "error");
  EXPECT_EQ(options["titleText"], "Title <x>");
  EXPECT_EQ(options["html"], "<b>bold</b>");
  EXPECT_EQ(options["confirmButtonText"], "&lt;i&gt;Yes&lt;/i&gt;");
  EXPECT_EQ(options["width"], 360);
  EXPECT_FALSE(options.contains("timer"));
  // The library's numbers and the names of definitions.
  const std::pair<ui::PropValue, const char*> types[] = {
      {0LL, "info"}, {1LL, "success"}, {3LL, "warning"}, {std::string("atQuestion"), "question"}};
  for (const auto& [value, icon] : types) {
    ASSERT_TRUE(alert.setProperty("AlertType", value)) << icon;
    EXPECT_EQ(json::parse(alert.optionsJson())["icon"], icon);
  }
  EXPECT_FALSE(alert.setProperty("AlertType", 9LL));
  EXPECT_FALSE(alert.setProperty("AlertType", std::string("atNothing")));

  // No answer is taken while nothing is open.
  int confirmed = 0;
  alert.event("OnConfirm") = [&](ui::Component&, ui::EventArgs&) { ++confirmed; };
  ui::EventArgs answer;
  answer.browserEvent = "alert";
  answer.params = {{"result", "confirm"}};
  // The answer is reported as handled, but OnConfirm does not run while no alert is open.
  EXPECT_TRUE(alert.handleOwnEvent(answer));
  EXPECT_EQ(confirmed, 0);
}

TEST(UiServices, ButtonsHaveTheAttachedMaskProperties) {
  ui::registerPlatformClasses();
  ui::registerPlatformClasses();  // twice: nothing attached twice
  ui::BitBtn button(nullptr);
  ASSERT_TRUE(button.hasProperty("ShowMaskOnClick"));
  EXPECT_EQ(std::get<bool>(button.getProperty("ShowMaskOnClick")), false);
  // The property name matches regardless of case, and the string "True" is read as a boolean.
  // "maybe" is refused and leaves the value true.
  EXPECT_TRUE(button.setProperty("showmaskonclick", std::string("True")));
  EXPECT_TRUE(button.setProperty("MaskMessage", std::string("Saving...")));
  EXPECT_FALSE(button.setProperty("ShowMaskOnClick", std::string("maybe")));
  EXPECT_EQ(std::get<bool>(button.getProperty("ShowMaskOnClick")), true);

  ui::PropWriter out;
  button.describe(out);
  std::map<std::string, std::string> props;
  int masks = 0;
  // Counts the mask entries to show that registering twice still describes the property once.
  for (const auto& [k, v] : out.entries()) {
    props[k] = v;
    masks += k == "showMaskOnClick";
  }
  EXPECT_EQ(masks, 1);
  EXPECT_EQ(props["showMaskOnClick"], "true");
  EXPECT_EQ(props["maskMessage"], "\"Saving...\"");
  // Other classes do not get them.
  ui::Label label(nullptr);
  EXPECT_FALSE(label.hasProperty("ShowMaskOnClick"));
}

TEST(UiServices, ThePageBootDataCarriesTheRecoveryTextsAndTheMaskPicture) {
  ui::ServerModule module;
  // The error text contains "</script>" so the test can show how it survives being embedded in the
  // page.
  module.setConnectionFailureRecovery({"Sem conexão </script>", "Tentando...", "De volta"});
  // A mask image path is refused when it climbs upward, is absolute, or holds a quote. Backslashes
  // become slashes, and the image is addressed under /files/.
  EXPECT_THROW(ui::setLoadMaskImage("../secret.gif"), std::invalid_argument);
  EXPECT_THROW(ui::setLoadMaskImage("/etc/x.gif"), std::invalid_argument);
  EXPECT_THROW(ui::setLoadMaskImage("images/a\"onload.gif"), std::invalid_argument);
  ui::setLoadMaskImage("images\\loader.gif");
  EXPECT_EQ(ui::loadMaskImageUrl(), "/files/images/loader.gif");

  http::Request request;
  request.path = "/";
  std::string page(ui::pageShell(module, request, "abc", "{\"seq\":1}", 20).bodyText());
  // Resets the mask image right after building the page, so later tests see none, as 819 confirms.
  ui::setLoadMaskImage("");
  const std::string tag = "id=\"ov-boot\">";
  size_t start = page.find(tag);
  ASSERT_NE(start, std::string::npos);
  start += tag.size();
  // The boot JSON is read up to the first "</script>" after its tag. Since the error text comes
  // back whole, the page cannot contain that sequence literally inside the data.
  std::string text = page.substr(start, page.find("</script>", start) - start);
  json boot = json::parse(text);
  EXPECT_EQ(boot["recovery"]["error"], "Sem conexão </script>");
  EXPECT_EQ(boot["recovery"]["retry"], "Tentando...");
  EXPECT_EQ(boot["recovery"]["restored"], "De volta");
  EXPECT_EQ(boot["loadMask"], "/files/images/loader.gif");
  EXPECT_EQ(boot["batch"]["seq"], 1);
  EXPECT_EQ(ui::loadMaskImageUrl(), "");
}

TEST(UiServices, ControlPanelPageEscapesWhatItShows) {
  ui::ServerModule module;
  module.Title = "Server <1>";
  std::vector<ui::SessionSummary> sessions = {
      {"0123456789abcdef0123456789abcdef", "<script>alert(1)</script>", "10.0.0.1\"", 42}};
  std::string page = ui::controlPanelPage(module, &sessions, true, "done & dusted");
  EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page.find("Server &lt;1&gt;"), std::string::npos);
  EXPECT_NE(page.find("10.0.0.1&quot;"), std::string::npos);
  // Only the first eight characters of the session id are shown, and the 42 is shown as seconds.
  EXPECT_NE(page.find(">01234567</td>"), std::string::npos);
  EXPECT_NE(page.find("42 s"), std::string::npos);
  EXPECT_NE(page.find("done &amp; dusted"), std::string::npos);
  // The form carries the value of controlPanelToken.
  EXPECT_NE(page.find("value=\"" + ui::controlPanelToken() + "\""), std::string::npos);
  // Without the right to end sessions, no form.
  EXPECT_EQ(ui::controlPanelPage(module, &sessions, false, {}).find("<form"), std::string::npos);
}

TEST(UiServices, FailedControlPanelLogInsWaitLongerEachTime) {
  ui::LoginThrottle logins;
  auto t = ui::LoginThrottle::Clock::now();
  const std::string address = "203.0.113.5";
  // The wait after each failure: three free tries, then 1 s doubling to a minute.
  const int waits[] = {0, 0, 1, 2, 4, 8, 16, 32, 60, 60};
  // Each round first finds no wait, because the clock was moved past the previous wait. failed
  // then returns the new wait, and waitFor reports the same until time moves on. Worked: the third
  // failure gives 1 s, then the wait doubles to 32 and is capped at 60.
  for (int expected : waits) {
    EXPECT_EQ(logins.waitFor(address, t).count(), 0);
    EXPECT_EQ(logins.failed(address, t).count(), expected);
    EXPECT_EQ(logins.waitFor(address, t).count(), expected);
    EXPECT_EQ(logins.waitFor("203.0.113.6", t).count(), 0) << "another address is not slowed";
    t += std::chrono::seconds(expected);
  }
  // Sixteen quiet minutes reset the count, so the next failure is free again.
  t += std::chrono::minutes(16);
  EXPECT_EQ(logins.failed(address, t).count(), 0) << "a quiet quarter of an hour starts afresh";
}

// Wrong passwords spread over many addresses are counted together: about ten
// are checked, then even the right one waits. This machine's own addresses
// (127/8, ::1, IPv4-mapped loopback, or so named by a trusted proxy) share
// one such count of their own: strangers cannot keep the machine out, nor
// the machine them, and a process on it guesses no more than they do. An
// IPv6 host counts by its /64.
TEST(UiServices, ControlPanelGuessesFromManyAddressesAreCountedTogether) {
  // Counts how many tries reach the password check. Only "right" passes.
  struct Module : ui::ServerModule {
    int checked = 0;
    bool onControlPanelLogin(std::string_view, std::string_view password) override {
      ++checked;
      return password == "right";
    }
  } module;
  // A later attempt with the right password, from a given connection address and forwarded client,
  // and the status expected for it.
  struct Road {
    const char* what;
    std::string peer, forwarded;
    int status;
  };
  // A run of wrong passwords from many addresses, with the bounds on how many of them may reach
  // the check.
  struct Spray {
    const char* what;
    std::function<std::string(int)> address;  // of the n-th of many addresses
    int addresses, triesEach, leastChecked, mostChecked;
    std::vector<Road> roads;  // each with the right password, after the spray
  };
  const Road stranger{"a new address", "198.51.100.99", "", 200};
  const Road proxiedStranger{"a stranger named by a proxy on this machine", "127.0.0.1",
                             "198.51.100.98", 200};
  const Road machine{"this machine", "127.0.0.1", "", 200};
  const Road machineOverIPv6{"this machine over IPv6", "::1", "", 200};
  const Road machineMapped{"this machine, IPv4-mapped", "::ffff:127.0.0.9", "", 200};
  const Road proxiedMachine{"this machine named by a trusted proxy", "192.0.2.1", "127.0.0.1", 200};
  // Returns a copy of the road expected to be held with status 429.
  auto held = [](Road road) {
    road.status = 429;
    return road;
  };
  const Spray sprays[] = {
      {"40 strangers, eight tries each",
       [](int n) { return "203.0.113." + std::to_string(n + 10); },
       40,
       8,
       5,
       10,
       {held(stranger), held(proxiedStranger), machine, machineOverIPv6, machineMapped,
        proxiedMachine}},
      {"300 of this machine's addresses, ten tries each",
       [](int n) { return "127.30." + std::to_string(n / 200) + "." + std::to_string(n % 200); },
       300,
       10,
       5,
       10,
       {stranger, proxiedStranger, held(machine), held(machineOverIPv6), held(machineMapped),
        held(proxiedMachine)}},
      {"one IPv6 host from 300 addresses of its /64",
       [](int n) { return "2001:db8:1:2::" + std::to_string(n + 1); },
       300,
       8,
       5,
       5,
       {held({"its /64", "2001:db8:1:2:ffff::1", "", 0}),
        {"the next /64", "2001:db8:1:3::1", "", 200},
        stranger,
        machine}},
  };
  // peer: the connection's address; forwarded: the client a trusted proxy named.
  auto status = [&](const ui::ControlPanelLogins& logins, const std::string& peer,
                    const std::string& password, const std::string& forwarded = "") {
    http::Request r;
    r.method = "GET";
    r.target = r.path = "/server";
    r.remoteHost = peer;
    r.forwardedFor = forwarded;
    // Sends the password for user admin in a Basic Authorization header.
    r.headers.emplace_back("Authorization", "Basic " + base::base64Encode("admin:" + password));
    return ui::controlPanel(module, nullptr, logins, r).status;
  };
  // Captures stderr, keeping the failure log lines out of the test output.
  testing::internal::CaptureStderr();
  for (const Spray& spray : sprays) {
    // Each spray starts with fresh throttles, so the spray before it cannot affect its counts.
    ui::LoginThrottle byAddress{{5, std::chrono::seconds(60), std::chrono::minutes(15)}};
    ui::LoginThrottle overall{ui::kControlPanelOverall};
    const ui::ControlPanelLogins logins{byAddress, overall};
    module.checked = 0;
    for (int a = 0; a < spray.addresses; ++a)
      for (int k = 0; k < spray.triesEach; ++k)
        EXPECT_NE(status(logins, spray.address(a), "guess" + std::to_string(k)), 200);
    EXPECT_GE(module.checked, spray.leastChecked) << spray.what;
    EXPECT_LE(module.checked, spray.mostChecked) << spray.what;
    for (const Road& road : spray.roads)
      EXPECT_EQ(status(logins, road.peer, "right", road.forwarded), road.status)
          << spray.what << ": " << road.what;
  }

  // Wrong passwords at one of this machine's addresses hold that address as
  // any address's do.
  ui::LoginThrottle byAddress{{5, std::chrono::seconds(60), std::chrono::minutes(15)}};
  ui::LoginThrottle overall{ui::kControlPanelOverall};
  const ui::ControlPanelLogins logins{byAddress, overall};
  module.checked = 0;
  // Eight wrong passwords at another loopback address: five reach the check, then that address is
  // held while the usual loopback address still gets in.
  for (int k = 0; k < 8; ++k) status(logins, "127.0.0.2", "guess" + std::to_string(k));
  EXPECT_EQ(module.checked, 5) << "its own address's free failures";
  EXPECT_EQ(status(logins, "127.0.0.2", "right"), 429);
  EXPECT_EQ(status(logins, "127.0.0.1", "right"), 200);
  testing::internal::GetCapturedStderr();
}

TEST(UiServices, ControlPanelLogsFailuresAndKeepsTheShippedPasswordOnLoopback) {
  struct Module : ui::ServerModule {
    bool shipped = false;
    bool onControlPanelLogin(std::string_view user, std::string_view password) override {
      return user == "admin" && password == "right";
    }
    bool controlPanelPasswordIsDefault() const override { return shipped; }
  } module;
  // The per-address throttle uses its defaults, the same ones the three-free-then-one-second
  // schedule above shows.
  ui::LoginThrottle byAddress, overall{ui::kControlPanelOverall};
  const ui::ControlPanelLogins logins{byAddress, overall};
  // Leaves out the Authorization header when no password is given.
  auto request = [](const std::string& address, const std::string& password) {
    http::Request r;
    r.method = "GET";
    r.target = r.path = "/server";
    r.remoteHost = address;
    if (!password.empty())
      r.headers.emplace_back("Authorization", "Basic " + base::base64Encode("admin:" + password));
    return r;
  };
  auto status = [&](const std::string& address, const std::string& password) {
    return ui::controlPanel(module, nullptr, logins, request(address, password)).status;
  };

  testing::internal::CaptureStderr();
  // A request without credentials is answered with 401 and does not count as a failure.
  EXPECT_EQ(status("198.51.100.7", ""), 401) << "asking is no failure";
  EXPECT_EQ(status("198.51.100.7", "guess-one"), 401);
  EXPECT_EQ(status("198.51.100.7", "guess-two"), 401);
  // The third wrong password brings the first wait, so the answer is 429 with Retry-After 1.
  auto slowed = ui::controlPanel(module, nullptr, logins, request("198.51.100.7", "guess-three"));
  EXPECT_EQ(slowed.status, 429);
  EXPECT_EQ(slowed.header("Retry-After"), "1");
  EXPECT_EQ(status("198.51.100.7", "right"), 429) << "while it waits, no try counts";
  EXPECT_EQ(status("198.51.100.8", "right"), 200);
  std::string log = testing::internal::GetCapturedStderr();
  // The log names the user, but none of the guessed passwords.
  EXPECT_NE(log.find("control panel log-in failed for user \"admin\""), std::string::npos) << log;
  EXPECT_EQ(log.find("guess"), std::string::npos) << "a password reached the log";

  // While the module reports the shipped password as still in use, the right password works only
  // from loopback addresses. Any other address gets 403 with a page explaining why.
  module.shipped = true;
  for (const auto& [address, expected] :
       {std::pair{"127.0.0.1", 200}, std::pair{"::1", 200}, std::pair{"192.0.2.10", 403}}) {
    auto answer = ui::controlPanel(module, nullptr, logins, request(address, "right"));
    EXPECT_EQ(answer.status, expected) << address;
    if (expected == 403) {
      EXPECT_NE(answer.bodyText().find("shipped password"), std::string::npos);
    }
  }
  // Behind a trusted proxy the client it names counts, not the proxy.
  http::Request proxied = request("127.0.0.1", "right");
  // The named client is not a loopback address, so the same loopback connection is now refused
  // with 403.
  proxied.forwardedFor = "192.0.2.10";
  EXPECT_EQ(ui::controlPanel(module, nullptr, logins, proxied).status, 403);
}

}  // namespace
