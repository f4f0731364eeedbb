#!/usr/bin/python3
# A GTK window for the accessibility and clipboard tests:
#   accessible_app.py TITLE PLACES_FILE
# shows a button "Primeiro", a ticked check box "Lembrar", a disabled check
# box "Desligado" and an entry holding "texto do campo". Once drawn, it writes
# one line per widget to PLACES_FILE: name, then the screen point at its
# centre.
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

title, places = sys.argv[1], sys.argv[2]
window = Gtk.Window(title=title)
window.set_default_size(300, 200)
box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL, spacing=6)
window.add(box)
first = Gtk.Button(label="Primeiro")
remember = Gtk.CheckButton(label="Lembrar")
remember.set_active(True)
disabled = Gtk.CheckButton(label="Desligado")
disabled.set_sensitive(False)
entry = Gtk.Entry()
entry.set_text("texto do campo")
widgets = {"Primeiro": first, "Lembrar": remember, "Desligado": disabled, "campo": entry}
for widget in widgets.values():
    box.pack_start(widget, False, False, 0)
window.connect("destroy", Gtk.main_quit)


def write_places():
    lines = []
    for name, widget in widgets.items():
        origin = widget.get_window().get_origin()
        allocation = widget.get_allocation()
        x = origin[1] + allocation.x + allocation.width // 2
        y = origin[2] + allocation.y + allocation.height // 2
        lines.append("%s %d %d\n" % (name, x, y))
    with open(places + ".part", "w") as out:
        out.writelines(lines)
    import os
    os.rename(places + ".part", places)
    return False


window.show_all()
first.grab_focus()
GLib.timeout_add(300, write_places)
Gtk.main()
