// What a report run writes: the report output file from a fixture template (fixed clock), refusals and write
// failures that leave nothing behind, the published archive's members and pages, and pages saved again in their
// own character set.
#include "ReportFixture.h"
#include "ReportGenerate.h"
#include "ReportOutput.h"
#include "QtPrint.h"
#include "Win1251.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ReportFixture;

namespace {

// Checks report generation and output from end to end, byte for byte, against files in a temporary
// folder. One database session serves the whole suite, while each test gets its own folder and its
// own engine, so a setting changed on the engine does not reach the next test. A test writes its
// template, runs it with a fixed time and compares the result with literal bytes, or calls the
// output functions directly with prepared input. Reading a file back gives empty bytes when it
// cannot be opened, so tests that depend on absence ask for existence instead.
QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders and replaces any earlier content. The file is closed on return, so
// the code under test sees all the data. A failed assertion here leaves only this helper: the
// calling test goes on, with the failure recorded.
void put(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

class ReportOutputTest : public ::testing::Test {
protected:
    // The suite takes ownership from the smart pointer, because the session must outlive every
    // test's engine, which is built on it.
    static void SetUpTestSuite() { s_db = session().release(); }
    static void TearDownTestSuite()
    {
        delete s_db;
        s_db = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The closing slash lets tests append relative names directly.
        root = dir.path() + "/";
        e = engine(*s_db);
    }
    // Stores the template first, then runs it for task 1 at the fixed time. The documents folder
    // is deliberately not created here, so a test can tell from its absence that a run wrote
    // nothing.
    ReportGenerate::TResult run(const QString &templ, const QByteArray &content)
    {
        put(templ, content);
        return ReportGenerate::run(*e, templ, captureTask1(), kAt, root + "documents/");
    }

    static DbSession *s_db;
    // Month, day, hour, minute and second include single digits, so the stamp must pad with zeros:
    // 2006_03_05__14_07_09.
    const QDateTime kAt{QDate(2006, 3, 5), QTime(14, 7, 9)};
    QTemporaryDir dir;
    QString root;
    std::unique_ptr<TReportEngine> e;
};
DbSession *ReportOutputTest::s_db = nullptr;

} // namespace

TEST_F(ReportOutputTest, ATemplateBecomesItsStampedFileInWindows1251WithCrLf)
{
    // A closing tag without its loop: refused, and nothing is written.
    const ReportGenerate::TResult r = run(root + "reports0/Bad.html", "<p>\n[/VANTREL_OBJECTS_LOOP_CURRENT]\n");
    ASSERT_EQ(r.outcome, ReportGenerate::Refused);
    EXPECT_EQ(r.refusal.line, 271);
    EXPECT_FALSE(QFileInfo::exists(root + "documents"));

    // Windows-1251 bytes with mixed line ends; the object's name comes from the database.
    const QByteArray ok = "<html><head><meta charset=windows-1251></head>\n"
                          "<body>\xCE\xF2\xF7\xE5\xF2: [VANTREL_OBJECTS_CURRENT_NAME]\r\n"
                          "[VANTREL_OBJECTS_LOOP]\n"
                          "<p>[VANTREL_OBJECTS_CURRENT_TSKPATH]</p>\r"
                          "[/VANTREL_OBJECTS_LOOP]\r\n"
                          "</body></html>";
    const ReportGenerate::TResult w = run(root + "reports0/Tasks.html", ok);
    ASSERT_EQ(w.outcome, ReportGenerate::Written) << w.error.toStdString();
    EXPECT_EQ(w.path, root + "documents/Tasks_2006_03_05__14_07_09.html");
    // The header's lone LF becomes CRLF, and the Cyrillic bytes come through unchanged. The
    // database name contains markup, which must arrive escaped as text rather than as tags.
    QByteArray expected = "<html><head><meta charset=windows-1251></head>\r\n"
                          "<body>\xCE\xF2\xF7\xE5\xF2: Alpha &lt;b&gt;bold&lt;/b&gt;\r\n";
    // The loop lists the shown rows of the folder (task 3 lies under a collapsed parent).
    for (const char *path : {"00001.", "00001.00001.", "00001.00002.", "00002.", "00003.", "00004.", "00005.",
                             "00006.", "00007."})
        expected += QByteArray("<p>") + path + "</p>\r\n";
    // The loop tags' own lines leave no blank lines behind, and the last line gains a CRLF that
    // the template did not have.
    expected += "</body></html>\r\n";
    EXPECT_EQ(bytes(w.path), expected);

    // The same template within the same second replaces the file; the template stays untouched.
    EXPECT_EQ(run(root + "reports0/Tasks.html", ok).path, w.path);
    // A single listed name shows that the second run added neither a numbered copy nor a visible
    // leftover.
    EXPECT_EQ(QDir(root + "documents").entryList(QDir::Files), QStringList{"Tasks_2006_03_05__14_07_09.html"});
}

TEST_F(ReportOutputTest, FailuresToReadOrWriteAreReportedAndLeaveTheOldFile)
{
    // A missing template.
    ReportGenerate::TResult r = ReportGenerate::run(*e, root + "none.html", captureTask1(), kAt, root + "documents/");
    EXPECT_EQ(r.outcome, ReportGenerate::FileError);
    EXPECT_EQ(r.path, root + "none.html");
    EXPECT_FALSE(r.error.isEmpty());

    // An output that cannot be written: documents/ is a file.
    put(root + "documents", "not a folder");
    r = run(root + "T.html", "x");
    EXPECT_EQ(r.outcome, ReportGenerate::FileError);
    EXPECT_EQ(r.path, root + "documents/T_2006_03_05__14_07_09.html");
    EXPECT_EQ(bytes(root + "documents"), "not a folder");

    // Characters the 8-bit page lacks are kept as character references, not lost as question marks.
    QString err;
    const QString out = root + "out/a.html";
    // The out folder does not exist yet, so the writer has to create it. Ж and € have Windows-1251
    // bytes, C6 and 88. The emoji takes two UTF-16 units in the string but must give one
    // reference, 128512 (hex 1F600), and ū gives 363 (hex 16B).
    ASSERT_TRUE(ReportOutput::writeReport(out, {QString::fromUtf8("Ж € 😀 ū")}, err));
    EXPECT_EQ(bytes(out), QByteArray("\xC6 \x88 &#128512; &#363;\r\n"));
}

TEST_F(ReportOutputTest, PublishModeHandsTheTextToTheArchiveAndWritesNoFile)
{
    e->Env.publish = true;
    e->Env.cssFile = "/prog/repstylus/blue.css";
    const ReportGenerate::TResult r = run(root + "T.html", "<link href='[CSS_FILE]'>\n[VANTREL_OBJECTS_CURRENT_TSKPATH]");
    ASSERT_EQ(r.outcome, ReportGenerate::Publish);
    // Only the style sheet's file name remains of its full path, since the sheet lies beside the
    // page in the archive. Line ends are already CRLF at this stage.
    EXPECT_EQ(r.text, "<link href='blue.css'>\r\n00001.\r\n");
    EXPECT_TRUE(r.path.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root + "documents"));
}

