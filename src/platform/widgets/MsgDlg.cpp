#include "MsgDlg.h"
#include "ScreenFit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QSpacerItem>
#include <QScrollArea>
#include <QStyle>
#include <QInputDialog>
#include <QMessageBox>

namespace {
MsgDlg::BoxResponder g_box;
MsgDlg::DialogResponder g_dialog;
MsgDlg::InputResponder g_input;

QMessageBox::Icon qtIcon(MsgDlg::Icon i)
{
    switch (i) {
    case MsgDlg::Information: return QMessageBox::Information;
    case MsgDlg::Warning: return QMessageBox::Warning;
    case MsgDlg::Error: return QMessageBox::Critical;
    case MsgDlg::Question: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

struct Pair {
    MsgDlg::Button ours;
    QMessageBox::StandardButton qt;
};
constexpr Pair kButtons[] = {
    {MsgDlg::Ok, QMessageBox::Ok},         {MsgDlg::Cancel, QMessageBox::Cancel},
    {MsgDlg::Yes, QMessageBox::Yes},       {MsgDlg::No, QMessageBox::No},
    {MsgDlg::Abort, QMessageBox::Abort},   {MsgDlg::Retry, QMessageBox::Retry},
    {MsgDlg::Ignore, QMessageBox::Ignore}, {MsgDlg::YesToAll, QMessageBox::YesToAll},
    {MsgDlg::NoToAll, QMessageBox::NoToAll},
};
// The window a box or input box opens over: the modal dialog or window in front, so that the box is never
// hidden behind it (a window that stays on top keeps its boxes above it only when it owns them).
QWidget *owner()
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    QWidget *front = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->isMinimized() || (w->windowFlags() & Qt::FramelessWindowHint))
            continue;
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog)
            continue;
        if (w->windowFlags() & Qt::WindowStaysOnTopHint)
            return w;
        if (w == QApplication::activeWindow())
            front = w;
    }
    return front;
}
} // namespace

