"""What the user sees, read from real compositors: a frame with the pointer
drawn into it, compared pixel for pixel with an Xcursor picture.

One class per compositor, each started by the test in folders of its own
(a private runtime folder and a session bus the caller gives), each with
  frame(x, y)  the pointer moved to (x, y), then one frame of the screen;
  env          what a client of that compositor needs.
A compositor in a chroot (the Debian 13 desktops) is started through `root`
with the caller's folders bind-mounted at the same paths, so that the
sockets and files are the same on both sides.

Pictures: Xcursor files read here (the format is small: a table of chunks,
images of premultiplied ARGB), the best size picked as libXcursor picks it.
Frames: raw RGB (mutter through PipeWire; decoding PNG here would take
seconds a frame), KWin's raw QImage, or a PPM (grim; the X server KWin's
X11-windowed backend draws on, read by quillomere-x11-probe).
"""
import os
import struct
import subprocess
import time
import zlib

from e2e_session import wait_until

XCURSOR_IMAGE = 0xFFFD0002


class Cursor:
    """One image of an Xcursor file: size, hotspot and premultiplied ARGB."""

    def __init__(self, width, height, xhot, yhot, pixels, path):
        self.width, self.height, self.xhot, self.yhot = width, height, xhot, yhot
        self.pixels = pixels
        self.path = path

    def __repr__(self):
        return "%s (%dx%d, hotspot %d,%d)" % (self.path, self.width, self.height, self.xhot, self.yhot)


def load_cursor(path, size):
    """The first frame of the file's image nearest to `size` (the first of
    equals), as libXcursor's XcursorFileLoadImages picks it."""
    with open(path, "rb") as f:
        data = f.read()
    magic, _, _, count = struct.unpack_from("<4sIII", data, 0)
    if magic != b"Xcur":
        raise ValueError(path + " is no Xcursor file")
    images = [struct.unpack_from("<III", data, 16 + 12 * i) for i in range(count)]
    images = [(subtype, position) for kind, subtype, position in images if kind == XCURSOR_IMAGE]
    if not images:
        raise ValueError(path + " holds no image")
    best = min((abs(subtype - size), i) for i, (subtype, _) in enumerate(images))[1]
    position = images[best][1]
    _, _, _, _, width, height, xhot, yhot, _ = struct.unpack_from("<9I", data, position)
    pixels = struct.unpack_from("<%dI" % (width * height), data, position + 36)
    return Cursor(width, height, xhot, yhot, pixels, path)


def theme_cursor(theme, name, size, icons=("/usr/share/icons",)):
    """The picture a theme gives for a cursor name, through its Inherits."""
    seen = []
    queue = [theme]
    while queue:
        current = queue.pop(0)
        if current in seen:
            continue
        seen.append(current)
        for folder in icons:
            path = os.path.join(folder, current, "cursors", name)
            if os.path.exists(path):
                return load_cursor(path, size)
        for folder in icons:
            try:
                with open(os.path.join(folder, current, "index.theme"), encoding="utf-8") as f:
                    for line in f:
                        if line.startswith("Inherits="):
                            queue.extend(n.strip() for n in line[len("Inherits="):].split(",") if n.strip())
            except OSError:
                pass
        if not queue and "default" not in seen:
            queue.append("default")  # where libXcursor goes last
    raise FileNotFoundError("no %s in %s (searched %s)" % (name, theme, ", ".join(seen)))


