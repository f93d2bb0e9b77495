// What the window's build leaves for later: the style's standard icons, read when first drawn; the image
// plugins, loaded beside the build; the Gantt strip's bar pictures, made when first drawn.
#include "BuildHelpers.h"
#include "GanttCore.h"
#include "GanttStrip.h"
#include "Mainunit.h"
#include "PluginsAhead.h"
#include "StyleIcons.h"
#include "TestEnv.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QMenuBar>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Both pictures of a comparison are brought to one format first, because QImage equality also
// looks at the format, and two pictures of the same look could otherwise count as different.
QImage picture(const QIcon &icon, int side)
{
    return icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Installs the style before the cast, so a test that starts here does not depend on another having
// run earlier. The cast gives null when the application's style is of another type, hence the
// ASSERT_NE in the callers before they use it.
TDeferredIconStyle *deferringStyle()
{
    StyleIcons::install();
    return dynamic_cast<TDeferredIconStyle *>(QApplication::style());
}

} // namespace

TEST(DeferredStyleIcons, EachIconDrawsAndMeasuresAsTheStylesOwn)
{
    TDeferredIconStyle *proxy = deferringStyle();
    ASSERT_NE(proxy, nullptr);
    QStyle *base = proxy->baseStyle();
    QWidget rightToLeft;
    // Some standard pictures depend on the layout direction, the back arrow among them. A
    // right-to-left widget shows whether the deferred icon took the direction from what it was
    // asked with; with the default direction a lost one would go unnoticed.
    rightToLeft.setLayoutDirection(Qt::RightToLeft);
    QStyleOption plain;
    plain.initFrom(&rightToLeft);
    struct Ask {
        const QStyleOption *option;
        const QWidget *widget;
    };
    // Nine pictures, each asked for in three ways: with nothing, with a widget alone, and with an
    // option and a widget. That makes 27 rounds, told apart by the trace below.
    for (QStyle::StandardPixmap sp :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_TitleBarNormalButton, QStyle::SP_DockWidgetCloseButton, QStyle::SP_LineEditClearButton,
          QStyle::SP_ArrowBack, QStyle::SP_MessageBoxWarning, QStyle::SP_DialogOkButton, QStyle::SP_BrowserReload})
        for (const Ask &ask : {Ask{nullptr, nullptr}, Ask{nullptr, &rightToLeft}, Ask{&plain, &rightToLeft}}) {
            SCOPED_TRACE(testing::Message() << "pixmap " << int(sp) << ", option " << bool(ask.option));
            const QIcon deferred = proxy->standardIcon(sp, ask.option, ask.widget);
            const QIcon own = base->standardIcon(sp, ask.option, ask.widget);
            // Drawn first, before anything else has read it.
            for (int side : {16, 24, 32})
                EXPECT_EQ(picture(deferred, side), picture(own, side)) << side;
            // The questions about null and sizes come after the drawing on purpose: asked earlier,
            // they could make the icon read its picture and the first drawing would no longer be
            // tested.
            EXPECT_EQ(deferred.isNull(), own.isNull());
            EXPECT_EQ(deferred.availableSizes(), own.availableSizes());
            EXPECT_EQ(deferred.actualSize(QSize(20, 20)), own.actualSize(QSize(20, 20)));
        }
}

TEST(DeferredStyleIcons, AnIconOutlivesTheWidgetAndOptionItWasAskedWith)
{
    TDeferredIconStyle *proxy = deferringStyle();
    ASSERT_NE(proxy, nullptr);
    QStyle *base = proxy->baseStyle();
    auto widget = std::make_unique<QWidget>();
    widget->setLayoutDirection(Qt::RightToLeft);
    auto option = std::make_unique<QStyleOption>();
    option->initFrom(widget.get());
    const QIcon withWidget = proxy->standardIcon(QStyle::SP_ArrowBack, nullptr, widget.get());
    const QIcon withOption = proxy->standardIcon(QStyle::SP_ArrowBack, option.get(), widget.get());
    // The option is copied while the widget still lives. initFrom() set styleObject to that
    // widget, so the pointer is cleared in the copy, which is used after the widget is gone.
    QStyleOption kept = *option;
    kept.styleObject = nullptr;
    // Both go before either icon has been drawn. An icon that had kept a bare pointer to them
    // would read freed memory at its first drawing below.
    option.reset();
    widget.reset();
    // A copy shares what it reads with its original.
    const QIcon copy = withWidget;
    // With the widget gone, the icon is expected to draw as one asked for without a widget. The
    // icon asked for with an option differs: its direction was in the option, so it must match the
    // kept copy.
    EXPECT_EQ(picture(copy, 16), picture(base->standardIcon(QStyle::SP_ArrowBack), 16));
    EXPECT_EQ(picture(withWidget, 16), picture(copy, 16));
    EXPECT_EQ(picture(withOption, 16), picture(base->standardIcon(QStyle::SP_ArrowBack, &kept), 16));
}

TEST(DeferredStyleIcons, InstallingKeepsTheLookAndHappensOnce)
{
    StyleIcons::install();
    QStyle *first = QApplication::style();
    const QPalette palette = QApplication::palette();
    StyleIcons::install();
    // The pointer is compared, not just the type: a second install that wrapped the style again
    // would put a new object here.
    EXPECT_EQ(QApplication::style(), first);
    ASSERT_NE(dynamic_cast<TDeferredIconStyle *>(first), nullptr);
    EXPECT_EQ(static_cast<TDeferredIconStyle *>(first)->baseStyle()->name(), QStringLiteral("fusion"));
    EXPECT_EQ(QApplication::palette(), palette);
    EXPECT_EQ(QApplication::palette(), first->standardPalette());
}