TEST_F(ReportOutputTest, TheArchiveHoldsTheImagesOnceThenTheIndexPagesAndTheStyleSheet)
{
    const QString images = root + "images/";
    put(images + "12.gif", "GIF12");
    put(images + "sub/logo.png", "PNG");
    put(images + "other/logo.png", "SECOND");        // a second member of the same name
    put(images + "index.ini", "not a picture");      // would take the name of the archive's own file
    put(root + "secret.txt", "SECRET");
    put(root + "repstylus/blue.css", "body{}\ntd{}");
    // By its name the link lies inside the icon folder; only resolving it shows that its target
    // does not.
    ASSERT_TRUE(QFile::link(root + "secret.txt", images + "link.gif")); // leads out of the icon folder

    ReportOutput::TArchiveInput in;
    in.imageBase = images;
    in.cssFile = root + "repstylus/blue.css";
    in.styleFolder = root + "repstylus/";
    in.templatePath = root + "reports0/Tasks.html";
    in.reportText = "<link href='blue.css'>\r\n"
                    "<img src='" + images + "12.gif'><img src=\"" + images + "12.gif\">" + "<img src='" + images +
                    "sub/logo.png'><img src='" + images + "12.gif'>\r\n" + "<img src='" + images + "other/logo.png'>" +
                    "<img src='" + images + "../secret.txt'><img src='" + images + "link.gif'>" + "<img src='" +
                    images + "index.ini'><img src='" + images + "missing.gif'>\r\n";

    const QString zipPath = root + "out/Tasks_2006_03_05__14_07_09.zip";
    EXPECT_EQ(ReportOutput::stampedName(in.templatePath, kAt, ".zip"), "Tasks_2006_03_05__14_07_09.zip");
    // Puts an older file at the target, so the write must replace existing content and not just
    // create a file.
    put(zipPath, "an old archive");
    ReportOutput::TArchiveResult res;
    QString err;
    ASSERT_TRUE(ReportOutput::writeArchive(zipPath, in, res, err)) << err.toStdString();
    // Images come in the order of their first use, and 12.gif appears once although the page uses
    // it three times.
    EXPECT_EQ(res.members, QStringList({"12.gif", "logo.png", "index.html", "index.ini", "blue.css"}));
    // The five are other/logo.png (name already taken), ../secret.txt, link.gif, index.ini and
    // missing.gif.
    EXPECT_EQ(res.skipped.size(), 5);

    ZipArchive zip;
    ASSERT_TRUE(zip.open(zipPath, ZipArchive::ReadOnly));
    EXPECT_EQ(zip.members(), res.members);
    QByteArray m;
    ASSERT_TRUE(zip.read("logo.png", m));
    // The first image to claim a member name keeps it; the later one's content, SECOND, must not
    // replace it.
    EXPECT_EQ(m, "PNG");
    ASSERT_TRUE(zip.read("index.html", m));
    // The base folder is cut from every image address, including those of skipped images, so no
    // local path stays in the page.
    EXPECT_EQ(m, "<link href='blue.css'>\r\n<img src='12.gif'><img src=\"12.gif\"><img src='sub/logo.png'>"
                 "<img src='12.gif'>\r\n<img src='other/logo.png'><img src='../secret.txt'><img src='link.gif'>"
                 "<img src='index.ini'><img src='missing.gif'>\r\n");
    ASSERT_TRUE(zip.read("index.ini", m));
    // ReportName is the template's file name without folder, extension or time stamp.
    EXPECT_EQ(m, "ReportName=Tasks\r\nApplicationName=VANTREL\r\nTargetBlank=1\r\nFixedFormat=1\r\n");
    ASSERT_TRUE(zip.read("blue.css", m));
    EXPECT_EQ(m, "body{}\r\ntd{}\r\n");
    zip.discard();

    // A style sheet that cannot be taken (missing, or outside the style folder) writes nothing: the archive
    // made above stays as it was.
    const QByteArray before = bytes(zipPath);
    // The third path begins with the style folder's text and climbs out through "..", so comparing
    // prefixes alone would accept it.
    for (const QString &css : {root + "repstylus/none.css", root + "secret.txt", root + "repstylus/../secret.txt"}) {
        in.cssFile = css;
        EXPECT_FALSE(ReportOutput::writeArchive(zipPath, in, res, err)) << css.toStdString();
        // The error is the refused path exactly as given, not a resolved form of it.
        EXPECT_EQ(err, css);
        EXPECT_EQ(bytes(zipPath), before);
    }
    EXPECT_EQ(QDir(root + "out").entryList(QDir::Files), QStringList{"Tasks_2006_03_05__14_07_09.zip"});
}

