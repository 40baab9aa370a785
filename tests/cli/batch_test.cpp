#include "cli/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "phase/civil_time.h"
#include "phase/moon_events.h"

namespace quillomere::cli {
namespace {

std::int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
  return SecondsFromCivil({year, month, day, hour, minute, second});
}

// Daylight saving that begins between a new Moon (2024-03-10T09:00:56Z) and
// the following full Moon, as in Los Angeles: the kept events must carry the
// offset at the event, not at the line that found them.
std::optional<int> PacificOffsetAt(std::int64_t utc) {
  return utc >= Utc(2024, 3, 10, 10, 0, 0) && utc < Utc(2024, 11, 3, 9, 0, 0) ? -7 * 3600 : -8 * 3600;
}

// Seconds either side of the events of three months, and a sample every
// 5 h 11 min 7 s over them.
std::vector<std::int64_t> InstantsAroundEvents() {
  std::vector<std::int64_t> instants;
  const std::int64_t from = Utc(2024, 2, 1, 0, 0, 0);
  const std::int64_t to = Utc(2024, 5, 1, 0, 0, 0);
  for (std::int64_t e = NextFullMoon(from); e < to; e = NextFullMoon(e)) {
    for (std::int64_t d : {-86400, -1, 0, 1, 86400}) instants.push_back(e + d);
  }
  for (std::int64_t e = NextNewMoon(from); e < to; e = NextNewMoon(e)) {
    for (std::int64_t d : {-86400, -1, 0, 1, 86400}) instants.push_back(e + d);
  }
  for (std::int64_t t = from; t < to; t += 5 * 3600 + 11 * 60 + 7) instants.push_back(t);
  std::sort(instants.begin(), instants.end());
  return instants;
}

// The orders a batch may get its lines in.
std::vector<std::pair<const char*, std::vector<std::int64_t>>> Orders() {
  const std::vector<std::int64_t> sorted = InstantsAroundEvents();
  std::vector<std::int64_t> reversed(sorted.rbegin(), sorted.rend());
  std::vector<std::int64_t> shuffled = sorted;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(20));
  // Forwards, then back a month and forwards again over what was seen.
  std::vector<std::int64_t> jumpBack(sorted.begin(), sorted.begin() + sorted.size() * 2 / 3);
  jumpBack.insert(jumpBack.end(), sorted.begin() + sorted.size() / 3, sorted.end());
  // From both ends towards the middle.
  std::vector<std::int64_t> ends;
  for (std::size_t i = 0, j = sorted.size(); i < j; ++i) {
    ends.push_back(sorted[i]);
    if (i != --j) ends.push_back(sorted[j]);
  }
  // The same instant again and again, then its neighbours.
  std::vector<std::int64_t> repeated(5, sorted[sorted.size() / 2]);
  repeated.push_back(sorted[sorted.size() / 2] - 1);
  repeated.push_back(sorted[sorted.size() / 2] + 1);
  return {{"sorted", sorted}, {"reversed", reversed}, {"shuffled", shuffled},
          {"jump back", jumpBack}, {"from both ends", ends}, {"repeated", repeated}};
}

TEST(KeptEvents, AnyOrderGivesTheAnswersOfAFreshSearch) {
  for (const auto& [name, instants] : Orders()) {
    SCOPED_TRACE(name);
    KeptEvents full(MoonPhase::kFull, PacificOffsetAt);
    KeptEvents fresh(MoonPhase::kNew, PacificOffsetAt);
    for (const std::int64_t t : instants) {
      SCOPED_TRACE(t);
      const MoonEvent f = full.After(t);
      const MoonEvent n = fresh.After(t);
      EXPECT_EQ(f.utcSeconds, NextFullMoon(t));
      EXPECT_EQ(n.utcSeconds, NextNewMoon(t));
      EXPECT_EQ(f.localOffsetSeconds, *PacificOffsetAt(f.utcSeconds));
      EXPECT_EQ(n.localOffsetSeconds, *PacificOffsetAt(n.utcSeconds));
    }
  }
}

// The work does not depend on the order: every order computes the events
// the sorted lines compute, each once, however often the lines come back to
// a lunation. Before the events were kept by lunation, a shuffled batch
// searched again for every line earlier than the first that had found its
// event.
TEST(KeptEvents, EveryOrderComputesEachEventOnce) {
  const auto orders = Orders();
  long sortedCount = -1;
  for (const auto& [name, instants] : orders) {
    if (std::string(name) == "repeated") continue;  // a smaller set of instants
    SCOPED_TRACE(name);
    KeptEvents full(MoonPhase::kFull, PacificOffsetAt);
    for (const std::int64_t t : instants) full.After(t);
    if (sortedCount < 0) sortedCount = full.computed();
    EXPECT_EQ(full.computed(), sortedCount);
  }
  // Three months of full Moons, plus at most the two lunations the first
  // candidate search may start before the first line's.
  EXPECT_GE(sortedCount, 3);
  EXPECT_LE(sortedCount, 6);
}

