// The applet's log stream: a stream over a forwarding buffer that drops its
// text while nothing is attached, writes to a file descriptor in console
// mode, or to a test's buffer.
#include "applet/base/applet_log.h"

#include <unistd.h>

#include <cerrno>

AppletLog appletLog;

AppletLog::AppletLog() : std::ostream(&sink_) {}

void AppletLog::attachFd(int fd) {
  flush();
  sink_.target = nullptr;
  sink_.fd = fd;
  clear();
}

void AppletLog::attach(std::streambuf* target) {
  flush();
  sink_.fd = -1;
  sink_.target = target;
  clear();
}

void AppletLog::detach() { attach(nullptr); }

bool AppletLog::attached() const { return sink_.target != nullptr || sink_.fd >= 0; }

namespace applet_log_detail {

Sink::int_type Sink::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  const char c = traits_type::to_char_type(ch);
  return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
}

std::streamsize Sink::xsputn(const char* s, std::streamsize n) {
  if (target != nullptr) return target->sputn(s, n);
  if (fd < 0) return n;  // unattached: dropped without a report
  std::streamsize done = 0;
  while (done < n) {
    const ssize_t w = ::write(fd, s + done, static_cast<size_t>(n - done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return n;  // a lost console loses its text; nothing depends on it
    done += w;
  }
  return n;
}

int Sink::sync() { return target != nullptr ? target->pubsync() : 0; }

}  // namespace applet_log_detail
