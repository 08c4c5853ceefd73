<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Archive</name>
    <message>
        <source>Zarn could not keep the log file %1 in the archive %2: %3.</source>
        <translation>Zarn konnte die Logdatei %1 nicht im Archiv %2 aufbewahren: %3.</translation>
    </message>
</context>
<context>
    <name>Away</name>
    <message>
        <source>Away since %1</source>
        <translation>Abwesend seit %1</translation>
    </message>
    <message>
        <source>idle</source>
        <translation>ohne Eingabe</translation>
    </message>
    <message>
        <source>screen locked</source>
        <translation>Bildschirm gesperrt</translation>
    </message>
    <message>
        <source>screen saver</source>
        <translation>Bildschirmschoner</translation>
    </message>
    <message>
        <source>asleep</source>
        <translation>Ruhezustand</translation>
    </message>
    <message>
        <source>Away %1–%2</source>
        <translation>Abwesend %1–%2</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
</context>
<context>
    <name>AwayAsker</name>
    <message>
        <source>What was the time away?</source>
        <translation>Wofür war die Zeit der Abwesenheit?</translation>
    </message>
    <message>
        <source>Answer...</source>
        <translation>Antworten...</translation>
    </message>
    <message>
        <source>A break</source>
        <translation>Eine Pause</translation>
    </message>
    <message>
        <source>Another...</source>
        <translation>Etwas anderes...</translation>
    </message>
</context>
<context>
    <name>AwaySources</name>
    <message>
        <source>no idle time while a program inhibits idleness (a video), as the compositor holds it back</source>
        <translation>keine Zeit ohne Eingabe, während ein Programm das Untätigsein verhindert (ein Video), da der Compositor sie zurückhält</translation>
    </message>
    <message>
        <source>idle time is asked on a timer, so its start is seen up to a second late</source>
        <translation>die Zeit ohne Eingabe wird nach Takt abgefragt, ihr Beginn zeigt sich also bis zu einer Sekunde später</translation>
    </message>
    <message>
        <source>that a program inhibits idleness is told, not which one</source>
        <translation>dass ein Programm das Untätigsein verhindert, wird gemeldet, nicht welches</translation>
    </message>
    <message>
        <source>Away time cannot be detected on this desktop (only sleep, by the clock).</source>
        <translation>Abwesenheit lässt sich auf diesem Desktop nicht erkennen (nur der Ruhezustand, an der Uhr).</translation>
    </message>
    <message>
        <source>Away time from: %1</source>
        <translation>Abwesenheit erkannt über: %1</translation>
    </message>
</context>
<context>
    <name>AwayWindow</name>
    <message>
        <source>Zarn: time away</source>
        <translation>Zarn: Abwesenheit</translation>
    </message>
    <message>
        <source>What was the time away?</source>
        <translation>Wofür war die Zeit der Abwesenheit?</translation>
    </message>
    <message>
        <source>It was:</source>
        <translation>Es war:</translation>
    </message>
    <message>
        <source>&amp;Another:</source>
        <translation>&amp;Etwas anderes:</translation>
    </message>
    <message>
        <source>type it in</source>
        <translation>eintippen</translation>
    </message>
    <message>
        <source>A&amp;dd</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>A &amp;break</source>
        <translation>Eine &amp;Pause</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>%1 or %2</source>
        <translation>%1 oder %2</translation>
    </message>
    <message>
        <source>%1 (default)</source>
        <translation>%1 (Vorgabe)</translation>
    </message>
    <message>
        <source>%1 takes no value</source>
        <translation>%1 nimmt keinen Wert</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 braucht einen Wert</translation>
    </message>
    <message>
        <source>unknown option %1 (zarn --help lists the options)</source>
        <translation>unbekannte Option %1 (zarn --help nennt die Optionen)</translation>
    </message>
    <message>
        <source>unknown argument %1 (zarn --help lists the options)</source>
        <translation>unbekanntes Argument %1 (zarn --help nennt die Optionen)</translation>
    </message>
    <message>
        <source>%1 goes with --report</source>
        <translation>%1 gehört zu --report</translation>
    </message>
    <message>
        <source>%1 takes a date as YYYY-MM-DD, not &quot;%2&quot;</source>
        <translation>%1 nimmt ein Datum als JJJJ-MM-TT, nicht „%2“</translation>
    </message>
    <message>
        <source>--by takes %1, not &quot;%2&quot;</source>
        <translation>--by nimmt %1, nicht „%2“</translation>
    </message>
    <message>
        <source>--format takes text, csv or json, not &quot;%1&quot;</source>
        <translation>--format nimmt text, csv oder json, nicht „%1“</translation>
    </message>
    <message>
        <source>--host takes a machine&apos;s name, not &quot;%1&quot;</source>
        <translation>--host nimmt den Namen eines Rechners, nicht „%1“</translation>
    </message>
    <message>
        <source>--project takes a project&apos;s name</source>
        <translation>--project nimmt den Namen eines Projekts</translation>
    </message>
    <message>
        <source>--from %1 is after --to %2</source>
        <translation>--from %1 liegt nach --to %2</translation>
    </message>
    <message>
        <source>the history in %1 holds no machine named &quot;%2&quot;</source>
        <translation>die Historie in %1 enthält keinen Rechner namens „%2“</translation>
    </message>
    <message>
        <source>the history folder %1 ([history] folder in zarn.ini) is not there; the report holds none of it</source>
        <translation>der Ordner der Historie %1 ([history] folder in zarn.ini) ist nicht da; der Bericht enthält nichts davon</translation>
    </message>
    <message>
        <source>the history folder %1 does not answer; the report holds only this machine&apos;s own journal</source>
        <translation>der Ordner der Historie %1 antwortet nicht; der Bericht enthält nur das eigene Journal dieses Rechners</translation>
    </message>
    <message>
        <source>Suspended</source>
        <translation>Pausiert</translation>
    </message>
    <message>
        <source>Away since %1</source>
        <translation>Abwesend seit %1</translation>
    </message>
    <message>
        <source>No task now</source>
        <translation>Gerade keine Aufgabe</translation>
    </message>
    <message>
        <source>%1 today</source>
        <translation>%1 heute</translation>
    </message>
    <message>
        <source>--format with --status takes text, json or waybar, not &quot;%1&quot;</source>
        <translation>--format nimmt mit --status text, json oder waybar, nicht „%1“</translation>
    </message>
    <message>
        <source>unknown option %1 (Report takes --from, --to, --by, --host, --project)</source>
        <translation>unbekannte Option %1 (Report nimmt --from, --to, --by, --host, --project)</translation>
    </message>
    <message>
        <source>Report answers JSON alone, not --format %1</source>
        <translation>Report antwortet nur mit JSON, nicht mit --format %1</translation>
    </message>
    <message>
        <source>Usage: zarn [Qt&apos;s options]
       zarn --report [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--by %1]
                     [--host NAME] [--project NAME] [--format text|csv|json]
       zarn --export --format %3 [--from YYYY-MM-DD]
                     [--to YYYY-MM-DD] [--host NAME] [--project NAME]
       zarn --status [--format text|json|waybar]
       zarn -h | --help | --version

Without options Zarn starts in the desktop session and records which task
each 30 seconds of your time goes to. Qt&apos;s own options go to Qt (such as
-platform NAME, -display DISPLAY, -style STYLE, -session ID); any other
argument ends the program with a line that names it and status 2.

  --report          print a report of the daily history and end; it needs no
                    display and writes nothing, also while Zarn runs
  --from DATE       the report&apos;s first day (default: the last day)
  --to DATE         the report&apos;s last day (default: today)
  --by KIND         group by %2
  --host NAME       one machine&apos;s history (default: every machine together)
  --project NAME    only that project&apos;s time (projects.ini in the history
                    folder gives tasks their projects; else Uncategorised)
  --format FORMAT   text (default), csv or json
  --export          print the spans of the range (--from, --to, --host and
                    --project as the report takes them) as a timesheet and end;
                    --format: ical (iCalendar events), timewarrior (the JSON of
                    timew export), csv or json (a span a line or an object)
  --status          one line on what the running Zarn records now, and today&apos;s
                    total; status 3 when none runs. --format: text (default),
                    json, or waybar (a custom module&apos;s JSON)
  -h, --help        show this text and end
  --version         show the version and end
