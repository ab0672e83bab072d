/*
 * Receives files the browser uploads to a FileUpload control and stores them under cleaned names.
 * setOpen registers an upload slot with the session. uploadBodyPlan checks a request head against
 * that slot and picks a temporary file for the body. receiveUpload then runs on the session's
 * thread, where store checks the size and file count, moves the body into the target or cache
 * folder, and returns a token. The browser's "uploaded" event with that token closes the upload
 * and runs OnCompleted with the stored path and the client's name.
 */
#include "platform/ui/FileUpload.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <system_error>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/Text.h"
#include "platform/ui/CacheFiles.h"
#include "platform/ui/Session.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

// Longest stored name, in bytes. Longer names are cut, keeping an extension of up to 16 bytes.
constexpr size_t kMaxNameBytes = 120;

// Decodes %XX escapes in either hex case; a '%' without two hex digits after it stays as it is.
// Example: "a%20b%2" becomes "a b%2".
std::string percentDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    auto hex = [](char c) {
      return c >= '0' && c <= '9'   ? c - '0'
             : c >= 'a' && c <= 'f' ? c - 'a' + 10
             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                    : -1;
    };
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The name's last path part, as any browser or system may have sent it.
std::string_view lastPart(std::string_view name) {
  size_t cut = name.find_last_of("/\\");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// fclose's result counts as well, since buffered data may fail only when flushed. On any failure
// the partial file is removed before throwing.
void writeAll(File file, const fs::path& path, const std::string& bytes) {
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  ok = std::fclose(file.release()) == 0 && ok;
  if (!ok) {
    std::error_code ignored;
    fs::remove(path, ignored);
    throw std::runtime_error("cannot write " + path.string());
  }
}

http::Response jsonAnswer(int status, std::string json) {
  http::Response r(status, "application/json; charset=utf-8", std::move(json));
  r.setHeader("Cache-Control", "no-store");
  return r;
}

}  // namespace