// Far apart and shuffled, over the whole calendar: each line alone, and
// what the shuffled batch computed is what the sorted one did.
TEST(KeptEvents, ShuffledCenturiesComputeWhatSortedOnesDo) {
  std::vector<std::int64_t> instants;
  std::mt19937_64 random(29);
  std::uniform_int_distribution<std::int64_t> any(Utc(1583, 1, 1, 0, 0, 0), Utc(9999, 12, 1, 0, 0, 0));
  for (int i = 0; i < 3000; ++i) instants.push_back(any(random));
  for (int i = 0; i < 500; ++i) instants.push_back(instants[static_cast<std::size_t>(i)] + 86400 * (i % 40 - 20));
  KeptEvents shuffled(MoonPhase::kNew, PacificOffsetAt);
  for (const std::int64_t t : instants) {
    SCOPED_TRACE(t);
    ASSERT_EQ(shuffled.After(t).utcSeconds, NextNewMoon(t));
  }
  std::sort(instants.begin(), instants.end());
  KeptEvents sorted(MoonPhase::kNew, PacificOffsetAt);
  for (const std::int64_t t : instants) sorted.After(t);
  EXPECT_EQ(shuffled.computed(), sorted.computed());
}

// A fake standard input that hands out a few bytes at a time, and a fake
// standard output that records each write.
struct FakeStreams {
  static inline std::string input;
  static inline std::size_t position = 0;
  static inline std::size_t chunk = 0;
  static inline std::vector<std::string> writes;
  static inline std::vector<std::size_t> readsBeforeWrite;
  static inline std::size_t reads = 0;

  static void Reset(std::string text, std::size_t bytesPerRead, std::size_t failReadFrom = std::string::npos,
                    int failWriteFrom = -1) {
    input = std::move(text);
    position = 0;
    chunk = bytesPerRead;
    writes.clear();
    readsBeforeWrite.clear();
    reads = 0;
    failReadAt = failReadFrom;
    failWritesFrom = failWriteFrom;
  }
  static inline std::size_t failReadAt = std::string::npos;  // a read from here on fails, as on a folder
  static inline int failWritesFrom = -1;                      // the write with this index and later fail

  static long Read(char* buffer, std::size_t capacity) {
    ++reads;
    if (position >= failReadAt) {
      errno = EISDIR;
      return -1;
    }
    const std::size_t n = std::min({capacity, chunk, input.size() - position, failReadAt - position});
    std::memcpy(buffer, input.data() + position, n);
    position += n;
    return static_cast<long>(n);
  }
  static bool Write(const char* data, std::size_t size) {
    if (failWritesFrom >= 0 && static_cast<int>(writes.size()) >= failWritesFrom) {
      errno = ENOSPC;
      return false;
    }
    writes.emplace_back(data, size);
    readsBeforeWrite.push_back(reads);
    return true;
  }
  static std::string Written() {
    std::string all;
    for (const std::string& w : writes) all += w;
    return all;
  }
};

// What NextLine hands out, one string a call: the line, "<too long>" or,
// at the end, "<end>" (with the read error, if any).
std::vector<std::string> AllLines(Batch& batch) {
  std::vector<std::string> lines;
  for (;;) {
    std::string_view line;
    const Batch::Next next = batch.NextLine(line);
    if (next == Batch::Next::kEnd) {
      lines.push_back(batch.readError() != 0 ? "<end: " + std::string(std::strerror(batch.readError())) + ">"
                                             : "<end>");
      return lines;
    }
    lines.push_back(next == Batch::Next::kTooLong ? "<too long>" : std::string(line));
  }
}

