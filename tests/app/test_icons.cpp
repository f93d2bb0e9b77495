#include "Glyphs.h"
#include "IconSets.h"
#include "ImageList.h"
#include "Mainunit.h"
#include "ProgramDir.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QImage solid(QRgb colour)
{
    QImage image(TImageList::ImageSize, TImageList::ImageSize, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QIcon solidIcon(QRgb colour)
{
    return QIcon(QPixmap::fromImage(solid(colour)));
}

// The colour in the middle of image n; 0 for a number outside the list.
QRgb centre(const TImageList &list, int n)
{
    const QPixmap p = list.pixmap(n);
    return p.isNull() ? 0 : p.toImage().pixel(TImageList::ImageSize / 2, TImageList::ImageSize / 2);
}

QImage picture(const TImageList &list, int n)
{
    return list.pixmap(n).toImage().convertToFormat(QImage::Format_ARGB32);
}

void writeIco(const QString &path, QRgb colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImageWriter writer(path, "ico");
    ASSERT_TRUE(writer.write(solid(colour))) << path.toStdString() << ": " << writer.errorString().toStdString();
}

void writeGarbage(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an icon at all");
}

constexpr QRgb Grey = 0xff808080;

// A list of `count` grey pictures standing for the built-in ones.
void fillGrey(TImageList &list, int count)
{
    for (int i = 0; i < count; ++i)
        list.add(solidIcon(Grey));
}

struct CountingProgress : TProgressSteps {
    int *steps;
    int *raised;
    CountingProgress(int *s, int *r) : steps(s), raised(r) {}
    void step() override { ++*steps; }
    void raiseMaximum() override { ++*raised; }
};

bool hasOpaquePixel(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

// Every number of both built-in sets has a visible picture; the numbers that the program names lie inside the
// sets, and the pictures that stand for different states differ.
TEST(BuiltinIcons, EveryNumberHasAPictureAndMarksDiffer)
{
    struct Case {
        IconSets::Builtin set;
        int count;
        std::vector<int> named;
        std::vector<std::pair<int, int>> different;
    };
    const Case cases[] = {
        {IconSets::Builtin::User, 689,
         {0, 2, 9, 12, 22, 24, 25, 36, 88, 102, 133, 152, 153, 154, 163, 164, 165, 166, 279, 280, 287, 296, 316, 317,
          318, 319, 330, 364, 384, 387, 396, 403, 405, 418, 476, 477, 478, 479, 482, 483, 484, 485, 486, 487, 488,
          503, 557, 558, 571, 582, 639, 643, 645, 646, 648, 662, 664, 684, 685, 686, 687, 688},
         {{684, 685}, {684, 686}, {685, 686}, {152, 153}, {152, 154}, {153, 154}, {384, 387}, {557, 558},
          {279, 280}}},
        {IconSets::Builtin::Main, 159,
         {1, 3, 4, 5, 8, 9, 10, 14, 15, 16, 18, 38, 40, 41, 43, 44, 45, 74, 89, 94, 97, 98, 99, 100, 101, 102, 103,
          104, 105, 106, 107, 108, 109, 110, 111, 112, 114, 117, 120, 121, 122, 123, 124, 128, 129, 130, 131, 132,
          133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 158},
         {{14, 99}, {14, 158}, {99, 158}, {1, 3}, {8, 9}, {43, 44}, {44, 45}, {134, 135}}},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TImageList> list(IconSets::newBuiltinList(c.set, nullptr));
        ASSERT_EQ(list->count(), c.count);
        for (int n = 0; n < list->count(); ++n) {
            const QImage image = picture(*list, n);
            ASSERT_EQ(image.size(), QSize(16, 16)) << "image " << n;
            EXPECT_TRUE(hasOpaquePixel(image)) << "image " << n << " is empty";
        }
        for (int n : c.named)
            EXPECT_LT(n, list->count());
        for (auto [a, b] : c.different)
            EXPECT_NE(picture(*list, a), picture(*list, b)) << "images " << a << " and " << b;
    }
}

// Every built-in glyph draws something at the sizes of the bars (16) and of the navigator (20); a name without
// one gives a null icon, and a name asked for twice gives the same icon.
TEST(BuiltinIcons, GlyphsDrawAndUnknownNamesGiveNothing)
{
    Glyphs::glyph(QStringLiteral("edit-cut")); // registers the resource
    const QStringList files = QDir(QStringLiteral(":/builtin/glyph")).entryList({"*.svg", "*.png"}, QDir::Files);
    ASSERT_GE(files.size(), 60);
    for (const QString &f : files) {
        const QIcon icon = Glyphs::glyph(QFileInfo(f).completeBaseName());
        ASSERT_FALSE(icon.isNull()) << f.toStdString();
        for (int size : {16, 20}) {
            const QImage image = icon.pixmap(size, size).toImage();
            EXPECT_EQ(image.size(), QSize(size, size)) << f.toStdString();
            EXPECT_TRUE(hasOpaquePixel(image)) << f.toStdString() << " at " << size;
        }
    }
    EXPECT_TRUE(Glyphs::glyph(QStringLiteral("no-such-glyph")).isNull());
    EXPECT_EQ(Glyphs::glyph(QStringLiteral("edit-cut")).name(), "edit-cut-symbolic"); // the theme file's name
    EXPECT_EQ(Glyphs::glyph(QStringLiteral("edit-cut")).cacheKey(), Glyphs::glyph(QStringLiteral("edit-cut")).cacheKey());
}

TEST(ImageList, NumbersOutsideTheListChangeAndGiveNothing)
{
    TImageList list;
    fillGrey(list, 2);
    list.replace(2, solidIcon(0xffff0000));
    list.replace(-1, solidIcon(0xffff0000));
    EXPECT_EQ(list.count(), 2);
    EXPECT_TRUE(list.icon(2).isNull());
    EXPECT_TRUE(list.pixmap(-1).isNull());
    EXPECT_EQ(list.add(solidIcon(0xff0000ff)), 2);
    EXPECT_EQ(centre(list, 2), 0xff0000ffu);
}

// A file icon reads its file when it is first drawn, not when it is made; copies share what was read.
TEST(ImageList, FileIconReadsAtFirstUse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("7.ico");
    writeIco(path, 0xffff0000);
    TImageList list;
    list.add(TImageList::fileIcon(path));
    const QIcon copy = list.icon(0);
    EXPECT_FALSE(copy.isNull());
    writeIco(path, 0xff0000ffu); // changed before the first use: the new picture is shown
    EXPECT_EQ(centre(list, 0), 0xff0000ffu);
    writeIco(path, 0xff00ff00u); // after it: what was read stays
    EXPECT_EQ(centre(list, 0), 0xff0000ffu);
    EXPECT_EQ(copy.actualSize(QSize(32, 32)), QSize(16, 16));
    QPixmap drawn(16, 16);
    drawn.fill(Qt::white);
    {
        QPainter p(&drawn);
        copy.paint(&p, QRect(0, 0, 16, 16));
    }
    EXPECT_EQ(drawn.toImage().pixel(8, 8), 0xff0000ffu);
    // A picture put in place is what the list gives from then on.
    list.replace(0, solidIcon(0xff00ff00u));
    EXPECT_EQ(centre(list, 0), 0xff00ff00u);
}

class IconFolder : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.path() + "/images/"; }
    QString file(int n) const { return folder() + QString::number(n) + ".ico"; }
};

// Files 0, 1, 2, 4, 5 replace their images and 3 stays built-in; beyond the count 6 and 7 are added and the
// missing 8 ends the adding, so 9 is not read. Without adding, the files beyond the count are ignored.
TEST_F(IconFolder, GapInTheNumbering)
{
    const QRgb colours[] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0, 0xffffff00, 0xff00ffff,
                            0xffff00ff, 0xff400000, 0, 0xff004000};
    for (int n = 0; n < 10; ++n)
        if (colours[n])
            writeIco(file(n), colours[n]);

    struct Case {
        bool extend;
        int count;
        int steps;
        int raised;
    };
    for (const Case c : {Case{true, 8, 8, 2}, Case{false, 6, 6, 0}}) {
        TImageList list;
        fillGrey(list, 6);
        int steps = 0, raised = 0;
        CountingProgress progress(&steps, &raised);
        IconSets::replaceFromFolder(list, folder(), c.extend, &progress);
        ASSERT_EQ(list.count(), c.count) << "extend " << c.extend;
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(raised, c.raised);
        for (int n = 0; n < list.count(); ++n)
            EXPECT_EQ(centre(list, n), n == 3 ? Grey : colours[n]) << "image " << n << " extend " << c.extend;
    }
}