// Divides by 1024 up to GB, printing whole values without a decimal. Examples: 500 gives "500
// bytes", 1536 gives "1.5 KB", 2097152 gives "2 MB".
std::string humanSize(long long bytes) {
  const char* units[] = {"bytes", "KB", "MB", "GB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  while (value >= 1024 && unit < 3) value /= 1024, ++unit;
  char buf[32];
  if (unit == 0 || value == static_cast<double>(static_cast<long long>(value)))
    std::snprintf(buf, sizeof buf, "%lld %s", static_cast<long long>(value), units[unit]);
  else
    std::snprintf(buf, sizeof buf, "%.1f %s", value, units[unit]);
  return buf;
}

// Keeps only ASCII letters, digits, '.', '_' and '-'. Every other character becomes one '_', and a
// multi-byte UTF-8 sequence counts as one character. Example: "C:\tmp\Ré sumé.pdf" becomes
// "R__sum_.pdf".
std::string safeUploadName(std::string_view clientName) {
  std::string_view base = lastPart(clientName);
  std::string name;
  for (size_t i = 0; i < base.size();) {
    auto c = static_cast<unsigned char>(base[i]);
    // Reads the sequence length from the lead byte. A stray continuation byte or invalid byte
    // counts as 1 and, being 0x80 or above, is replaced. The min below handles a sequence cut
    // short at the end.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    bool kept = length == 1 && (std::isalnum(c) || c == '.' || c == '_' || c == '-');
    name.push_back(kept ? static_cast<char>(c) : '_');
    i += std::min(length, base.size() - i);
  }
  // Cut first: the cut may bring two dots together.
  if (name.size() > kMaxNameBytes) {
    size_t dot = name.rfind('.');
    // An extension is kept only if it is 16 bytes or fewer with its dot, and the stem is cut so
    // the total is exactly kMaxNameBytes.
    std::string ext = dot != std::string::npos && name.size() - dot <= 16 ? name.substr(dot) : "";
    name = name.substr(0, kMaxNameBytes - ext.size()) + ext;
  }
  // No "..", and nothing hidden or taken for an option.
  for (size_t at; (at = name.find("..")) != std::string::npos;) name.erase(at, 1);
  size_t start = name.find_first_not_of(".-");
  name = start == std::string::npos ? std::string() : name.substr(start);
  while (!name.empty() && name.back() == '.') name.pop_back();
  // A name left empty, or made only of replaced characters, gets a random "upload-" name.
  if (name.find_first_not_of('_') == std::string::npos) return "upload-" + base::randomHex(6);
  return name;
}

namespace {

// Puts a file at folder/name, or at the first free "-1", "-2", ... name
// without overwrite; fill(path) writes the content to path.
fs::path placeUpload(const fs::path& folder, const std::string& name, bool overwrite,
                     const std::function<void(const fs::path&)>& fill) {
  if (overwrite) {
    // Written aside first, so a reader never sees half a file.
    fs::path part = folder / ("." + name + "." + base::randomHex(6) + ".part");
    fill(part);
    fs::path target = folder / name;
    fs::rename(part, target);
    return target;
  }
  // Numbered names go before the extension: "report.pdf" becomes "report-1.pdf", "report-2.pdf",
  // and so on. With no dot, or only a leading one, ".env" becomes ".env-1".
  size_t dot = name.rfind('.');
  if (dot == 0 || dot == std::string::npos) dot = name.size();
  std::string stem = name.substr(0, dot), ext = name.substr(dot);
  // At most 10000 names are tried before giving up.
  for (int n = 0; n < 10000; ++n) {
    fs::path candidate = folder / (n == 0 ? name : stem + "-" + std::to_string(n) + ext);
    // Exclusive creation: two uploads of one name never share a file.
    File file(std::fopen(candidate.c_str(), "wbx"));
    if (!file) {
      // "wbx" fails with EEXIST when the name is taken, and the next number is tried. Any other
      // error throws.
      if (errno == EEXIST) continue;
      throw std::runtime_error("cannot create " + candidate.string() + ": " + std::strerror(errno));
    }
    // The empty file keeps the name reserved. It is closed before fill opens it again or renames
    // onto it.
    file.reset();
    fill(candidate);
    return candidate;
  }
  throw std::runtime_error("no free name for " + name + " in " + folder.string());
}

// Moves a file, copying it when it lies on another file system.
void moveFile(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return;
  // Across file systems rename fails with cross_device_link, so the file is copied and the source
  // removed; a failed removal is ignored.
  if (ec != std::errc::cross_device_link)
    throw fs::filesystem_error("cannot move upload", from, to, ec);
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::remove(from, ec);
}

}  // namespace

fs::path storeUploadedFile(const fs::path& folder, const std::string& name,
                           const std::string& bytes, bool overwrite) {
  return placeUpload(folder, name, overwrite, [&bytes](const fs::path& path) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
      throw std::runtime_error("cannot create " + path.string() + ": " + std::strerror(errno));
    writeAll(std::move(file), path, bytes);
  });
}

fs::path storeUploadedFile(const fs::path& folder, const std::string& name,
                           const fs::path& received, bool overwrite) {
  return placeUpload(folder, name, overwrite,
                     [&received](const fs::path& path) { moveFile(received, path); });
}

FileUpload::FileUpload(Component* owner) : Control(owner) {
  Width = 0;
  Height = 0;
}

const ClassInfo& FileUpload::staticClassInfo() {
  using C = FileUpload;
  static const ClassInfo info = [] {
    // "Messages.<name>" properties, bound to the texts.
    auto text = [](std::string Texts::*member) {
      return std::make_pair(
          std::function<PropValue(const C&)>(
              [member](const C& c) -> PropValue { return c.Messages.*member; }),
          std::function<bool(C&, const PropValue&)>(
              [member](C& c, const PropValue& v) { return propToString(v, c.Messages.*member); }));
    };
    auto builder = ClassBuilder<C>("TUniFileUpload", &Control::staticClassInfo());
    builder.prop("Filter", &C::Filter)
        .prop("TargetFolder", &C::TargetFolder)
        .prop("Overwrite", &C::Overwrite)
        .prop("Title", &C::Title)
        .prop("MaxAllowedSize", &C::MaxAllowedSize)
        .prop("MaxFiles", &C::MaxFiles);
    for (auto [name, member] : {std::pair{"Messages.Upload", &Texts::Upload},
                                std::pair{"Messages.Cancel", &Texts::Cancel},
                                std::pair{"Messages.Browse", &Texts::Browse},
                                std::pair{"Messages.Uploading", &Texts::Uploading},
                                std::pair{"Messages.NoFile", &Texts::NoFile},
                                std::pair{"Messages.MaxSizeError", &Texts::MaxSizeError}}) {
      auto [get, set] = text(member);
      builder.prop(name, get, set);
    }
    return builder.build();
  }();
  return info;
}

