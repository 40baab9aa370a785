/*
 * Reads instants line by line from large input blocks and gathers the reports in an output buffer,
 * reusing full and new Moon times found for earlier lines. NextLine hands out views into the input
 * buffer and writes the pending answers before each read; Answer asks one event store per kind for
 * the next event and appends a report. A read or write error is kept, and from then on NextLine
 * returns kEnd, so a caller loops until kEnd, calls Flush and then looks at both errors.
 */
#include "cli/batch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "phase/moon_events.h"

namespace quillomere::cli {

// last_ starts as kept_.end(), meaning no answer yet, and relies on kept_ being declared before
// it.
KeptEvents::KeptEvents(MoonPhase phase, LocalOffsetFunction localOffsetAt)
    : phase_(phase), localOffsetAt_(localOffsetAt), last_(kept_.end()) {}

// One lookup serves both outcomes: lower_bound finds the lunation or the place to insert it,
// passed on as the hint. Map inserts leave other iterators valid, so last_ survives.
KeptEvents::ByLunation::iterator KeptEvents::Lunation(std::int64_t lunation) {
  ByLunation::iterator it = kept_.lower_bound(lunation);
  if (it != kept_.end() && it->first == lunation) return it;
  ++computed_;
  const std::int64_t second = MoonEventSecond(lunation, phase_);
  return kept_.emplace_hint(it, lunation, Kept{second, MakeEvent(second, localOffsetAt_).localOffsetSeconds});
}

MoonEvent KeptEvents::After(std::int64_t utcSeconds) {
  // With events at 100 and 200 both kept, 100 to 199 is answered from last_, while 200 itself
  // searches again, as the answer must lie strictly later.
  if (last_ == kept_.end() || utcSeconds < lastFrom_ || utcSeconds >= last_->second.utcSeconds) {
    const std::int64_t first = FirstCandidateLunation(utcSeconds, phase_);
    ByLunation::iterator it = Lunation(first);
    while (it->second.utcSeconds <= utcSeconds) it = Lunation(it->first + 1);
    // Every instant from the event before (or, where that one is not kept,
    // from this one) has the same answer.
    lastFrom_ = utcSeconds;
    if (it != kept_.begin()) {
      const ByLunation::iterator before = std::prev(it);
      if (before->first == it->first - 1) lastFrom_ = before->second.utcSeconds;
    }
    last_ = it;
  }
  return {last_->second.utcSeconds, last_->second.localOffsetSeconds};
}

long ReadStandardInput(char* buffer, std::size_t capacity) {
  for (;;) {
#ifdef _WIN32
    // Text mode, as std::cin reads it: CR LF arrives as LF.
    const int n = _read(0, buffer, static_cast<unsigned>(capacity));
#else
    const ssize_t n = read(0, buffer, capacity);
#endif
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -1;
  }
}

bool WriteStandardOutput(const char* data, std::size_t size) {
  // Cleared first so that a stale errno is not reported; a failure that sets none becomes EIO.
  errno = 0;
  if (std::fwrite(data, 1, size, stdout) == size && std::fflush(stdout) == 0) return true;
  if (errno == 0) errno = EIO;
  return false;
}

Batch::Batch(Hemisphere hemisphere, bool json, LocalOffsetFunction localOffsetAt, ReadSome read, WriteAll write,
             std::size_t blockBytes, std::size_t maxLineBytes)
    : hemisphere_(hemisphere),
      json_(json),
      read_(read),
      write_(write),
      blockBytes_(blockBytes),
      maxLineBytes_(maxLineBytes),
      full_(MoonPhase::kFull, localOffsetAt),
      new_(MoonPhase::kNew, localOffsetAt) {
  out_.reserve(blockBytes_ + 1024);
}

Batch::~Batch() { Flush(); }

Batch::Next Batch::NextLine(std::string_view& line) {
  line = {};
  if (writeError_ != 0 || readError_ != 0) return Next::kEnd;
  std::size_t searchFrom = next_;
  for (;;) {
    const char* base = in_.data();
    const void* newline = std::memchr(base + searchFrom, '\n', filled_ - searchFrom);
    if (newline != nullptr || ended_) {
      const std::size_t end =
          newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - base) : filled_;
      // Input that ended inside an overlong line still owes one kTooLong, hence the skipping_
      // test.
      if (newline == nullptr && next_ >= filled_ && !skipping_) return Next::kEnd;
      const std::size_t start = next_;
      next_ = newline != nullptr ? end + 1 : filled_;
      if (skipping_ || end - start > maxLineBytes_) {
        skipping_ = false;
        return Next::kTooLong;
      }
      line = std::string_view(base + start, end - start);
      return Next::kLine;
    }
    // Keep the start of a line that runs past the block, then read on; a
    // start already too long is dropped and the rest of its line skipped.
    std::size_t kept = filled_ - next_;
    if (skipping_ || kept > maxLineBytes_) {
      skipping_ = true;
      kept = 0;
    }
    // With "ab\ncd" read and "ab" returned, "cd" moves to the front and the next read lands behind
    // it; searchFrom passes over those two bytes, already known to hold no newline.
    if (kept > 0 && next_ > 0) std::memmove(in_.data(), base + next_, kept);
    next_ = 0;
    filled_ = kept;
    searchFrom = kept;
    if (!Flush()) return Next::kEnd;
    if (in_.size() < kept + blockBytes_) in_.resize(kept + blockBytes_);
    const long got = read_(in_.data() + kept, blockBytes_);
    if (got < 0) {
      readError_ = errno != 0 ? errno : EIO;
      return Next::kEnd;  // a line cut off by the failure is not answered
    }
    filled_ += static_cast<std::size_t>(got);
    if (got == 0) ended_ = true;
  }
}

void Batch::Answer(std::int64_t utcSeconds, int shownOffsetSeconds) {
  PhaseReport report =
      ComputeReport(utcSeconds, shownOffsetSeconds, hemisphere_, full_.After(utcSeconds), new_.After(utcSeconds));
  if (json_) {
    AppendJson(report, out_);
  } else {
    report.hemisphereSource = hemisphereSource_;
    AppendText(report, out_);
  }
  // The result can be ignored: a failure stays in writeError_, which the next NextLine checks.
  if (out_.size() >= blockBytes_) Flush();
}

void Batch::Write(std::string_view text) { out_ += text; }

bool Batch::Flush() {
  if (writeError_ != 0) {
    out_.clear();
    return false;
  }
  if (out_.empty()) return true;
  const bool ok = write_(out_.data(), out_.size());
  // A nonzero writeError_ is the mark of failure, so an unset errno becomes EIO.
  if (!ok) writeError_ = errno != 0 ? errno : EIO;
  out_.clear();
  return ok;
}

}  // namespace quillomere::cli
