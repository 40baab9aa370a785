#pragma once

#include <functional>
#include <vector>

// The Linux program's one loop: poll(2) over the descriptors of its sources
// (signals, the tick timer, the X connection, the session bus), each asked
// every round what it waits for and how long the loop may sleep for it.

namespace quillomere::linux_shell {

struct PollSource {
  std::function<int()> fd;             // -1: nothing to watch this round
  std::function<short()> events;       // empty: POLLIN
  std::function<int()> timeoutMs;      // empty: -1, no limit; 0: work waiting already
  std::function<void(short revents)> dispatch;  // every round, revents 0 when nothing came
};

class PollLoop {
 public:
  // Sources are dispatched in the order added.
  void Add(PollSource source) { sources_.push_back(std::move(source)); }

  // Runs while `running` holds; 0 when it ends so, 1 (logged) when poll fails.
  int Run(const std::function<bool()>& running);

 private:
  std::vector<PollSource> sources_;
};

}  // namespace quillomere::linux_shell