TEST_F(ReportOutputTest, AnEditedPageIsSavedInTheCharacterSetItDeclares)
{
    struct Case {
        QString html;
        QByteArray file;
    };
    // The first page keeps its characters in UTF-8. The second declares Windows-1251, so the emoji
    // becomes a reference. The third declares nothing and is written as Windows-1251 too. A lone
    // LF becomes CRLF, an existing CRLF is not doubled, and unlike a generated report no line end
    // is added after the last line.
    const Case cases[] = {
        {QString::fromUtf8("<html><head><meta charset=\"UTF-8\"></head>\n<body>Жук 😀</body></html>"),
         QByteArray("<html><head><meta charset=\"UTF-8\"></head>\r\n<body>") + QString::fromUtf8("Жук 😀").toUtf8() +
             "</body></html>"},
        {QString::fromUtf8("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
                           "</head><body>Жук 😀</body></html>"),
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"></head><body>"
         "\xC6\xF3\xEA &#128512;</body></html>"},
        {QString::fromUtf8("<p>Жук</p>\r\n<p>ū</p>"), "<p>\xC6\xF3\xEA</p>\r\n<p>&#363;</p>"},
    };
    for (const Case &c : cases) {
        QString err;
        // Each case saves over the previous case's page, so remains of a longer earlier page would
        // show in the comparison.
        const QString path = root + "page.html";
        ASSERT_TRUE(ReportOutput::savePage(path, c.html, err));
        EXPECT_EQ(bytes(path), c.file) << c.html.toStdString();
    }
    // Upper-case tag and attribute names and single quotes are accepted, and the name is returned
    // in lower case.
    EXPECT_EQ(ReportOutput::declaredCharset("<META CONTENT='text/html; charset=KOI8-R'>"), "koi8-r");
    EXPECT_EQ(ReportOutput::declaredCharset("<p>charset=utf-8</p>"), "");
}
