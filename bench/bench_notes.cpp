// Notes figures on the embedded server: saving and loading the notes of an object with a 1 MB document
// (the editor's RTF written, the storage form and search text made, the row stored; and back into a
// document), and a longer fuzz run of the RTF reader over damaged and random input.
#include "BenchSchema.h"
#include "DbSession.h"
#include "Dbsqlwork2unit.h"
#include "EmbeddedServer.h"
#include "NotesStore.h"
#include "ProgramDir.h"
#include "RtfDocument.h"
#include "RtfReader.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <benchmark/benchmark.h>

namespace {
// Puts notes text through saving, loading and damaged input. setUp makes one session and its
// table, and both database benchmarks call it first. The save stores a row under 0 and kTsk and
// the load reads that same row, so the save has to run earlier in the same process, as the order
// of registration arranges. The fuzz run works in memory and needs no session.
DbSession *g_db;
const QString kTsk = QStringLiteral("20261202000000000001");

bool setUp()
{
    if (g_db)
        return true;
    // release() takes the session out of its smart pointer, so it outlives this call and is
    // deleted by the callback in main. A null session stops the && below before Exec.
    g_db = BenchSchema::newDatabase("bench_notes").release();
    return g_db &&
           g_db->Exec("CREATE TABLE task_notes (objgr int NOT NULL, tskid char(20) CHARACTER SET ascii NOT NULL, "
                      "tsknotes mediumtext, tsknotelastmodifyed char(14) CHARACTER SET ascii DEFAULT NULL, "
                      "tsknotetext text, PRIMARY KEY (objgr,tskid)) ENGINE=Aria DEFAULT CHARSET=utf8mb4");
}

// About 1,000,000 characters in 10,000 paragraphs of Russian and English words, every tenth word bold,
// every twentieth coloured.
void fill(QTextDocument &doc)
{
    doc.setDefaultFont(QFont("Arial", 8));
    QTextCursor c(&doc);
    QTextCharFormat plain, bold, red;
    bold.setFontWeight(QFont::Bold);
    red.setForeground(QColor(200, 0, 0));
    const QStringList words = {"задача", "notes", "проект", "deadline", "документ", "report", "срок", "plan"};
    // w runs on across paragraphs, so the pattern does not restart with each. Words 0, 20 and 40
    // are red, words 10, 30 and 50 bold: a multiple of 20 is also one of 10, and red is tested
    // first.
    int w = 0;
    for (int p = 0; p < 10000; ++p) {
        // A new document already has one empty block, which paragraph 0 uses.
        if (p)
            c.insertBlock();
        int len = 0;
        // The word that reaches 99 ends the paragraph. A round of the eight words takes 55
        // characters with spaces, so paragraph 0 stops at 100 after 14 words.
        while (len < 99) {
            const QString word = words[w % words.size()] + ' ';
            c.insertText(word, w % 20 == 0 ? red : (w % 10 == 0 ? bold : plain));
            len += word.size();
            ++w;
        }
    }
}

QString plainLines(const QTextDocument &doc)
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines.join("\r\n");
}

void BM_NotesSave1MB(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    QTextDocument doc;
    fill(doc);
    state.counters["chars"] = doc.characterCount();
    qint64 rtfBytes = 0;
    for (auto _ : state) {
        const QString search = NotesStore::searchText(plainLines(doc));
        const QByteArray rtf = Rtf::writeDocument(doc);
        rtfBytes = rtf.size();
        if (!NotesStore::save(*g_db, 0, kTsk, rtf, search, QDateTime::currentDateTime().toString("yyyyMMddHHmmss")))
            state.SkipWithError("save failed");
    }
    state.counters["rtf_bytes"] = rtfBytes;
}
BENCHMARK(BM_NotesSave1MB)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_NotesLoad1MB(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no database");
        return;
    }
    QTextEdit editor;
    editor.document()->setDefaultFont(QFont("Arial", 8));
    for (auto _ : state) {
        QByteArray rtf;
        // From the second pass on, the reader gets a document that already holds text. A failed
        // load skips the reader.
        if (!NotesStore::load(*g_db, 0, kTsk, rtf) || !Rtf::readDocument(rtf, *editor.document()))
            state.SkipWithError("load failed");
    }
    state.counters["chars"] = editor.document()->characterCount();
}
BENCHMARK(BM_NotesLoad1MB)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true);

// The reader over 20,000 damaged and random inputs; the figure is the time per input.
void BM_RtfReaderFuzz(benchmark::State &state)
{
    // The fixed seed gives the same inputs on every run, so times can be compared and a failing
    // input comes up again.
    QRandomGenerator rng(1024);
    QTextDocument sample;
    {
        QTextCursor c(&sample);
        QTextCharFormat f;
        f.setFontWeight(QFont::Bold);
        for (int i = 0; i < 50; ++i) {
            c.insertText("строка line ");
            c.insertText("bold {x} \\ ", f);
            c.insertBlock();
        }
    }
    const QByteArray good = Rtf::writeDocument(sample);
    const char *const pieces[] = {"{", "}", "\\", "\\par ", "\\u", "\\'", "\\fs", "\\f", "\\cf", "\\*", "\\pn",
                                  "\\pnlvlblt", "\\bin", "-", "99999999999", "\\fonttbl", "\\colortbl", ";", "\\ls",
                                  "\\uc", "\\li", "\\'ff", "\\highlight", "\\pard", "\\line "};
    long inputs = 0;
    for (auto _ : state) {
        for (int round = 0; round < 20000; ++round) {
            QByteArray rtf;
            switch (round % 4) {
            case 0:
                rtf = "{\\rtf1";
                for (int i = 0, n = rng.bounded(8000); i < n; ++i)
                    rtf += char(rng.bounded(256));
                break;
            case 1:
                rtf = "{\\rtf1";
                for (int i = 0, n = rng.bounded(2000); i < n; ++i)
                    rtf += pieces[rng.bounded(int(std::size(pieces)))];
                break;
            case 2:
                // Up to 49,999 groups opened and not closed, to test the reader's handling of deep
                // nesting.
                rtf = "{\\rtf1" + QByteArray(rng.bounded(50000), '{') + "x";
                break;
            default:
                // The length runs from 5 to size + 4, and left() returns the whole text when asked
                // for more. At least "{\rtf" is left, so bounded() below has a range above zero;
                // the 16 overwritten bytes may fall in that head too.
                rtf = good.left(rng.bounded(int(good.size())) + 5);
                for (int i = 0; i < 16; ++i)
                    rtf[rng.bounded(int(rtf.size()))] = char(rng.bounded(256));
                break;
            }
            QTextDocument doc;
            // The result is ignored because a refusal is a valid outcome here; the input then goes
            // through plainText as well.
            Rtf::readDocument(rtf, doc);
            benchmark::DoNotOptimize(Rtf::plainText(rtf));
            ++inputs;
        }
    }
    state.SetItemsProcessed(inputs);
}
BENCHMARK(BM_RtfReaderFuzz)->Unit(benchmark::kSecond)->Iterations(1);
} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return BenchSchema::runOnEmbeddedServer(argc, argv, [] { delete g_db; });
}