void FileUpload::describe(PropWriter& out) const {
  Control::describe(out);
  out.add("title", Title);
  out.add("filter", Filter);
  out.add("maxSize", MaxAllowedSize);
  out.addJson("messages", "{\"upload\":" + base::jsonString(Messages.Upload) +
                              ",\"cancel\":" + base::jsonString(Messages.Cancel) +
                              ",\"browse\":" + base::jsonString(Messages.Browse) +
                              ",\"uploading\":" + base::jsonString(Messages.Uploading) +
                              ",\"noFile\":" + base::jsonString(Messages.NoFile) + "}");
  out.add("open", open_);
}

FileUpload::~FileUpload() {
  // Closes the session's upload slot, so no further body is accepted for this control.
  setOpen(false);
}

// Only the first "%s" is replaced. Example: "Max %s" with MaxAllowedSize 10485760 gives "Max 10
// MB".
std::string FileUpload::tooLargeMessage() const {
  std::string message = Messages.MaxSizeError;
  if (size_t at = message.find("%s"); at != std::string::npos)
    message.replace(at, 2, humanSize(MaxAllowedSize));
  return message;
}

void FileUpload::setOpen(bool open) {
  open_ = open;
  // Each opening starts the MaxFiles count again. Without a session, only the local state changes.
  received_ = 0;
  Session* s = session();
  if (!s) return;
  // The server checks an upload's head against this before reading it.
  if (open)
    s->openUpload(id(), {MaxAllowedSize, tooLargeMessage()});
  else
    s->closeUpload(id());
}

void FileUpload::Execute() {
  setOpen(true);
}

// Checks the size first, then the count; MaxAllowedSize or MaxFiles of 0 or less means no limit.
// The refusals carry 413 or 409, which receiveUpload passes on as JSON errors. The returned token
// maps to the stored path and the last part of the client's name.
std::string FileUpload::store(std::string_view clientName, const fs::path& received) {
  std::error_code ec;
  auto size = fs::file_size(received, ec);
  if (ec) throw std::runtime_error("the received upload is missing");
  if (MaxAllowedSize > 0 && static_cast<long long>(size) > MaxAllowedSize)
    throw UploadRefused(413, tooLargeMessage());
  if (MaxFiles > 0 && received_ >= MaxFiles)
    throw UploadRefused(409, "No more files can be sent in this window.");
  Session* s = session();
  if (!s) throw std::logic_error("an upload needs a session");
  fs::path folder = TargetFolder.empty() ? fs::path(CacheFolder(*s)) : fs::path(TargetFolder);
  fs::create_directories(folder);
  fs::path stored = storeUploadedFile(folder, safeUploadName(clientName), received, Overwrite);
  // The count grows only after the file is in place, so a failed store uses up none of MaxFiles.
  ++received_;
  std::string token = base::randomHex(12);
  stored_[token] = {stored.string(), std::string(lastPart(clientName))};
  return token;
}

// "cancel" closes the upload. An "uploaded" event with an unknown token is taken and ignored. The
// entry is erased before OnCompleted runs, so each token acts once.
bool FileUpload::handleOwnEvent(EventArgs& args) {
  if (args.browserEvent == "cancel") {
    setOpen(false);
    return true;
  }
  if (args.browserEvent != "uploaded") return false;
  auto it = stored_.find(args.param("token"));
  if (it == stored_.end()) return true;  // not a file of ours
  Stored file = std::move(it->second);
  stored_.erase(it);
  setOpen(false);
  EventArgs completed;
  completed.browserEvent = "uploaded";
  completed.params = {{"path", file.path}, {"name", file.name}};
  if (const EventHandler* h = findEvent("OnCompleted")) {
    EventHandler handler = *h;
    handler(*this, completed);
  }
  return true;
}