namespace MsgDlg {

int show(const QString &text, const QString &caption, int buttons, Icon icon)
{
    if (g_box)
        return g_box(Request{text, caption, buttons, icon});
    QMessageBox box(qtIcon(icon), caption, text, QMessageBox::NoButton, owner());
    // Texts carry names the user typed; they are shown as written, never read as markup.
    box.setTextFormat(Qt::PlainText);
    // The box fixes its own size from its text; a row as wide as the title bar needs for the whole caption,
    // with the program's name the desktop shows after it, keeps the title whole.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        const QRect room = ScreenFit::room(&box);
        const QMargins m = ScreenFit::frame(&box);
        const int most = room.isEmpty() ? ScreenFit::titleWidth(&box) : room.width() - m.left() - m.right();
        const QMargins in = grid->contentsMargins();
        const int title = qMin(ScreenFit::titleWidth(&box), most) - in.left() - in.right();
        grid->addItem(new QSpacerItem(title, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    QMessageBox::StandardButtons qb;
    for (const Pair &p : kButtons)
        if (buttons & p.ours)
            qb |= p.qt;
    box.setStandardButtons(qb ? qb : QMessageBox::Ok);
    const int r = box.exec();
    for (const Pair &p : kButtons)
        if (r == p.qt)
            return p.ours;
    return (buttons & Cancel) ? Cancel : (buttons & No) ? No : Ok;
}

void beep()
{
    if (!g_box)
        QApplication::beep();
}

bool inputBox(const QString &caption, const QString &prompt, QString &value)
{
    if (g_input)
        return g_input(caption, prompt, value);
    bool ok = false;
    const QString v = QInputDialog::getText(owner(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}

namespace {
// Moves every item of the dialog's top layout except the last into a scrolling area in its place.
bool scrollContent(QDialog *dlg)
{
    auto *top = qobject_cast<QBoxLayout *>(dlg->layout());
    if (!top || top->count() < 2 || dlg->findChild<QScrollArea *>(QStringLiteral("DialogScrollArea")))
        return false;
    auto *area = new QScrollArea(dlg);
    area->setObjectName(QStringLiteral("DialogScrollArea"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(area);
    auto *lay = new QVBoxLayout(inner);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(top->spacing());
    for (int keep = top->count() - 1; keep > 0; --keep) {
        QLayoutItem *item = top->takeAt(0);
        if (QWidget *w = item->widget()) {
            delete item;
            lay->addWidget(w);
        } else if (QLayout *l = item->layout()) {
            l->setParent(nullptr);
            lay->addLayout(l);
        } else {
            lay->addItem(item);
        }
    }
    area->setWidget(inner);
    top->insertWidget(0, area, 1);
    top->setSizeConstraint(QLayout::SetDefaultConstraint);
    dlg->setMinimumSize(0, 0);
    dlg->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return true;
}
} // namespace

void fitToScreen(QDialog *dlg)
{
    QScreen *screen = dlg->screen() ? dlg->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Room for the frame and title bar the desktop adds around the window.
    const QSize room = screen->availableGeometry().size() - QSize(16, 48);
    if (QLayout *l = dlg->layout())
        l->activate();
    QSize want = dlg->sizeHint().expandedTo(dlg->minimumSizeHint()).expandedTo(dlg->minimumSize());
    // Wrapped texts need the height they take at the width given, more than the plain size hint shows.
    auto heightForWidth = [&] {
        if (QLayout *l = dlg->layout(); l && l->hasHeightForWidth())
            want.setHeight(qMax(want.height(), l->totalHeightForWidth(want.width())));
    };
    // The title bar shows the whole caption, in a bold face, beside the frame's buttons.
    const int title = ScreenFit::titleWidth(dlg);
    if (want.width() < title) {
        want.setWidth(qMin(title, room.width()));
        dlg->setMinimumWidth(want.width());
    }
    heightForWidth();
    if (want.width() <= room.width() && want.height() <= room.height()) {
        // A dialog shown before keeps its size unless its content now needs more; a new one takes its
        // size hint when it is shown.
        if (dlg->testAttribute(Qt::WA_Resized) && (want.height() > dlg->height() || want.width() > dlg->width()))
            dlg->resize(want.expandedTo(dlg->size()));
        return;
    }
    if (dlg->findChild<QScrollArea *>(QStringLiteral("DialogScrollArea")) || scrollContent(dlg)) {
        auto *area = dlg->findChild<QScrollArea *>(QStringLiteral("DialogScrollArea"));
        auto *top = static_cast<QBoxLayout *>(dlg->layout());
        // The content's full size with a scroll bar's width beside it, the margins and the buttons' row.
        const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const QSize full = area->widget()->sizeHint() + QSize(bar, bar);
        const QMargins m = top->contentsMargins();
        const QSize buttons = top->count() > 1 ? top->itemAt(top->count() - 1)->sizeHint() : QSize();
        want = QSize(qMax(full.width(), buttons.width()) + m.left() + m.right(),
                     full.height() + top->spacing() + buttons.height() + m.top() + m.bottom());
    }
    dlg->resize(want.boundedTo(room));
}

bool passwordBox(const QString &caption, const QString &prompt, QString &value)
{
    if (g_input)
        return g_input(caption, prompt, value);
    bool ok = false;
    const QString v = QInputDialog::getText(owner(), caption, prompt, QLineEdit::Password, value, &ok);
    if (ok)
        value = v;
    return ok;
}

int execDialog(QDialog *dlg)
{
    fitToScreen(dlg);
    if (g_dialog)
        return g_dialog(dlg);
    return dlg->exec();
}

void setBoxResponder(BoxResponder r) { g_box = std::move(r); }
void setDialogResponder(DialogResponder r) { g_dialog = std::move(r); }
void setInputResponder(InputResponder r) { g_input = std::move(r); }

} // namespace MsgDlg
