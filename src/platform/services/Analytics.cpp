/*
 * Records events as JSON lines through two buffers, so that logging does no file work itself. Log
 * appends to front_, which only the main thread touches; Tick or Flush swaps it into back_ under
 * the mutex, and the writer thread takes back_ away and writes it with the lock released. Flush
 * waits on the same condition variable the writer signals after each batch. The service on top
 * drives this from the engine's frame, flushes when a pause or quit begins, and can count events
 * by reading the file back.
 */
#include "platform/services/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/store/DataFolder.h"

namespace eng {

namespace {
// Room for a good many events between hand-overs, so a steady game never grows the buffers.
constexpr std::size_t kBufferReserve = 64 * 1024;

// Length of the valid UTF-8 sequence at s[i], or 0.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  // The caller must pass i below s.size(). The bytes E2 82 AC give 0x2, then 0x82, then 0x20AC,
  // and the result is 3.
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n;
  std::uint32_t cp;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) {
    n = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  // Rejects code points written with more bytes than needed: C0 AF decodes to 0x2F, which fits in
  // one byte. Surrogates and values past 0x10FFFF, which a lead byte such as F5 can produce, are
  // refused too.
  const bool overlong = (n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}
}  // namespace

void AnalyticsLog::AppendJsonString(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
      ++i;
    } else if (c < 0x20) {
      out.append("\\u00");
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
      ++i;
    } else if (const std::size_t n = Utf8Length(s, i)) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      // Replaces one byte and moves on by one, so a cut-off sequence E2 82 yields two replacement
      // characters.
      out.append("\xEF\xBF\xBD");
      ++i;
    }
  }
  out.push_back('"');
}

AnalyticsLog::AnalyticsLog(std::optional<std::filesystem::path> path) : path_(std::move(path)) {
  front_.reserve(kBufferReserve);
  back_.reserve(kBufferReserve);
  if (path_) writer_ = std::thread([this] { WriterLoop(); });
}

AnalyticsLog::~AnalyticsLog() {
  Flush();
  if (writer_.joinable()) {
    {
      std::lock_guard lock(mu_);
      // Set under the lock so the writer cannot miss it between testing its condition and going to
      // sleep. The writer still finishes a batch waiting in back_ before it returns.
      stop_ = true;
    }
    cv_.notify_all();
    writer_.join();
  }
  // Only after the join, because the writer thread opens and uses the descriptor.
  if (fd_ >= 0) ::close(fd_);
}

void AnalyticsLog::Log(std::string_view name) {
  ++events_;
  if (!path_) return;
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  front_.append("{\"event\":");
  AppendJsonString(front_, name);
  front_.append(",\"time\":");
  char num[32];
  // to_chars ignores the locale, so the decimal point stays valid JSON. It writes no terminator,
  // hence the append by length.
  const auto r = std::to_chars(num, num + sizeof num, now, std::chars_format::fixed, 3);
  front_.append(num, r.ptr);
  front_.append("}\n");
}

void AnalyticsLog::HandOver() {
  // The writer may still be busy with the last batch; then this one waits for the next hand-over
  // rather than the frame waiting for the disk.
  if (front_.empty() || !back_.empty()) return;
  back_.swap(front_);
  ++handed_;
  cv_.notify_all();
}

void AnalyticsLog::Tick(double realSeconds) {
  if (!path_ || front_.empty() || realSeconds - lastHandOver_ < flushInterval) return;
  // Restarts the interval even if HandOver finds the writer busy; the events then stay in front_
  // for a later try.
  lastHandOver_ = realSeconds;
  std::lock_guard lock(mu_);
  HandOver();
}

