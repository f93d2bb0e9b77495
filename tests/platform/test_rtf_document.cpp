// A rich text document written as RTF and read back: formats, encodings, and damaged input.
#include "QtPrint.h"
#include "RtfDocument.h"
#include "RtfReader.h"

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

namespace {
// Everything the notes tools set, one line per run and paragraph, with the document default resolved.
QString describe(const QTextDocument &doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        out << QStringLiteral("P align=%1 li=%2 ri=%3 fi=%4 list=%5")
                   .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                   .arg(qRound(bf.leftMargin() * 15))
                   .arg(qRound(bf.rightMargin() * 15))
                   .arg(qRound(bf.textIndent() * 15))
                   .arg(b.textList() ? int(b.textList()->format().style()) : 0);
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat cf = f.charFormat();
            const QStringList fam = cf.property(QTextFormat::FontFamilies).toStringList();
            const double size = cf.hasProperty(QTextFormat::FontPointSize) ? cf.fontPointSize() : doc.defaultFont().pointSizeF();
            out << QStringLiteral("  [%1] font=%2 size=%3 b=%4 i=%5 u=%6 s=%7 fg=%8 bg=%9")
                       .arg(f.text(), fam.value(0, doc.defaultFont().family()))
                       .arg(size)
                       .arg(cf.fontWeight() >= QFont::DemiBold)
                       .arg(cf.fontItalic())
                       .arg(cf.fontUnderline())
                       .arg(cf.fontStrikeOut())
                       .arg(cf.hasProperty(QTextFormat::ForegroundBrush) ? cf.foreground().color().name() : "-")
                       .arg(cf.hasProperty(QTextFormat::BackgroundBrush) ? cf.background().color().name() : "-");
        }
    }
    // Neighbouring runs of one format are one run.
    QStringList merged;
    for (const QString &l : out) {
        if (!merged.isEmpty() && l.startsWith("  [") && merged.last().startsWith("  [")) {
            const QString a = merged.last(), tailA = a.mid(a.indexOf("] "));
            if (tailA == l.mid(l.indexOf("] "))) {
                merged.last() = a.left(a.indexOf("] ")) + l.mid(3, l.indexOf("] ") - 3) + tailA;
                continue;
            }
        }
        merged << l;
    }
    return merged.join('\n');
}

// A document with every format the notes tools make.
void fill(QTextDocument &doc)
{
    doc.setDefaultFont(QFont("Arial", 8));
    QTextCursor c(&doc);
    c.insertText("Plain Привет ");
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    c.insertText("bold", f);
    f = QTextCharFormat();
    f.setFontItalic(true);
    f.setFontUnderline(true);
    c.insertText(" italic-under", f);
    f = QTextCharFormat();
    f.setFontFamilies({"Courier New"});
    f.setFontPointSize(14);
    f.setForeground(QColor(200, 10, 30));
    f.setBackground(QColor(255, 255, 0));
    c.insertText(" coloured {braces} \\ back\tslash", f);
    f = QTextCharFormat();
    f.setFontStrikeOut(true);
    c.insertText(QString::fromUtf8(" € № ✓ 😀 ") + QChar(0xA0) + "x", f);
    QTextBlockFormat bf;
    bf.setAlignment(Qt::AlignHCenter);
    bf.setLeftMargin(400 / 15.0);
    bf.setRightMargin(800 / 15.0);
    bf.setTextIndent(-200 / 15.0);
    c.insertBlock(bf);
    c.insertText("centred, with indents");
    bf = QTextBlockFormat();
    bf.setAlignment(Qt::AlignRight);
    c.insertBlock(bf);
    c.insertText("right");
    c.insertText(QString(QChar::LineSeparator) + "second line");
    bf.setAlignment(Qt::AlignJustify);
    c.insertBlock(bf);
    c.insertText("justified");
    c.insertBlock(QTextBlockFormat());
    c.createList(QTextListFormat::ListDisc);
    c.insertText("bullet one");
    c.insertBlock();
    c.insertText("bullet two");
    c.insertBlock(QTextBlockFormat());
    if (QTextList *l = c.block().textList())
        l->remove(c.block());
    c.insertBlock(QTextBlockFormat()); // an empty paragraph between
    c.insertText("last");
}
} // namespace

TEST(RtfDocument, EveryFormatOfTheToolsSurvivesWritingAndReading)
{
    QTextDocument doc;
    fill(doc);
    const QByteArray rtf = Rtf::writeDocument(doc);
    for (char ch : rtf)
        ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << "the RTF is 7-bit";
    EXPECT_TRUE(rtf.contains("\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2")) << "Windows-1251 letters as \\'hh";
    EXPECT_TRUE(rtf.contains("\\'88") && rtf.contains("\\'b9")) << "the euro and the numero sign of Windows-1251";
    EXPECT_TRUE(rtf.contains("\\u10003?")) << "a character beyond Windows-1251 with its fallback";
    EXPECT_TRUE(rtf.contains("\\u-10179?\\u-8704?")) << "a surrogate pair as two signed units";

    QTextDocument back;
    back.setDefaultFont(QFont("Arial", 8));
    ASSERT_TRUE(Rtf::readDocument(rtf, back));
    EXPECT_EQ(describe(back), describe(doc));
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    // Written again, the same bytes.
    EXPECT_EQ(Rtf::writeDocument(back), rtf);
    // And its plain text, as the search of the notes reads it.
    EXPECT_EQ(Rtf::plainText(rtf).split("\r\n").first(), doc.begin().text());
}