class Frame:
    """A screen's pixels, rows of RGB bytes."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def save_png(self, path):
        rows = b"".join(b"\0" + self.rgb[y * self.width * 3:(y + 1) * self.width * 3] for y in range(self.height))
        chunk = lambda kind, body: (struct.pack(">I", len(body)) + kind + body +
                                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
        with open(path, "wb") as f:
            header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 1)) +
                    chunk(b"IEND", b""))


def worst_difference(frame, background, cursor, x, y, straight=False):
    """The largest channel difference between the frame around (x, y) and the
    cursor drawn over the background with its hotspot at (x, y). Xcursor's
    pixels are premultiplied; `straight` draws them as a compositor that
    takes them for straight alpha does (the colour scaled by alpha once
    more: a darker antialiased edge)."""
    worst = 0
    left, top = x - cursor.xhot, y - cursor.yhot
    for j in range(cursor.height):
        for i in range(cursor.width):
            fx, fy = left + i, top + j
            if not (0 <= fx < frame.width and 0 <= fy < frame.height):
                continue
            argb = cursor.pixels[j * cursor.width + i]
            alpha = argb >> 24
            seen = frame.pixel(fx, fy)
            under = background.pixel(fx, fy)
            for shift, got, back in zip((16, 8, 0), seen, under):
                colour = (argb >> shift) & 0xFF
                wanted = (colour * alpha / 255 if straight else colour) + back * (255 - alpha) / 255
                worst = max(worst, abs(got - wanted))
    return worst


def nearest_place(frame, background, cursor, x, y, straight, reach=12):
    """Where around (x, y) the cursor fits best, for a failure's message
    (a picture drawn with a wrong hotspot, or another picture)."""
    return min((worst_difference(frame, background, cursor, x + dx, y + dy, straight), dx, dy)
               for dx in range(-reach, reach + 1, 3) for dy in range(-reach, reach + 1, 3))


# Rounding of the compositors' blending of premultiplied pixels; another
# picture differs by far more (an arrow's black edge over the Moon's grey).
TOLERANCE = 6


class Chroot:
    """Runs commands in a chroot with /tmp (the tests' folders, the X
    sockets) and the given folders at their own paths, each in a mount
    namespace of its own: the mounts end with the command, so none outlives
    a test, and nothing under the chroot reaches into the host's folders."""

    SCRIPT = ('root=$1; shift; n=$1; shift; '
              'mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" && mount --rbind /sys "$root/sys" '
              '&& mount --rbind /tmp "$root/tmp" || exit 125; '
              'while [ "$n" -gt 0 ]; do mkdir -p "$root$1" && mount --bind "$1" "$root$1" || exit 125; '
              'shift; n=$((n - 1)); done; exec chroot "$root" "$@"')

    def __init__(self, path, *shared):
        self.path, self.shared = path, shared

    def command(self, args):
        return ["unshare", "--mount", "--propagation", "private", "--", "/bin/sh", "-c", self.SCRIPT, "sh",
                self.path, str(len(self.shared)), *self.shared, *args]

    def icons(self):
        return (os.path.join(self.path, "usr/share/icons"),)


