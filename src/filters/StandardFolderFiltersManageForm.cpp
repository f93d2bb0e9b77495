/*
 * Edits an in-memory list of filter lines and shows the name part of each as a row of a one-column
 * tree. LoadFilters must run first, since it sets the object group that later condition edits are
 * loaded with. Adding, deleting and moving change Filters and then rebuild the tree through
 * FillFilterList, which keeps row i paired with line i. A rename goes the other way: the tree
 * changes first and lvFiltersEdited carries the name into the line or puts the old one back.
 * Conditions pass through the main window's expression editor and return as a single line.
 */
#include "StandardFolderFiltersManageForm.h"

#include "ImageList.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "StdFilterFile.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The last two are the two reasons for turning down a name; lvFiltersEdited picks one by whether
// the name holds a bar.
constexpr int kLangNewFilter = 2101, kLangDeleteQuestion = 2102, kLangDeleteCaption = 2103, kLangNameRefused = 2104,
              kLangNameLineBreak = 2822;

QString lang(int n)
{
    // Without a main window the texts are empty, so the dialog can still be built.
    return FormMain ? FormMain->Lang(n) : QString();
}

QString nameOf(const QString &line)
{
    // A line with no bar counts as a name alone: "a|0|5|x" gives "a" and "abc" gives "abc".
    const int bar = line.indexOf(u'|');
    return bar < 0 ? line : line.left(bar);
}

} // namespace

TFormStandardFolderFiltersManage::TFormStandardFolderFiltersManage(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormStandardFolderFiltersManage"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(lang(1361));

    QString frame = lang(1362);
    const int dots = frame.indexOf(QLatin1String("..."));
    if (dots >= 0)
        frame.remove(dots, 3);
    RzGroupBox1 = new QGroupBox(frame, this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    ToolBar1 = new QToolBar(RzGroupBox1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(16, 16));
    const TImageList *images = FormMain ? FormMain->ctrlImageList : nullptr;
    auto action = [this, images](const char *name, int image, int text) {
        auto *a = new QAction(images ? images->icon(image) : QIcon(), lang(text), this);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(lang(text));
        return a;
    };
    tbAdd = action("tbAdd", 1, 1363);
    tbDel = action("tbDel", 3, 1364);
    tbEdit = action("tbEdit", 98, 1365);
    tbUp = action("tbUp", 8, 1366);
    tbDn = action("tbDn", 9, 1367);
    ToolBar1->addAction(tbAdd);
    ToolBar1->addSeparator();
    ToolBar1->addAction(tbDel);
    ToolBar1->addSeparator();
    ToolBar1->addAction(tbEdit);
    ToolBar1->addSeparator();
    ToolBar1->addAction(tbUp);
    ToolBar1->addAction(tbDn);

    lvFilters = new QTreeWidget(RzGroupBox1);
    lvFilters->setObjectName(QStringLiteral("lvFilters"));
    lvFilters->setColumnCount(1);
    lvFilters->setRootIsDecorated(false);
    lvFilters->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFilters->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFilters->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    lvFilters->setMinimumSize(320, 260);
    // Resize events go to the viewport and not to the tree, so the filter sits there. It is
    // installed after lvFilters is set because eventFilter reads that pointer.
    lvFilters->viewport()->installEventFilter(this);
    auto *inner = new QVBoxLayout(RzGroupBox1);
    inner->addWidget(ToolBar1);
    inner->addWidget(lvFilters);

    Button1 = new QPushButton(lang(706), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(lang(707), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(RzGroupBox1);
    lay->addLayout(buttons);
    // The dialog keeps the size its layout asks for and cannot be resized by hand.
    lay->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(tbAdd, &QAction::triggered, this, [this] { tbAddClick(); });
    connect(tbDel, &QAction::triggered, this, [this] { tbDelClick(); });
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbUp, &QAction::triggered, this, [this] { tbUpClick(); });
    connect(tbDn, &QAction::triggered, this, [this] { tbDnClick(); });
    // itemChanged also fires for changes made by code, so FillFilterList and the undo of a rename
    // block the tree's signals around theirs.
    connect(lvFilters, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem *item, int column) {
                if (column == 0)
                    lvFiltersEdited(item, item->text(0));
            });
    // With nothing selected, value(0) yields a null item and the flag is false;
    // lvFiltersSelectItem then returns at once.
    connect(lvFilters, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem *> rows = lvFilters->selectedItems();
        lvFiltersSelectItem(rows.value(0), !rows.isEmpty());
    });
}

