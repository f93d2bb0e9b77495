// The checks of the language table that the build runs, and the language files it writes.
#include "LangFile.h"
#include "LangTable.h"
#include "Win1251.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString readUtf8(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A complete, valid table; tests break one line of it.
QMap<int, LangTable::Row> goodRows()
{
    QMap<int, LangTable::Row> rows;
    for (int i = 0; i <= LangFile::kLastLine; ++i)
        rows.insert(i, {i, QStringLiteral("Line %1").arg(i), QString::fromUtf8("Строка %1").arg(i), "role"});
    rows[260].english = "Program: Vantrel|Product: Vantrel";
    rows[260].russian = QString::fromUtf8("Программа: Vantrel|Продукт: Vantrel");
    QString kinds, formats;
    for (int n = 0; n < 13; ++n) {
        kinds += QStringLiteral("%1-Kind,").arg(n);
        formats += QStringLiteral("%1-0-Plain,").arg(n);
    }
    for (int l : {1219, 1220}) {
        rows[l].english = rows[l].russian = l == 1219 ? kinds : formats;
    }
    return rows;
}

bool mentions(const QStringList &errors, const QString &what)
{
    for (const QString &e : errors)
        if (e.contains(what))
            return true;
    return false;
}

} // namespace

TEST(LangTable, ShippedFilesHoldEveryLineOfTheTable)
{
    QStringList errors;
    const auto rows = LangTable::parseTable(readUtf8(VANTREL_SOURCE_DIR "/lang/texts.tsv"), "texts.tsv", errors);
    const auto rules = LangTable::parseRules(readUtf8(VANTREL_SOURCE_DIR "/lang/lines-required.txt"), "rules", errors);
    errors << LangTable::check(rows, rules);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    for (bool ru : {false, true}) {
        const QString path = QStringLiteral(VANTREL_BIN_DIR) + (ru ? "/vantrel.rus" : "/vantrel.eng");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(bytes.count("\r\n"), LangFile::kLastLine + 1);
        EXPECT_EQ(bytes.count('\n'), LangFile::kLastLine + 1); // CR LF only
        EXPECT_EQ(Win1251::splitLines(Win1251::decode(bytes)), LangTable::languageLines(rows, ru));
    }
}

TEST(LangTable, AGoodTableHasNoProblems)
{
    EXPECT_TRUE(LangTable::check(goodRows(), {}).isEmpty());
}

TEST(LangTable, EachProblemNamesItsLine)
{
    struct Case {
        const char *what;
        std::function<void(QMap<int, LangTable::Row> &, QList<LangTable::Rule> &)> breakIt;
        const char *message;
    };
    const Case cases[] = {
        {"missing", [](auto &r, auto &) { r.remove(77); }, "line 77: missing"},
        {"empty", [](auto &r, auto &) { r[78].russian.clear(); }, "line 78 (russian): the text is empty"},
        {"blanks", [](auto &r, auto &) { r[79].english = "   "; }, "line 79 (english): the text is only blanks"},
        {"no 1251 byte", [](auto &r, auto &) { r[80].english = QString::fromUtf8("日本"); }, "line 80 (english): a character"},
        {"contains", [](auto &r, auto &q) { q << LangTable::Rule{81, "contains", "%1"}; }, "line 81 (english): must contain"},
        {"fields", [](auto &r, auto &q) { q << LangTable::Rule{82, "fields", "3"}; }, "line 82 (russian): must have 3"},
        {"program name", [](auto &r, auto &) { r[260].english = "Vantrel"; }, "line 260 (english): must be"},
        {"kind item", [](auto &r, auto &) { r[1219].russian += "x-Bad,"; }, "malformed item \"x-Bad\""},
        {"kind missing", [](auto &r, auto &) { r[1219].english.remove("12-Kind,"); }, "value kind 12 is not named"},
        {"format tail", [](auto &r, auto &) { r[1220].english += "3-1-NoComma"; }, "malformed item \"3-1-NoComma\""},
    };
    for (const Case &c : cases) {
        auto rows = goodRows();
        QList<LangTable::Rule> rules;
        c.breakIt(rows, rules);
        const QStringList errors = LangTable::check(rows, rules);
        EXPECT_TRUE(mentions(errors, QString::fromUtf8(c.message))) << c.what << ": " << errors.join('\n').toStdString();
    }
}

