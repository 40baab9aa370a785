/*
 * Reads time-zone tables, zone paths and TZ strings as text held in memory. The table searches
 * walk line by line through NextLine and pick columns with Field, both of which return views into
 * the caller's text. Results that name a zone are copied into strings, so they outlive that text.
 */
#include "platform/zone_place.h"

namespace quillomere::platform {

namespace {

// The next line of `text` from `pos`, without its newline; advances `pos`.
std::string_view NextLine(std::string_view text, std::size_t& pos) {
  const std::size_t end = text.find('\n', pos);
  const std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
  // Without a final newline, pos lands on the text's size, which ends the callers' loops.
  pos = end == std::string_view::npos ? text.size() : end + 1;
  return line;
}

// The field'th (0-based) of the separated fields of `line`.
std::string_view Field(std::string_view line, int field, char separator) {
  for (int i = 0; i < field; ++i) {
    const std::size_t at = line.find(separator);
    // Too few separators give an empty field, the same answer as for a field that is present but
    // empty.
    if (at == std::string_view::npos) return {};
    line.remove_prefix(at + 1);
  }
  return line.substr(0, line.find(separator));
}

}  // namespace

std::optional<bool> ZoneIsSouth(std::string_view table, std::string_view zone) {
  // A row with fewer than three columns yields an empty name, which an empty zone would match.
  if (zone.empty()) return std::nullopt;
  std::size_t pos = 0;
  while (pos < table.size()) {
    std::string_view line = NextLine(table, pos);
    // A carriage return would otherwise stick to the name in a row without a comment column.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (Field(line, 2, '\t') != zone) continue;
    const std::string_view coordinates = Field(line, 1, '\t');
    if (coordinates.empty() || (coordinates.front() != '+' && coordinates.front() != '-')) return std::nullopt;
    // "-0000" would be on the equator, which no zone's place is; it counts
    // as north like every latitude that is not below 0.
    bool degreesNonZero = false;
    // Checks at most the four digits after the sign, degrees and minutes: "-3352+15113" reads 3352
    // and gives south, and "-0010" still counts as south through its minutes.
    for (std::size_t i = 1; i < coordinates.size() && i < 5; ++i) {
      if (coordinates[i] < '0' || coordinates[i] > '9') return std::nullopt;
      degreesNonZero = degreesNonZero || coordinates[i] != '0';
    }
    return coordinates.front() == '-' && degreesNonZero;
  }
  return std::nullopt;
}

std::string LinkTarget(std::string_view tzdataZi, std::string_view link) {
  if (link.empty()) return {};
  std::size_t pos = 0;
  while (pos < tzdataZi.size()) {
    const std::string_view line = NextLine(tzdataZi, pos);
    if (line.size() < 2 || line[0] != 'L' || line[1] != ' ') continue;
    // In "L Asia/Tokyo Japan" the link is field 2 and its target field 1, so "Japan" gives
    // "Asia/Tokyo".
    if (Field(line, 2, ' ') == link) return std::string(Field(line, 1, ' '));
  }
  return {};
}

std::string ZoneNameFromPath(std::string_view path) {
  constexpr std::string_view kTree = "zoneinfo/";
  // Searching from the end takes the last "zoneinfo/" when a path holds several.
  const std::size_t at = path.rfind(kTree);
  if (at == std::string_view::npos) return {};
  std::string_view name = path.substr(at + kTree.size());
  for (const std::string_view variant : {std::string_view("posix/"), std::string_view("right/")}) {
    if (name.substr(0, variant.size()) == variant) name.remove_prefix(variant.size());
  }
  if (name.empty() || name.find("..") != std::string_view::npos) return {};
  return std::string(name);
}

bool IsPosixTzRule(std::string_view tz) {
  std::size_t end = 0;
  if (!tz.empty() && tz.front() == '<') {
    end = tz.find('>');
    // end is the index of '>', so at least 4 means three characters inside the brackets: in
    // "<+03>-3" it is 4, and the offset starts at 5.
    if (end == std::string_view::npos || end < 4) return false;
    ++end;
  } else {
    while (end < tz.size() && ((tz[end] >= 'a' && tz[end] <= 'z') || (tz[end] >= 'A' && tz[end] <= 'Z'))) ++end;
    if (end < 3) return false;
  }
  // Looks only at the character that opens the offset: "EST5EDT" stops at the 5 and passes, while
  // "JST" runs out of text and fails.
  return end < tz.size() && (tz[end] == '+' || tz[end] == '-' || (tz[end] >= '0' && tz[end] <= '9'));
}

std::string_view RegionLocale(const char* lcAll, const char* lcTime, const char* lang) {
  for (const char* value : {lcAll, lcTime, lang}) {
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace quillomere::platform