class PrivateSession:
    """A HOME, a runtime folder and a session bus of their own, for the
    compositor, the program and the settings daemons the bus starts. One
    runtime folder for all: dconf's readers learn of a write through a file
    in it, so a dconf-service with another one leaves them reading old
    values."""

    def __init__(self, folder, root=None):
        self.folder, self.root = folder, root
        self.home = os.path.join(folder, "home")
        self.runtime = os.path.join(folder, "runtime")
        os.makedirs(self.home, exist_ok=True)
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        self.address = "unix:path=" + os.path.join(folder, "bus")
        self.env = {"PATH": "/usr/bin:/bin:/usr/sbin:/sbin", "HOME": self.home, "XDG_RUNTIME_DIR": self.runtime,
                    "LANG": "C.UTF-8"}
        self.daemon = subprocess.Popen(self.command(["dbus-daemon", "--session", "--nofork", "--print-address",
                                                     "--address=" + self.address]),
                                       env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.daemon.stdout.readline()
        self.daemon.stdout.close()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.address

    def command(self, args):
        return self.root.command(args) if self.root else list(args)

    def run(self, args, **kwargs):
        return subprocess.run(self.command(args), env=self.env, **kwargs)

    def stop(self):
        self.daemon.terminate()
        self.daemon.wait()


class Compositor:
    """What every compositor here offers; subclasses start and read one."""

    name = "compositor"
    arrow = "left_ptr"  # the name it asks the theme for; "default" where it takes CSS names
    straight = False  # how it reads an Xcursor's pixels (see worst_difference)
    size = (0, 0)
    background_place = (0, 0)

    def __init__(self, session):
        self.session = session
        self.root = session.root
        self.runtime = session.runtime
        self.processes = []
        self.log = open(os.path.join(session.folder, self.name + ".log"), "w+", encoding="utf-8")
        self.background = None
        self.last = None
        self.pointer = None  # the fake pointer of those that need one

    def command(self, args):
        return (self.root.command(args) if self.root else list(args))

    def spawn(self, args, env=None, **kwargs):
        kwargs.setdefault("stdout", self.log)
        kwargs.setdefault("stderr", subprocess.STDOUT)
        process = subprocess.Popen(self.command(args), env=env or self.base_env(), **kwargs)
        self.processes.append(process)
        return process

    def base_env(self):
        return dict(self.session.env)

    def stop(self):
        if self.pointer is not None:
            self.pointer.close()
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes = []
        self.log.close()

    def read_log(self):
        self.log.flush()
        with open(self.log.name, encoding="utf-8", errors="replace") as f:
            return f.read()

    def take_background(self):
        """A frame with the pointer far from where the tests look: what is
        under the pointer there."""
        self.background = self.frame(*self.background_place)

    def settled_background(self):
        """Takes the background again; true once it is the same as the last
        one (a window that has drawn itself)."""
        last = self.background
        self.take_background()
        return last is not None and last.rgb == self.background.rgb

    def shows(self, cursors, x, y, timeout=5.0):
        """Whether the pointer at (x, y) shows one of `cursors` within the
        timeout, frame after frame; the last frame is kept for the message."""
        deadline = time.monotonic() + timeout
        while True:
            self.last = self.frame(x, y)
            for cursor in cursors:
                if worst_difference(self.last, self.background, cursor, x, y, self.straight) <= TOLERANCE:
                    return cursor
            if time.monotonic() >= deadline:
                return None

    def describe(self, cursors, x, y, keep=None):
        """Why the last frame is none of `cursors`, saving it to `keep`."""
        lines = []
        for cursor in cursors:
            worst, dx, dy = nearest_place(self.last, self.background, cursor, x, y, self.straight)
            lines.append("%s: differs by %d at the pointer; best near (%+d, %+d) by %d" % (
                cursor, worst_difference(self.last, self.background, cursor, x, y, self.straight), dx, dy, worst))
        if keep:
            os.makedirs(os.path.dirname(keep), exist_ok=True)
            self.last.save_png(keep)
            lines.append("frame saved as " + keep)
        return "; ".join(lines)


class MutterHeadless(Compositor):
    """mutter, headless, with a virtual monitor: frames through a PipeWire
    screencast with the cursor drawn in (cursor-mode 1), the pointer moved
    through a remote-desktop session tied to it."""

    name = "mutter"
    # mutter 43 uploads an Xcursor's pixels as straight alpha, so the Moon's
    # soft edge is darker on its screen than in the file.
    straight = True
    size = (1600, 1000)
    background_place = (1500, 900)
    display = "wayland-quillomere"

    def start(self):
        import dbus
        env = self.base_env()
        # PipeWire's session manager links the screencast to its reader.
        self.spawn(["pipewire"], env=env)
        socket = os.path.join(self.runtime, "pipewire-0")
        if not wait_until(lambda: os.path.exists(socket), 10):
            raise RuntimeError("pipewire did not start: " + self.read_log())
        self.spawn(["wireplumber"], env=env)
        self.mutter = self.spawn(["mutter", "--headless", "--wayland", "--no-x11", "--wayland-display", self.display,
                                  "--virtual-monitor", "%dx%d" % self.size], env=env)
        from dbus.mainloop.glib import DBusGMainLoop
        self.connection = dbus.bus.BusConnection(self.session.address, mainloop=DBusGMainLoop())

        def owned():
            return self.mutter.poll() is not None or (
                self.connection.name_has_owner("org.gnome.Mutter.ScreenCast") and
                self.connection.name_has_owner("org.gnome.Mutter.RemoteDesktop"))
        if not wait_until(owned, 20) or self.mutter.poll() is not None:
            raise RuntimeError("mutter did not start: " + self.read_log())
        remote = self.connection.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop")
        session_path = remote.CreateSession(dbus_interface="org.gnome.Mutter.RemoteDesktop")
        session = self.connection.get_object("org.gnome.Mutter.RemoteDesktop", session_path)
        session_id = session.Get("org.gnome.Mutter.RemoteDesktop.Session", "SessionId",
                                 dbus_interface=dbus.PROPERTIES_IFACE)
        cast = self.connection.get_object("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast")
        cast_path = cast.CreateSession({"remote-desktop-session-id": session_id},
                                       dbus_interface="org.gnome.Mutter.ScreenCast")
        self.stream = cast_path and self.connection.get_object("org.gnome.Mutter.ScreenCast", cast_path).RecordMonitor(
            "", {"cursor-mode": dbus.UInt32(1)}, dbus_interface="org.gnome.Mutter.ScreenCast.Session")
        nodes = []
        self.connection.add_signal_receiver(lambda node: nodes.append(int(node)), "PipeWireStreamAdded",
                                            "org.gnome.Mutter.ScreenCast.Stream", path=self.stream)
        self.remote = dbus.Interface(session, "org.gnome.Mutter.RemoteDesktop.Session")
        self.remote.Start()
        # The signal comes on this connection; a main loop of our own reads it.
        from gi.repository import GLib
        context = GLib.MainContext.default()
        deadline = time.monotonic() + 10
        while not nodes and time.monotonic() < deadline:
            context.iteration(False) or time.sleep(0.01)
        if not nodes:
            raise RuntimeError("the screencast gave no PipeWire node: " + self.read_log())
        self.node = nodes[0]
        self.take_background()
        return self

    @property
    def env(self):
        return dict(self.base_env(), WAYLAND_DISPLAY=self.display, XDG_SESSION_TYPE="wayland")

    def move(self, x, y):
        self.remote.NotifyPointerMotionAbsolute(self.stream, float(x), float(y))

    def frame(self, x, y):
        # Up to three readers, ten seconds each: one that connects and never
        # hears a frame is seldom followed by a second.
        for _ in range(3):
            out = self.read_frame(x, y, 10)
            if out is not None:
                return Frame(self.size[0], self.size[1], out)
        raise RuntimeError("no frame from the screencast within 30 s: " + self.read_log()[-2000:])

    def read_frame(self, x, y, seconds):
        reader = subprocess.Popen(self.command(
            ["gst-launch-1.0", "-q", "pipewiresrc", "path=%d" % self.node, "num-buffers=1", "!", "videoconvert",
             "!", "video/x-raw,format=RGB", "!", "fdsink", "fd=1"]), env=self.base_env(), stdout=subprocess.PIPE,
            stderr=subprocess.PIPE)
        deadline = time.monotonic() + seconds
        try:
            while True:
                # A toolkit sets its pointer at the next motion: one beside the
                # place, then onto it. The stream sends a frame only for a
                # change, which two motions within one of mutter's frames may
                # not make: again, until a frame comes.
                self.move(x + 1, y)
                self.move(x, y)
                try:
                    out, err = reader.communicate(timeout=1)
                    break
                except subprocess.TimeoutExpired:
                    if time.monotonic() > deadline:
                        return None
        finally:
            if reader.poll() is None:
                reader.kill()
                reader.communicate()
        if reader.returncode != 0 or len(out) != self.size[0] * self.size[1] * 3:
            raise RuntimeError("no frame from the screencast (%d bytes): %s" % (len(out), err.decode(errors="replace")))
        return out


class Mutter48(MutterHeadless):
    """Debian 13's mutter, the same way. It blends an Xcursor's pixels as the
    premultiplied alpha they are, and asks the theme for the CSS names
    (`default` for the arrow) that its clients hand it through the
    cursor-shape protocol."""

    name = "mutter 48"
    straight = False
    arrow = "default"


class WaylandClient:
    """A Wayland client spoken straight over the socket, for the one or two
    requests a test sends (a pointer device of its own): the wire format is
    small enough not to need a client library. Each message is the object,
    the size and opcode, then the arguments in 32-bit words."""

    def __init__(self, socket_path):
        import socket
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(socket_path)
        self.buffer = b""
        self.next_id = 2
        self.registry = self.new_id()
        self.send(1, 1, struct.pack("<I", self.registry))  # wl_display.get_registry
        self.globals = {}
        for sender, opcode, body in self.roundtrip():
            if sender == self.registry and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("<II", body)
                interface = body[8:8 + length - 1].decode()
                self.globals[interface] = (name, struct.unpack_from("<I", body, 8 + (length + 3) // 4 * 4)[0])

    def bind(self, interface, version):
        if interface not in self.globals:
            raise RuntimeError("the compositor offers no %s: %s" % (interface, ", ".join(sorted(self.globals))))
        name, offered = self.globals[interface]
        object_id = self.new_id()
        self.send(self.registry, 0, struct.pack("<I", name) + self.string(interface) +
                  struct.pack("<II", min(version, offered), object_id))
        return object_id

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    @staticmethod
    def string(text):
        data = text.encode() + b"\0"
        return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)

    def send(self, target, opcode, body):
        self.socket.sendall(struct.pack("<II", target, (8 + len(body)) << 16 | opcode) + body)

    def roundtrip(self):
        """The events up to a wl_display.sync's answer."""
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))
        events = []
        while True:
            while len(self.buffer) < 8 or len(self.buffer) < (struct.unpack_from("<I", self.buffer, 4)[0] >> 16):
                chunk = self.socket.recv(65536)
                if not chunk:
                    raise RuntimeError("the compositor closed the connection")
                self.buffer += chunk
            sender, word = struct.unpack_from("<II", self.buffer)
            size, opcode = word >> 16, word & 0xFFFF
            body, self.buffer = self.buffer[8:size], self.buffer[size:]
            if sender == 1 and opcode == 0:  # wl_display.error
                raise RuntimeError("Wayland error: " + body[12:].split(b"\0")[0].decode(errors="replace"))
            if sender == callback:
                return events
            events.append((sender, opcode, body))

    def close(self):
        self.socket.close()


