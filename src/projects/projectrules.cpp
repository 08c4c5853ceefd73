/*
 * Turns the text of a rule file into compiled rules and finds the first that fits a task. parse
 * gathers a section's lines in a Draft, which setkey and setcondition fill; the next section or
 * the end of the text closes it into rules_, or into problems_ when a line broke it. Both match
 * overloads go through tested, which notes expressions that hit their limits in bounded_. So
 * matching writes to the object, and to PCRE2's match data, although it is const: two threads must
 * not match on one ProjectRules at once. A rule's index in rules_ is its number in Match, line and
 * Memo.
 */
#include "projects/projectrules.h"

// Must stand before the include: it selects the 8-bit library, which is why patterns and texts are
// turned into UTF-8.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <optional>

const QString uncategorised = QStringLiteral("Uncategorised");

namespace {

// What no hand-written rule file reaches; more is a file from elsewhere.
constexpr qsizetype filelimit = 1024 * 1024;
// Counts usable rules only; broken ones do not use it up.
constexpr int rulelimit = 10000;
constexpr qsizetype patternlimit = 4096;
// Matching work of one expression on one field: backtracking steps, the
// depth of its recursion and its memory in KiB.
constexpr uint32_t matchlimit = 200000, depthlimit = 5000, heaplimit = 8192;

// The order is shared by fieldkeys, fieldwords, Rule::when and the values in match. Fields is the
// count and has to stay last.
enum Field { Program, Title, Child, Host, Fields };
// In lower case, since parse lowers a key before setkey compares it.
constexpr std::array<const char*, Fields> fieldkeys = {"program", "title", "child", "host"};
constexpr std::array<const char*, Fields> fieldwords = {
    QT_TRANSLATE_NOOP("ProjectRules", "program file"),
    QT_TRANSLATE_NOOP("ProjectRules", "main title"),
    QT_TRANSLATE_NOOP("ProjectRules", "child title"), QT_TRANSLATE_NOOP("ProjectRules", "machine")};

// Wildcards over case-folded texts: * any run, ? one character, the whole
// text. The last star alone is returned to, so the work stays within the
// product of the two lengths.
bool globmatch(QStringView pattern, QStringView text) {
    // star is the last star's place in the pattern, -1 before one is met; resume is where its run
    // ends in the text. With "a*bc" on "abxbc" the star first takes nothing, "b" fits and "x"
    // fails against "c"; the run then grows to "b" and to "bx", after which "bc" fits the rest.
    qsizetype p = 0, t = 0, star = -1, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p, ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Text left over has failed above, so only the pattern can still have a remainder. An empty
    // pattern thus matches only an empty text.
    return p == pattern.size();
}

// Owns its three PCRE2 objects, so a copy would free them twice. The free functions accept null,
// which lets setcondition drop an Expression whose pattern did not compile.
struct Expression {
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    bool jit = false; // compiled to machine code
    Expression() = default;
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;
    ~Expression() {
        pcre2_match_context_free(context);
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
};

// Bounded means that matching stopped without an answer; the callers take only Yes as a match.
enum class Outcome { Yes, No, Bounded };

// A field's value in the forms the conditions test, each made at most once a
// match: a year's report matches hundreds of thousands of tasks.
class FieldValue {
  public:
    explicit FieldValue(const QString& text) : text_(text) {}
    const QString& folded() {
        if (!folded_) folded_ = text_.toCaseFolded();
        return *folded_;
    }
    const QByteArray& utf8() {
        if (!utf8_) utf8_ = text_.toUtf8();
        return *utf8_;
    }

  private:
    // A reference, so the text has to outlive this object; what folded and utf8 return lives as
    // long as the object does.
    const QString& text_;
    std::optional<QString> folded_;
    std::optional<QByteArray> utf8_;
};

QString pcreerror(int code) {
    PCRE2_UCHAR buf[256];
    pcre2_get_error_message(code, buf, sizeof buf);
    return QString::fromUtf8(reinterpret_cast<const char*>(buf));
}

} // namespace

struct ProjectRules::Rule {
    struct Condition {
        // Tells a field without a condition, which accepts any value, from one given an empty
        // pattern, which accepts only an empty value.
        bool set = false;
        QString glob; // case-folded
        // Null for a wildcard condition; test chooses the kind by it.
        std::unique_ptr<Expression> re;
    };
    int line = 0;
    QString project;
    QStringList tags;
    RuleAction action = RuleAction::Project;
    std::array<Condition, Fields> when;

