// Reading RTF: plain text of small documents, and the formats and tables a document reader gets.
#include "QtPrint.h"
#include "RtfReader.h"
#include "SchemaUpgrade.h"

#include <gtest/gtest.h>

TEST(RtfPlainText, SmallDocuments)
{
    const std::pair<QByteArray, QString> cases[] = {
        {"{\\rtf1 Hello\\par }", "Hello"},
        {"{\\rtf1 a\\par\\par b}", "a\r\n\r\nb"},
        {"{\\rtf1 a\\line b\\tab c}", "a\r\nb\tc"},
        // \'hh in the document's code page, also through the font's charset.
        {"{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}", "Привет"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}{\\f1\\fswiss\\fcharset0 Arial;}}\\f0 \\'e0\\f1 \\'e0}",
         "аà"},
        {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset204 Tahoma;}} \\'e0}", " а"}, // the blank is text
        // \uN with the fallback skipped by \ucN; negative values; \uc0; \'hh fallbacks; a group ends the skip.
        {"{\\rtf1\\uc1\\u1046?\\u1078?}", "Жж"},
        {"{\\rtf1\\uc2\\u8364\\'80\\'81x}", "€x"},
        {"{\\rtf1\\uc0\\u-4064 y}", QString(QChar(0xF020)) + "y"},
        {"{\\rtf1\\uc3{\\u1046}ab}", "Жab"},
        // Nested groups keep and restore their state; escaped characters and specials.
        {"{\\rtf1 a{\\b b{\\i c}d}e}", "abcde"},
        {"{\\rtf1 \\{x\\}\\\\ \\~\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}",
         QString("{x}\\ ") + QChar(0xA0) + QChar(0x2014) + QChar(0x2013) + QChar(0x2022) + QChar(0x2018) +
             QChar(0x2019) + QChar(0x201C) + QChar(0x201D)},
        // Skipped destinations.
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}"
         "{\\info{\\author Me}}{\\*\\generator Riched20;}{\\*\\unknown x}{\\pict\\wmetafile8 0a0b}text}",
         "text"},
        {"{\\rtf1 a{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}b}", "alinkb"},
        {"{\\rtf1 a\\bin3 {}\\}", "a"},
        // Control words end at a blank, which is taken; line ends in the source are not text.
        {"{\\rtf1\\pard\\plain   two\r\nlines\\par\r\n}", "  twolines"},
        {QByteArray("{\\rtf1 a\\par b}\0junk", 19), "a\r\nb"},
        {"{\\rtf1 unclosed {\\b group", "unclosed group"},
        // Not RTF: taken as Windows-1251 text.
        {"plain \xe0\r\nline\rmore", "plain а\r\nline\r\nmore"},
        {"", ""},
    };
    for (const auto &[rtf, text] : cases)
        EXPECT_EQ(Rtf::plainText(rtf), text) << rtf.constData();
}

TEST(RtfReader, GivesFormatsAndTables)
{
    struct Collect : Rtf::Sink {
        QStringList runs;
        QList<Rtf::CharFormat> formats;
        QList<Rtf::ParFormat> pars;
        void text(const QString &run, const Rtf::CharFormat &f) override
        {
            runs << run;
            formats << f;
        }
        void paragraphEnd(const Rtf::ParFormat &p) override { pars << p; }
    } sink;
    Rtf::Reader reader;
    ASSERT_TRUE(reader.read("{\\rtf1\\ansi\\ansicpg1251\\deff1{\\fonttbl{\\f0\\fcharset0 Times New Roman;}"
                            "{\\f1\\fnil\\fcharset204{\\*\\panose 0}Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                            "\\pard\\qc\\li720 plain {\\b\\i\\ul\\cf1\\fs32 bold}\\ulnone  after\\par}",
                            sink));
    ASSERT_EQ(reader.fonts().size(), 2);
    EXPECT_EQ(reader.fonts()[1].name, "Arial");
    EXPECT_EQ(reader.fonts()[1].charset, 204);
    EXPECT_EQ(reader.fonts()[0].name, "Times New Roman");
    ASSERT_EQ(reader.colors().size(), 2);
    EXPECT_TRUE(reader.colors()[0].automatic);
    EXPECT_EQ(reader.colors()[1].red, 255);
    EXPECT_FALSE(reader.colors()[1].automatic);
    EXPECT_EQ(reader.defaultCodePage(), 1251);
    ASSERT_EQ(sink.runs, QStringList({"plain ", "bold", " after"}));
    EXPECT_FALSE(sink.formats[0].bold);
    EXPECT_TRUE(sink.formats[1].bold && sink.formats[1].italic && sink.formats[1].underline);
    EXPECT_EQ(sink.formats[1].color, 1);
    EXPECT_EQ(sink.formats[1].halfPoints, 32);
    EXPECT_FALSE(sink.formats[2].bold); // the group ended
    ASSERT_EQ(sink.pars.size(), 1);
    EXPECT_EQ(sink.pars[0].align, Rtf::Align::Center);
    EXPECT_EQ(sink.pars[0].leftIndent, 720);

    Collect none;
    EXPECT_FALSE(reader.read("not rtf", none));
    EXPECT_TRUE(none.runs.isEmpty());
}

TEST(NotesText, SubstitutionIsUndoneAndTheSearchTextHasNoQuotesOrBreaks)
{
    // The ten substituted characters, stored as Latin-1 letters or as the Windows-1251 letters of those bytes.
    QString latin, cyrillic;
    for (int b : {0xFC, 0xFA, 0xF6, 0xFF, 0xFE, 0xF7, 0xF8, 0xFD, 0xF5, 0xF9, 0xFB}) {
        latin += QChar(b);
        cyrillic += QChar(0x0430 + (b - 0xE0));
    }
    EXPECT_EQ(SchemaUpgrade::notesToRtf(latin), QByteArray("\n\r\"';<>\\{}\xfb"));
    EXPECT_EQ(SchemaUpgrade::notesToRtf(cyrillic), QByteArray("\n\r\"';<>\\{}\xfb"));
    EXPECT_EQ(SchemaUpgrade::notesSearchText("{\\rtf1 it's \"q\" a\\\\b\\par c}"), "it s  q  a b  c");
}
