/*
 * Parses rule texts held in string literals and checks which project, action and tags a window
 * gets, and how rules that cannot be used are reported. The first two tests share one text: one
 * matches windows against the rules that remain, the other reads the problems left by those passed
 * over. The last test shows that matching, and not only parsing, can add a problem.
 */
#include "projects/projectrules.h"

#include <gtest/gtest.h>

namespace {

const char* rulesfile = R"(# the first match wins
[Acme]
program = */firefox*
title = re:acme|ACME-\d+
tags = billable, client

[Mail]
program = /usr/bin/thunderbird
action = redact

[Secret]
title = *private*
action = ignore

[Acme]
title = Acme *
host = desk?

[Broken]
title = re:(unclosed

[Typo]
titel = whatever

[Other]
host = laptop
)";

struct Case {
    const char* program;
    const char* title;
    const char* host;
    const char* project;
    RuleAction action;
};

TEST(ProjectRules, FirstMatchOfAllConditionsInFileOrder) {
    const ProjectRules rules = ProjectRules::parse(rulesfile);
    EXPECT_EQ(rules.size(), 5); // two passed over
    // A plain pattern must cover the whole field, whereas an expression after re: may match a
    // part, as in "ACME-12 invoice". Both conditions of a rule must hold: "news" in Firefox fails
    // the first Acme rule on its title. Uncategorised is the result when no rule fits.
    const Case cases[] = {
        {"/usr/lib/firefox-esr/firefox-esr", "ACME-12 invoice", "desk1", "Acme", RuleAction::Project},
        {"/usr/lib/firefox-esr/firefox-esr", "news", "desk1", "Uncategorised", RuleAction::Project},
        {"/usr/bin/thunderbird", "Re: salary", "desk1", "Mail", RuleAction::Redact},
        {"/usr/bin/THUNDERBIRD", "x", "desk1", "Mail", RuleAction::Redact}, // case folded
        {"/usr/bin/thunderbird-bin", "x", "desk1", "Uncategorised", RuleAction::Project}, // the whole field
        {"/usr/bin/xterm", "my PRIVATE notes", "desk1", "Secret", RuleAction::Ignore},
        {"/usr/bin/xterm", "acme report", "desk2", "Acme", RuleAction::Project}, // the second Acme rule
        {"/usr/bin/xterm", "acme report", "desk22", "Uncategorised", RuleAction::Project}, // ? is one character
        {"/usr/bin/xterm", "(unclosed", "desk1", "Uncategorised", RuleAction::Project}, // broken: passed over
        {"/usr/bin/xterm", "anything", "laptop", "Other", RuleAction::Project},
    };
    const QString child;
    for (const Case& c : cases) {
        const QString program = c.program, title = c.title, host = c.host;
        const ProjectRules::Match m = rules.match({program, title, child, host});
        EXPECT_EQ(m.project, c.project) << c.program << " " << c.title << " " << c.host;
        EXPECT_EQ(m.action, c.action) << c.title;
    }
    // The title fits the first Acme rule only, the one with tags: the second wants a blank after
    // Acme and a host such as desk1.
    const QString program = "/usr/lib/firefox/firefox", title = "acme", host = "x";
    EXPECT_EQ(rules.match({program, title, child, host}).tags, QStringList({"billable", "client"}));
}

TEST(ProjectRules, UnusableRulesAreNamedWithTheirLine) {
    const ProjectRules rules = ProjectRules::parse(rulesfile);
    QStringList texts;
    // Putting the number before the text checks the problem's line field and the line named in its
    // message together.
    for (const RuleProblem& p : rules.problems()) texts << QString::number(p.line) + " " + p.text;
    ASSERT_EQ(texts.size(), 2) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts[0].startsWith("20 line 20 ([Broken]): the expression (unclosed cannot be used"))
        << texts[0].toStdString();
    EXPECT_EQ(texts[1], "23 line 23 ([Typo]): no rule has a key titel; the rule is passed over");
    // Four faults and no usable rule: a key before any section, an empty section name, an unknown
    // action and a key without a value.
    const ProjectRules odd = ProjectRules::parse("title = x\n[]\n[A]\naction = delete\n[B]\nprogram\n");
    EXPECT_EQ(odd.size(), 0);
    EXPECT_EQ(odd.problems().size(), 4u);
}

TEST(ProjectRules, AnExpressionPastItsBoundIsNamedAndPassedOver) {
    // Catastrophic backtracking on a long title a peer's rule could ask for.
    const ProjectRules rules = ProjectRules::parse("[Slow]\ntitle = re:^(a+)+$\n[Fallback]\n");
    // The final b makes the match fail, but a backtracking search learns this only after trying
    // the ways to split forty a's into groups, 2^39 of them. [Fallback] has no condition and takes
    // whatever reaches it.
    const QString program = "p", title = QString(40, 'a') + "b", child, host = "h";
    EXPECT_EQ(rules.match({program, title, child, host}).project, "Fallback");
    // Read after match(), which records the problem although rules is const. Right after parsing
    // the list is still empty.
    ASSERT_EQ(rules.problems().size(), 1u);
    EXPECT_EQ(rules.problems()[0].text, "line 1 ([Slow]): the expression on the main title passed its "
                                        "bound of matching work; passed over");
}

} // namespace

