"""A GTK 3 window for the theme test: a text entry (the theme's text cursor)
above an area with the theme's "default" cursor, both loaded by GTK from the
theme XSETTINGS names. Prints "entry X Y" and "area X Y" (root coordinates of
their centres) and runs until stdin closes."""
import sys
import threading

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    window = Gtk.Window(type=Gtk.WindowType.POPUP)  # no window manager here: placed exactly
    window.move(400, 300)
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    entry = Gtk.Entry()
    area = Gtk.DrawingArea()
    area.set_size_request(200, 150)
    box.pack_start(entry, False, False, 0)
    box.pack_start(area, True, True, 0)
    window.add(box)

    def on_realize(widget):
        widget.get_window().set_cursor(Gdk.Cursor.new_from_name(widget.get_display(), "default"))

    area.connect("realize", on_realize)

    def report():
        for name, widget in (("entry", entry), ("area", area)):
            allocation = widget.get_allocation()
            _, x, y = widget.get_window().get_origin() if widget is area else window.get_window().get_origin()
            if widget is entry:
                x, y = x + allocation.x, y + allocation.y
            print(name, x + allocation.width // 2, y + allocation.height // 2, flush=True)
        return False

    window.connect("map-event", lambda *_: GLib.timeout_add(200, report) and False)
    window.show_all()
    threading.Thread(target=lambda: (sys.stdin.read(), GLib.idle_add(Gtk.main_quit)), daemon=True).start()
    Gtk.main()


if __name__ == "__main__":
    main()
