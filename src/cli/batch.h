#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "cli/instant.h"
#include "cli/phase_report.h"
#include "cursor/phase_cursor.h"
#include "phase/moon_events.h"

// `--at -` at the speed of the tick: the next full and new Moon kept between
// lines, standard input and output in large blocks.

namespace quillomere::cli {

// One kind of event (full or new Moon), kept between lines in any order.
// Each event found is kept under its lunation, so an instant anywhere
// between two kept events of consecutive lunations is answered without a
// search, whatever came before; a search starts at the instant's first
// candidate lunation (moon_events.h) and computes only the lunations not
// kept yet. Which lunations a set of lines computes is the same in every
// order: the cost of a batch does not depend on how its lines are sorted.
// Kept: some 60 bytes a lunation, 6 MiB for the whole calendar.
class KeptEvents {
 public:
  KeptEvents(MoonPhase phase, LocalOffsetFunction localOffsetAt);

  // Exactly MakeEvent(NextMoonEvent(utcSeconds, phase), localOffsetAt).
  MoonEvent After(std::int64_t utcSeconds);

  // How many events After had to compute.
  long computed() const { return computed_; }

 private:
  struct Kept {
    std::int64_t utcSeconds;
    int localOffsetSeconds;
  };
  using ByLunation = std::map<std::int64_t, Kept>;

  ByLunation::iterator Lunation(std::int64_t lunation);

  MoonPhase phase_;
  LocalOffsetFunction localOffsetAt_;
  ByLunation kept_;
  // The event that answered last and the earliest instant known to share
  // it: sorted lines hit it again without a lookup.
  ByLunation::iterator last_;
  std::int64_t lastFrom_ = 0;
  long computed_ = 0;
};

// Where a batch reads its input: up to `capacity` bytes into `buffer`,
// returning how many (0 at the end), or -1 with errno set when the input
// cannot be read (a folder, a device error). Returning what is there instead
// of waiting for a full block keeps a batch answering a person typing lines.
using ReadSome = long (*)(char* buffer, std::size_t capacity);
// Where it writes its answers: all of `size` bytes, or false with errno set.
using WriteAll = bool (*)(const char* data, std::size_t size);

// Standard input and output of this process, unbuffered by the C library:
// the batch keeps its own blocks.
long ReadStandardInput(char* buffer, std::size_t capacity);
bool WriteStandardOutput(const char* data, std::size_t size);

inline constexpr std::size_t kBatchBlockBytes = 1 << 20;
// An instant is some 25 bytes; a line past this is refused without being
// kept, so that input with no newline in it costs no more memory than this
// and a block.
inline constexpr std::size_t kMaxLineBytes = 4096;

class Batch {
 public:
  Batch(Hemisphere hemisphere, bool json, LocalOffsetFunction localOffsetAt, ReadSome read = ReadStandardInput,
        WriteAll write = WriteStandardOutput, std::size_t blockBytes = kBatchBlockBytes,
        std::size_t maxLineBytes = kMaxLineBytes);
  ~Batch();  // writes what is left
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  enum class Next {
    kLine,     // `line` holds the next line without its '\n'
    kTooLong,  // a line of more than maxLineBytes, skipped to its end; `line` is empty
    kEnd,      // the end of the input, or the input or output failed (readError, writeError)
  };
  // The next line. A last line without '\n' counts. The view lasts until
  // the next call. Before it waits for more input it writes the answers so
  // far. After a failed write it reads no more.
  Next NextLine(std::string_view& line);

  // The report of one instant, in the batch's format.
  void Answer(std::int64_t utcSeconds, int shownOffsetSeconds);
  // Where the hemisphere came from, for the text reports ("time zone ...").
  void SetHemisphereSource(std::string source) { hemisphereSource_ = std::move(source); }
  void Write(std::string_view text);
  // Writes the answers so far; false once a write has failed.
  bool Flush();

  // errno of the failed read or write, 0 if none.
  int readError() const { return readError_; }
  int writeError() const { return writeError_; }
  // Bytes held for input: at most a block and a line.
  std::size_t inputBytes() const { return in_.size(); }

  const KeptEvents& fullMoons() const { return full_; }
  const KeptEvents& newMoons() const { return new_; }

 private:
  Hemisphere hemisphere_;
  std::string hemisphereSource_;
  bool json_;
  ReadSome read_;
  WriteAll write_;
  std::size_t blockBytes_;
  std::size_t maxLineBytes_;

  std::string in_;          // a block of input, and the start of a line that runs past it
  std::size_t filled_ = 0;  // bytes of in_ read
  std::size_t next_ = 0;    // where the next line starts in in_
  bool ended_ = false;
  bool skipping_ = false;   // inside a line already too long, its start dropped
  int readError_ = 0;
  int writeError_ = 0;
  std::string out_;         // answers not yet written

  KeptEvents full_;
  KeptEvents new_;
};

}  // namespace quillomere::cli