</source>
        <translation>Aufruf: zarn [Optionen von Qt]
       zarn --report [--from JJJJ-MM-TT] [--to JJJJ-MM-TT] [--by %1]
                     [--host NAME] [--project NAME] [--format text|csv|json]
       zarn --export --format %3 [--from JJJJ-MM-TT]
                     [--to JJJJ-MM-TT] [--host NAME] [--project NAME]
       zarn --status [--format text|json|waybar]
       zarn -h | --help | --version

Ohne Optionen startet Zarn in der Desktop-Sitzung und hält fest, welcher
Aufgabe jede halbe Minute Ihrer Zeit gilt. Die Optionen von Qt gehen an Qt
(etwa -platform NAME, -display DISPLAY, -style STIL, -session ID); jedes
andere Argument beendet das Programm mit einer Zeile, die es nennt, und
Status 2.

  --report          einen Bericht aus der täglichen Historie ausgeben und
                    enden; braucht keinen Bildschirm und schreibt nichts, auch
                    während Zarn läuft
  --from DATUM      der erste Tag des Berichts (Vorgabe: der letzte Tag)
  --to DATUM        der letzte Tag des Berichts (Vorgabe: heute)
  --by ART          gruppieren nach %2
  --host NAME       die Historie eines Rechners (Vorgabe: alle zusammen)
  --project NAME    nur die Zeit dieses Projekts (projects.ini im Ordner der
                    Historie gibt den Aufgaben ihre Projekte; sonst
                    Uncategorised)
  --format FORMAT   text (Vorgabe), csv oder json
  --export          die Abschnitte des Zeitraums (--from, --to, --host und
                    --project wie beim Bericht) als Stundenzettel ausgeben und
                    enden; --format: ical (iCalendar-Termine), timewarrior (das
                    JSON von timew export), csv oder json (ein Abschnitt je
                    Zeile oder Objekt)
  --status          eine Zeile dazu, was das laufende Zarn gerade erfasst, und
                    die Summe von heute; Status 3, wenn keines läuft.
                    --format: text (Vorgabe), json oder waybar (das JSON eines
                    eigenen Moduls)
  -h, --help        diesen Text zeigen und enden
  --version         die Version zeigen und enden
</translation>
    </message>
    <message>
        <source>%1 goes with --report, --export or --status</source>
        <translation>%1 gehört zu --report, --export oder --status</translation>
    </message>
    <message>
        <source>%1 goes with --report or --export</source>
        <translation>%1 gehört zu --report oder --export</translation>
    </message>
    <message>
        <source>--export needs --format %1</source>
        <translation>--export braucht --format %1</translation>
    </message>
    <message>
        <source>--format with --export takes %1, not &quot;%2&quot;</source>
        <translation>--format nimmt mit --export %1, nicht „%2“</translation>
    </message>
    <message>
        <source>the history folder %1 ([history] folder in zarn.ini) is not there; the export holds none of it</source>
        <translation>der Ordner der Historie %1 ([history] folder in zarn.ini) ist nicht da; der Export enthält nichts davon</translation>
    </message>
    <message>
        <source>the history folder %1 does not answer; the export holds only this machine&apos;s own journal</source>
        <translation>der Ordner der Historie %1 antwortet nicht; der Export enthält nur das eigene Journal dieses Rechners</translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>Delete</source>
        <translation>Löschen:</translation>
    </message>
    <message>
        <source>from Zarn log?</source>
        <translation>aus dem Log von Zarn entfernen?</translation>
    </message>
    <message>
        <source>Zarn Database Management</source>
        <translation>Zarn – Datenbankverwaltung</translation>
    </message>
    <message>
        <source>%1 is already on Exclusions list</source>
        <translation>%1 steht schon auf der Ausschlussliste</translation>
    </message>
    <message>
        <source>Exclude tasks done using</source>
        <translation>Aufgaben mit diesem Programm</translation>
    </message>
    <message>
        <source>from Zarn monitoring?</source>
        <translation>von der Erfassung durch Zarn ausschließen?</translation>
    </message>
    <message>
        <source>Zarn Configuration</source>
        <translation>Zarn – Einstellungen</translation>
    </message>
    <message>
        <source>Maximum number of exclusions already in operation</source>
        <translation>Die höchste Zahl an Ausschlüssen ist schon erreicht</translation>
    </message>
    <message>
        <source>Remove Excluded tasks from database</source>
        <translation>Ausgeschlossene Aufgaben aus der Datenbank entfernen?</translation>
    </message>
    <message>
        <source>Zarn Exclusion</source>
        <translation>Zarn – Ausschluss</translation>
    </message>
    <message>
        <source>Remove tasks of duration less than%1 minutes?</source>
        <translation>Aufgaben mit einer Dauer unter%1 Minuten entfernen?</translation>
    </message>
</context>
<context>
    <name>DataPlace</name>
    <message>
        <source>The log stays in %1: %2 holds files of a log too. Move one of them away to have the log moved there.</source>
        <translation>Das Log bleibt in %1: auch %2 enthält Dateien eines Logs. Räumen Sie eines davon weg, damit das Log dorthin umzieht.</translation>
    </message>
    <message>
        <source>The log stays in %1: it could not be moved to %2 (%3: %4). The next start tries again.</source>
        <translation>Das Log bleibt in %1: es ließ sich nicht nach %2 verschieben (%3: %4). Der nächste Start versucht es wieder.</translation>
    </message>
    <message>
        <source>The log has moved from %1 to %2, but the old files could not be removed (%3: %4). The next start tries again.</source>
        <translation>Das Log ist von %1 nach %2 umgezogen, aber die alten Dateien ließen sich nicht entfernen (%3: %4). Der nächste Start versucht es wieder.</translation>
    </message>
    <message>
        <source>Your log, its backup, error log, archive and history have moved from %1 to %2, where Zarn keeps them from now on.</source>
        <translation>Ihr Log, seine Kopie, das Fehlerlog, das Archiv und die Historie sind von %1 nach %2 umgezogen, wo Zarn sie von nun an aufbewahrt.</translation>
    </message>
</context>
<context>
    <name>Desktop</name>
    <message>
        <source>Zarn needs a graphical desktop session: neither DISPLAY nor WAYLAND_DISPLAY is set.</source>
        <translation>Zarn braucht eine grafische Desktop-Sitzung: weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt.</translation>
    </message>
    <message>
        <source>Zarn needs a graphical desktop session: DISPLAY is not set.</source>
        <translation>Zarn braucht eine grafische Desktop-Sitzung: DISPLAY ist nicht gesetzt.</translation>
    </message>
    <message>
        <source>%1; but %2</source>
        <translation>%1; aber %2</translation>
    </message>
</context>
<context>
    <name>DumpState</name>
    <message>
        <source>String problem again</source>
        <translation>Wieder ein Problem mit Texten</translation>
    </message>
</context>
<context>
    <name>Duration</name>
    <message>
        <source>%1 hr</source>
        <translation>%1 Std.</translation>
    </message>
    <message>
        <source>%1 hrs</source>
        <translation>%1 Std.</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 Min.</translation>
    </message>
    <message>
        <source>%1 mins</source>
        <translation>%1 Min.</translation>
    </message>
</context>
<context>
    <name>ErrorLog</name>
    <message>
        <source>Zarn does not write to the error log %1: %2.</source>
        <translation>Zarn schreibt nicht in das Fehlerlog %1: %2.</translation>
    </message>
    <message>
        <source>Its lines go to %1 instead.</source>
        <translation>Seine Zeilen gehen stattdessen nach %1.</translation>
    </message>
</context>
<context>
    <name>FileIO</name>
    <message>
        <source>belongs to another user</source>
        <translation>einem anderen Benutzer gehört</translation>
    </message>
    <message>
        <source>is in a folder that others can write</source>
        <translation>in einem Ordner liegt, in den andere schreiben können</translation>
    </message>
    <message>
        <source>%1; Zarn follows only a link of your own in a folder that no one else can write</source>
        <translation>%1; Zarn folgt nur einem eigenen Link in einem Ordner, in den sonst niemand schreiben kann</translation>
    </message>
    <message>
        <source>it is a symbolic link that %1</source>
        <translation>es ist ein symbolischer Link, der %1</translation>
    </message>
    <message>
        <source>it leads through the symbolic link %1, which %2</source>
        <translation>der Weg führt durch den symbolischen Link %1, der %2</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>it is a symbolic link, which Zarn does not follow there</source>
        <translation>es ist ein symbolischer Link, dem Zarn dort nicht folgt</translation>
    </message>