class FakePointer(WaylandClient):
    """KWin's fake input (org_kde_kwin_fake_input): its pointer device is
    what makes KWin show a pointer at all, and its absolute motion moves it."""

    def __init__(self, socket_path):
        super().__init__(socket_path)
        self.fake = self.bind("org_kde_kwin_fake_input", 4)
        self.send(self.fake, 0, self.string("quillomere tests") + self.string("moves the pointer"))  # authenticate
        self.roundtrip()

    def move(self, x, y):
        # pointer_motion_absolute, in 24.8 fixed point
        self.send(self.fake, 9, struct.pack("<ii", int(x * 256), int(y * 256)))
        self.roundtrip()


class VirtualPointer(WaylandClient):
    """A wlroots virtual pointer (zwlr_virtual_pointer_v1), what wayvnc
    gives a headless sway: without a pointer device sway draws no pointer."""

    def __init__(self, socket_path, size):
        super().__init__(socket_path)
        self.size = size
        manager = self.bind("zwlr_virtual_pointer_manager_v1", 1)
        self.pointer = self.new_id()
        self.send(manager, 0, struct.pack("<II", 0, self.pointer))  # create_virtual_pointer, the default seat
        self.roundtrip()

    def move(self, x, y):
        # motion_absolute (time, x, y, x_extent, y_extent), then frame
        self.send(self.pointer, 1, struct.pack("<5I", int(time.monotonic() * 1000) & 0xFFFFFFFF, x, y, *self.size))
        self.send(self.pointer, 4, b"")
        self.roundtrip()