TEST(RtfDocument, EmptyAndForeignDocuments)
{
    QTextDocument empty;
    const QByteArray rtf = Rtf::writeDocument(empty);
    QTextDocument back;
    back.setPlainText("old");
    ASSERT_TRUE(Rtf::readDocument(rtf, back));
    EXPECT_EQ(back.toPlainText(), "");
    EXPECT_EQ(back.blockCount(), 1);
    EXPECT_FALSE(back.isUndoAvailable()) << "the load is no undo step";

    // Not RTF: the document stays as it was.
    back.setPlainText("kept");
    EXPECT_FALSE(Rtf::readDocument("plain text", back));
    EXPECT_EQ(back.toPlainText(), "kept");

    // An editor's own output: \pn bullets, \ls lists, highlight and \cb colours, the last paragraph without \par.
    ASSERT_TRUE(Rtf::readDocument(
        "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Tahoma;}{\\f1\\fnil\\fcharset2 Symbol;}}"
        "{\\colortbl ;\\red255\\green0\\blue0;}\\viewkind4\\uc1"
        "\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-720\\li720\\f0\\fs16 one\\par"
        "{\\pntext\\f1\\'b7\\tab}two\\par\\pard\\qc\\cf1\\cb1 red\\par\\pard\\ls1 listed\\par\\pard end}",
        back));
    ASSERT_EQ(back.blockCount(), 5);
    QTextBlock b = back.begin();
    EXPECT_EQ(b.text(), "one");
    ASSERT_TRUE(b.textList());
    EXPECT_EQ(b.textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(qRound(b.blockFormat().leftMargin() * 15), 720);
    EXPECT_EQ(qRound(b.blockFormat().textIndent() * 15), -720);
    b = b.next();
    EXPECT_EQ(b.text(), "two");
    EXPECT_EQ(b.textList(), back.begin().textList()) << "one list";
    b = b.next();
    EXPECT_EQ(b.text(), "red");
    EXPECT_FALSE(b.textList());
    EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(b.begin().fragment().charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(b.begin().fragment().charFormat().background().color(), QColor(255, 0, 0));
    EXPECT_EQ(b.begin().fragment().charFormat().property(QTextFormat::FontFamilies).toStringList().value(0), "Tahoma");
    EXPECT_TRUE(b.next().textList());
    EXPECT_EQ(back.lastBlock().text(), "end");
}

TEST(RtfReader, DamagedInputIsReadAsFarAsItGoes)
{
    const QByteArray deep = "{\\rtf1 " + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + " after}";
    const QByteArray cases[] = {
        deep,
        "{\\rtf1 " + QByteArray(200000, '{') + "unterminated",
        "{\\rtf1\\fs99999999999999999999 huge\\li-99999999999 \\uc2147483647\\u99999999999 x\\bin99999999999",
        "{\\rtf1{\\fonttbl{\\f999999999999 A;}{\\f-5 B}}{\\colortbl\\red99999;}\\f999999999999\\cf999999\\highlight-3 t",
        "{\\rtf1 \\'", "{\\rtf1 \\'4", "{\\rtf1\\", "{\\rtf1{\\*", "{\\rtf1\\u", "{\\rtf1\\pntext",
    };
    for (const QByteArray &rtf : cases) {
        QTextDocument doc;
        EXPECT_TRUE(Rtf::readDocument(rtf, doc));
        (void)Rtf::plainText(rtf);
    }
    QTextDocument doc;
    Rtf::readDocument(deep, doc);
    EXPECT_TRUE(doc.toPlainText().contains("deep")) << doc.toPlainText().left(80).toStdString();
    EXPECT_TRUE(doc.toPlainText().endsWith("after"));
}

TEST(RtfReader, ShortFuzzRunNeverFailsAndNeverHangs)
{
    QRandomGenerator rng(24);
    QTextDocument sample;
    fill(sample);
    const QByteArray good = Rtf::writeDocument(sample);
    const char *const pieces[] = {"{", "}", "\\", "\\par ", "\\u", "\\'", "\\fs", "\\f", "\\cf", "\\*", "\\pn",
                                  "\\pnlvlblt", "\\bin", "-", "9999999999", "\\fonttbl", "\\colortbl", ";", "\\ls"};
    for (int round = 0; round < 300; ++round) {
        QByteArray rtf;
        switch (round % 3) {
        case 0: // random bytes after the signature
            rtf = "{\\rtf1";
            for (int i = 0, n = rng.bounded(2000); i < n; ++i)
                rtf += char(rng.bounded(256));
            break;
        case 1: // control pieces
            rtf = "{\\rtf1";
            for (int i = 0, n = rng.bounded(400); i < n; ++i)
                rtf += pieces[rng.bounded(int(std::size(pieces)))];
            break;
        default: { // a good document cut and damaged
            rtf = good.left(rng.bounded(int(good.size())) + 5);
            for (int i = 0; i < 8; ++i)
                rtf[rng.bounded(int(rtf.size()))] = char(rng.bounded(256));
            break;
        }
        }
        QTextDocument doc;
        Rtf::readDocument(rtf, doc);
        const QString plain = Rtf::plainText(rtf);
        ASSERT_LE(plain.size(), 2 * rtf.size()) << round;
    }
}