</context>
<context>
    <name>GridForm</name>
    <message>
        <source>Application
path/program</source>
        <translation>Anwendung
Pfad/Programm</translation>
    </message>
    <message>
        <source>
Main task title</source>
        <translation>
Titel der Aufgabe</translation>
    </message>
    <message>
        <source>
Child window title</source>
        <translation>
Titel des Unterfensters</translation>
    </message>
    <message>
        <source>Date/time
Started</source>
        <translation>Datum/Zeit
Begonnen</translation>
    </message>
    <message>
        <source>Time
in use</source>
        <translation>Zeit
genutzt</translation>
    </message>
    <message>
        <source>Log not saved: %1</source>
        <translation>Log nicht gespeichert: %1</translation>
    </message>
    <message>
        <source>%1 minute ago</source>
        <translation>vor %1 Minute</translation>
    </message>
    <message>
        <source>%1 minutes ago</source>
        <translation>vor %1 Minuten</translation>
    </message>
    <message>
        <source>Log last saved %1</source>
        <translation>Log gespeichert %1</translation>
    </message>
    <message>
        <source>Zarn started %1</source>
        <translation>Zarn gestartet %1</translation>
    </message>
    <message>
        <source>Zarn could not write the log file %1: %2.</source>
        <translation>Zarn konnte die Logdatei %1 nicht schreiben: %2.</translation>
    </message>
    <message>
        <source>It was last saved at %1.</source>
        <translation>Sie wurde zuletzt um %1 gespeichert.</translation>
    </message>
    <message>
        <source>It has not been saved since Zarn started at %1.</source>
        <translation>Sie wurde nicht mehr gespeichert, seit Zarn um %1 startete.</translation>
    </message>
    <message>
        <source>Zarn</source>
        <translation>Zarn</translation>
    </message>
    <message>
        <source>S&amp;ort</source>
        <translation>&amp;Ordne</translation>
    </message>
    <message>
        <source>S&amp;uspend</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Reload logfile</source>
        <translation>Logdatei neu &amp;laden</translation>
    </message>
    <message>
        <source>Co&amp;mpact database</source>
        <translation>Datenbank &amp;verdichten</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Drucken...</translation>
    </message>
    <message>
        <source>Rep&amp;orts...</source>
        <translation>Beri&amp;chte...</translation>
    </message>
    <message>
        <source>Pro&amp;jects...</source>
        <translation>Pro&amp;jekte...</translation>
    </message>
    <message>
        <source>&amp;Preferences</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Task Management</source>
        <translation>&amp;Aufgaben</translation>
    </message>
    <message>
        <source>&amp;Delete task</source>
        <translation>Aufgabe &amp;löschen</translation>
    </message>
    <message>
        <source>Exclude this task</source>
        <translation>Diese Aufgabe ausschließen</translation>
    </message>
    <message>
        <source>&amp;Assign to project...</source>
        <translation>Einem Projekt &amp;zuordnen...</translation>
    </message>
    <message>
        <source>&amp;Consolidate...</source>
        <translation>Zusa&amp;mmenführen...</translation>
    </message>
    <message>
        <source>by &amp;hand</source>
        <translation>von &amp;Hand</translation>
    </message>
    <message>
        <source>by &amp;task title</source>
        <translation>nach &amp;Titel der Aufgabe</translation>
    </message>
    <message>
        <source>by &amp;Application</source>
        <translation>nach &amp;Anwendung</translation>
    </message>
    <message>
        <source>Reload from last save</source>
        <translation>Letzten Stand neu laden</translation>
    </message>
    <message>
        <source>About Zarn...</source>
        <translation>Über Zarn...</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Unsorted</source>
        <translation>Unsortiert</translation>
    </message>
    <message>
        <source>Semi-sorted</source>
        <translation>Teils sortiert</translation>
    </message>
    <message>
        <source>Sorted</source>
        <translation>Sortiert</translation>
    </message>
    <message>
        <source>%1 task in database</source>
        <translation>%1 Aufgabe in der Datenbank</translation>
    </message>
    <message>
        <source>%1 tasks in database</source>
        <translation>%1 Aufgaben in der Datenbank</translation>
    </message>
    <message>
        <source>&amp;Wake up</source>
        <translation>&amp;Fortsetzen</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Aufgaben</translation>
    </message>
    <message>
        <source>The task database, a row a task: its program, main task title, child window title, when it started and the time in use. Delete deletes the selected task, Ctrl+Delete excludes its program</source>
        <translation>Die Datenbank der Aufgaben, eine Zeile je Aufgabe: ihr Programm, der Titel der Aufgabe, der Titel des Unterfensters, ihr Beginn und die genutzte Zeit. Entf löscht die gewählte Aufgabe, Ctrl+Entf schließt ihr Programm aus</translation>
    </message>
    <message>
        <source>Time a&amp;way...</source>
        <translation>Ab&amp;wesenheit...</translation>
    </message>
    <message>
        <source>Clock: recording suspended</source>
        <translation>Uhr: Erfassung pausiert</translation>
    </message>
    <message>
        <source>Clock: recording</source>
        <translation>Uhr: Erfassung läuft</translation>
    </message>
    <message>
        <source>Nothing is recorded until Wake up (Ctrl+U)</source>
        <translation>Bis „Fortsetzen“ (Ctrl+U) wird nichts erfasst</translation>
    </message>
    <message>
        <source>The time of the window you work in is recorded; Suspend (Ctrl+U) pauses it</source>
        <translation>Die Zeit des Fensters, in dem Sie arbeiten, wird erfasst; „Pause“ (Ctrl+U) hält sie an</translation>
    </message>
</context>
<context>
    <name>GridInput</name>
    <message>
        <source>Time for:</source>
        <translation>Die Zeit von:</translation>
    </message>
    <message>
        <source>will be added to the next entry you click on</source>
        <translation>kommt zum nächsten Eintrag, den Sie anklicken</translation>
    </message>
    <message>
        <source>Database Consolidation</source>
        <translation>Datenbank zusammenführen</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Die Zeit von</translation>
    </message>
    <message>
        <source>to</source>
        <translation>zu</translation>
    </message>
    <message>
        <source>Can&apos;t Consolidate an entry with itself</source>
        <translation>Ein Eintrag kann nicht mit sich selbst zusammengeführt werden</translation>
    </message>
</context>
<context>
    <name>History</name>
    <message>
        <source>The history folder holds a symbolic link, %1, that Zarn does not follow: it writes nothing through it.</source>
        <translation>Der Ordner der Historie enthält einen symbolischen Link, %1, dem Zarn nicht folgt: Zarn schreibt nichts durch ihn.</translation>
    </message>
    <message>
        <source>The history&apos;s folder %1 belongs to another machine: this machine writes its history under %2.</source>
        <translation>Der Ordner der Historie %1 gehört einem anderen Rechner: dieser Rechner schreibt seine Historie unter %2.</translation>
    </message>
    <message>
        <source>History waiting in %1: %2: %3</source>
        <translation>Historie wartet in %1: %2: %3</translation>
    </message>
    <message>
        <source>Zarn could not write the history to %1: %2. It waits in %3 and goes there once it can.</source>
        <translation>Zarn konnte die Historie nicht nach %1 schreiben: %2. Sie wartet in %3 und geht dorthin, sobald es geht.</translation>
    </message>
    <message>
        <source>Zarn cannot write its journal in %1: %2.</source>
        <translation>Zarn kann sein Journal nicht in %1 schreiben: %2.</translation>
    </message>
    <message>
        <source>History waiting in %1: %2 does not answer</source>
        <translation>Historie wartet in %1: %2 antwortet nicht</translation>
    </message>
    <message>
        <source>The history folder %1 does not answer: the history waits in %2 and goes there once it can.</source>
        <translation>Der Ordner der Historie %1 antwortet nicht: die Historie wartet in %2 und geht dorthin, sobald es geht.</translation>
    </message>
    <message>
        <source>Zarn could not write its journal in %1: %2.</source>
        <translation>Zarn konnte sein Journal nicht in %1 schreiben: %2.</translation>
    </message>
    <message>
        <source>The history folder %1 did not answer: the history waits in %2 for the next start.</source>
        <translation>Der Ordner der Historie %1 hat nicht geantwortet: die Historie wartet in %2 auf den nächsten Start.</translation>
    </message>
