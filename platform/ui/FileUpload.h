// The upload component TUniFileUpload: Execute() opens an upload window in
// the browser; the file the user picks is sent to POST /ov/upload and stored
// in TargetFolder, then OnCompleted(sender, args) runs with
// args.param("path") (where it was stored) and args.param("name") (the name
// the user's file had).
//
// The client's file name is only a hint: the stored name keeps letters,
// digits, ".", "_" and "-" of its last part, never "..", and gets a "-1",
// "-2", ... suffix when a file of that name exists and Overwrite is off. A
// file above MaxAllowedSize is refused (413) and the browser says why, and
// so is a file beyond the window's MaxFiles.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/http/Server.h"
#include "platform/ui/Component.h"

namespace ui {

class Session;

class FileUpload : public Control {
 public:
  explicit FileUpload(Component* owner);
  ~FileUpload() override;
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "FileUpload"; }
  void describe(PropWriter& out) const override;

  std::string Filter;        // what the file dialog offers: "image/*,.pdf"
  std::string TargetFolder;  // a server folder, set by code; "" = the session's cache folder
  bool Overwrite = false;
  std::string Title = "Upload";
  long long MaxAllowedSize = 10 * 1024 * 1024;  // bytes; 0 = no limit of ours
  int MaxFiles = 1;                             // files one open window takes; 0 = any
  struct Texts {
    std::string Upload = "Upload";
    std::string Cancel = "Cancel";
    std::string Browse = "Choose a file";
    std::string Uploading = "Uploading...";
    std::string NoFile = "Choose a file first.";
    std::string MaxSizeError =
        "The file is larger than the maximum allowed size (%s).";  // %s: the size
  } Messages;

  // Opens the upload window; returns at once.
  void Execute();
  bool executing() const { return open_; }

  // ---- used by the platform ----
  // Stores a received file (moving it) for the open window; returns the
  // token the browser names it by in its "uploaded" event. Throws
  // UploadRefused.
  std::string store(std::string_view clientName, const std::filesystem::path& received);
  bool handleOwnEvent(EventArgs& args) override;

 private:
  struct Stored {
    std::string path, name;
  };
  void setOpen(bool open);
  std::string tooLargeMessage() const;
  bool open_ = false;
  int received_ = 0;                      // files stored since the window opened
  std::map<std::string, Stored> stored_;  // by token, until the browser names it
};

// An upload the server does not take: an HTTP status and the user's message.
class UploadRefused : public std::runtime_error {
 public:
  UploadRefused(int status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// The stored name for a client's file name: its last path part, with only
// [A-Za-z0-9._-] kept (anything else, one "_" per character), no "..", no
// leading dot or dash; a generated "upload-<hex>" when nothing is left.
std::string safeUploadName(std::string_view clientName);
// Writes bytes as folder/name; without overwrite an existing name gets a
// "-1", "-2", ... suffix before its extension. Returns the path written.
std::filesystem::path storeUploadedFile(const std::filesystem::path& folder,
                                        const std::string& name, const std::string& bytes,
                                        bool overwrite);
// The same for a received file, which is moved there.
std::filesystem::path storeUploadedFile(const std::filesystem::path& folder,
                                        const std::string& name,
                                        const std::filesystem::path& received, bool overwrite);
// "10 MB", "1.5 KB", "200 bytes".
std::string humanSize(long long bytes);

// Uploads whose window allows any size still stop here.
inline constexpr std::uint64_t kUnlimitedUploadBytes = 1ull << 30;

// Where upload bodies are received, below the server's start folder; it is
// emptied at start (a body cut off by a stop stays there otherwise).
std::filesystem::path uploadReceiveFolder(const std::string& startPath);

// How the body of POST /ov/upload?id=<component id> is read: refused unless
// that upload window is open and the declared length fits its maximum;
// otherwise streamed to a new file of receiveFolder.
http::BodyPlan uploadBodyPlan(const Session& session, const http::Request& head,
                              const std::filesystem::path& receiveFolder);

// Answers POST /ov/upload?id=<component id> of an authorised session: the
// body is the file (received into request.bodyFile), the X-OV-File-Name
// header its percent-encoded name.
void receiveUpload(const std::shared_ptr<Session>& session,
                   const std::shared_ptr<http::Exchange>& exchange);

}  // namespace ui
