// The four attribute pages of the object card.
#include "Mainunit.h"

#include "BuildHelpers.h"
#include "AttrListView.h"

#include <QComboBox>
#include <algorithm>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// Builds all four pages in one loop over a table, then the shared memo editor, and hands over to
// initAttrCommands. The page widgets must exist before the call, since the table copies their
// pointers. It is meant to run once: each page gets a new layout, and Qt refuses a second layout
// on the same widget.
void TFormMain::buildAttrTabs()
{
    // One page's row in the table. The page is held by value because it exists already; the other
    // pointers are addresses of form members, through which the loop stores the controls it
    // creates.
    struct Tab {
        QWidget *page;
        const char *sfx;
        QToolBar **bar;
        QAction **add, **addGrp, **del, **edit, **up, **dn, **copy, **paste, **pastePath, **exec;
        QComboBox **types;
        TAttrListView **list;
    };
    // Rows are filled by position, so they must keep the field order of Tab. The ten action fields
    // share one type, and two swapped entries would still compile but put the wrong action behind
    // a member. Edit stands after delete here, unlike in TAttrTabControls, where it comes last.
    const Tab tabs[] = {
        {TabSheetTskAttributes0, "0", &ToolBarTskAttributes0, &ToolButtonTskAddAttr0, &ToolButtonTskAddGrpAttr0,
         &ToolButtonTskDelAttr0, &ToolButtonTskEditAttr0, &ToolButtonTskUpAttr0, &ToolButtonTskDnAttr0,
         &ToolButtonTskCopyAttr0, &ToolButtonTskPasteAttr0, &ToolButtonTskPastePathAttr0, &ToolButtonTskExecAttr0,
         &cbeTskAttributes0, &ListViewTskAttributes0},
        {TabSheetTskAttributes1, "1", &ToolBarTskAttributes1, &ToolButtonTskAddAttr1, &ToolButtonTskAddGrpAttr1,
         &ToolButtonTskDelAttr1, &ToolButtonTskEditAttr1, &ToolButtonTskUpAttr1, &ToolButtonTskDnAttr1,
         &ToolButtonTskCopyAttr1, &ToolButtonTskPasteAttr1, &ToolButtonTskPastePathAttr1, &ToolButtonTskExecAttr1,
         &cbeTskAttributes1, &ListViewTskAttributes1},
        {TabSheetTskAttributes2, "2", &ToolBarTskAttributes2, &ToolButtonTskAddAttr2, &ToolButtonTskAddGrpAttr2,
         &ToolButtonTskDelAttr2, &ToolButtonTskEditAttr2, &ToolButtonTskUpAttr2, &ToolButtonTskDnAttr2,
         &ToolButtonTskCopyAttr2, &ToolButtonTskPasteAttr2, &ToolButtonTskPastePathAttr2, &ToolButtonTskExecAttr2,
         &cbeTskAttributes2, &ListViewTskAttributes2},
        {TabSheetTskAttributes, "", &ToolBarTskAttributes, &ToolButtonTskAddAttr, &ToolButtonTskAddGrpAttr,
         &ToolButtonTskDelAttr, &ToolButtonTskEditAttr, &ToolButtonTskUpAttr, &ToolButtonTskDnAttr,
         &ToolButtonTskCopyAttr, &ToolButtonTskPasteAttr, &ToolButtonTskPastePathAttr, &ToolButtonTskExecAttr,
         &cbeTskAttributes, &ListViewTskAttributes}};
    for (const Tab &t : tabs) {
        // Held as a QByteArray so that the comparisons with "1" and "2" below compare characters,
        // not pointers.
        const QByteArray sfx(t.sfx);
        // For suffix "1", the base "cbeTskAttributes" gives "cbeTskAttributes1"; the empty suffix
        // leaves the base as it is. The result is a temporary, so a constData() pointer taken from
        // it is valid only until the end of that statement.
        auto name = [&](const char *base) { return QByteArray(base) + sfx; };
        auto *c = new QVBoxLayout(t.page);
        c->setContentsMargins(2, 2, 2, 2);
        c->setSpacing(2);
        *t.bar = Build::toolBar(t.page, name("ToolBarTskAttributes").constData());
        *t.add = Build::action(this, name("ToolButtonTskAddAttr").constData(), nullptr, -1, "list-add");
        *t.addGrp = Build::action(this, name("ToolButtonTskAddGrpAttr").constData(), nullptr, -1, "emblem-documents");
        *t.del = Build::action(this, name("ToolButtonTskDelAttr").constData(), nullptr, -1, "list-remove");
        *t.edit = Build::action(this, name("ToolButtonTskEditAttr").constData(), nullptr, -1, "document-edit");
        *t.up = Build::action(this, name("ToolButtonTskUpAttr").constData(), nullptr, -1, "go-up");
        *t.dn = Build::action(this, name("ToolButtonTskDnAttr").constData(), nullptr, -1, "go-down");
        *t.copy = Build::action(this, name("ToolButtonTskCopyAttr").constData(), nullptr, -1, "edit-copy");
        *t.paste = Build::action(this, name("ToolButtonTskPasteAttr").constData(), nullptr, -1, "edit-paste");
        *t.pastePath = Build::action(this, name("ToolButtonTskPastePathAttr").constData(), nullptr, -1, "insert-link");
        *t.exec = Build::action(this, name("ToolButtonTskExecAttr").constData(), nullptr, -1, "system-run");
        *t.types = new QComboBox(*t.bar);
        (*t.types)->setObjectName(QString::fromLatin1(name("cbeTskAttributes")));
        (*t.types)->setMinimumWidth(180);
        // Copies the action pointers, so it must come after all of them are created. Exec is left
        // out because it goes behind the type combo box.
        QAction *order[] = {*t.add, *t.addGrp, *t.del, *t.edit, *t.up, *t.dn, *t.copy, *t.paste, *t.pastePath};
        // Rotates only places 3 to 5: edit, up, down becomes up, down, edit. Add, add group and
        // delete before them, and copy, paste and paste path after them, keep their places.
        if (sfx == "1") // the address tab has edit after move down
            std::rotate(order + 3, order + 4, order + 6);
        for (QAction *a : order)
            (*t.bar)->addAction(a);
        (*t.bar)->addSeparator();
        (*t.bar)->addWidget(*t.types);
        (*t.bar)->addAction(*t.exec);
        c->addWidget(*t.bar);

        *t.list = new TAttrListView(t.page, name("ListViewTskAttributes").constData(), usrImageList);
        (*t.list)->headerItem()->setText(2, QStringLiteral("EP"));
        (*t.list)->headerItem()->setText(4, QStringLiteral("VT"));
        (*t.list)->headerItem()->setText(5, QStringLiteral("VF"));
        // The address and channel lists count in Russian until the language texts are set.
        if (sfx == "1" || sfx == "2")
            (*t.list)->headerItem()->setText(3, QStringLiteral("Символов"));
        (*t.list)->setColumnWidthOrHide(0, 464);
        (*t.list)->setColumnWidthOrHide(1, 150);
        (*t.list)->setColumnWidthOrHide(2, 0);
        (*t.list)->setColumnWidthOrHide(3, 40);
        (*t.list)->setColumnWidthOrHide(4, 0);
        (*t.list)->setColumnWidthOrHide(5, 0);
        // Stretch 1 gives the list the spare height of the page, while the toolbar above keeps its
        // own.
        c->addWidget(*t.list, 1);
    }
    // The memo editor lies hidden until a memo value is edited; it is shown over the list being edited.
    AttributeMemo = new QPlainTextEdit(TabSheetTskAttributes);
    // The memo is in no layout, so whoever shows it must also set its geometry. Its first parent
    // is the additional attributes page; a child widget is clipped to its parent and hidden with
    // it, so showing it on another page takes a change of parent.
    AttributeMemo->setObjectName(QStringLiteral("AttributeMemo"));
    AttributeMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without an explicit hide, Qt would show this child together with its page.
    AttributeMemo->hide();
    // Comes last, when every toolbar, action, combo box, list and the memo has been assigned.
    initAttrCommands();
}