TEST(LangTable, PlaceholdersMustMatchBetweenTheLanguages)
{
    struct Case {
        const char *english;
        const char *russian;
        bool ok;
    };
    const Case cases[] = {
        {"File %s is lost.", "Файл %s потерян.", true},
        {"%1 of %2", "%2 из %1", true}, // order may differ
        {"%v like '%%s%'", "%v like '%%s%'", true},
        {"Done: 50% Complete", "Готово: 50% завершения", true},
        {"%ProgramName% will close.", "Программа %ProgramName% будет закрыта.", true},
        {"File %s is lost.", "Файл потерян.", false},
        {"File is lost.", "Файл %s потерян.", false},
        {"%1 of %2", "%1 из %1", false},
        {"%s MB", "%d МБ", false},
        {"%s and %s", "%s и", false},
        {"%ProgramName% will close.", "Программа будет закрыта.", false},
        {"separator \"%ds%\"", "разделитель «%dc%»", false},
        {"%v IS NULL", "IS NULL", false},
        {"%12 items", "%1 элементов", false},
    };
    for (const Case &c : cases) {
        auto rows = goodRows();
        rows[90].english = QString::fromUtf8(c.english);
        rows[90].russian = QString::fromUtf8(c.russian);
        const QStringList errors = LangTable::check(rows, {});
        EXPECT_EQ(mentions(errors, "line 90: the placeholders differ"), !c.ok) << c.english << " / " << c.russian << ": "
                                                                             << errors.join('\n').toStdString();
    }
}

TEST(LangTable, EdgeBlanksMustMatchBetweenTheLanguages)
{
    struct Case {
        const char *english;
        const char *russian;
        const char *message; // nullptr: no problem
    };
    const Case cases[] = {
        {" today", " сегодня", nullptr},
        {"Font (level ", "Шрифт (уровень ", nullptr},
        {"  User", " Пользователь", nullptr},
        {" today", "сегодня", "line 91: only one language has a leading blank"},
        {"today", " сегодня", "line 91: only one language has a leading blank"},
        {"Result... ", "Результат...", "line 91: only one language has a trailing blank"},
    };
    for (const Case &c : cases) {
        auto rows = goodRows();
        rows[91].english = QString::fromUtf8(c.english);
        rows[91].russian = QString::fromUtf8(c.russian);
        const QStringList errors = LangTable::check(rows, {});
        if (c.message)
            EXPECT_TRUE(mentions(errors, c.message)) << c.english << ": " << errors.join('\n').toStdString();
        else
            EXPECT_FALSE(mentions(errors, "line 91:")) << c.english << ": " << errors.join('\n').toStdString();
    }
}

TEST(LangTable, ParsingReportsBadRowsAndRules)
{
    QStringList errors;
    const QString beyond = QString::number(LangFile::kLastLine + 1);
    const auto rows = LangTable::parseTable("line\tenglish\trussian\trole\n1\ta\tb\tr\n1\tc\td\tr\nx\ty\n" + beyond +
                                                "\ta\tb\tr\n",
                                            "t.tsv", errors);
    EXPECT_EQ(rows.size(), 1);
    EXPECT_TRUE(mentions(errors, "t.tsv:3: line 1 is given twice"));
    EXPECT_TRUE(mentions(errors, "t.tsv:4: expected"));
    EXPECT_TRUE(mentions(errors, "t.tsv:5: line number " + beyond + " is outside"));
    errors.clear();
    const auto rules = LangTable::parseRules("line\trule\n5\tnonempty\n6\tfields=x\n7\tshiny\n", "r.txt", errors);
    EXPECT_EQ(rules.size(), 1);
    EXPECT_TRUE(mentions(errors, "r.txt:3: unknown rule \"fields=x\""));
    EXPECT_TRUE(mentions(errors, "r.txt:4: unknown rule \"shiny\""));
}

TEST(LangTable, TheBuildStepFailsOnABrokenTableAndWritesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto run = [&](const QMap<int, LangTable::Row> &rows, QByteArray *err) {
        QByteArray table = "line\tenglish\trussian\trole\n";
        for (const auto &r : rows)
            table += (QString::number(r.line) + '\t' + r.english + '\t' + r.russian + '\t' + r.role + '\n').toUtf8();
        QFile t(dir.filePath("texts.tsv"));
        QFile q(dir.filePath("rules.txt"));
        if (!t.open(QIODevice::WriteOnly | QIODevice::Truncate) || !q.open(QIODevice::WriteOnly))
            return -1;
        t.write(table);
        t.close();
        q.close();
        QProcess p;
        p.start(QStringLiteral(VANTREL_BIN_DIR "/../tools/vantrel_langgen"),
                {dir.filePath("texts.tsv"), dir.filePath("rules.txt"), dir.filePath("vantrel.eng"),
                 dir.filePath("vantrel.rus")});
        if (!p.waitForFinished(30000))
            return -1;
        *err = p.readAllStandardError();
        return p.exitCode();
    };
    auto rows = goodRows();
    rows[541].russian.clear();
    QByteArray err;
    EXPECT_EQ(run(rows, &err), 1);
    EXPECT_TRUE(err.contains("line 541 (russian): the text is empty")) << err.constData();
    EXPECT_FALSE(QFile::exists(dir.filePath("vantrel.eng")));

    rows[541].russian = "x";
    EXPECT_EQ(run(rows, &err), 0) << err.constData();
    QStringList rus;
    ASSERT_TRUE(Win1251::readLines(dir.filePath("vantrel.rus"), rus));
    EXPECT_EQ(rus.size(), LangFile::kLastLine + 1);
    EXPECT_EQ(rus[5], QString::fromUtf8("Строка 5"));
}
