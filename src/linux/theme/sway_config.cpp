/*
 * Finds the cursor theme that a sway configuration sets for the seats of interest. Each line is
 * split by Words, block depth is tracked across lines, and Take stores a match, so a later one
 * overrides an earlier one.
 */
#include "linux/theme/sway_config.h"

#include <cstdlib>
#include <vector>

namespace quillomere::linux_shell {

namespace {

// Splits a line into words as sway does: spaces apart, quotes kept
// together with their escapes undone.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // A # starts a comment only where a word would begin; inside a word it is kept.
    if (i >= line.size() || line[i] == '#') break;
    std::string word;
    if (line[i] == '"' || line[i] == '\'') {
      const char quote = line[i++];
      while (i < line.size() && line[i] != quote) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        word += line[i++];
      }
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
    }
    // Pushed even when empty, so that "" in quotes still counts as an argument.
    words.push_back(word);
  }
  return words;
}

bool OurSeat(const std::string& seat) { return seat == "*" || seat == "seat0"; }

void Take(const std::vector<std::string>& words, std::size_t at, SwayCursorConfig& found) {
  if (words.size() <= at + 1 || words[at] != "xcursor_theme") return;
  const std::string& theme = words[at + 1];
  if (!theme.empty() && theme[0] == '$') {
    // Earlier finds are cleared too, since this later line overrides them with a value unknown
    // here.
    found = {};
    return;
  }
  found.set = true;
  found.theme = theme;
  found.size = words.size() > at + 2 ? std::atoi(words[at + 2].c_str()) : 0;
}

}  // namespace

SwayCursorConfig ReadSwayCursorConfig(std::string_view config) {
  SwayCursorConfig found;
  bool inOurBlock = false;
  int depth = 0;
  std::size_t start = 0;
  // Ends because a last line without a line end sets `start` to one past the size.
  while (start <= config.size()) {
    std::size_t end = config.find('\n', start);
    if (end == std::string_view::npos) end = config.size();
    const std::vector<std::string> words = Words(config.substr(start, end - start));
    start = end + 1;
    if (words.empty()) continue;
    if (depth > 0) {
      if (words[0] == "}") {
        if (--depth == 0) inOurBlock = false;
        continue;
      }
      // Nested blocks are counted so that their closing brace does not end the outer one.
      if (words.back() == "{") ++depth;
      if (inOurBlock && depth == 1) Take(words, 0, found);
      continue;
    }
    if (words[0] == "seat" && words.size() >= 3 && words.back() == "{") {
      depth = 1;
      inOurBlock = OurSeat(words[1]);
      continue;
    }
    // Blocks of other kinds are entered just to skip their lines.
    if (words.back() == "{") {
      depth = 1;
      continue;
    }
    // In `seat * xcursor_theme T 24` the command is word 2, so Take finds T at 3 and 24 at 4.
    if (words[0] == "seat" && words.size() >= 4 && OurSeat(words[1])) Take(words, 2, found);
  }
  return found;
}

std::string SwayQuoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace quillomere::linux_shell
