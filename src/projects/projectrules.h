// The rules that give tasks their projects: projects.ini, one section a rule
// in file order, the section's name the project. The first rule whose
// conditions all match a task gives its project; a task none matches is
// uncategorised. The file may come from another machine, so reading it never
// fails: a rule that cannot be used is named with its line and why, and the
// others still apply; an expression's matching work is bounded.
#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The project of a task no rule matches.
extern const QString uncategorised;

enum class RuleAction { Project, Redact, Ignore };

// What a rule is matched against: a task as the journal has it.
struct TaskFields {
    const QString& program;
    const QString& title;
    const QString& child;
    const QString& host;
};

struct RuleProblem {
    int line = 0; // the line of the file it concerns
    QString text; // "line 4: re:(a: missing closing parenthesis at 2"
};

class ProjectRules {
  public:
    struct Match {
        int rule = -1; // the rule's place in the file's order; -1: none matched
        QString project = uncategorised;
        QStringList tags;
        RuleAction action = RuleAction::Project;
    };

    ProjectRules();
    ~ProjectRules();
    ProjectRules(ProjectRules&&) noexcept;
    ProjectRules& operator=(ProjectRules&&) noexcept;

    static ProjectRules parse(QByteArrayView text);

    // The first usable rule that matches, from the rule first on; an
    // expression that passes the bound on these fields counts as no match and
    // is named among the problems.
    Match match(const TaskFields& task, int first = 0) const;
    // Kept across many matches (a year's report): each program's, child
    // title's and machine's outcome on every rule, worked out once, since
    // few of them repeat in a great many tasks.
    class Memo {
        friend class ProjectRules;
        std::array<QHash<QString, std::vector<uint8_t>>, 3> seen_;
    };
    Match match(const TaskFields& task, Memo& memo) const;
    // The tags of the first usable rule giving project: those of a span a
    // correction or a redacted line gave that project.
    QStringList tags(const QString& project) const;
    int size() const; // the usable rules
    int line(int rule) const; // where a usable rule begins in the file
    // Rules that could not be used, and expressions that passed the bound.
    std::vector<RuleProblem> problems() const;

    struct Rule; // opaque: a compiled rule

  private:
    std::vector<std::unique_ptr<Rule>> rules_;
    std::vector<RuleProblem> problems_;
    mutable std::vector<RuleProblem> bounded_; // found while matching
};