// A file that cannot be read counts as missing: inside the list the built-in image stays, beyond it the adding ends.
TEST_F(IconFolder, UnreadableFileCountsAsMissing)
{
    writeIco(file(0), 0xffff0000);
    QDir().mkpath(folder());
    writeGarbage(file(1));
    writeGarbage(file(2));
    writeIco(file(3), 0xff00ff00);

    TImageList list;
    fillGrey(list, 2);
    IconSets::replaceFromFolder(list, folder(), true, nullptr);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(centre(list, 0), 0xffff0000u);
    EXPECT_EQ(centre(list, 1), Grey);
}

// Each switch at 1 keeps its set: nothing is read and no progress window is shown for it.
TEST_F(IconFolder, SwitchesChooseTheSetsThatLoad)
{
    writeIco(dir.path() + "/images/0.ico", 0xffff0000);
    writeIco(dir.path() + "/images/6.ico", 0xffff0000);
    writeIco(dir.path() + "/icons/main/0.ico", 0xff0000ff);
    writeIco(dir.path() + "/icons/main/4.ico", 0xff0000ff);

    struct Case {
        bool keepUser, keepMain;
        QStringList windows; // caption and maximum of each progress window, in order
    };
    const Case cases[] = {
        {true, true, {}},
        {false, true, {"user 6"}},
        {true, false, {"main 4"}},
        {false, false, {"user 6", "main 4"}},
    };
    for (const Case &c : cases) {
        TImageList usr, ctrl;
        fillGrey(usr, 6);
        fillGrey(ctrl, 4);
        IconSets::Choice choice;
        choice.keepUser = c.keepUser;
        choice.keepMain = c.keepMain;
        choice.programDir = dir.path() + "/";
        choice.userCaption = "user";
        choice.mainCaption = "main";
        QStringList windows;
        int steps = 0, raised = 0;
        IconSets::load(usr, ctrl, choice, [&](const QString &caption, int maximum) {
            windows << caption + " " + QString::number(maximum);
            return std::make_unique<CountingProgress>(&steps, &raised);
        });
        const std::string name = std::to_string(c.keepUser) + std::to_string(c.keepMain);
        EXPECT_EQ(windows, c.windows) << name;
        EXPECT_EQ(usr.count(), c.keepUser ? 6 : 7) << name;
        EXPECT_EQ(centre(usr, 0), c.keepUser ? Grey : 0xffff0000u) << name;
        EXPECT_EQ(ctrl.count(), 4) << name;
        EXPECT_EQ(centre(ctrl, 0), c.keepMain ? Grey : 0xff0000ffu) << name;
        EXPECT_EQ(steps, (c.keepUser ? 0 : 7) + (c.keepMain ? 0 : 4)) << name;
    }
}

