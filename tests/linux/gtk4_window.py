"""A GTK 4 window for the frames tests, on the whole screen (its place known
without asking the compositor): a text entry above an area with the
"default" cursor. Prints "entry X Y" and "area X Y", the centres in screen
coordinates, once it is shown, and runs until stdin closes."""
import sys
import threading

import gi

gi.require_version("Gtk", "4.0")
from gi.repository import GLib, Gtk  # noqa: E402


def main():
    app = Gtk.Application(application_id="org.quillomere.FramesWindow")

    def activate(app):
        window = Gtk.ApplicationWindow(application=app, decorated=False)
        box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
        entry = Gtk.Entry(hexpand=True)
        area = Gtk.DrawingArea(hexpand=True, vexpand=True)
        area.set_cursor_from_name("default")
        box.append(entry)
        box.append(area)
        window.set_child(box)

        def report():
            if not window.is_fullscreen() or entry.get_width() == 0:
                return True
            for name, widget in (("entry", entry), ("area", area)):
                x, y = widget.translate_coordinates(window, widget.get_width() / 2, widget.get_height() / 2)[-2:]
                print(name, int(x), int(y), flush=True)
            return False

        window.fullscreen()
        window.present()
        GLib.timeout_add(100, report)
        threading.Thread(target=lambda: (sys.stdin.read(), GLib.idle_add(app.quit)), daemon=True).start()

    app.connect("activate", activate)
    app.hold()
    app.run([])


if __name__ == "__main__":
    main()