    Outcome test(Field f, FieldValue& value) const {
        const Condition& c = when[f];
        if (!c.set) return Outcome::Yes;
        if (!c.re) return globmatch(c.glob, value.folded()) ? Outcome::Yes : Outcome::No;
        const QByteArray& utf8 = value.utf8();
        // pcre2_jit_match skips the argument checks of pcre2_match, that of the text's UTF-8
        // included; the text comes from toUtf8, which writes valid UTF-8.
        const auto match = c.re->jit ? pcre2_jit_match : pcre2_match;
        const int r = match(c.re->code, reinterpret_cast<PCRE2_SPTR>(utf8.constData()),
                            size_t(utf8.size()), 0, 0, c.re->data, c.re->context);
        // Zero is a match too: it says the match data had too few pairs for the groups, as with
        // "(a)(b)", which needs three where setcondition makes one.
        if (r >= 0) return Outcome::Yes;
        // Other negative codes, such as a limit reached or the machine code's stack used up, say
        // nothing about the text.
        return r == PCRE2_ERROR_NOMATCH ? Outcome::No : Outcome::Bounded;
    }
};

namespace {

// One rule as the parser builds it: broken once any of its lines cannot be used.
struct Draft {
    // Null until the first section header, which is how parse knows a line stands outside any
    // section.
    std::unique_ptr<ProjectRules::Rule> rule;
    QString broken;
    int brokenline = 0; // the line that broke it
};

QString where(int line, const QString& project) {
    // Both values go into one arg call, so a project named "%1" is not itself filled in.
    return QCoreApplication::translate("ProjectRules", "line %1 ([%2]): ")
        .arg(QString::number(line), project);
}

// A condition's value: "re:" and an expression, else a wildcard pattern.
QString setcondition(ProjectRules::Rule::Condition& c, const QString& value) {
    // The count includes the "re:" in front.
    if (value.size() > patternlimit)
        return QCoreApplication::translate("ProjectRules", "the pattern passes %1 characters")
            .arg(patternlimit);
    // Set before the expression is compiled: after a failure the condition has neither wildcard
    // nor expression, and only the returned text, which breaks the draft, keeps the rule from
    // being used.
    c.set = true;
    if (!value.startsWith("re:")) {
        c.glob = value.toCaseFolded();
        return {};
    }
    const QByteArray pattern = value.mid(3).toUtf8();
    int code = 0;
    PCRE2_SIZE offset = 0;
    auto e = std::make_unique<Expression>();
    // Caseless, to agree with the folded wildcards, but not tied to the ends of the text:
    // "re:mail" finds "Gmail - inbox", while the wildcard "mail" does not match it. \C is refused
    // because it could split a UTF-8 character.
    e->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()), size_t(pattern.size()),
                            PCRE2_UTF | PCRE2_UCP | PCRE2_CASELESS | PCRE2_NEVER_BACKSLASH_C,
                            &code, &offset, nullptr);
    if (!e->code)
        return QCoreApplication::translate("ProjectRules",
                                           "the expression %1 cannot be used: %2 at character %3")
            .arg(value.mid(3), pcreerror(code), QString::number(offset + 1));
    // Compiled to machine code where the library can, many times faster;
    // the match limit holds there too.
    e->jit = pcre2_jit_compile(e->code, PCRE2_JIT_COMPLETE) == 0;
    // One pair is enough, since only whether the expression matched is asked, not where its groups
    // lie.
    e->data = pcre2_match_data_create(1, nullptr);
    e->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(e->context, matchlimit);
    pcre2_set_depth_limit(e->context, depthlimit);
    pcre2_set_heap_limit(e->context, heaplimit);
    c.re = std::move(e);
    return {};
}