</context>
<context>
    <name>LogFile</name>
    <message>
        <source>The log file %1 ends inside an entry.</source>
        <translation>Die Logdatei %1 endet mitten in einem Eintrag.</translation>
    </message>
    <message>
        <source>Zarn could not read the log file %1.</source>
        <translation>Zarn konnte die Logdatei %1 nicht lesen.</translation>
    </message>
    <message>
        <source>ERROR 68: Drive %1: not available.</source>
        <translation>FEHLER 68: Laufwerk %1: nicht verfügbar.</translation>
    </message>
    <message>
        <source>ERROR 76: That path doesn&apos;t exist.%1</source>
        <translation>FEHLER 76: Diesen Pfad gibt es nicht.%1</translation>
    </message>
</context>
<context>
    <name>Printer</name>
    <message>
        <source>No printer is installed; the printout was saved as<byte value="xd"/>
%1</source>
        <translation>Es ist kein Drucker eingerichtet; der Ausdruck wurde gespeichert als<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; could not start a new page.</source>
        <translation>Der Drucker „%1“ konnte keine neue Seite beginnen.</translation>
    </message>
    <message>
        <source>The printout could not be saved as<byte value="xd"/>
%1<byte value="xd"/>
(error %2).</source>
        <translation>Der Ausdruck ließ sich nicht speichern als<byte value="xd"/>
%1<byte value="xd"/>
(Fehler %2).</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; could not start the printout.</source>
        <translation>Der Drucker „%1“ konnte den Ausdruck nicht beginnen.</translation>
    </message>
    <message>
        <source>The printout could not be started.</source>
        <translation>Der Ausdruck ließ sich nicht beginnen.</translation>
    </message>
    <message>
        <source>The printout could not be finished.</source>
        <translation>Der Ausdruck ließ sich nicht abschließen.</translation>
    </message>
    <message>
        <source>The printer &quot;%1&quot; did not take the printout:<byte value="xd"/>
%2</source>
        <translation>Der Drucker „%1“ hat den Ausdruck nicht angenommen:<byte value="xd"/>
%2</translation>
    </message>
</context>
<context>
    <name>Printing</name>
    <message>
        <source>Zarn Database</source>
        <translation>Zarn-Datenbank</translation>
    </message>
    <message>
        <source>Zarn Report</source>
        <translation>Zarn-Bericht</translation>
    </message>
    <message>
        <source>No time recorded.</source>
        <translation>Keine Zeit erfasst.</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Summe</translation>
    </message>
    <message>
        <source>Print copy of your Zarn database?</source>
        <translation>Eine Kopie Ihrer Zarn-Datenbank drucken?</translation>
    </message>
</context>
<context>
    <name>ProgramStart</name>
    <message>
        <source>Zarn already running</source>
        <translation>Zarn läuft schon</translation>
    </message>
    <message>
        <source>Exclude this task	Ctrl+Del</source>
        <translation>Diese Aufgabe ausschließen	Ctrl+Del</translation>
    </message>
</context>
<context>
    <name>ProjectRules</name>
    <message>
        <source>program file</source>
        <translation>Programmdatei</translation>
    </message>
    <message>
        <source>main title</source>
        <translation>Haupttitel</translation>
    </message>
    <message>
        <source>child title</source>
        <translation>Untertitel</translation>
    </message>
    <message>
        <source>machine</source>
        <translation>Rechner</translation>
    </message>
    <message>
        <source>line %1 ([%2]): </source>
        <translation>Zeile %1 ([%2]): </translation>
    </message>
    <message>
        <source>the pattern passes %1 characters</source>
        <translation>das Muster ist länger als %1 Zeichen</translation>
    </message>
    <message>
        <source>the expression %1 cannot be used: %2 at character %3</source>
        <translation>der Ausdruck %1 ist unbrauchbar: %2 bei Zeichen %3</translation>
    </message>
    <message>
        <source>%1 is given twice</source>
        <translation>%1 steht zweimal da</translation>
    </message>
    <message>
        <source>the action %1 is none of redact and ignore</source>
        <translation>die Aktion %1 ist weder redact noch ignore</translation>
    </message>
    <message>
        <source>no rule has a key %1</source>
        <translation>keine Regel hat einen Schlüssel %1</translation>
    </message>
    <message>
        <source>the file passes 1 MiB: only its first 1 MiB is read</source>
        <translation>die Datei ist größer als 1 MiB: nur ihr erstes MiB wird gelesen</translation>
    </message>
    <message>
        <source>%1; the rule is passed over</source>
        <translation>%1; die Regel wird übergangen</translation>
    </message>
    <message>
        <source>the project has no name</source>
        <translation>das Projekt hat keinen Namen</translation>
    </message>
    <message>
        <source>line %1: outside any [project] section; passed over</source>
        <translation>Zeile %1: außerhalb jedes Abschnitts [Projekt]; übergangen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no key = value</source>
        <translation>„%1“ ist kein Schlüssel = Wert</translation>
    </message>
    <message>
        <source>more than %1 rules: the rest are passed over</source>
        <translation>mehr als %1 Regeln: der Rest wird übergangen</translation>
    </message>
    <message>
        <source>the expression on the %1 passed its bound of matching work; passed over</source>
        <translation>der Ausdruck für das Feld „%1“ hat seine Grenze an Suchaufwand überschritten; übergangen</translation>
    </message>
