// What a command line asks for: a start with Qt's own options, the
// program's options, or one line that names the argument at fault.
#include "core/commandline.h"

#include <gtest/gtest.h>

namespace {

// Looks the name up by the enum's value, so the array must hold one name per value of Asked in the
// order they are declared, "start" at 0 and "refused" at 6; an index past the end would read
// outside it. A failing case then prints words instead of numbers.
const char* asked(CommandLine::Asked a) {
    static const char* const names[] = {"start", "help", "version", "report", "export", "status", "refused"};
    return names[a];
}

} // namespace

TEST(CommandLineTest, QtsOptionsStartTheProgramAndAnythingElseIsRefusedByName) {
    // The tail expected on unknown options and arguments. Refusals about a missing value, an
    // unwanted value or an option without its partner end without it.
    const QString see = " (zarn --help lists the options)";
    const struct {
        // The arguments without the program's own name, so an empty list is a plain start.
        QStringList args;
        CommandLine::Asked asked;
        // Left empty for every case that is not refused, so the comparison below also fails if an
        // accepted command line leaves a message behind.
        QString refusal = {};
    } cases[] = {
        {{}, CommandLine::Start},
        // Qt's options as session managers, launchers and users pass them:
        // one dash or two, a value after them or, for some, after "=".
        {{"-session", "10d2e4a6b7000160000000_1"}, CommandLine::Start},
        {{"-platform", "xcb", "-display", ":1", "-style", "Fusion"}, CommandLine::Start},
        {{"--platform", "offscreen", "--reverse", "--name", "zarn"}, CommandLine::Start},
        {{"-style=Fusion", "--stylesheet=zarn.qss", "-qmljsdebugger=port:3768"},
         CommandLine::Start},
        {{"-qwindowgeometry",
          "300x200",
          "-geometry",
          "+0+0",
          "-title",
          "Zarn",
          "-icon",
          "zarn",
          "-qwindowtitle",
          "Z",
          "-qwindowicon",
          "z",
          "-platformtheme",
          "gtk3",
          "-plugin",
          "evdev",
          "-platformpluginpath",
          "/opt",
          "-visual",
          "0x21",
          "-nograb",
          "-dograb",
          "-widgetcount",
          "-testability"},
         CommandLine::Start},
        // Qt takes the next argument as the value, whatever it looks like.
        {{"-style", "--bogus"}, CommandLine::Start},
        {{"-h"}, CommandLine::Help},
        {{"--help", "--report"}, CommandLine::Help},
        {{"--version"}, CommandLine::Version},
        {{"--report", "--by=task", "-platform", "xcb"}, CommandLine::Report},
        {{"--bogus"}, CommandLine::Refused, "unknown option --bogus" + see},
        {{"--reprot"}, CommandLine::Refused, "unknown option --reprot" + see},
        {{"-x"}, CommandLine::Refused, "unknown option -x" + see},
        {{"-"}, CommandLine::Refused, "unknown option -" + see},
        {{"--"}, CommandLine::Refused, "unknown option --" + see},
        {{"notes.txt"}, CommandLine::Refused, "unknown argument notes.txt" + see},
        {{"-display", ":1", "--report", "later"},
         CommandLine::Refused,
         "unknown argument later" + see},
        {{"---platform", "xcb"}, CommandLine::Refused, "unknown option ---platform" + see},
        {{"-platform=xcb"}, CommandLine::Refused, "unknown option -platform=xcb" + see},
        {{"-reverse=yes"}, CommandLine::Refused, "unknown option -reverse=yes" + see},
        {{"-h=1"}, CommandLine::Refused, "unknown option -h=1" + see},
        {{"-session"}, CommandLine::Refused, "-session needs a value"},
        {{"--report", "--display"}, CommandLine::Refused, "--display needs a value"},
        {{"--help=yes"}, CommandLine::Refused, "--help takes no value"},
        {{"--from", "2026-01-01", "-style", "Fusion"},
         CommandLine::Refused,
         "--from goes with --report or --export"},
        {{"--status", "--format", "waybar"}, CommandLine::Status},
        {{"--status", "--by", "task"}, CommandLine::Refused, "--by goes with --report"},
        {{"--format", "json"}, CommandLine::Refused, "--format goes with --report, --export or --status"},
        {{"--export", "--format", "ical", "--project", "Acme"}, CommandLine::Export},
        {{"--export", "--by", "task"}, CommandLine::Refused, "--by goes with --report"},
    };
    // An unknown option is quoted as typed, with its dashes and any "=value": "-platform=xcb" is
    // named whole. A known option given a value it does not take is named without it: "--help=yes"
    // gives "--help takes no value".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandLine r = readcommandline(c.args);
        EXPECT_STREQ(asked(r.asked), asked(c.asked));
        EXPECT_EQ(r.refusal, c.refusal);
    }
}

TEST(CommandLineTest, TheReportsOptionsKeepTheirValuesBesideQtsOptions) {
    // The two ways to give a value are mixed on purpose: "--to=2026-01-09" in one argument,
    // "--from" and its date in two. Both must end up under the bare option name, dashes kept.
    const CommandLine r = readcommandline({"-display", ":1", "--report", "--from", "2026-01-05",
                                           "--to=2026-01-09", "-style", "Fusion", "--by", "day"});
    // Stops here on a refusal, as the values would then say nothing of use.
    ASSERT_EQ(r.asked, CommandLine::Report);
    // Compares the whole map, so it also fails if "-display" or "-style", their values, or
    // "--report" itself turn up among the values.
    EXPECT_EQ(r.values, (QMap<QString, QString>{
                            {"--from", "2026-01-05"}, {"--to", "2026-01-09"}, {"--by", "day"}}));
}
