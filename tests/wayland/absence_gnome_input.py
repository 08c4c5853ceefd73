#!/usr/bin/python3
# A key pressed and released in a GNOME Shell session, as a remote desktop
# client gives it: Mutter counts it as the user's input. The session belongs
# to the connection that made it, so all of it happens in this one process.
import dbus

SHIFT_L = 0xFFE1
bus = dbus.SessionBus()
name = "org.gnome.Mutter.RemoteDesktop"
desktop = dbus.Interface(bus.get_object(name, "/org/gnome/Mutter/RemoteDesktop"), name)
session = dbus.Interface(bus.get_object(name, desktop.CreateSession()), name + ".Session")
session.Start()
session.NotifyKeyboardKeysym(dbus.UInt32(SHIFT_L), True)
session.NotifyKeyboardKeysym(dbus.UInt32(SHIFT_L), False)
session.Stop()