</context>
<context>
    <name>ProjectsWindow</name>
    <message>
        <source>rule %1 [%2]</source>
        <translation>Regel %1 [%2]</translation>
    </message>
    <message>
        <source>Zarn Projects</source>
        <translation>Zarn – Projekte</translation>
    </message>
    <message>
        <source>Rules</source>
        <translation>Regeln</translation>
    </message>
    <message>
        <source>The rules in the order they are tried; the first that matches a task gives its project</source>
        <translation>Die Regeln in der Reihenfolge, in der sie geprüft werden; die erste, die zu einer Aufgabe passt, gibt ihr Projekt</translation>
    </message>
    <message>
        <source>&amp;Add rule</source>
        <translation>Regel &amp;hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>Move &amp;up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>Move do&amp;wn</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>One [project] section a rule; keys program, title, child, host (wildcards, or re: and an expression), tags, action = redact or ignore</source>
        <translation>Ein Abschnitt [Projekt] je Regel; Schlüssel program, title, child, host (Platzhalter, oder re: und ein Ausdruck), tags, action = redact oder ignore</translation>
    </message>
    <message>
        <source>Tasks the rule matches</source>
        <translation>Aufgaben, zu denen die Regel passt</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>Rechner</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Child</source>
        <translation>Unterfenster</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Taken</source>
        <translation>Vergeben</translation>
    </message>
    <message>
        <source>Uncategorised tasks</source>
        <translation>Aufgaben ohne Projekt</translation>
    </message>
    <message>
        <source>Enter or the row&apos;s New rule button makes a rule from the task</source>
        <translation>Die Eingabetaste oder der Knopf „Neue Regel“ der Zeile macht aus der Aufgabe eine Regel</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>The history folder is out of reach: these are the rules last read, and they cannot be saved until it is back.</source>
        <translation>Der Ordner der Historie ist nicht erreichbar: dies sind die zuletzt gelesenen Regeln, und sie lassen sich erst speichern, wenn er wieder da ist.</translation>
    </message>
    <message>
        <source>projects.ini could not be read: %1.</source>
        <translation>projects.ini konnte nicht gelesen werden: %1.</translation>
    </message>
    <message>
        <source>The history folder %1 does not answer: the tasks shown are this machine&apos;s alone.</source>
        <translation>Der Ordner der Historie %1 antwortet nicht: die gezeigten Aufgaben sind nur die dieses Rechners.</translation>
    </message>
    <message>
        <source>Not used: %1</source>
        <translation>Nicht benutzt: %1</translation>
    </message>
    <message>
        <source>Put the cursor in a rule that can be used to see the tasks of the last 7 days it matches.</source>
        <translation>Setzen Sie den Cursor in eine brauchbare Regel, um die Aufgaben der letzten 7 Tage zu sehen, zu denen sie passt.</translation>
    </message>
    <message>
        <source>taken by rule %1</source>
        <translation>vergeben an Regel %1</translation>
    </message>
    <message>
        <source>%1 takes %2 tasks of the last 7 days, %3</source>
        <translation>%1 erhält %2 Aufgaben der letzten 7 Tage, %3</translation>
    </message>
    <message>
        <source>; an earlier rule takes %1 more it matches</source>
        <translation>; eine frühere Regel erhält %1 weitere, zu denen sie passt</translation>
    </message>
    <message>
        <source> (the %1 largest shown)</source>
        <translation> (die %1 größten gezeigt)</translation>
    </message>
    <message>
        <source>New rule</source>
        <translation>Neue Regel</translation>
    </message>
    <message>
        <source>New rule from %1 %2</source>
        <translation>Neue Regel aus %1 %2</translation>
    </message>
    <message>
        <source>New project</source>
        <translation>Neues Projekt</translation>
    </message>
    <message>
        <source>projects.ini was changed since it was read, by hand or by another machine: it is read again. Your edits are one Undo (Ctrl+Z) away in the text.</source>
        <translation>projects.ini wurde seit dem Lesen geändert, von Hand oder von einem anderen Rechner: die Datei wird neu gelesen. Ihre Änderungen sind im Text ein Rückgängig (Ctrl+Z) entfernt.</translation>
    </message>
    <message>
        <source>projects.ini could not be saved: %1.</source>
        <translation>projects.ini konnte nicht gespeichert werden: %1.</translation>
    </message>
    <message>
        <source>Saved.</source>
        <translation>Gespeichert.</translation>
    </message>
    <message>
        <source>U&amp;ncategorised tasks of the last 7 days, the most time first:</source>
        <translation>Aufgaben ohne &amp;Projekt aus den letzten 7 Tagen, die mit der meisten Zeit zuerst:</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Schl&amp;ießen</translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>Task</source>
        <translation>Aufgabe</translation>
    </message>
    <message>
        <source>Main title</source>
        <translation>Haupttitel</translation>
    </message>
    <message>
        <source>Child title</source>
        <translation>Untertitel</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Span</source>
        <translation>Abschnitt</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>Rechner</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Schlagwort</translation>
    </message>
    <message>
        <source>%1 damaged line</source>
        <translation>%1 beschädigte Zeile</translation>
    </message>
    <message>
        <source>%1 damaged lines</source>
        <translation>%1 beschädigte Zeilen</translation>
    </message>
    <message>
        <source>%1 repeated line</source>
        <translation>%1 wiederholte Zeile</translation>
    </message>
    <message>
        <source>%1 repeated lines</source>
        <translation>%1 wiederholte Zeilen</translation>
    </message>
    <message>
        <source>%1 line past a day&apos;s 25 hours</source>
        <translation>%1 Zeile jenseits der 25 Stunden eines Tages</translation>
    </message>
    <message>
        <source>%1 lines past a day&apos;s 25 hours</source>
        <translation>%1 Zeilen jenseits der 25 Stunden eines Tages</translation>
    </message>
    <message>
        <source>%1 line dated after today</source>
        <translation>%1 Zeile mit einem Datum nach heute</translation>
    </message>
    <message>
        <source>%1 lines dated after today</source>
        <translation>%1 Zeilen mit einem Datum nach heute</translation>
    </message>
    <message>
        <source>Skipped: %1.</source>
        <translation>Übersprungen: %1.</translation>
    </message>
    <message>
        <source>Read only the first %1 MiB of %2.</source>
        <translation>Nur die ersten %1 MiB von %2 gelesen.</translation>
    </message>
    <message>
        <source>Not read: %1.</source>
        <translation>Nicht gelesen: %1.</translation>
    </message>
    <message>
        <source>A span with several tags counts under each: the rows add up to more than the total.</source>
        <translation>Ein Abschnitt mit mehreren Schlagwörtern zählt unter jedem: die Zeilen ergeben zusammen mehr als die Summe.</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
</context>
<context>
    <name>ReportChart</name>
    <message>
        <source>Other projects</source>
        <translation>Andere Projekte</translation>
    </message>
    <message>
        <source>Other programs</source>
        <translation>Andere Programme</translation>
    </message>
    <message>
        <source>No time recorded</source>
        <translation>Keine Zeit erfasst</translation>
    </message>
    <message>
        <source>Chart of the days</source>
        <translation>Diagramm der Tage</translation>
    </message>
    <message>
        <source>No days to show</source>
        <translation>Keine Tage zu zeigen</translation>
    </message>
    <message>
        <source>No time recorded from %1 to %2</source>
        <translation>Keine Zeit erfasst von %1 bis %2</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>The time of each day from %1 to %2, stacked: %3. Total %4; the longest day %5 with %6.</source>
        <translation>Die Zeit jedes Tages von %1 bis %2, gestapelt: %3. Summe %4; der längste Tag %5 mit %6.</translation>
    </message>
</context>
<context>
    <name>ReportsWindow</name>
    <message>
        <source>Today</source>
        <translation>Heute</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Gestern</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>Diese Woche</translation>
    </message>
    <message>
        <source>Last week</source>
        <translation>Letzte Woche</translation>
    </message>
    <message>
        <source>This month</source>
        <translation>Dieser Monat</translation>
    </message>
    <message>
        <source>Last month</source>
        <translation>Letzter Monat</translation>
    </message>
    <message>
        <source>Custom range</source>
        <translation>Eigener Zeitraum</translation>
    </message>
    <message>
        <source>Zarn Reports</source>
        <translation>Zarn – Berichte</translation>
    </message>
    <message>
        <source>All machines</source>
        <translation>Alle Rechner</translation>
    </message>
    <message>
        <source>&amp;Range:</source>
        <translation>&amp;Zeitraum:</translation>
    </message>
    <message>
        <source>&amp;Group by:</source>
        <translation>&amp;Gruppieren nach:</translation>
    </message>
    <message>
        <source>&amp;Machines:</source>
        <translation>Rec&amp;hner:</translation>
    </message>
    <message>
        <source>Rep&amp;ort</source>
        <translation>&amp;Bericht</translation>
    </message>
    <message>
        <source>T&amp;imeline</source>
        <translation>Zeit&amp;leiste</translation>
    </message>
    <message>
        <source>&amp;Export...</source>
        <translation>&amp;Exportieren...</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>Proje&amp;cts...</source>
        <translation>Pr&amp;ojekte...</translation>
    </message>
    <message>
        <source>Assign to project...</source>
        <translation>Einem Projekt zuordnen...</translation>
    </message>
    <message>
        <source>The &quot;from&quot; date %1 is after the &quot;to&quot; date %2: no report.</source>
        <translation>Das „von“-Datum %1 liegt nach dem „bis“-Datum %2: kein Bericht.</translation>
    </message>
    <message>
        <source>Total: %1</source>
        <translation>Summe: %1</translation>
    </message>
    <message>
        <source>The history folder %1 ([history] folder in zarn.ini) is not there: the report holds only this machine&apos;s own journal.</source>
        <translation>Der Ordner der Historie %1 ([history] folder in zarn.ini) ist nicht da: der Bericht enthält nur das eigene Journal dieses Rechners.</translation>
    </message>
    <message>
        <source>The history folder %1 does not answer: the report holds only this machine&apos;s own journal.</source>
        <translation>Der Ordner der Historie %1 antwortet nicht: der Bericht enthält nur das eigene Journal dieses Rechners.</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>JSON files (*.json)</source>
        <translation>JSON-Dateien (*.json)</translation>
    </message>
    <message>
        <source>Export report</source>
        <translation>Bericht exportieren</translation>
    </message>
    <message>
        <source>Zarn could not write the report %1: %2.</source>
        <translation>Zarn konnte den Bericht %1 nicht schreiben: %2.</translation>
    </message>
    <message>
        <source>&amp;from</source>
        <translation>&amp;von</translation>
    </message>
    <message>
        <source>&amp;to</source>
        <translation>b&amp;is</translation>
    </message>
    <message>
        <source>Clo&amp;se</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Project %1: sho&amp;w all</source>
        <translation>Projekt %1: alle zeige&amp;n</translation>
    </message>
    <message>
        <source>iCalendar events (*.ics)</source>
        <translation>iCalendar-Termine (*.ics)</translation>
    </message>
    <message>
        <source>Timewarrior JSON (*.json)</source>
        <translation>Timewarrior-JSON (*.json)</translation>
    </message>
    <message>
        <source>Spans as CSV (*.csv)</source>
        <translation>Abschnitte als CSV (*.csv)</translation>
    </message>
    <message>
        <source>Spans as JSON (*.json)</source>
        <translation>Abschnitte als JSON (*.json)</translation>
    </message>