class KWinVirtual(Compositor):
    """KWin on its virtual backend, frames through its own screenshot
    interface with the pointer drawn in (include-cursor). kwin_wayland
    carries a file capability (cap_sys_resource) that cannot be granted in
    a container: a copy without it runs. Its platform plugin loads only in a
    program named kwin_wayland, so the copy keeps the name."""

    name = "kwin"
    size = (1024, 768)
    background_place = (1000, 740)
    display = "wayland-quillomere"
    binary = "/usr/bin/kwin_wayland"

    def start(self):
        import dbus
        folder = os.path.join(self.session.folder, "kwin-bin")
        os.makedirs(folder, exist_ok=True)
        copy = os.path.join(folder, "kwin_wayland")
        subprocess.run(self.command(["cp", self.binary, copy]), check=True)
        env = dict(self.base_env(), KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1", KWIN_WAYLAND_NO_PERMISSION_CHECKS="1",
                   XDG_CURRENT_DESKTOP="KDE")
        self.kwin = self.spawn([copy, "--virtual", "--width", str(self.size[0]), "--height", str(self.size[1]),
                                "--socket", self.display, "--no-lockscreen", "--no-global-shortcuts",
                                "--no-kactivities"], env=env)
        self.connection = dbus.bus.BusConnection(self.session.address)
        if not wait_until(lambda: self.kwin.poll() is not None or
                        self.connection.name_has_owner("org.kde.KWin.ScreenShot2"), 20) or self.kwin.poll() is not None:
            raise RuntimeError("KWin did not start: " + self.read_log())
        self.pointer = FakePointer(os.path.join(self.runtime, self.display))
        self.take_background()
        return self

    @property
    def env(self):
        return dict(self.base_env(), WAYLAND_DISPLAY=self.display, XDG_SESSION_TYPE="wayland",
                    XDG_CURRENT_DESKTOP="KDE")

    def frame(self, x, y):
        import dbus
        self.pointer.move(x + 1, y)
        self.pointer.move(x, y)
        read, write = os.pipe()
        try:
            shooter = self.connection.get_object("org.kde.KWin.ScreenShot2", "/org/kde/KWin/ScreenShot2")
            result = shooter.CaptureArea(0, 0, dbus.UInt32(self.size[0]), dbus.UInt32(self.size[1]),
                                         {"include-cursor": True, "native-resolution": True},
                                         dbus.types.UnixFd(write), dbus_interface="org.kde.KWin.ScreenShot2")
        finally:
            os.close(write)
        with os.fdopen(read, "rb") as pipe:
            data = pipe.read()
        width, height, stride = int(result["width"]), int(result["height"]), int(result["stride"])
        # QImage::Format_ARGB32_Premultiplied (6) or Format_RGB32 (4): BGRA in memory.
        if int(result["format"]) not in (4, 5, 6) or len(data) < stride * height:
            raise RuntimeError("a screenshot of format %d and %d bytes" % (int(result["format"]), len(data)))
        rgb = bytearray(width * height * 3)
        for row in range(height):
            line = data[row * stride:row * stride + width * 4]
            rgb[row * width * 3 + 0:(row + 1) * width * 3:3] = line[2::4]
            rgb[row * width * 3 + 1:(row + 1) * width * 3:3] = line[1::4]
            rgb[row * width * 3 + 2:(row + 1) * width * 3:3] = line[0::4]
        return Frame(width, height, bytes(rgb))


