#!/usr/bin/env python3
# A stand-in for a compositor on a private bus: it may own a name and calls
# Zarn's method, one tab-separated command a line on standard input, one
# answer a line on standard output.
#   own NAME | release NAME | report TITLE PID APPID PARENTTITLE PARENTPID | short
import sys

import dbus

bus = dbus.bus.BusConnection(sys.argv[1])


def report(signature, args):
    try:
        bus.call_blocking('org.zarn.Zarn', '/org/zarn/Zarn', 'org.zarn.ActiveWindow', 'Report',
                          signature, args)
        return 'ok'
    except dbus.DBusException as e:
        return 'error ' + e.get_dbus_name()


print('ready', bus.get_unique_name(), flush=True)
for line in sys.stdin:
    words = line.rstrip('\n').split('\t')
    if words[0] == 'own':
        taken = bus.request_name(words[1], dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
        answer = 'owned' if taken == dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER else 'refused'
    elif words[0] == 'release':
        bus.release_name(words[1])
        answer = 'released'
    elif words[0] == 'report':
        answer = report('sxssx', [words[1], int(words[2]), words[3], words[4], int(words[5])])
    elif words[0] == 'short':
        answer = report('s', ['Too short'])
    else:
        answer = 'unknown'
    print(answer, flush=True)