</context>
<context>
    <name>Save</name>
    <message>
        <source>out of memory</source>
        <translation>kein Speicher mehr frei</translation>
    </message>
    <message>
        <source>bad file name</source>
        <translation>ungültiger Dateiname</translation>
    </message>
    <message>
        <source>file not found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>file already open</source>
        <translation>Datei schon geöffnet</translation>
    </message>
    <message>
        <source>device I/O error</source>
        <translation>Ein-/Ausgabefehler des Geräts</translation>
    </message>
    <message>
        <source>file already exists</source>
        <translation>Datei gibt es schon</translation>
    </message>
    <message>
        <source>disk full</source>
        <translation>Datenträger voll</translation>
    </message>
    <message>
        <source>drive not available</source>
        <translation>Laufwerk nicht verfügbar</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>path/file access error</source>
        <translation>Fehler beim Zugriff auf Pfad/Datei</translation>
    </message>
    <message>
        <source>path not found</source>
        <translation>Pfad nicht gefunden</translation>
    </message>
    <message>
        <source>Zarn could not write the autosave file %1: %2.</source>
        <translation>Zarn konnte die Sicherungsdatei %1 nicht schreiben: %2.</translation>
    </message>
    <message>
        <source>Zarn could not write the log file %1: %2.</source>
        <translation>Zarn konnte die Logdatei %1 nicht schreiben: %2.</translation>
    </message>
    <message>
        <source>Zarn keeps its autosave file, and the next start recovers the database from it.</source>
        <translation>Zarn behält seine Sicherungsdatei, und der nächste Start stellt die Datenbank daraus wieder her.</translation>
    </message>
    <message>
        <source>The database stays in memory. Zarn says this again only after an autosave has worked.</source>
        <translation>Die Datenbank bleibt im Speicher. Zarn sagt dies erst wieder, nachdem eine Sicherung gelungen ist.</translation>
    </message>
    <message>
        <source>The database stays in memory, and the log file keeps its last saved state.</source>
        <translation>Die Datenbank bleibt im Speicher, und die Logdatei behält ihren zuletzt gespeicherten Stand.</translation>
    </message>
    <message>
        <source>Saving Zarn logfile</source>
        <translation>Zarn speichert die Logdatei</translation>
    </message>
    <message>
        <source>Zarn could not save the database: the work since the last save is lost.</source>
        <translation>Zarn konnte die Datenbank nicht speichern: die Arbeit seit dem letzten Speichern ist verloren.</translation>
    </message>
    <message>
        <source>The log file %1: %2.</source>
        <translation>Die Logdatei %1: %2.</translation>
    </message>
    <message>
        <source>No autosave file could be made in %1.</source>
        <translation>In %1 ließ sich keine Sicherungsdatei anlegen.</translation>
    </message>
    <message>
        <source>The autosave file %1: %2.</source>
        <translation>Die Sicherungsdatei %1: %2.</translation>
    </message>
    <message>
        <source>Zarn could not read the log file %1.</source>
        <translation>Zarn konnte die Logdatei %1 nicht lesen.</translation>
    </message>
    <message>
        <source>The database in memory did not come from the log file %1.</source>
        <translation>Die Datenbank im Speicher stammt nicht aus der Logdatei %1.</translation>
    </message>
    <message>
        <source>The log&apos;s directory %1 is not there: Zarn saved the log as %2 and keeps it there from now on.</source>
        <translation>Den Ordner des Logs %1 gibt es nicht: Zarn hat das Log als %2 gespeichert und behält es von nun an dort.</translation>
    </message>
    <message>
        <source>Making backup of logfile</source>
        <translation>Zarn legt eine Kopie der Logdatei an</translation>
    </message>
    <message>
        <source>It is kept as %1.</source>
        <translation>Sie wird als %1 aufbewahrt.</translation>
    </message>
    <message>
        <source>It is kept as %1, and a new log file begins.</source>
        <translation>Sie wird als %1 aufbewahrt, und eine neue Logdatei beginnt.</translation>
    </message>
    <message>
        <source>Zarn could not write the settings file %1: %2.</source>
        <translation>Zarn konnte die Einstellungsdatei %1 nicht schreiben: %2.</translation>
    </message>
    <message>
        <source>The autosave file %1 works all the same: after a crash the next start finds it.</source>
        <translation>Die Sicherungsdatei %1 wirkt trotzdem: nach einem Absturz findet der nächste Start sie.</translation>
    </message>
</context>
<context>
    <name>Sorting</name>
    <message>
        <source>Shortest</source>
        <translation>Kürzeste</translation>
    </message>
    <message>
        <source>Longest</source>
        <translation>Längste</translation>
    </message>
    <message>
        <source>Oldest</source>
        <translation>Älteste</translation>
    </message>
    <message>
        <source>Newest</source>
        <translation>Neueste</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>Anwendung</translation>
    </message>
    <message>
        <source>Task title</source>
        <translation>Titel der Aufgabe</translation>
    </message>
</context>
<context>
    <name>SplitDialog</name>
    <message>
        <source>Split the span</source>
        <translation>Abschnitt teilen</translation>
    </message>
    <message>
        <source>Split &amp;at:</source>
        <translation>Teilen &amp;bei:</translation>
    </message>
</context>
<context>
    <name>Startup</name>
    <message>
        <source>Continue</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>About Zarn</source>
        <translation>Über Zarn</translation>
    </message>
</context>
<context>
    <name>StatusQuery</name>
    <message>
        <source>Zarn is not running (no session bus)</source>
        <translation>Zarn läuft nicht (kein Sitzungsbus)</translation>
    </message>
    <message>
        <source>Zarn is not running (the session bus cannot be reached: %1)</source>
        <translation>Zarn läuft nicht (der Sitzungsbus ist nicht erreichbar: %1)</translation>
    </message>
    <message>
        <source>Zarn is not running</source>
        <translation>Zarn läuft nicht</translation>
    </message>
    <message>
        <source>Zarn does not answer on the session bus: %1</source>
        <translation>Zarn antwortet nicht auf dem Sitzungsbus: %1</translation>
    </message>
</context>
<context>
    <name>TaskDialog</name>
    <message>
        <source>(as typed below)</source>
        <translation>(wie unten eingegeben)</translation>
    </message>
    <message>
        <source>&amp;Pick a task:</source>
        <translation>Aufgabe &amp;wählen:</translation>
    </message>
    <message>
        <source>P&amp;rogram:</source>
        <translation>P&amp;rogramm:</translation>
    </message>
    <message>
        <source>&amp;Main title:</source>
        <translation>&amp;Haupttitel:</translation>
    </message>
    <message>
        <source>&amp;From:</source>
        <translation>&amp;Von:</translation>
    </message>
    <message>
        <source>&amp;To:</source>
        <translation>&amp;Bis:</translation>
    </message>
    <message>
        <source>C&amp;hild title:</source>
        <translation>&amp;Untertitel:</translation>
    </message>
