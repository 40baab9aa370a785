// sway's IPC socket: commands as sway's own `swaymsg` sends them, each with
// a bounded time, so that a socket that accepts and never answers cannot
// hold the program.

#include <json-glib/json-glib.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "linux/loop_descriptors.h"
#include "linux/theme/moon_themes.h"
#include "linux/theme/sway_config.h"
#include "linux/theme/theme_backends.h"

namespace quillomere::linux_shell {

namespace {

// Asks sway over its IPC socket which cursor theme the configuration names, sets a theme on all
// seats, and puts the former one back. Requests go through Ask, which opens a fresh connection,
// sends one framed message, reads one framed reply and closes, so no connection outlives a call.
// JsonReply parses the answers and type-checked lookups take them apart. Show runs a seat command,
// then nudges the outputs where sway's version needs it; PutBack is a Show of the user's theme or
// "default". The socket's path is the only state the backend keeps.
enum SwayMessage : std::uint32_t { kRunCommand = 0, kGetOutputs = 3, kGetVersion = 7, kGetConfig = 9 };

// Waits for the socket until the deadline; false when time is up.
bool WaitUntil(int fd, short events, std::int64_t deadline) {
  // What is left is measured again on each round, so a poll cut short by a signal goes on with the
  // rest of the time, not with a full new wait.
  for (;;) {
    const std::int64_t left = deadline - MonotonicMs();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left));
    // A hang-up or an error on the socket also makes poll return above zero; the caller's next
    // send or read then meets it and ends its loop.
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
}

bool WriteAll(int fd, const std::string& data, std::int64_t deadline) {
  std::size_t done = 0;
  while (done < data.size()) {
    // The socket does not block, so send may take only a part: done marks where the next one goes
    // on. MSG_NOSIGNAL makes a closed peer an error to return; without it SIGPIPE would by default
    // end the process.
    const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!WaitUntil(fd, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool ReadAll(int fd, char* out, std::size_t size, std::int64_t deadline) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, out + done, size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!WaitUntil(fd, POLLIN, deadline)) return false;
    } else {
      // An n of 0 lands here too: the peer closed before size bytes had come, so a reply cut short
      // is a failure.
      return false;
    }
  }
  return true;
}

// A parsed JSON reply, freed with its parser.
class JsonReply {
 public:
  explicit JsonReply(const std::string& text) : parser_(json_parser_new()) {
    ok_ = json_parser_load_from_data(parser_, text.data(), static_cast<gssize>(text.size()), nullptr);
  }
  ~JsonReply() { g_object_unref(parser_); }
  JsonReply(const JsonReply&) = delete;
  JsonReply& operator=(const JsonReply&) = delete;
  // The node belongs to the parser: it, and the objects and strings reached through it, hold only
  // while this JsonReply lives. Null when the text did not parse, so callers check before they
  // look at the node's kind.
  JsonNode* root() const { return ok_ ? json_parser_get_root(parser_) : nullptr; }

 private:
  JsonParser* parser_;
  bool ok_ = false;
};

// Null for a missing member and for one of another type alike; the string is borrowed from the
// node.
const char* MemberString(JsonObject* object, const char* name) {
  JsonNode* node = json_object_get_member(object, name);
  return node != nullptr && JSON_NODE_HOLDS_VALUE(node) && json_node_get_value_type(node) == G_TYPE_STRING
             ? json_node_get_string(node)
             : nullptr;
}

// A member that is missing or not a boolean gives `otherwise`: a number 1 does not count as true.
bool MemberBool(JsonObject* object, const char* name, bool otherwise) {
  JsonNode* node = json_object_get_member(object, name);
  return node != nullptr && JSON_NODE_HOLDS_VALUE(node) && json_node_get_value_type(node) == G_TYPE_BOOLEAN
             ? json_node_get_boolean(node)
             : otherwise;
}