fs::path uploadReceiveFolder(const std::string& startPath) {
  return fs::path(startPath) / "temp" / "uploads";
}

// There are three outcomes: a 404 refusal when the id names no open slot, a 413 when
// Content-Length declares more than the limit, and otherwise the limit plus a random .part file in
// receiveFolder. A missing or zero Content-Length passes this check.
http::BodyPlan uploadBodyPlan(const Session& session, const http::Request& head,
                              const fs::path& receiveFolder) {
  http::BodyPlan plan;
  auto id = base::parseInt(head.queryParam("id"));
  auto slot = id ? session.uploadSlot(static_cast<int>(*id)) : std::nullopt;
  if (!slot) {
    plan.refusal = jsonAnswer(404, "{\"error\":\"No upload was asked for.\"}");
    return plan;
  }
  plan.limit =
      slot->maxBytes > 0 ? static_cast<std::uint64_t>(slot->maxBytes) : kUnlimitedUploadBytes;
  auto declared = base::parseInt(head.header("Content-Length"));
  if (declared && *declared > 0 && static_cast<std::uint64_t>(*declared) > plan.limit) {
    plan.refusal = jsonAnswer(413, "{\"error\":" + base::jsonString(slot->tooLargeMessage) + "}");
    return plan;
  }
  std::error_code ec;
  // A failure to create the folder is ignored here.
  fs::create_directories(receiveFolder, ec);
  plan.file = receiveFolder / ("upload-" + base::randomHex(12) + ".part");
  return plan;
}

namespace {
// A received body that nobody stored goes when its last holder does.
struct ReceivedFile {
  fs::path path;
  ~ReceivedFile() {
    std::error_code ignored;
    if (!path.empty()) fs::remove(path, ignored);
  }
};
}  // namespace

void receiveUpload(const std::shared_ptr<Session>& session,
                   const std::shared_ptr<http::Exchange>& exchange) {
  // The holder is shared with the task, so the body is removed once the task is done with it.
  // After store has moved it, the removal finds nothing.
  auto received = std::make_shared<ReceivedFile>();
  received->path = exchange->request().bodyFile;
  // Stored on the session's thread, between its events, like an event.
  session->runTask(
      [session, exchange, received] {
        const http::Request& request = exchange->request();
        try {
          auto id = base::parseInt(request.queryParam("id"));
          auto* upload =
              id ? dynamic_cast<FileUpload*>(session->findById(static_cast<int>(*id))) : nullptr;
          // The body arrives apart from any event, so the control is checked again: it must still
          // be executing, showing and enabled.
          if (!upload || !upload->executing() || !upload->isShowing() ||
              !upload->isEnabledInTree()) {
            exchange->respond(jsonAnswer(404, "{\"error\":\"No upload was asked for.\"}"));
            return;
          }
          if (received->path.empty()) {
            exchange->respond(jsonAnswer(400, "{\"error\":\"No file was sent.\"}"));
            return;
          }
          // The client's name comes percent-encoded in X-OV-File-Name; store cleans it before
          // using it as a file name.
          std::string token =
              upload->store(percentDecode(request.header("X-OV-File-Name")), received->path);
          exchange->respond(jsonAnswer(200, "{\"token\":" + base::jsonString(token) + "}"));
        } catch (const UploadRefused& refused) {
          exchange->respond(
              jsonAnswer(refused.status(), "{\"error\":" + base::jsonString(refused.what()) + "}"));
        } catch (const std::exception& e) {
          base::logLine(std::string(">>> upload not stored: ") + e.what());
          exchange->respond(jsonAnswer(500, "{\"error\":\"The file could not be stored.\"}"));
        }
      },
      exchange);
}

}  // namespace ui