</context>
<context>
    <name>Timeline</name>
    <message>
        <source>%1 span</source>
        <translation>%1 Abschnitt</translation>
    </message>
    <message>
        <source>%1 spans</source>
        <translation>%1 Abschnitte</translation>
    </message>
    <message>
        <source> (corrected)</source>
        <translation> (korrigiert)</translation>
    </message>
    <message>
        <source>Away</source>
        <translation>Abwesend</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Machine</source>
        <translation>Rechner</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>Main title</source>
        <translation>Haupttitel</translation>
    </message>
    <message>
        <source>Child title</source>
        <translation>Untertitel</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>No spans recorded</source>
        <translation>Keine Abschnitte erfasst</translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation>Zeitleiste</translation>
    </message>
    <message>
        <source>Spans</source>
        <translation>Abschnitte</translation>
    </message>
    <message>
        <source>&amp;Not work</source>
        <translation>&amp;Keine Arbeit</translation>
    </message>
    <message>
        <source>Sp&amp;lit...</source>
        <translation>&amp;Teilen...</translation>
    </message>
    <message>
        <source>&amp;Add time away...</source>
        <translation>Ab&amp;wesenheit hinzufügen...</translation>
    </message>
    <message>
        <source>&amp;Undo correction</source>
        <translation>Korrektur &amp;rückgängig</translation>
    </message>
    <message>
        <source>Assign to pro&amp;ject...</source>
        <translation>Einem Pro&amp;jekt zuordnen...</translation>
    </message>
    <message>
        <source>The timeline shows a month at most: choose a shorter range.</source>
        <translation>Die Zeitleiste zeigt höchstens einen Monat: wählen Sie einen kürzeren Zeitraum.</translation>
    </message>
    <message>
        <source>%1 stretch away</source>
        <translation>%1 Abwesenheit</translation>
    </message>
    <message>
        <source>%1 stretches away</source>
        <translation>%1 Abwesenheiten</translation>
    </message>
    <message>
        <source>Takes back the last correction, made %1 (Ctrl+Z)</source>
        <translation>Nimmt die letzte Korrektur vom %1 zurück (Ctrl+Z)</translation>
    </message>
    <message>
        <source>Another task for the span</source>
        <translation>Eine andere Aufgabe für den Abschnitt</translation>
    </message>
    <message>
        <source>Another task for %1</source>
        <translation>Eine andere Aufgabe für %1</translation>
    </message>
    <message>
        <source>Add time away from the computer</source>
        <translation>Zeit der Abwesenheit vom Rechner hinzufügen</translation>
    </message>
    <message>
        <source>Assign to project</source>
        <translation>Einem Projekt zuordnen</translation>
    </message>
    <message>
        <source>The project of the span:</source>
        <translation>Das Projekt des Abschnitts:</translation>
    </message>
    <message>
        <source>The project of %1:</source>
        <translation>Das Projekt von %1:</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>%1 from %2 to %3: %4 on %5, %6 of work and %7 away. The arrows move along the bars; the list of spans holds the same</source>
        <translation>%1 von %2 bis %3: %4 auf %5, %6 Arbeit und %7 abwesend. Die Pfeile bewegen sich entlang der Balken; die Liste der Abschnitte enthält dasselbe</translation>
    </message>
    <message>
        <source>%1 entry</source>
        <translation>%1 Eintrag</translation>
    </message>
    <message>
        <source>%1 entries</source>
        <translation>%1 Einträge</translation>
    </message>
    <message>
        <source>%1 machine</source>
        <translation>%1 Rechner</translation>
    </message>
    <message>
        <source>%1 machines</source>
        <translation>%1 Rechnern</translation>
    </message>
    <message>
        <source>Tas&amp;k...</source>
        <translation>&amp;Aufgabe...</translation>
    </message>
</context>
<context>
    <name>Undo</name>
    <message>
        <source>Undo task deletion</source>
        <translation>Löschen der Aufgabe rückgängig machen</translation>
    </message>
    <message>
        <source>Undo task exclusion</source>
        <translation>Ausschluss der Aufgabe rückgängig machen</translation>
    </message>
    <message>
        <source>Undo task exclusion and deletion</source>
        <translation>Ausschluss und Löschen rückgängig machen</translation>
    </message>
    <message>
        <source>Undo Compact database</source>
        <translation>Verdichten rückgängig machen</translation>
    </message>
    <message>
        <source>Undo Consolidate operation</source>
        <translation>Zusammenführen rückgängig machen</translation>
    </message>
    <message>
        <source>Undo Consolidate by task title</source>
        <translation>Zusammenführen nach Titel rückgängig machen</translation>
    </message>
    <message>
        <source>Undo Consolidate by Application</source>
        <translation>Zusammenführen nach Anwendung rückgängig machen</translation>
    </message>
    <message>
        <source>Reload from last autosave</source>
        <translation>Letzte Sicherung neu laden</translation>
    </message>
    <message>
        <source>Reload from last save</source>
        <translation>Letzten Stand neu laden</translation>
    </message>
    <message>
        <source>Undo Consolidation operation?</source>
        <translation>Zusammenführen rückgängig machen?</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Reload database from disk?</source>
        <translation>Die Datenbank neu von der Platte laden?</translation>
    </message>
    <message>
        <source>Zarn database</source>
        <translation>Zarn-Datenbank</translation>
    </message>
