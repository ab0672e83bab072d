// Files a session makes for its browser: reports, exports, pictures.
//
// Each session has a cache folder, <server temp folder>/<session id>/, made
// when first asked for and removed with everything in it when the session
// ends. A file is served at an unguessable address, /ov/cache/<session>/
// <token>/<name>, that only the browser holding the session's cookie may
// read; the token, not the name in the address, chooses the file. SendFile
// serves a file as a download under the name the user should see.
#pragma once

#include <string>
#include <string_view>

#include "platform/http/Message.h"

namespace ui {

class Session;

// A new file path in the current session's cache folder, ending with the
// extension (".pdf" or "pdf"); nothing is written there yet.
std::string NewCacheFileName(std::string_view extension);
std::string NewCacheFileName(Session& session, std::string_view extension);
// The session's cache folder, made if needed; ends with "/".
std::string CacheFolder(Session& session);

// The address at which the current session's browser reads the file at path
// (shown in the page: a PDF in a URL frame, a picture). Each call gives a new
// address.
std::string CacheFileUrl(const std::string& path);
std::string CacheFileUrl(Session& session, const std::string& path);

// Makes the current session's browser download the file at path under
// shownName; the content type comes from shownName when mimeType is empty.
// Throws std::runtime_error when there is no such file.
void SendFile(const std::string& path, std::string_view shownName, std::string_view mimeType = {});

// ---- used by the platform ----

// The Content-Disposition value for a file name (RFC 6266): an ASCII
// fallback in filename="..." and the exact UTF-8 name in filename*.
std::string contentDisposition(bool attachment, std::string_view fileName);
// The answer for /ov/cache/<sessionId>/<token>/...: the file, or 404.
http::Response cacheFileResponse(const std::string& sessionId, const std::string& token);
// The session ended: its addresses go and its cache folder is removed.
void dropSessionCache(const std::string& sessionId);

}  // namespace ui
