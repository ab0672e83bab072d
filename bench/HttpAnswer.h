// Reading HTTP/1.1 answers in the benchmark clients: numbers in texts and a
// reader fed with whatever the socket delivered.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Text.h"

namespace bench {

// Accepts only text that is wholly a base-10 number: "42" gives 42, but "42 " and "" give nullopt,
// because from_chars must stop exactly at the end; a leading minus is accepted, so callers reject
// negatives themselves.
inline std::optional<long long> parseNumber(std::string_view text) {
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Reads one HTTP/1.1 answer framed by Content-Length or chunked, fed with
// whatever the socket delivered. Bytes past the answer are an error: the
// client never pipelines.
class ResponseReader {
 public:
  // Done and Bad are final for the current answer: reset must run before the reader is fed again.
  enum class Result { More, Done, Bad };

  int status = 0;
  bool close = false;
  std::string browserCookie;  // the ov_browser value of a Set-Cookie, if any
  std::string body;

  // Needed between answers: otherwise state_ stays Done, and any new bytes then make feed return
  // Bad.
  void reset() {
    status = 0;
    close = false;
    browserCookie.clear();
    body.clear();
    data_.clear();
    pos_ = 0;
    state_ = State::Head;
  }

  Result feed(const char* bytes, std::size_t n) {
    // The "\r\n\r\n" terminator may straddle two reads, so the search backs up to three bytes into
    // the old data instead of rescanning it all; with 100 bytes held it starts at 97.
    std::size_t searchFrom = data_.size() >= 3 ? data_.size() - 3 : 0;
    data_.append(bytes, n);
    Result result = Result::More;
    if (state_ == State::Head) {
      auto end = data_.find("\r\n\r\n", searchFrom);
      // A head still without its blank line past 64 KiB is Bad, which bounds what is buffered.
      if (end == std::string::npos) return data_.size() > kMaxLine ? Result::Bad : Result::More;
      // The view keeps the last header line's CRLF, so every line parseHead walks is
      // CRLF-terminated.
      if (!parseHead(std::string_view(data_).substr(0, end + 2))) return Result::Bad;
      pos_ = end + 4;
    }
    result = parseBody();
    // Keep only what is not consumed yet.
    data_.erase(0, pos_);
    pos_ = 0;
    return result;
  }

 private:
  // Bounds the head and each chunk-size or trailer line held before its CRLF arrives.
  static constexpr std::size_t kMaxLine = 64 * 1024;
  enum class State { Head, Length, ChunkSize, ChunkData, ChunkEnd, Trailer, Done };

  // Needs at least "HTTP/1.1 200" (12 bytes); the three characters after the first space are the
  // status. HTTP/1.0 starts as closing, but a later Connection header decides either way.
  bool parseHead(std::string_view text) {
    if (text.size() < 12 || text.substr(0, 5) != "HTTP/") return false;
    auto space = text.find(' ');
    if (space == std::string_view::npos || space + 4 > text.size()) return false;
    auto code = parseNumber(text.substr(space + 1, 3));
    if (!code || *code < 100) return false;
    status = static_cast<int>(*code);
    close = text.substr(0, space) == "HTTP/1.0";

    std::optional<std::size_t> length;
    bool chunked = false;
    // Skips the status line; header lines without a colon are ignored, and a repeated header
    // overrides the earlier one.
    std::size_t lineStart = text.find("\r\n") + 2;
    while (lineStart < text.size()) {
      auto lineEnd = text.find("\r\n", lineStart);
      if (lineEnd == std::string_view::npos) break;
      std::string_view line = text.substr(lineStart, lineEnd - lineStart);
      lineStart = lineEnd + 2;
      auto colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      std::string_view name = line.substr(0, colon);
      std::string_view value = base::trimView(line.substr(colon + 1));
      if (base::iequals(name, "content-length")) {
        auto parsed = parseNumber(value);
        if (!parsed || *parsed < 0) return false;
        length = static_cast<std::size_t>(*parsed);
      } else if (base::iequals(name, "transfer-encoding")) {
        chunked = base::iequals(value, "chunked");
        if (!chunked) return false;  // no other coding is expected
      } else if (base::iequals(name, "connection")) {
        close = base::iequals(value, "close");
      } else if (base::iequals(name, "set-cookie")) {
        constexpr std::string_view kPrefix = "ov_browser=";
        if (value.substr(0, kPrefix.size()) == kPrefix) {
          value.remove_prefix(kPrefix.size());
          // Keeps the value up to its first attribute: "ov_browser=abc; Path=/" gives "abc".
          browserCookie = value.substr(0, value.find(';'));
        }
      }
    }
    // 1xx, 204 and 304 answers have no body whatever their headers say, so they are done right
    // after the head.
    if (status / 100 == 1 || status == 204 || status == 304) {
      length = 0;
      chunked = false;
    }
    if (chunked) {
      state_ = State::ChunkSize;
    } else if (length) {
      state_ = State::Length;
      lengthLeft_ = *length;
    } else {
      // Without a length or chunked framing, the end of the body could not be found.
      return false;  // an answer ended by closing is not expected either
    }
    return true;
  }

  // Steps the state machine from pos_ until it needs more bytes or reaches Done. Each case moves
  // pos_ only past what it consumed, so a partial line waits for the next feed.
  Result parseBody() {
    for (;;) {
      std::string_view rest = std::string_view(data_).substr(pos_);
      switch (state_) {
        case State::Length: {
          std::size_t take = std::min(lengthLeft_, rest.size());
          body.append(rest.substr(0, take));
          pos_ += take;
          lengthLeft_ -= take;
          if (lengthLeft_ > 0) return Result::More;
          state_ = State::Done;
          break;
        }
        case State::ChunkSize: {
          auto eol = rest.find("\r\n");
          if (eol == std::string_view::npos)
            return rest.size() > kMaxLine ? Result::Bad : Result::More;
          // Drops chunk extensions after ';' and trims spaces: "1a;x=y" gives 26. The min keeps
          // eol when the ';' lies beyond it or is absent.
          std::string_view hex = base::trimView(rest.substr(0, std::min(eol, rest.find(';'))));
          std::size_t size = 0;
          auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), size, 16);
          if (hex.empty() || ec != std::errc() || end != hex.data() + hex.size())
            return Result::Bad;
          pos_ += eol + 2;
          lengthLeft_ = size;
          // A zero-size chunk ends the data; trailer lines follow.
          state_ = size == 0 ? State::Trailer : State::ChunkData;
          break;
        }
        case State::ChunkData: {
          std::size_t take = std::min(lengthLeft_, rest.size());
          body.append(rest.substr(0, take));
          pos_ += take;
          lengthLeft_ -= take;
          if (lengthLeft_ > 0) return Result::More;
          state_ = State::ChunkEnd;
          break;
        }
        case State::ChunkEnd:
          // Each chunk's data ends with its own CRLF, which is checked before the next size line.
          if (rest.size() < 2) return Result::More;
          if (rest.substr(0, 2) != "\r\n") return Result::Bad;
          pos_ += 2;
          state_ = State::ChunkSize;
          break;
        case State::Trailer: {
          auto eol = rest.find("\r\n");
          if (eol == std::string_view::npos)
            return rest.size() > kMaxLine ? Result::Bad : Result::More;
          pos_ += eol + 2;
          if (eol == 0) state_ = State::Done;  // the blank line ends the trailers
          break;
        }
        case State::Done:
          // Any byte left after the end makes the whole feed Bad.
          return pos_ == data_.size() ? Result::Done : Result::Bad;
        case State::Head:
          return Result::Bad;
      }
    }
  }

  // data_ holds received, unconsumed bytes, and pos_ is the parse point within it during a feed.
  // lengthLeft_ counts what remains of the body or of the current chunk.
  std::string data_;
  std::size_t pos_ = 0;
  std::size_t lengthLeft_ = 0;
  State state_ = State::Head;
};

// The number right after key in text, searching from `from`.
inline std::optional<long long> numberAfter(std::string_view text, std::string_view key,
                                            std::size_t from = 0) {
  // Reads the digits right after the first key at or after `from` and ignores what follows: in
  // "rows=12ms", key "rows=" gives 12. No number directly after the key gives nullopt.
  auto at = text.find(key, from);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = text.substr(at + key.size());
  long long value = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (ec != std::errc() || end == rest.data()) return std::nullopt;
  return value;
}

}  // namespace bench
