#!/usr/bin/python3
"""A stand-in for systemd-logind on a private bus: owns org.freedesktop.login1
and records every PowerOff call in a file, one line each.

usage: fake_logind.py BUS_ADDRESS RECORD_FILE accept|refuse|silent

accept answers with an empty reply, refuse with the error logind gives when
authentication would be needed, silent never answers. Prints "ready" once the
name is owned; ends when its standard input closes.
"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

MANAGER = "org.freedesktop.login1.Manager"


class Manager(dbus.service.Object):
    def __init__(self, bus, record, mode):
        super().__init__(bus, "/org/freedesktop/login1")
        self.record = record
        self.mode = mode

    @dbus.service.method(MANAGER, in_signature="b", out_signature="",
                         async_callbacks=("reply", "error"))
    def PowerOff(self, interactive, reply, error):
        with open(self.record, "a") as f:
            f.write("PowerOff interactive=%s\n" % ("true" if interactive else "false"))
        if self.mode == "accept":
            reply()
        elif self.mode == "refuse":
            error(dbus.exceptions.DBusException(
                "Interactive authentication required.",
                name="org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"))
        # silent: the call stays unanswered


def main():
    address, record, mode = sys.argv[1:4]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(address)
    name = dbus.service.BusName("org.freedesktop.login1", bus, do_not_queue=True)
    manager = Manager(bus, record, mode)
    loop = GLib.MainLoop()
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR,
                      lambda *_: (loop.quit(), False)[1])
    print("ready", flush=True)
    loop.run()
    del manager, name


if __name__ == "__main__":
    main()