// The window holds both lists from its construction; the tray icon shows the start and the ready image, and
// LoadIconSets reads the user's files from the program folder as the switches say.
TEST(MainWindowIcons, ListsTrayIconAndLoading)
{
    TestEnv::resetBoxes();
    TFormMain w;
    ASSERT_NE(w.usrImageList, nullptr);
    ASSERT_NE(w.ctrlImageList, nullptr);
    EXPECT_EQ(w.usrImageList->count(), 689);
    EXPECT_EQ(w.ctrlImageList->count(), 159);

    w.SetTrayIcon(false);
    ASSERT_NE(w.LMDTrayIcon1, nullptr);
    EXPECT_EQ(w.LMDTrayIcon1->objectName(), "LMDTrayIcon1");
    EXPECT_FALSE(w.LMDTrayIcon1->isVisible());
    EXPECT_EQ(w.LMDTrayIcon1->icon().pixmap(16, 16).toImage(), w.ctrlImageList->pixmap(99).toImage());
    w.SetTrayIcon(true);
    EXPECT_EQ(w.LMDTrayIcon1->icon().pixmap(16, 16).toImage(), w.ctrlImageList->pixmap(14).toImage());

    const QString images = ProgramDir::file("images/");
    const QString mainIcons = ProgramDir::file("icons/main/");
    writeIco(images + "3.ico", 0xffff0000);
    writeIco(images + "689.ico", 0xff00ff00);
    writeIco(mainIcons + "3.ico", 0xff0000ff);
    const QRgb ctrl3 = centre(*w.ctrlImageList, 3);
    w.UseStdIconsUser = 0;
    w.UseStdIconsMain = 1;
    w.LoadIconSets();
    QDir(images).removeRecursively();
    QDir(ProgramDir::file("icons")).removeRecursively();

    EXPECT_EQ(w.usrImageList->count(), 690);
    EXPECT_EQ(centre(*w.usrImageList, 3), 0xffff0000u);
    EXPECT_EQ(centre(*w.usrImageList, 689), 0xff00ff00u);
    EXPECT_EQ(centre(*w.ctrlImageList, 3), ctrl3);
}
