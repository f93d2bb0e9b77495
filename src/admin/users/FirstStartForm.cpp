/*
 * Shows a list of text lines above a status bar, and can have such a window built before it is
 * needed. prepare() parks one hidden window in g_prepared; take() hands it to the caller together
 * with its ownership and empties the slot, so a later prepare() builds anew. The text methods work
 * straight on the list widget, which is the only store of the lines. Everything here handles
 * widgets and belongs to the GUI thread.
 */
#include "FirstStartForm.h"

#include <QCoreApplication>
#include <QLayout>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QWindow>
#include <QStatusBar>
#include <QVBoxLayout>

TFirstStartForm::TFirstStartForm(QWidget *owner, const QString &caption) : QDialog(owner)
{
    setObjectName(QStringLiteral("FirstStartForm"));
    setWindowTitle(caption);
    resize(560, 260);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(ListBox1);
    l->addWidget(StatusBar1);
}

namespace {
// Not owned: a window never taken is left to the application's end.
QPointer<TFirstStartForm> g_prepared;
} // namespace

void TFirstStartForm::prepare(const QString &caption)
{
    // One window waits at a time: a second call does nothing, even with another caption, and
    // take() sorts out the mismatch.
    if (g_prepared)
        return;
    g_prepared = new TFirstStartForm(nullptr, caption);
    g_prepared->ensurePolished();
    if (QLayout *l = g_prepared->layout())
        l->activate();
    // winId() forces the native window into being; before that windowHandle() is null and the
    // cursor step would be skipped.
    g_prepared->winId();
    // The cursor's theme is read at a window's first cursor.
    if (QWindow *w = g_prepared->windowHandle())
        w->setCursor(g_prepared->cursor());
    QPixmap scratch(g_prepared->size());
    g_prepared->render(&scratch);
}

std::unique_ptr<TFirstStartForm> TFirstStartForm::take(const QString &caption)
{
    // The unique_ptr owns the window from here, so one with another caption is deleted on return.
    std::unique_ptr<TFirstStartForm> form(g_prepared.data());
    g_prepared = nullptr;
    if (form && form->windowTitle() == caption)
        return form;
    return std::make_unique<TFirstStartForm>(nullptr, caption);
}

void TFirstStartForm::AddLine(const QString &text) { ListBox1->addItem(text); }

void TFirstStartForm::SetLine(int n, const QString &text)
{
    // Missing rows are filled with empty lines: with 2 lines present, n = 4 adds three and then
    // writes the fifth.
    while (ListBox1->count() <= n)
        ListBox1->addItem(QString());
    ListBox1->item(n)->setText(text);
}

QString TFirstStartForm::Line(int n) const
{
    return n >= 0 && n < ListBox1->count() ? ListBox1->item(n)->text() : QString();
}

int TFirstStartForm::LineCount() const { return ListBox1->count(); }
void TFirstStartForm::Clear() { ListBox1->clear(); }

void TFirstStartForm::SelectLast()
{
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(ListBox1->count() - 1);
    // Lets the list repaint while the caller is still busy; other pending events are handled
    // inside this call too.
    QCoreApplication::processEvents();
}

QStringList TFirstStartForm::Lines() const
{
    QStringList out;
    for (int i = 0; i < ListBox1->count(); ++i)
        out << ListBox1->item(i)->text();
    return out;
}