bool AnalyticsLog::Flush() {
  if (!path_) return true;
  std::unique_lock lock(mu_);
  // May take two passes: if back_ is still full, the first HandOver does nothing and the wait lets
  // the writer empty it, then the second pass swaps front_ in.
  while (!front_.empty()) {
    HandOver();
    cv_.wait(lock, [&] { return (back_.empty() && !writing_) || failed_; });
    if (failed_) break;
  }
  cv_.wait(lock, [&] { return (back_.empty() && !writing_) || failed_; });
  const bool ok = !failed_;
  // The flag stays set until a Flush reports it, so a batch that failed after an earlier Tick also
  // makes this call return false.
  failed_ = false;
  return ok;
}

void AnalyticsLog::WriterLoop() {
  std::unique_lock lock(mu_);
  for (;;) {
    cv_.wait(lock, [&] { return stop_ || !back_.empty(); });
    if (back_.empty() && stop_) return;
    std::string batch;
    batch.swap(back_);
    // back_ is already empty here though nothing is on disk yet; without this flag Flush would
    // take the batch for written.
    writing_ = true;
    lock.unlock();
    bool ok = true;
    // Opened on the first batch and kept open. After a failed open fd_ stays negative, so the next
    // batch tries again.
    if (fd_ < 0) fd_ = ::open(path_->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      ok = false;
      log::Error("analytics: cannot open '" + path_->string() + "': " + std::strerror(errno));
    }
    for (std::size_t done = 0; ok && done < batch.size();) {
      const ssize_t n = ::write(fd_, batch.data() + done, batch.size() - done);
      if (n < 0 && errno == EINTR) continue;
      // Zero counts as failure too, so the loop cannot spin without progress. The rest of the
      // batch is dropped.
      if (n <= 0) {
        ok = false;
        log::Error("analytics: cannot write '" + path_->string() + "': " + std::strerror(errno));
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    batch.clear();  // keeps its capacity for the next swap
    lock.lock();
    if (!ok) failed_ = true;
    ++written_;
    writing_ = false;
    // The emptied buffer goes back to be filled again, unless a new batch is already waiting there.
    if (back_.empty() && back_.capacity() < batch.capacity()) back_.swap(batch);
    cv_.notify_all();
  }
}

AnalyticsService::AnalyticsService(Engine& engine)
    : engine_(engine),
      log_(engine.dataFolder() ? engine.dataFolder()->path(AnalyticsLog::kFileName) : std::nullopt) {}

// Counts matching lines in the whole file, including those of earlier runs, since the writer
// appends.
std::size_t AnalyticsService::CountLogged(std::string_view name) {
  log_.Flush();
  const DataFolder* folder = engine_.dataFolder();
  const auto path = folder ? folder->path(AnalyticsLog::kFileName) : std::nullopt;
  if (!path) return 0;
  std::ifstream in(*path, std::ios::binary);
  std::size_t count = 0;
  std::string line;
  while (std::getline(in, line)) {
    // Parsing without exceptions turns a malformed line into a non-object, which is skipped.
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object()) continue;
    const auto it = j.find("event");
    if (it != j.end() && it->is_string() && it->get_ref<const std::string&>() == name) ++count;
  }
  return count;
}

void AnalyticsService::CheckDependencies(std::function<void(std::string_view)> done) {
  // Only one check is kept: a new call replaces a callback still waiting.
  check_ = std::move(done);
  checkDue_ = engine_.clock().unscaledTime + dependencyDelay;
}

void AnalyticsService::Frame() {
  const double now = engine_.clock().unscaledTime;
  if (check_ && now + 1e-9 >= checkDue_) {
    auto done = std::move(check_);
    // Emptied before the call, so the callback can start another check without it being wiped
    // afterwards.
    check_ = nullptr;
    done(dependencyStatus);
  }
  const bool paused = engine_.applicationPaused(), quit = engine_.quitRequested();
  // Acts on the change only, so a long pause flushes once and not every frame.
  if ((paused && !wasPaused_) || (quit && !wasQuit_)) {
    log_.Flush();
  } else {
    log_.Tick(now);
  }
  wasPaused_ = paused;
  wasQuit_ = quit;
}

}  // namespace eng