</context>
<context>
    <name>WindowSources</name>
    <message>
        <source>Bus name taken: no native windows</source>
        <translation>Busname belegt: keine nativen Fenster</translation>
    </message>
    <message>
        <source>Bus name taken: no panel reaches Zarn</source>
        <translation>Busname belegt: kein Panel erreicht Zarn</translation>
    </message>
    <message>
        <source>%1, through %2: every window is seen</source>
        <translation>%1, über %2: jedes Fenster ist zu sehen</translation>
    </message>
    <message>
        <source>%1, so %2 reports no window to Zarn until it lets the name go</source>
        <translation>%1, daher meldet %2 Zarn kein Fenster, bis es den Namen freigibt</translation>
    </message>
    <message>
        <source>asking %1</source>
        <translation>%1 wird gefragt</translation>
    </message>
    <message>
        <source>%1 is not on the session bus</source>
        <translation>%1 ist nicht auf dem Sitzungsbus</translation>
    </message>
    <message>
        <source>%1: %2; only programs that run through X11 (Xwayland) are seen, no native Wayland window</source>
        <translation>%1: %2; nur Programme, die über X11 (Xwayland) laufen, sind zu sehen, kein natives Wayland-Fenster</translation>
    </message>
    <message>
        <source>the setting %1 of GNOME Shell cannot be changed</source>
        <translation>die Einstellung %1 von GNOME Shell lässt sich nicht ändern</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made (error %2)</source>
        <translation>der Ordner %1 lässt sich nicht anlegen (Fehler %2)</translation>
    </message>
    <message>
        <source>%1 cannot be written (error %2: %3)</source>
        <translation>%1 lässt sich nicht schreiben (Fehler %2: %3)</translation>
    </message>
    <message>
        <source>Zarn has installed its GNOME Shell extension and turned it on. It tells Zarn which window you work in, and it works from your next login. Until then Zarn records only programs that run through X11.</source>
        <translation>Zarn hat seine Erweiterung für GNOME Shell installiert und eingeschaltet. Sie sagt Zarn, in welchem Fenster Sie arbeiten, und wirkt ab Ihrer nächsten Anmeldung. Bis dahin erfasst Zarn nur Programme, die über X11 laufen.</translation>
    </message>
    <message>
        <source>Zarn has turned its GNOME Shell extension back on: it tells Zarn which window you work in.</source>
        <translation>Zarn hat seine Erweiterung für GNOME Shell wieder eingeschaltet: sie sagt Zarn, in welchem Fenster Sie arbeiten.</translation>
    </message>
    <message>
        <source>Zarn has updated its GNOME Shell extension. GNOME Shell loads the new one from your next login; until then the one loaded at this login goes on telling Zarn which window you work in.</source>
        <translation>Zarn hat seine Erweiterung für GNOME Shell erneuert. GNOME Shell lädt die neue ab Ihrer nächsten Anmeldung; bis dahin sagt die bei dieser Anmeldung geladene Zarn weiter, in welchem Fenster Sie arbeiten.</translation>
    </message>
    <message>
        <source>Zarn&apos;s extension</source>
        <translation>die Erweiterung von Zarn</translation>
    </message>
    <message>
        <source>asking GNOME Shell about Zarn&apos;s extension</source>
        <translation>GNOME Shell wird nach der Erweiterung von Zarn gefragt</translation>
    </message>
    <message>
        <source>Zarn&apos;s extension cannot run: %1</source>
        <translation>die Erweiterung von Zarn kann nicht laufen: %1</translation>
    </message>
    <message>
        <source>Zarn&apos;s extension does not report to Zarn: %1</source>
        <translation>die Erweiterung von Zarn meldet Zarn nichts: %1</translation>
    </message>
    <message>
        <source>waiting for the next login to enable Zarn&apos;s extension</source>
        <translation>die Erweiterung von Zarn wirkt ab der nächsten Anmeldung</translation>
    </message>
    <message>
        <source>Zarn&apos;s extension is turned off, and Zarn turns it on when it starts</source>
        <translation>die Erweiterung von Zarn ist ausgeschaltet, und Zarn schaltet sie bei seinem Start ein</translation>
    </message>
    <message>
        <source>Zarn&apos;s extension is turned off</source>
        <translation>die Erweiterung von Zarn ist ausgeschaltet</translation>
    </message>
    <message>
        <source>extensions of your own are turned off in GNOME Shell</source>
        <translation>eigene Erweiterungen sind in GNOME Shell ausgeschaltet</translation>
    </message>
    <message>
        <source>it does not declare GNOME Shell %1 as one it serves</source>
        <translation>sie nennt GNOME Shell %1 nicht als eine Version, für die sie gedacht ist</translation>
    </message>
    <message>
        <source>GNOME Shell reports an error in it: %1</source>
        <translation>GNOME Shell meldet einen Fehler in ihr: %1</translation>
    </message>
    <message>
        <source>Zarn&apos;s KWin script</source>
        <translation>das KWin-Skript von Zarn</translation>
    </message>
    <message>
        <source>Zarn&apos;s KWin script cannot run: %1</source>
        <translation>das KWin-Skript von Zarn kann nicht laufen: %1</translation>
    </message>
    <message>
        <source>starting Zarn&apos;s KWin script</source>
        <translation>das KWin-Skript von Zarn wird gestartet</translation>
    </message>
    <message>
        <source>its file cannot be written (%1)</source>
        <translation>seine Datei lässt sich nicht schreiben (%1)</translation>
    </message>
    <message>
        <source>KWin did not load it (%1)</source>
        <translation>KWin hat es nicht geladen (%1)</translation>
    </message>
    <message>
        <source>KWin did not load it</source>
        <translation>KWin hat es nicht geladen</translation>
    </message>
    <message>
        <source>KWin did not start it (%1)</source>
        <translation>KWin hat es nicht gestartet (%1)</translation>
    </message>
    <message>
        <source>sway, through its IPC: every window is seen, native Wayland and X11 through Xwayland</source>
        <translation>sway, über seine IPC: jedes Fenster ist zu sehen, natives Wayland und X11 über Xwayland</translation>
    </message>
    <message>
        <source>X11 through Xwayland: only programs that run through X11 are seen, no native Wayland window</source>
        <translation>X11 über Xwayland: nur Programme, die über X11 laufen, sind zu sehen, kein natives Wayland-Fenster</translation>
    </message>
    <message>
        <source>X11: every window is seen</source>
        <translation>X11: jedes Fenster ist zu sehen</translation>
    </message>
    <message>
        <source>the dialog of a native Wayland window is credited as a main window with no child title, since sway names no window&apos;s parent</source>
        <translation>der Dialog eines nativen Wayland-Fensters zählt als Hauptfenster ohne Untertitel, da sway kein Elternfenster nennt</translation>
    </message>
    <message>
        <source>native windows name no process: their program comes from the app&apos;s desktop entry, and stays empty without one; the dialog of a native Wayland window is credited as a main window with no child title, since a compositor such as sway names no window&apos;s parent</source>
        <translation>native Fenster nennen keinen Prozess: ihr Programm kommt aus dem Desktop-Eintrag der Anwendung und bleibt ohne einen leer; der Dialog eines nativen Wayland-Fensters zählt als Hauptfenster ohne Untertitel, da ein Compositor wie sway kein Elternfenster nennt</translation>
    </message>
    <message>
        <source>%1, so panels and scripts reach it in Zarn&apos;s place until it lets the name go</source>
        <translation>%1, daher erreichen Panels und Skripte es an Zarns Stelle, bis es den Namen freigibt</translation>
    </message>
    <message>
        <source>No window can be seen in this session, so nothing is recorded</source>
        <translation>In dieser Sitzung ist kein Fenster zu sehen, daher wird nichts erfasst</translation>
    </message>
    <message>
        <source>wlroots, through the foreign-toplevel protocol: every window is seen</source>
        <translation>wlroots, über das Protokoll foreign-toplevel: jedes Fenster ist zu sehen</translation>
    </message>
</context>
<context>
    <name>ZarnBus</name>
    <message>
        <source>another program holds Zarn&apos;s name on the session bus (%1)%2</source>
        <translation>ein anderes Programm hält Zarns Namen auf dem Sitzungsbus (%1)%2</translation>
    </message>
</context>
<context>
    <name>fConfig</name>
    <message>
        <source>Zarn Preferences</source>
        <translation>Zarn – Einstellungen</translation>
    </message>
    <message>
        <source>days</source>
        <translation>Tage</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>to save in logfile</source>
        <translation>für die Logdatei</translation>
    </message>
    <message>
        <source>minutes without input</source>
        <translation>Minuten ohne Eingabe</translation>
    </message>
    <message>
        <source>0: only a locked screen or sleep</source>
        <translation>0: nur bei Sperre oder Ruhezustand</translation>
    </message>
    <message>
        <source>Make these settings permanent?</source>
        <translation>Diese Einstellungen dauerhaft speichern?</translation>
    </message>
    <message>
        <source>Zarn Configuration</source>
        <translation>Zarn – Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Logfile location:</source>
        <translation>&amp;Ort der Logdatei:</translation>
    </message>
    <message>
        <source>&amp;Keep logfile for</source>
        <translation>Logdatei &amp;behalten</translation>
    </message>
    <message>
        <source>Autosa&amp;ve every</source>
        <translation>&amp;Sichern alle</translation>
    </message>
    <message>
        <source>&amp;Minimum task duration</source>
        <translation>&amp;Kürzeste Dauer</translation>
    </message>
    <message>
        <source>Make &amp;backup file</source>
        <translation>Kopie &amp;anlegen</translation>
    </message>
    <message>
        <source>&amp;Sound effects</source>
        <translation>K&amp;länge</translation>
    </message>
    <message>
        <source>&amp;Accept</source>
        <translation>Überneh&amp;men</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
    <message>
        <source>Programs to &amp;ignore (specify full path)</source>
        <translation>&amp;Nicht erfasste Programme (voller Pfad)</translation>
    </message>
    <message>
        <source>Aut&amp;oload</source>
        <translation>Au&amp;tostart</translation>
    </message>
    <message>
        <source>Ma&amp;ximum tasks</source>
        <translation>&amp;Höchstzahl Aufgaben</translation>
    </message>
    <message>
        <source>&amp;Expert mode</source>
        <translation>&amp;Expertenmodus</translation>
    </message>
    <message>
        <source>&amp;Default sort order</source>
        <translation>&amp;Vorgabe-Sortierung</translation>
    </message>
    <message>
        <source>Program to ignore %1</source>
        <translation>Nicht erfasstes Programm %1</translation>
    </message>
    <message>
        <source>A&amp;way after</source>
        <translation>Ab&amp;wesend nach</translation>
    </message>
    <message>
        <source>minutes away what it was</source>
        <translation>Minuten Abwesenheit</translation>
    </message>
    <message>
        <source>0: never</source>
        <translation>0: nie</translation>
    </message>
    <message>
        <source>&amp;Present without input in (specify full path)</source>
        <translation>Anwesend ohne Eingabe &amp;in (voller Pfad)</translation>
    </message>
    <message>
        <source>Present without input in %1</source>
        <translation>Anwesend ohne Eingabe in %1</translation>
    </message>
    <message>
        <source>Ask a&amp;fter</source>
        <translation>Nach&amp;fragen ab</translation>
    </message>
</context>
</TS>