TEST(WindowBuild, TheBarsExtensionButtonsShowTheStylesPicture)
{
    TestEnv::resetBoxes();
    auto w = std::make_unique<TFormMain>();
    TDeferredIconStyle *proxy = dynamic_cast<TDeferredIconStyle *>(QApplication::style());
    ASSERT_NE(proxy, nullptr);
    // The expected picture comes from the base style directly, so the deferring style is not
    // compared with itself.
    const QImage expected = picture(proxy->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), 16);
    auto *toolBar = w->findChild<QToolBar *>(QStringLiteral("BarMainTools"));
    ASSERT_NE(toolBar, nullptr);
    for (QWidget *bar : {static_cast<QWidget *>(toolBar), static_cast<QWidget *>(w->menuBar())}) {
        QToolButton *extension = nullptr;
        // Only direct children are searched, so a button inside a widget placed on the bar is not
        // taken for the bar's own. The suffix fits the names Qt gives to both kinds,
        // qt_toolbar_ext_button and qt_menubar_ext_button.
        for (QToolButton *b : bar->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
            if (b->objectName().endsWith(QLatin1String("_ext_button")))
                extension = b;
        ASSERT_NE(extension, nullptr) << bar->objectName().toStdString();
        EXPECT_FALSE(extension->icon().isNull());
        EXPECT_EQ(picture(extension->icon(), 16), expected) << bar->objectName().toStdString();
    }
}

TEST(WindowBuild, ACrowdedBarsExtensionButtonDrawsTheStylesPicture)
{
    TDeferredIconStyle *proxy = deferringStyle();
    ASSERT_NE(proxy, nullptr);
    QWidget holder;
    holder.resize(90, 40);
    QToolBar *bar = Build::toolBar(&holder, "CrowdedBar");
    // Twelve actions cannot fit in a bar 90 pixels wide, so Qt shows the extension button. The
    // holder has no layout, which is why the bar gets its geometry by hand.
    for (int k = 0; k < 12; ++k)
        bar->addAction(Build::action(&holder, "CrowdedAction", nullptr, -1, "go-next"));
    bar->setGeometry(0, 0, 90, 30);
    holder.show();
    QApplication::processEvents();
    auto *extension = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(extension, nullptr);
    ASSERT_TRUE(extension->isVisible());
    const QImage deferred = extension->grab().toImage();
    extension->setIcon(proxy->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton));
    const QImage own = extension->grab().toImage();
    // The button without an icon is the control: if the style drew no picture at all, the first
    // two grabs would be equal too, and only the difference from this one shows that something was
    // drawn.
    extension->setIcon(QIcon());
    const QImage none = extension->grab().toImage();
    EXPECT_EQ(deferred, own);
    EXPECT_NE(own, none); // the picture is drawn
}

TEST(GanttPictures, TheFirstDrawingMakesTheBarPictures)
{
    const std::vector<QImage> made = Gantt::makeImages();
    ASSERT_EQ(int(made.size()), Gantt::kImageCount);
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 0), 7, GanttRoles::ImageRole);
    // The pictures are numbered from 0 to kImageCount - 1, so kImageCount is the first number past
    // the end. Its cell must leave the canvas white.
    model.setData(model.index(0, 1), Gantt::kImageCount, GanttRoles::ImageRole); // none of the pictures
    const int rowHeight = 20;
    for (int column : {0, 1}) {
        SCOPED_TRACE(column);
        // A new delegate for each column, so that each starts without having drawn anything.
        TGanttDelegate delegate;
        QImage canvas(Gantt::kColumnWidth, rowHeight, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QImage expected = canvas;
        {
            QPainter p(&canvas);
            QStyleOptionViewItem option;
            option.rect = canvas.rect();
            delegate.paint(&p, option, model.index(0, column));
        }
        if (column == 0) {
            QPainter p(&expected);
            // The picture stands at the left edge, centred in the height of the row, which is the
            // place the delegate must use as well.
            p.drawImage(0, (rowHeight - Gantt::kImageHeight) / 2, made[7]);
        }
        EXPECT_EQ(canvas, expected);
        EXPECT_EQ(delegate.image(Gantt::kImageCount - 1).toImage().convertToFormat(QImage::Format_ARGB32),
                  made.back().convertToFormat(QImage::Format_ARGB32));
    }
}

TEST(PluginsAhead, PicturesOfPluginFormatsReadOnTheWindowsThreadAfterTheLoading)
{
    TPluginsAhead ahead(nullptr);
    ahead.wait();
    // The second object has nothing to load, and its wait() says so with false.
    EXPECT_FALSE(TPluginsAhead(nullptr).wait()); // once per process
    QByteArray svg("<svg xmlns='http://www.w3.org/2000/svg' width='12' height='8'>"
                   "<rect width='12' height='8' fill='#ff0000'/></svg>");
    QBuffer device(&svg);
    device.open(QIODevice::ReadOnly);
    // No format is given to the reader, so it has to recognise the SVG from its content, which
    // works only with the plugin available. The pixel checked below, (6, 4), is the middle of the
    // 12 by 8 picture.
    QImageReader reader(&device);
    EXPECT_EQ(reader.format(), QByteArray("svg"));
    const QImage image = reader.read();
    ASSERT_EQ(image.size(), QSize(12, 8));
    EXPECT_EQ(image.pixelColor(6, 4), QColor(255, 0, 0));
}
