#include "AppExit.h"
#include "LocaleProvider.h"
#include "MsgDlg.h"
#include "TraceLog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(TraceLog, EntryFormAndFreshFileEachRun)
{
    LocaleProvider::setLocale(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime at(QDate(2006, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(TraceLog::entry(at, "Hello"), "05.03.06 14:07:09 Hello");
    EXPECT_EQ(TraceLog::entry(QDateTime(QDate(2006, 3, 5), QTime(0, 0)), "x"), "05.03.06 x");

    QTemporaryDir dir;
    const QString p = dir.filePath("trace.log");
    {
        QFile old(p);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old run\r\n");
    }
    TraceLog log;
    log.setPath(p);
    log.write("ignored while disabled");
    log.setEnabled(true);
    log.write("Application start...");
    log.write("DB Query error: SELECT x\nUnknown column");
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    EXPECT_FALSE(data.contains("old run"));
    EXPECT_FALSE(data.contains("ignored"));
    const QList<QByteArray> lines = data.split('\n');
    ASSERT_EQ(lines.size(), 4); // three physical lines and the end
    EXPECT_TRUE(lines[0].endsWith(" Application start...\r"));
    EXPECT_TRUE(lines[1].endsWith(" DB Query error: SELECT x\r"));
    EXPECT_EQ(lines[2], "Unknown column\r");
    EXPECT_EQ(log.lines().size(), 2);
    LocaleProvider::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

TEST(TraceLog, FileCatchesUpAfterAFailedWrite)
{
    // The file is the whole list of this run's entries: one that could not be written at its turn is written
    // with the next.
    QTemporaryDir dir;
    const QString folder = dir.filePath("later");
    const QString p = folder + "/trace.log";
    TraceLog log;
    log.setEnabled(true);
    log.write("before the path");
    log.setPath(p);
    log.write("folder missing");
    ASSERT_TRUE(QDir().mkpath(folder));
    log.write("folder made");
    log.write("last");
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    const char *texts[] = {"before the path", "folder missing", "folder made", "last"};
    ASSERT_EQ(lines.size(), 5); // four lines and the end
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(lines[i].endsWith(QByteArray(" ") + texts[i] + "\r")) << lines[i].constData();
}

TEST(MsgDlg, ResponderAnswersAndSeesTheBox)
{
    MsgDlg::Request seen;
    MsgDlg::setBoxResponder([&](const MsgDlg::Request &r) {
        seen = r;
        return MsgDlg::No;
    });
    EXPECT_EQ(MsgDlg::show("Retry?", "Question", MsgDlg::Yes | MsgDlg::No, MsgDlg::Question), MsgDlg::No);
    EXPECT_EQ(seen.text, "Retry?");
    EXPECT_EQ(seen.caption, "Question");
    EXPECT_EQ(seen.buttons, MsgDlg::Yes | MsgDlg::No);
    MsgDlg::setBoxResponder(nullptr);
}

TEST(MsgDlg, RealBoxShowsTheTextAsWritten)
{
    // A name holding markup is shown as typed, line breaks kept, and the pressed button is answered.
    const QString text = QStringLiteral("Delete folder <b>Plans</b>?\nIts objects go too.");
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    std::function<void()> answer = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, answer);
            return;
        }
        format = box->textFormat();
        shown = box->text();
        box->button(QMessageBox::No)->click();
    };
    QTimer::singleShot(0, answer);
    EXPECT_EQ(MsgDlg::show(text, "Question", MsgDlg::Yes | MsgDlg::No, MsgDlg::Question), MsgDlg::No);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
}

TEST(AppExit, CleanupsRunLastFirstAndHookSeesCode)
{
    QStringList order;
    AppExit::addCleanup([&] { order << "first"; });
    const int h = AppExit::addCleanup([&] { order << "removed"; });
    AppExit::addCleanup([&] { order << "second"; });
    AppExit::removeCleanup(h);
    AppExit::runCleanups();
    EXPECT_EQ(order, QStringList({"second", "first"}));

    AppExit::throwOnExit();
    try {
        AppExit::exit(7);
        FAIL();
    } catch (const AppExit::Requested &r) {
        EXPECT_EQ(r.code, 7);
    }
    AppExit::setHook(nullptr);
}