def read_ppm(path):
    """A binary PPM (P6, 8 bits) as a Frame."""
    with open(path, "rb") as f:
        data = f.read()
    fields, position = [], 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError(path + " is no 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    return Frame(width, height, data[position + 1:position + 1 + width * height * 3])


class KWinX11Windowed(Compositor):
    """KWin on its X11-windowed backend, in a window on an Xvfb of the
    test's own: the one way KWin 6 draws here without a GPU (its virtual
    backend then offers no screenshot). The X server shows KWin's pointer
    as the cursor of that window, so a frame is the Xvfb's screen with the
    cursor XFixes reports drawn in (quillomere-x11-probe), and the pointer
    is moved by warping the X pointer over the window."""

    name = "kwin 6"
    size = (800, 600)
    background_place = (780, 580)
    display = "wayland-quillomere"
    binary = "/usr/bin/kwin_wayland"

    def __init__(self, session, probe):
        super().__init__(session)
        self.probe = probe

    def start(self):
        import dbus
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % self.size,
                                      "-nolisten", "tcp", "-noreset"], pass_fds=(write,), stdout=self.log,
                                     stderr=subprocess.STDOUT)
        self.processes.append(self.xvfb)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start: " + self.read_log())
        self.x_env = {"PATH": "/usr/bin:/bin", "DISPLAY": ":" + number}
        # As for the virtual backend: a copy without the file capability.
        folder = os.path.join(self.session.folder, "kwin-bin")
        os.makedirs(folder, exist_ok=True)
        copy = os.path.join(folder, "kwin_wayland")
        subprocess.run(self.command(["cp", self.binary, copy]), check=True)
        self.kwin = self.spawn([copy, "--x11-display", ":" + number, "--width", str(self.size[0]),
                                "--height", str(self.size[1]), "--socket", self.display, "--no-lockscreen",
                                "--no-global-shortcuts", "--no-kactivities"],
                               env=dict(self.base_env(), XDG_CURRENT_DESKTOP="KDE"))
        connection = dbus.bus.BusConnection(self.session.address)
        try:
            if not wait_until(lambda: self.kwin.poll() is not None or connection.name_has_owner("org.kde.KWin"), 20) \
                    or self.kwin.poll() is not None:
                raise RuntimeError("KWin did not start: " + self.read_log())
        finally:
            connection.close()
        # Its window takes the whole screen of the Xvfb (no window manager
        # there to place it elsewhere).
        if not wait_until(lambda: self.kwin.poll() is not None or b"KDE Wayland Compositor" in subprocess.run(
                ["xwininfo", "-root", "-children"], env=self.x_env, capture_output=True).stdout, 10):
            raise RuntimeError("KWin opened no window on the Xvfb: " + self.read_log())
        self.take_background()
        return self

    @property
    def env(self):
        return dict(self.base_env(), WAYLAND_DISPLAY=self.display, XDG_SESSION_TYPE="wayland",
                    XDG_CURRENT_DESKTOP="KDE")

    def frame(self, x, y):
        for place in ((x + 1, y), (x, y)):
            subprocess.run([self.probe, "warp", *map(str, place)], env=self.x_env, check=True, timeout=10)
        path = os.path.join(self.session.folder, "frame.ppm")
        subprocess.run([self.probe, "screenshot", path], env=self.x_env, check=True, timeout=10)
        return read_ppm(path)