TEST(Batch, SplitsLinesAcrossBlocks) {
  // Blocks of 16 bytes, lines of at most 40.
  const std::string longLine(40, 'x');
  const std::string tooLong(41, 'y');
  const std::string huge(1000, 'z');
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::string> lines;
    std::size_t failReadFrom = std::string::npos;
  };
  const Case cases[] = {
      {"empty input", "", {"<end>"}},
      {"two lines", "ab\ncd\n", {"ab", "cd", "<end>"}},
      {"no newline at the end", "ab\ncd", {"ab", "cd", "<end>"}},
      {"blank lines stay for the caller", "\n\nab\n\n", {"", "", "ab", "", "<end>"}},
      {"CR LF: the CR stays for the caller", "ab\r\ncd\r\n", {"ab\r", "cd\r", "<end>"}},
      {"a line longer than a block", "a\n" + longLine + "\nb\n", {"a", longLine, "b", "<end>"}},
      {"a long last line", "a\n" + longLine, {"a", longLine, "<end>"}},
      {"one byte too long, then on", "a\n" + tooLong + "\nb\n", {"a", "<too long>", "b", "<end>"}},
      {"far too long, then on", huge + "\nb\n" + huge + "\n", {"<too long>", "b", "<too long>", "<end>"}},
      {"far too long at the end, no newline", "a\n" + huge, {"a", "<too long>", "<end>"}},
      {"too long lines back to back", tooLong + "\n" + tooLong + "\n", {"<too long>", "<too long>", "<end>"}},
      {"a folder: nothing to read", "", {"<end: Is a directory>"}, 0},
      // A line cut off by the failure is not handed out as a line.
      {"a read failing midway", "ab\ncd\nef", {"ab", "cd", "<end: Is a directory>"}, 8},
  };
  for (const Case& c : cases) {
    for (const std::size_t bytesPerRead : {std::size_t{1}, std::size_t{3}, std::size_t{16}}) {
      SCOPED_TRACE(std::string(c.what) + ", bytes per read " + std::to_string(bytesPerRead));
      FakeStreams::Reset(c.input, bytesPerRead, c.failReadFrom);
      Batch batch(Hemisphere::kNorth, true, PacificOffsetAt, FakeStreams::Read, FakeStreams::Write, 16, 40);
      EXPECT_EQ(AllLines(batch), c.lines);
      std::string_view line;
      EXPECT_EQ(batch.NextLine(line), Batch::Next::kEnd);
      // A line with no end is not kept: a block and a line at most.
      EXPECT_LE(batch.inputBytes(), 16u + 40u);
    }
  }
}

std::string Line(std::int64_t utc) {
  return FormatInstant(CivilFromSeconds(utc), 0) + "\n";
}

// What the batch writes for lines in any order is what one line at a time
// writes, in both formats, and it writes an answer before it waits for more
// input (a person typing lines sees each answer).
TEST(Batch, WritesWhatOneLineAtATimeWrites) {
  for (const bool json : {true, false}) {
    for (const auto& [name, instants] : Orders()) {
      SCOPED_TRACE(std::string(name) + (json ? ", JSON" : ", text"));
      std::string input;
      std::string want;
      for (const std::int64_t t : instants) {
        input += Line(t);
        const PhaseReport report = ComputeReport(t, -8 * 3600, Hemisphere::kSouth, PacificOffsetAt);
        want += json ? FormatJson(report) : FormatText(report);
      }
      FakeStreams::Reset(input, 64);
      {
        Batch batch(Hemisphere::kSouth, json, PacificOffsetAt, FakeStreams::Read, FakeStreams::Write, 4096);
        std::string_view line;
        while (batch.NextLine(line) == Batch::Next::kLine) {
          const ResolvedInstant instant = ReadInstant(line, PacificOffsetAt);
          ASSERT_TRUE(instant.ok) << instant.error;
          batch.Answer(instant.utcSeconds, -8 * 3600);
        }
      }
      EXPECT_EQ(FakeStreams::Written(), want);
    }
  }
}

TEST(Batch, AnswersBeforeWaitingForInput) {
  const std::int64_t t = Utc(2024, 3, 1, 0, 0, 0);
  FakeStreams::Reset(Line(t) + Line(t + 1), Line(t).size());  // one line a read
  Batch batch(Hemisphere::kNorth, true, PacificOffsetAt, FakeStreams::Read, FakeStreams::Write);
  std::string_view line;
  ASSERT_EQ(batch.NextLine(line), Batch::Next::kLine);
  batch.Answer(t, 0);
  ASSERT_EQ(batch.NextLine(line), Batch::Next::kLine);  // the second read
  ASSERT_EQ(FakeStreams::writes.size(), 1u);
  EXPECT_EQ(FakeStreams::readsBeforeWrite[0], 1u);
  EXPECT_EQ(FakeStreams::writes[0], FormatJson(ComputeReport(t, 0, Hemisphere::kNorth, PacificOffsetAt)));
}

// Output that cannot be written (a full disk, a closed descriptor) ends the
// batch: no more input is read, and the error is kept for the exit status.
TEST(Batch, AFailedWriteEndsTheBatch) {
  const std::int64_t t = Utc(2024, 3, 1, 0, 0, 0);
  std::string input;
  for (int i = 0; i < 50; ++i) input += Line(t + i);
  FakeStreams::Reset(input, Line(t).size(), std::string::npos, 0);  // one line a read; every write fails
  Batch batch(Hemisphere::kNorth, true, PacificOffsetAt, FakeStreams::Read, FakeStreams::Write, 4096);
  std::string_view line;
  ASSERT_EQ(batch.NextLine(line), Batch::Next::kLine);
  batch.Answer(t, 0);
  EXPECT_EQ(batch.NextLine(line), Batch::Next::kEnd);  // the write before the second read failed
  EXPECT_EQ(batch.writeError(), ENOSPC);
  EXPECT_EQ(FakeStreams::reads, 1u);
  EXPECT_EQ(batch.NextLine(line), Batch::Next::kEnd);
  EXPECT_FALSE(batch.Flush());
  EXPECT_TRUE(FakeStreams::writes.empty());
}

}  // namespace
}  // namespace quillomere::cli