bool TFormStandardFolderFiltersManage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lvFilters->viewport() && event->type() == QEvent::Resize)
        lvFiltersResize();
    return QDialog::eventFilter(watched, event);
}

void TFormStandardFolderFiltersManage::LoadFilters(int objgr)
{
    ObjGr = objgr;
    lvFilters->setHeaderLabels({lang(1368)});
    // Cleared before the file is looked for, so a group without a file starts with an empty list
    // and not with the lines of the group loaded before.
    Filters.clear();
    const QString path = StdFilters::filePath(objgr);
    if (QFile::exists(path))
        StdFilters::read(path, Filters, [](const QString &t) {
            if (FormMain)
                FormMain->WriteTrace(t);
        });
    FillFilterList();
}

void TFormStandardFolderFiltersManage::FillFilterList()
{
    // Selecting a row turns these back on; when the list is empty no row gets selected and they
    // stay off. tbAdd needs no row and is left alone.
    for (QAction *a : {tbDel, tbEdit, tbUp, tbDn})
        a->setEnabled(false);
    {
        // Setting the flags of an item already in the tree emits itemChanged, which would be taken
        // for a rename. The block ends before selectIndex, because the selection signal must get
        // through to set the buttons.
        const QSignalBlocker block(lvFilters);
        lvFilters->clear();
        for (const QString &line : Filters) {
            auto *item = new QTreeWidgetItem(lvFilters, QStringList{nameOf(line)});
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
    }
    selectIndex(0);
}

int TFormStandardFolderFiltersManage::selectedIndex() const
{
    const QList<QTreeWidgetItem *> rows = lvFilters->selectedItems();
    return rows.isEmpty() ? -1 : lvFilters->indexOfTopLevelItem(rows.first());
}

void TFormStandardFolderFiltersManage::selectIndex(int index)
{
    // An index outside the list finds no item and is ignored, which lets FillFilterList ask for
    // row 0 of an empty list.
    if (QTreeWidgetItem *item = lvFilters->topLevelItem(index)) {
        lvFilters->setCurrentItem(item);
        item->setSelected(true);
    }
}

void TFormStandardFolderFiltersManage::lvFiltersSelectItem(QTreeWidgetItem *item, bool selected)
{
    if (!selected || !item)
        return;
    // The first row cannot move up nor the last one down: with three rows, row 0 has only Down,
    // row 1 both and row 2 only Up. A single row has neither.
    const int i = lvFilters->indexOfTopLevelItem(item);
    tbDel->setEnabled(true);
    tbEdit->setEnabled(true);
    tbUp->setEnabled(i >= 1);
    tbDn->setEnabled(i < lvFilters->topLevelItemCount() - 1);
}

bool TFormStandardFolderFiltersManage::editCondition(const QString &condition, QString &result)
{
    if (!FormMain)
        return false;
    FormMain->QueryEditLoadQuery(ObjGr, condition);
    if (!FormMain->QueryEditExecute())
        return false;
    // result is written only when the editor was accepted, so a caller's value survives a cancel.
    // A filter is one line of the file, hence the line feeds become spaces.
    result = FormMain->QueryEditResultText();
    result.replace(u'\n', u' ');
    return true;
}

void TFormStandardFolderFiltersManage::tbAddClick()
{
    // The condition is asked for before anything is added, so a cancel leaves the list as it was.
    QString condition;
    if (!editCondition(QString(), condition))
        return;
    StdFilters::TFilter f;
    f.name = lang(kLangNewFilter);
    // The bar separates the fields of a line; one inside the name would shift every field after
    // it.
    f.name.remove(u'|');
    f.mask = StdFilters::kAllBits;
    f.condition = condition;
    Filters << StdFilters::line(f);
    FillFilterList();
    const int last = int(Filters.size()) - 1;
    // FillFilterList has just selected row 0, so the new last row is selected afterwards. Its name
    // then opens for editing, and the result arrives through itemChanged like any other rename.
    selectIndex(last);
    if (QTreeWidgetItem *item = lvFilters->topLevelItem(last))
        lvFilters->editItem(item, 0);
}

void TFormStandardFolderFiltersManage::tbEditClick()
{
    const int i = selectedIndex();
    if (i < 0 || i >= Filters.size())
        return;
    StdFilters::TFilter f = StdFilters::parse(Filters[i]);
    QString condition;
    if (!editCondition(f.condition, condition))
        return;
    // The locked flag and the mask stay as the line held them.
    f.condition = condition;
    // The row shows just the name, which is unchanged here, so the tree needs no rebuild.
    Filters[i] = StdFilters::line(f);
}

void TFormStandardFolderFiltersManage::lvFiltersEdited(QTreeWidgetItem *item, const QString &name)
{
    const int i = lvFilters->indexOfTopLevelItem(item);
    if (i < 0 || i >= Filters.size())
        return;
    const QString &line = Filters[i];
    const int bar = line.indexOf(u'|');
    if (StdFilters::nameRefused(name)) {
        {
            // Putting the old name back is itself an item change; unblocked, it would call this
            // method again. The block is over before the message opens.
            const QSignalBlocker block(lvFilters);
            item->setText(0, nameOf(line));
        }
        MsgDlg::show(lang(name.contains(u'|') ? kLangNameRefused : kLangNameLineBreak), lang(1361), MsgDlg::Ok,
                     MsgDlg::Warning);
        return;
    }
    // Everything after the first bar is carried over untouched: "a|0|5|x" renamed to "b" becomes
    // "b|0|5|x".
    Filters[i] = name + u'|' + (bar < 0 ? line : line.mid(bar + 1));
}

void TFormStandardFolderFiltersManage::tbDelClick()
{
    const int i = selectedIndex();
    if (i < 0 || i >= Filters.size())
        return;
    if (MsgDlg::show(lang(kLangDeleteQuestion), lang(kLangDeleteCaption), MsgDlg::Yes | MsgDlg::No,
                     MsgDlg::Question) != MsgDlg::Yes)
        return;
    Filters.removeAt(i);
    FillFilterList();
    // The selection stays at the same position, or moves to the new last row: deleting row 2 of
    // three selects row 1. After the only row is deleted nothing is selected.
    if (i < Filters.size())
        selectIndex(i);
    else if (i > 0)
        selectIndex(i - 1);
}

void TFormStandardFolderFiltersManage::tbUpClick()
{
    const int i = selectedIndex();
    if (i <= 0 || i >= Filters.size())
        return;
    Filters.swapItemsAt(i, i - 1);
    FillFilterList();
    // The rebuild selected row 0; selecting i - 1 makes the selection follow the moved filter, so
    // repeated clicks keep moving it.
    selectIndex(i - 1);
}

void TFormStandardFolderFiltersManage::tbDnClick()
{
    const int i = selectedIndex();
    if (i < 0 || i >= Filters.size() - 1)
        return;
    Filters.swapItemsAt(i, i + 1);
    FillFilterList();
    selectIndex(i + 1);
}

void TFormStandardFolderFiltersManage::lvFiltersResize()
{
    // The single column follows the width of the viewport, and the list is scrolled back to its
    // left edge.
    lvFilters->setColumnWidth(0, lvFilters->viewport()->width());
    if (QScrollBar *bar = lvFilters->horizontalScrollBar())
        bar->setValue(0);
}
