/*
 * Drives all sources from one thread: each round asks them afresh what to watch, sleeps in a
 * single poll, then hands out the results in order.
 */
#include "linux/poll_loop.h"

#include <poll.h>

#include <cerrno>
#include <cstdio>

namespace quillomere::linux_shell {

int PollLoop::Run(const std::function<bool()>& running) {
  // Sized once, so every source must be added before Run; a later one would index past the end.
  std::vector<pollfd> fds(sources_.size());
  while (running()) {
    int timeout = -1;
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      const PollSource& source = sources_[i];
      fds[i] = {source.fd(), source.events ? source.events() : static_cast<short>(POLLIN), 0};
      const int wanted = source.timeoutMs ? source.timeoutMs() : -1;
      // The shortest limit wins: -1, 500 and 20 give 20.
      if (wanted >= 0 && (timeout < 0 || wanted < timeout)) timeout = wanted;
    }
    // A signal's EINTR is no failure; the sources are still dispatched.
    if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
      std::perror("quillomere: poll");
      return 1;
    }
    for (std::size_t i = 0; i < sources_.size() && running(); ++i) {
      sources_[i].dispatch(fds[i].fd >= 0 ? fds[i].revents : 0);
    }
  }
  return 0;
}

}  // namespace quillomere::linux_shell