class SwayBackend final : public ThemeBackend {
 public:
  explicit SwayBackend(std::string socket) : socket_(std::move(socket)) {}

  bool Read(ThemeReading& reading, std::string& why) override {
    std::string reply;
    if (!Ask(kGetConfig, "", reply, why)) return false;
    const JsonReply json(reply);
    JsonNode* root = json.root();
    const char* config = root != nullptr && JSON_NODE_HOLDS_OBJECT(root)
                             ? MemberString(json_node_get_object(root), "config")
                             : nullptr;
    if (config == nullptr) {
      why = "sway's configuration could not be read";
      return false;
    }
    const SwayCursorConfig found = ReadSwayCursorConfig(config);
    reading = {};
    // The configuration, not the environment sway gives programs (which
    // names whatever was set last, the Moon's too); one of ours written
    // there is not the user's.
    if (found.set && !IsMoonTheme(found.theme)) reading.setting = ThemeSetting::Of(found.theme);
    // A theme set to an empty name stays in the setting as it was found, but what is in force is
    // then "default".
    reading.inForce = reading.setting.set && !reading.setting.theme.empty() ? reading.setting.theme : "default";
    reading.size = found.size > 0 ? found.size : EnvCursorSize();
    // The reply holds the configuration's text, which Show's seat command does not alter, so it
    // cannot tell what the seats show now.
    reading.shownKnown = false;
    return true;
  }

  bool Show(const std::string& theme, int size, std::string& why) override {
    if (!Run("seat * xcursor_theme " + SwayQuoted(theme) + " " + std::to_string(SizeOr24(size)), why)) return false;
    NudgeOutputs();
    return true;
  }

  bool PutBack(const ThemeSetting& setting, int size, std::string& why) override {
    // Without a line of the user's, sway's own choice: the theme "default".
    const std::string theme = setting.set && !setting.theme.empty() ? setting.theme : "default";
    return Show(theme, size, why);
  }

  bool ReadsBack() const override { return false; }

 private:
  // The size asked for wins, then the environment's, then 24: with size 0 and 32 in the
  // environment the command says 32.
  static int SizeOr24(int size) {
    if (size > 0) return size;
    return EnvCursorSize() > 0 ? EnvCursorSize() : 24;
  }

  bool Run(const std::string& command, std::string& why) {
    std::string reply;
    if (!Ask(kRunCommand, command, reply, why)) return false;
    const JsonReply json(reply);
    JsonNode* root = json.root();
    bool success = root != nullptr && JSON_NODE_HOLDS_ARRAY(root);
    if (success) {
      JsonArray* results = json_node_get_array(root);
      for (guint i = 0; i < json_array_get_length(results); ++i) {
        JsonNode* result = json_array_get_element(results, i);
        // sway answers with one result for each command it found in the text, and one refusal
        // fails the whole: true followed by false gives false. A result without a "success" member
        // counts as refused.
        success = success && JSON_NODE_HOLDS_OBJECT(result) &&
                  MemberBool(json_node_get_object(result), "success", false);
      }
    }
    if (!success) why = "sway refused \"" + EscapedForLine(command) + "\": " + EscapedForLine(reply);
    return success;
  }