class SwayHeadless(Compositor):
    """sway on wlroots' headless backend, its config the user's (the caller
    writes it), frames through grim with the pointer drawn in (-c), the
    pointer a wlroots virtual pointer."""

    name = "sway"
    arrow = "default"
    size = (800, 600)
    background_place = (780, 580)

    def __init__(self, session, config):
        super().__init__(session)
        self.config = config

    def start(self):
        env = dict(self.base_env(), WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman")
        self.sway = self.spawn(["sway", "-c", self.config], env=env)

        def sockets():
            if self.sway.poll() is not None:
                return True
            names = os.listdir(self.runtime)
            wayland = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in names if n.startswith("sway-ipc.") and n.endswith(".sock")]
            return wayland and ipc and (wayland[0], os.path.join(self.runtime, ipc[0]))
        found = wait_until(sockets, 20)
        if found is True or not found or self.sway.poll() is not None:
            raise RuntimeError("sway did not start: " + self.read_log())
        self.display, self.ipc = found
        self.pointer = VirtualPointer(os.path.join(self.runtime, self.display), self.size)
        self.take_background()
        return self

    @property
    def env(self):
        return dict(self.base_env(), WAYLAND_DISPLAY=self.display, SWAYSOCK=self.ipc, XDG_SESSION_TYPE="wayland",
                    XDG_CURRENT_DESKTOP="sway")

    def frame(self, x, y):
        self.pointer.move(x + 1, y)
        self.pointer.move(x, y)
        result = subprocess.run(self.command(["grim", "-t", "ppm", "-c", "-"]), env=self.env, capture_output=True,
                                timeout=30)
        if result.returncode != 0:
            raise RuntimeError("grim took no frame: " + result.stderr.decode(errors="replace"))
        path = os.path.join(self.session.folder, "frame.ppm")
        with open(path, "wb") as f:
            f.write(result.stdout)
        return read_ppm(path)
