// The log line format and the record reader: how a file's text becomes
// records of seven fields.
#include "persistence/logfile.h"

#include <gtest/gtest.h>

namespace {

struct Fields {
    QStringList texts; // columns 1 to 5 and 7
    int minutes;
};

// Every record of the data, and whether the data ended cleanly.
std::pair<QList<Fields>, bool> readall(const QByteArray& data) {
    RecordReader r(data);
    QList<Fields> out;
    while (!r.atend()) {
        taskrecord t;
        if (!r.read(t)) return {out, false};
        out.append(
            {{t.taskstardate, t.taskstartime, t.taskexe, t.tasktitle, t.taskchild, t.startcode},
             t.taskduration});
    }
    return {out, true};
}

} // namespace

TEST(Records, EntryLineAndHeadingAreTheFileFormat) {
    EXPECT_EQ(logheading, QByteArray("\"start date\",\"start time\",\"path\\program\",\"main task "
                                     "title\",\"child window\",\"minutes\",\"startcode\"\r\n"));
    taskrecord t;
    t.taskstardate = "21/12/94";
    t.taskstartime = "10:45";
    t.taskexe = "/usr/bin/libreoffice";
    t.tasktitle = "Offer, final - Writer";
    t.taskchild = "";
    t.taskduration = 25;
    t.startcode = "199412211045";
    EXPECT_EQ(entryline(t), QByteArray("\"21/12/94\",\"10:45\",\"/usr/bin/libreoffice\",\"Offer, "
                                       "final - Writer\",\"\",12,\"199412211045\"\r\n"));
    t.tasktitle = QString::fromUtf8("Größe — 報告");
    t.taskduration = 32767;
    EXPECT_EQ(entryline(t).split(',')[3], QString::fromUtf8("\"Größe — 報告\"").toUtf8());
    EXPECT_EQ(entryline(t).split(',')[5], "16383");
}

TEST(Records, ReadingRules) {
    struct Case {
        const char* name;
        QByteArray data;
        QList<Fields> records;
        bool whole;
    } cases[] = {
        {"two lines",
         "\"a\",\"b\",\"c\",\"d\",\"\",7,\"e\"\r\n\"f\",\"g\",\"h\",\"i\",\"j\",0,\"k\"\r\n",
         {{{"a", "b", "c", "d", "", "e"}, 7}, {{"f", "g", "h", "i", "j", "k"}, 0}},
         true},
        {"six fields take the next line's first",
         "\"a\",\"b\",\"c\",\"d\",\"\",7\r\n\"f\",\"g\",\"h\",\"i\",\"j\",3,\"k\"\r\n",
         {{{"a", "b", "c", "d", "", "f"}, 7}},
         false},
        {"eight fields give one to the next record",
         "\"a\",\"b\",\"c\",\"d\",\"x\",1,\"e\",\"z\"\r\n\"f\",\"g\",\"h\",\"i\",2,\"k\"\r\n",
         {{{"a", "b", "c", "d", "x", "e"}, 1}, {{"z", "f", "g", "h", "i", "k"}, 2}},
         true},
        {"blanks and empty lines before fields, LF or CR alone",
         "  \"a\", \"b\"\n\n\"c\",\"d\",\"\",  7 ,\"e\"\r\r\n",
         {{{"a", "b", "c", "d", "", "e"}, 7}},
         true},
        {"commas and blanks inside quotes, text after a closing quote dropped",
         "\"a, b\",\"  c \"x,\"d\",\"e\",\"\",1,\"f\"\r\n",
         {{{"a, b", "  c ", "d", "e", "", "f"}, 1}},
         true},
        {"unquoted texts lose trailing blanks; a quote inside becomes /",
         "a  ,b\"c,\"d\",\"e\",,2,f\r\n",
         {{{"a", "b/c", "d", "e", "", "f"}, 2}},
         true},
        {"minutes: limit, overflow, sign, text",
         "\"\",\"\",\"\",\"\",\"\",16384,\"\"\r\n\"\",\"\",\"\",\"\",\"\",99999999999,\"\"\r\n"
         "\"\",\"\",\"\",\"\",\"\",-5,\"\"\r\n\"\",\"\",\"\",\"\",\"\",minutes,\"\"\r\n"
         "\"\",\"\",\"\",\"\",\"\",12.9,\"\"\r\n",
         {{{"", "", "", "", "", ""}, 16383},
          {{"", "", "", "", "", ""}, 16383},
          {{"", "", "", "", "", ""}, 0},
          {{"", "", "", "", "", ""}, 0},
          {{"", "", "", "", "", ""}, 12}},
         true},
        {"cut inside a record", "\"a\",\"b\",\"c\",\"d\",\"\",7,\"e", {}, false},
        {"a missing closing quote runs into the next line",
         "\"a\",\"b\",\"c\",\"d\",\"\",7,\"e\r\n\"f\",\"g\",\"h\",\"i\",\"j\",1,\"k\"\r\n",
         {{{"a", "b", "c", "d", "", "e\r\n"}, 7}},
         false},
        {"Latin-1 where a field is no UTF-8",
         "\"caf\xe9\",\"\xc3\xa9\",,,,,x\r\n",
         {{{QString::fromUtf8("café"), QString::fromUtf8("é"), "", "", "", "x"}, 0}},
         true},
        {"only blanks and line ends", " \r\n \r\n", {}, true},
    };
    for (const Case& c : cases) {
        const auto [records, whole] = readall(c.data);
        EXPECT_EQ(whole, c.whole) << c.name;
        ASSERT_EQ(records.size(), c.records.size()) << c.name;
        for (int i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].texts, c.records[i].texts) << c.name << " record " << i;
            EXPECT_EQ(records[i].minutes, c.records[i].minutes) << c.name << " record " << i;
        }
    }
}
