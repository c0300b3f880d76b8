// The applet's diagnostic log stream `appletLog`: built unattached at module
// load, so everything written to it is dropped until the console mode of the
// main routine attaches it to the console's output. Tests attach a buffer.
#pragma once
#include <ostream>
#include <streambuf>

namespace applet_log_detail {
// Forwards to the target, or swallows everything while there is none.
class Sink : public std::streambuf {
 public:
  std::streambuf* target = nullptr;
  int fd = -1;

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;
};
// Built before the stream that writes into it.
struct SinkHolder {
  Sink sink_;
};
}  // namespace applet_log_detail

class AppletLog : private applet_log_detail::SinkHolder, public std::ostream {
 public:
  AppletLog();
  AppletLog(const AppletLog&) = delete;
  AppletLog& operator=(const AppletLog&) = delete;

  // Writes go to this file descriptor from now on (not closed by the log).
  void attachFd(int fd);
  // Writes go to this buffer from now on (not owned); null detaches.
  void attach(std::streambuf* target);
  void detach();
  bool attached() const;
};

extern AppletLog appletLog;