// Returns an empty text when the line was taken, else the reason that breaks the rule.
QString setkey(ProjectRules::Rule& r, const QString& key, const QString& value) {
    for (int f = 0; f < Fields; ++f) {
        if (key != QLatin1StringView(fieldkeys[size_t(f)])) continue;
        // A second condition on one field breaks the rule. Repeated tags lines add up instead, and
        // of several actions the last holds.
        if (r.when[size_t(f)].set)
            return QCoreApplication::translate("ProjectRules", "%1 is given twice").arg(key);
        return setcondition(r.when[size_t(f)], value);
    }
    if (key == "tags") {
        // Blank parts are dropped: "a, , b" gives the tags a and b.
        for (const QString& t : value.split(',')) {
            if (!t.trimmed().isEmpty()) r.tags << t.trimmed();
        }
        return {};
    }
    if (key == "action") {
        if (value == "redact")
            r.action = RuleAction::Redact;
        else if (value == "ignore")
            r.action = RuleAction::Ignore;
        else
            return QCoreApplication::translate("ProjectRules",
                                               "the action %1 is none of redact and ignore")
                .arg(value);
        return {};
    }
    return QCoreApplication::translate("ProjectRules", "no rule has a key %1").arg(key);
}

} // namespace

// Defaulted here and not in the header, because destroying or moving the vector of unique_ptr
// needs Rule complete.
ProjectRules::ProjectRules() = default;
ProjectRules::~ProjectRules() = default;
ProjectRules::ProjectRules(ProjectRules&&) noexcept = default;
ProjectRules& ProjectRules::operator=(ProjectRules&&) noexcept = default;

ProjectRules ProjectRules::parse(QByteArrayView text) {
    ProjectRules out;
    if (text.size() > filelimit) {
        out.problems_.push_back(
            {0, QCoreApplication::translate(
                    "ProjectRules", "the file passes 1 MiB: only its first 1 MiB is read")});
        // Cuts after the last line end within the limit, so that no half line is read as a rule.
        // Without a line end there lastIndexOf gives -1 and the text becomes empty.
        text = text.first(text.lastIndexOf('\n', filelimit) + 1);
    }
    Draft draft;
    bool toomany = false;
    // Closes the section being read; without an open one it does nothing. Rules past the limit
    // only set toomany, so they are reported once, after the loop.
    const auto finish = [&] {
        if (!draft.rule) return;
        if (!draft.broken.isEmpty())
            out.problems_.push_back(
                {draft.brokenline,
                 where(draft.brokenline, draft.rule->project) +
                     QCoreApplication::translate("ProjectRules", "%1; the rule is passed over")
                         .arg(draft.broken)});
        else if (out.rules_.size() < size_t(rulelimit))
            out.rules_.push_back(std::move(draft.rule));
        else
            toomany = true;
        // Clears the reason as well, or the next rule would start out broken.
        draft = {};
    };
    int number = 0;
    for (qsizetype pos = 0; pos < text.size();) {
        qsizetype end = text.indexOf('\n', pos);
        if (end < 0) end = text.size();
        // Trimming also takes the carriage return of a CRLF line end.
        const QString line = QString::fromUtf8(text.sliced(pos, end - pos)).trimmed();
        pos = end + 1;
        // Counted before blank lines and comments are skipped, so the numbers agree with an
        // editor's.
        ++number;
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';')) continue;
        // A header that lacks its "]" is read as a key line below and breaks the rule before it,
        // if there is one.
        if (line.startsWith('[') && line.endsWith(']')) {
            finish();
            draft.rule = std::make_unique<Rule>();
            draft.rule->line = number;
            draft.rule->project = line.mid(1, line.size() - 2).trimmed();
            if (draft.rule->project.isEmpty())
                draft.broken =
                    QCoreApplication::translate("ProjectRules", "the project has no name");
            draft.brokenline = number;
            continue;
        }
        // Only the first "=" divides: "title = re:a=b" has the value "re:a=b".
        const qsizetype eq = line.indexOf('=');
        if (!draft.rule) {
            out.problems_.push_back(
                {number, QCoreApplication::translate(
                             "ProjectRules", "line %1: outside any [project] section; passed over")
                             .arg(number)});
            continue;
        }
        // The first fault is the one reported; later lines of the rule change neither it nor
        // brokenline.
        if (!draft.broken.isEmpty()) continue;
        draft.brokenline = number;
        if (eq < 0)
            draft.broken =
                QCoreApplication::translate("ProjectRules", "\"%1\" is no key = value").arg(line);
        else
            draft.broken = setkey(*draft.rule, line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    // No header follows the last section, so it is closed here.
    finish();
    if (toomany)
        out.problems_.push_back(
            {0, QCoreApplication::translate("ProjectRules",
                                            "more than %1 rules: the rest are passed over")
                    .arg(rulelimit)});
    return out;
}