  // sway before 1.9 takes a new seat theme only at the next output event:
  // the outputs that are on are told to be on, which changes nothing else.
  void NudgeOutputs() {
    // Both strings stay in here: sway has already accepted the theme, so a nudge that fails does
    // not make Show fail.
    std::string reply;
    std::string why;
    if (!Ask(kGetVersion, "", reply, why)) return;
    {
      const JsonReply json(reply);
      JsonNode* root = json.root();
      if (root == nullptr || !JSON_NODE_HOLDS_OBJECT(root)) return;
      JsonObject* version = json_node_get_object(root);
      const gint64 major = json_object_get_int_member_with_default(version, "major", 0);
      const gint64 minor = json_object_get_int_member_with_default(version, "minor", 0);
      // 1.9 and 2.0 stop here, 1.8 goes on. A version without numbers reads as 0.0 and is nudged
      // as an old one.
      if (major > 1 || (major == 1 && minor >= 9)) return;
    }
    if (!Ask(kGetOutputs, "", reply, why)) return;
    const JsonReply json(reply);
    JsonNode* root = json.root();
    if (root == nullptr || !JSON_NODE_HOLDS_ARRAY(root)) return;
    JsonArray* outputs = json_node_get_array(root);
    for (guint i = 0; i < json_array_get_length(outputs); ++i) {
      JsonNode* node = json_array_get_element(outputs, i);
      if (!JSON_NODE_HOLDS_OBJECT(node)) continue;
      JsonObject* output = json_node_get_object(node);
      const char* name = MemberString(output, "name");
      // "dpms" is looked up first, "power" where that is missing, and with neither the output
      // counts as off. An output that is dark must be skipped, for "dpms on" would light it.
      const bool on = MemberBool(output, "active", false) && MemberBool(output, "dpms", MemberBool(output, "power", false));
      if (name != nullptr && on) Run("output " + SwayQuoted(name) + " dpms on", why);
    }
  }

  // One message of the i3/sway IPC: "i3-ipc", the payload's length and type
  // in native byte order, the payload; the reply alike.
  bool Ask(std::uint32_t type, const std::string& payload, std::string& reply, std::string& why) const {
    // One deadline spans connecting, sending and both reads, so a slow peer does not get the full
    // time anew at each step.
    const std::int64_t deadline = MonotonicMs() + kDesktopTimeoutMs;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its closing zero as well: in Linux's 108 bytes a path of 107 fits
    // and one of 108 is refused. Without this the copy below would run past the address.
    if (fd < 0 || socket_.size() >= sizeof address.sun_path) {
      if (fd >= 0) ::close(fd);
      why = "cannot open sway's socket " + EscapedForLine(socket_);
      return false;
    }
    std::memcpy(address.sun_path, socket_.c_str(), socket_.size() + 1);
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (!ok && errno == EAGAIN) ok = WaitUntil(fd, POLLOUT, deadline);
    if (!ok) why = "cannot reach sway at " + EscapedForLine(socket_) + ": " + std::strerror(errno);
    std::string message = "i3-ipc";
    const std::uint32_t header[2] = {static_cast<std::uint32_t>(payload.size()), type};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message += payload;
    ok = ok && WriteAll(fd, message, deadline);
    // Six bytes of "i3-ipc", four of length and four of type make 14. The length starts at offset
    // 6, which is not aligned for a 32-bit number, so it is copied out rather than read in place.
    char head[14];
    ok = ok && ReadAll(fd, head, sizeof head, deadline) && std::memcmp(head, "i3-ipc", 6) == 0;
    std::uint32_t length = 0;
    if (ok) std::memcpy(&length, head + 6, sizeof length);
    // The length is the peer's word, so it is bounded before the reply is sized by it: 4194303
    // bytes is the most that is taken.
    ok = ok && length < (4U << 20);
    if (ok) {
      reply.assign(length, '\0');
      ok = ReadAll(fd, reply.data(), length, deadline);
    }
    if (!ok && why.empty()) {
      why = "sway's socket " + EscapedForLine(socket_) + " did not answer within " +
            std::to_string(kDesktopTimeoutMs / 1000) + " s";
    }
    ::close(fd);
    return ok;
  }

  std::string socket_;
};

}  // namespace

// Looks only at the environment and does not connect: a socket path left from a sway that has
// ended shows as a failure of the first request.
std::unique_ptr<ThemeBackend> MakeSwayBackend(std::string& why) {
  const char* socket = std::getenv("SWAYSOCK");
  if (socket == nullptr || *socket == '\0') {
    why = "SWAYSOCK is not set";
    return nullptr;
  }
  return std::make_unique<SwayBackend>(socket);
}

}  // namespace quillomere::linux_shell