namespace {

// A rule's condition on one field; one that passed its bound named once.
Outcome tested(const ProjectRules::Rule& r, int field, FieldValue& value,
               std::vector<RuleProblem>& bounded) {
    const Outcome o = r.test(Field(field), value);
    if (o == Outcome::Bounded) {
        const QString text =
            where(r.line, r.project) +
            QCoreApplication::translate(
                "ProjectRules",
                "the expression on the %1 passed its bound of matching work; passed over")
                .arg(QCoreApplication::translate("ProjectRules", fieldwords[size_t(field)]));
        // The text holds line, project and field, so an expression that hits its limit on many
        // tasks is listed once.
        if (std::none_of(bounded.begin(), bounded.end(),
                         [&](const RuleProblem& p) { return p.text == text; }))
            bounded.push_back({r.line, text});
    }
    return o;
}

ProjectRules::Match found(const ProjectRules::Rule& r, int rule) {
    return {rule, r.project, r.tags, r.action};
}

} // namespace

ProjectRules::Match ProjectRules::match(const TaskFields& task, int first) const {
    std::array<FieldValue, Fields> values = {FieldValue(task.program), FieldValue(task.title),
                                             FieldValue(task.child), FieldValue(task.host)};
    // Passing a match's rule plus one goes on to the next: after rule 2, first = 3.
    for (int i = std::max(0, first); i < int(rules_.size()); ++i) {
        // A rule without conditions stays true and takes any task, so rules below it are not
        // reached from an earlier start.
        bool all = true;
        // Stops at the first condition that fails, so later expressions of the rule are not run or
        // reported.
        for (int f = 0; f < Fields && all; ++f)
            all = tested(*rules_[size_t(i)], f, values[size_t(f)], bounded_) == Outcome::Yes;
        if (all) return found(*rules_[size_t(i)], i);
    }
    return {};
}

ProjectRules::Match ProjectRules::match(const TaskFields& task, Memo& memo) const {
    // Same order as texts and as the hashes in seen_. Titles are left out and tested anew for each
    // call.
    constexpr std::array<Field, 3> repeating = {Program, Child, Host};
    const std::array<const QString*, 3> texts = {&task.program, &task.child, &task.host};
    std::array<const std::vector<uint8_t>*, 3> known{};
    for (size_t k = 0; k < repeating.size(); ++k) {
        auto found = memo.seen_[k].constFind(*texts[k]);
        if (found == memo.seen_[k].cend()) {
            FieldValue value(*texts[k]);
            // One outcome for each rule, by its index: a Memo may be used only with the rules that
            // filled it. Here expressions run even where the rule's other conditions fail, so
            // bounded_ can name more than the other overload would.
            std::vector<uint8_t> yes(rules_.size());
            for (size_t i = 0; i < rules_.size(); ++i)
                yes[i] = tested(*rules_[i], repeating[k], value, bounded_) == Outcome::Yes;
            found = memo.seen_[k].insert(*texts[k], std::move(yes));
        }
        // Stays valid through the loop, as each round inserts into a different hash.
        known[k] = &*found;
    }
    FieldValue title(task.title);
    // The stored outcomes are asked first, so a title expression runs only where the other three
    // fields fit.
    for (size_t i = 0; i < rules_.size(); ++i) {
        if ((*known[0])[i] && (*known[1])[i] && (*known[2])[i] &&
            tested(*rules_[i], Title, title, bounded_) == Outcome::Yes)
            return found(*rules_[i], int(i));
    }
    return {};
}

QStringList ProjectRules::tags(const QString& project) const {
    // The name is compared exactly, and the first rule with it decides even if it has no tags.
    for (const auto& r : rules_)
        if (r->project == project) return r->tags;
    return {};
}

int ProjectRules::size() const {
    return int(rules_.size());
}

int ProjectRules::line(int rule) const {
    // The index is not checked: it must be from 0 to size() - 1, so not the -1 of an unmatched
    // task.
    return rules_[size_t(rule)]->line;
}

std::vector<RuleProblem> ProjectRules::problems() const {
    // Parsing problems come first; bounded_ grows as tasks are matched, so ask after matching to
    // see those too.
    std::vector<RuleProblem> all = problems_;
    all.insert(all.end(), bounded_.begin(), bounded_.end());
    return all;
}
