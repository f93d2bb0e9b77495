// The object card: its 19 pages, and the properties, document and privileges pages.
#include "Mainunit.h"

#include "BuildHelpers.h"
#include "DatePicker.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Gives the page a vertical layout with narrow margins. Constructing it with w installs it as the
// top layout of w, and a widget can hold only one, so call this once for each page and not for a
// page that already has a layout.
QVBoxLayout *column(QWidget *w)
{
    auto *lay = new QVBoxLayout(w);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(2);
    return lay;
}

// The sign "×" stands in when the icon theme has no edit-clear picture; otherwise the button would
// be drawn blank. The caller places the button and gives it its action.
QToolButton *clearButton(QWidget *parent, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    b->setIcon(Build::glyph("edit-clear"));
    if (b->icon().isNull())
        b->setText(QStringLiteral("×"));
    return b;
}
} // namespace

// Creates every page of the card, then fills three of them: properties, document and privileges.
// The other sixteen are still empty when this returns. SplitterBusiness must exist and already
// hold its first pane, because the card is addressed as pane 1 below. The members set here are
// unusable before the call.
void TFormMain::buildCard()
{
    using Build::action;
    PageControl1 = new TPageControl(SplitterBusiness);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // With nineteen tabs the bar is wider than most windows; scroll buttons let it shrink instead
    // of forcing a minimum width on the form.
    PageControl1->setUsesScrollButtons(true);
    // The card keeps its height when the window is resized; its hot spot may fold either pane away.
    SplitterBusiness->setStretchFactor(0, 1);
    // Stretch factors and collapsible flags belong to panes that are already in the splitter, so
    // these calls have to come after the card was created with the splitter as its parent.
    SplitterBusiness->setStretchFactor(1, 0);
    SplitterBusiness->setCollapsible(0, true);
    SplitterBusiness->setCollapsible(1, true);

    // Holds the addresses of the form's page members, so that the loop below can set them. This
    // list and the names run in parallel: entry j of one belongs to entry j of the other, and a
    // new page needs a line at the same place in both.
    QWidget **pages[] = {&TabSheetTskProperties, &TabSheetTskPerformers, &TabSheetTskNotes, &TabSheetTskUsers,
                         &TabSheetTskAttributes0, &TabSheetTskAttributes1, &TabSheetTskAttributes2,
                         &TabSheetTskAttributes, &TabSheetTskContacts, &TabSheetTskResources, &TabSheetTskTasks,
                         &TabSheetTskMail, &TabSheetTskTaskHistory, &TabSheetTskContactHistory,
                         &TabSheetTskResourceHistory, &TabSheetTskPerformerHistory, &TabSheetTskMailHistory,
                         &TabSheetTskAlarms, &TabSheetTskPermission};
    const char *names[] = {"TabSheetTskProperties", "TabSheetTskPerformers", "TabSheetTskNotes", "TabSheetTskUsers",
                           "TabSheetTskAttributes0", "TabSheetTskAttributes1", "TabSheetTskAttributes2",
                           "TabSheetTskAttributes", "TabSheetTskContacts", "TabSheetTskResources", "TabSheetTskTasks",
                           "TabSheetTskMail", "TabSheetTskTaskHistory", "TabSheetTskContactHistory",
                           "TabSheetTskResourceHistory", "TabSheetTskPerformerHistory", "TabSheetTskMailHistory",
                           "TabSheetTskAlarms", "TabSheetTskPermission"};
    // The bound is written out and has to match the length of both arrays. A larger value would
    // read past their ends, a smaller one would leave the last page pointers unset, and
    // TabSheetTskPermission, the last of them, is used further down.
    for (int j = 0; j < 19; ++j)
        *pages[j] = Build::page(PageControl1, names[j]);

    // Properties: captions above their editors; the catalog combos take their cells in initCardEditors.
    {
        // The grid gets an object name of its own, so that code outside this method can find the
        // layout and add widgets to it.
        QWidget *tab = TabSheetTskProperties;
        auto *g = new QGridLayout(tab);
        g->setObjectName(QStringLiteral("TskPropertiesGrid"));
        g->setContentsMargins(4, 4, 4, 4);
        g->setHorizontalSpacing(6);
        g->setVerticalSpacing(2);
        // Works like the page table: address i and name i belong together, and the 13 in the loop
        // is the length of both. The captions run from 8 to 20, so index 0 is LMDPanelFill8 and
        // index 12 is LMDPanelFill20.
        QLabel **captions[] = {&LMDPanelFill8, &LMDPanelFill9, &LMDPanelFill10, &LMDPanelFill11, &LMDPanelFill12,
                               &LMDPanelFill13, &LMDPanelFill14, &LMDPanelFill15, &LMDPanelFill16,
                               &LMDPanelFill17, &LMDPanelFill18, &LMDPanelFill19, &LMDPanelFill20};
        const char *captionNames[] = {"LMDPanelFill8", "LMDPanelFill9", "LMDPanelFill10", "LMDPanelFill11",
                                      "LMDPanelFill12", "LMDPanelFill13", "LMDPanelFill14", "LMDPanelFill15",
                                      "LMDPanelFill16", "LMDPanelFill17", "LMDPanelFill18", "LMDPanelFill19",
                                      "LMDPanelFill20"};
        for (int i = 0; i < 13; ++i)
            *captions[i] = Build::caption(tab, captionNames[i]);
        // The three helpers below create an editor as a child of the page and name it; they do not
        // place it. An editor that is never added to the grid or to a row would sit in the page's
        // top left corner, over the others.
        auto line = [tab](const char *name) {
            auto *e = new QLineEdit(tab);
            e->setObjectName(QLatin1String(name));
            return e;
        };
        auto memo = [tab](const char *name) {
            auto *e = new QPlainTextEdit(tab);
            e->setObjectName(QLatin1String(name));
            // Tab moves on to the next field here instead of being typed into the text, so the
            // page can be walked through with the keyboard.
            e->setTabChangesFocus(true);
            return e;
        };
        auto picker = [tab](const char *name, TDatePicker::Kind kind) {
            auto *p = new TDatePicker(kind, tab);
            p->setObjectName(QLatin1String(name));
            // The format starts as a bare dash, not as a date or time pattern, so a new picker
            // does not present a date before an object has been loaded.
            p->setFormat(QStringLiteral("-"));
            const QFontMetrics fm(p->font());
            // The width is measured on the longest sample text in the picker's own font, plus 36
            // pixels. If "00.00.0000" takes 70 pixels, a date picker cannot get narrower than 106.
            // A change of font after this point does not update the limit.
            p->setMinimumWidth(fm.horizontalAdvance(kind == TDatePicker::Date ? QStringLiteral("00.00.0000")
                                                                               : QStringLiteral("00:00")) +
                               36);
            return p;
        };
        // Qt's default tab order follows the order of creation, not the place in the grid, so
        // moving these lines changes the way Tab runs through the page unless an order is set
        // elsewhere.
        eTskName = line("eTskName");
        eTskComment = memo("eTskComment");
        eTskResult = memo("eTskResult");
        eTskNextaction = line("eTskNextaction");
        dtpPDB = picker("dtpPDB", TDatePicker::Date);
        dtpPTB = picker("dtpPTB", TDatePicker::Time);
        dtpPDE = picker("dtpPDE", TDatePicker::Date);
        dtpPTE = picker("dtpPTE", TDatePicker::Time);
        dtpFDB = picker("dtpFDB", TDatePicker::Date);
        dtpFTB = picker("dtpFTB", TDatePicker::Time);
        dtpFDE = picker("dtpFDE", TDatePicker::Date);
        dtpFTE = picker("dtpFTE", TDatePicker::Time);
        ePDuration = line("ePDuration");
        eFDuration = line("eFDuration");
        ePCost = line("ePCost");
        eFCost = line("eFCost");
        // One button serves a date and its time together: four buttons for eight pickers, each set
        // in the same row as its pair further down.
        SpeedButtonClearTskPDateB = clearButton(tab, "SpeedButtonClearTskPDateB");
        SpeedButtonClearTskPDateE = clearButton(tab, "SpeedButtonClearTskPDateE");
        SpeedButtonClearTskFDateB = clearButton(tab, "SpeedButtonClearTskFDateB");
        SpeedButtonClearTskFDateE = clearButton(tab, "SpeedButtonClearTskFDateE");
        // Puts several editors side by side in one grid cell. Adding them to the row's layout
        // makes the row widget their parent in place of the page, so parentWidget() of such an
        // editor is not the tab.
        auto row = [tab](std::initializer_list<QWidget *> parts) {
            auto *w = new QWidget(tab);
            auto *h = new QHBoxLayout(w);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(2);
            for (QWidget *p : parts)
            {
                auto *picker = qobject_cast<TDatePicker *>(p);
                // Line edits and date pickers share the spare width of the row; time pickers and
                // clear buttons get stretch 0 and stay at their natural size.
                const bool wide = qobject_cast<QLineEdit *>(p) || (picker && picker->kind() == TDatePicker::Date);
                h->addWidget(p, wide ? 1 : 0);
            }
            return w;
        };
        // Columns: 0 name and comment, 1 type, 2 priority and the begin fields, 3 status and the end fields.
        g->addWidget(LMDPanelFill9, 0, 0);
        // Caption numbers do not follow the columns: 9 stands above the name in column 0 and 8
        // beside it in column 1. Row 1 stays empty in columns 1 to 3.
        g->addWidget(LMDPanelFill8, 0, 1);
        g->addWidget(LMDPanelFill10, 0, 2);
        g->addWidget(LMDPanelFill11, 0, 3);
        g->addWidget(eTskName, 1, 0);
        g->addWidget(LMDPanelFill12, 2, 0, 1, 2);
        // Starts in row 3 and spans eight rows, so it ends in row 3 + 8 - 1 = 10, level with the
        // result memo on the right. Rows added on the right between them have to be matched in
        // this span.
        g->addWidget(eTskComment, 3, 0, 8, 2);
        g->addWidget(LMDPanelFill13, 2, 2);
        g->addWidget(row({dtpPDB, dtpPTB, SpeedButtonClearTskPDateB}), 3, 2);
        g->addWidget(LMDPanelFill14, 2, 3);
        g->addWidget(row({dtpPDE, dtpPTE, SpeedButtonClearTskPDateE}), 3, 3);
        g->addWidget(LMDPanelFill15, 4, 2);
        g->addWidget(row({dtpFDB, dtpFTB, SpeedButtonClearTskFDateB}), 5, 2);
        g->addWidget(LMDPanelFill16, 4, 3);
        g->addWidget(row({dtpFDE, dtpFTE, SpeedButtonClearTskFDateE}), 5, 3);
        g->addWidget(LMDPanelFill17, 6, 2);
        g->addWidget(row({ePDuration, eFDuration}), 7, 2);
        g->addWidget(LMDPanelFill18, 6, 3);
        g->addWidget(row({ePCost, eFCost}), 7, 3);
        g->addWidget(LMDPanelFill19, 8, 2, 1, 2);
        // Row 9 is left empty between the caption in row 8 and this memo; the wide cell for an
        // editor there lies in columns 2 and 3.
        g->addWidget(eTskResult, 10, 2, 1, 2);
        g->addWidget(LMDPanelFill20, 11, 0, 1, 4);
        // Begins in column 1, because column 0 of this row stays free.
        g->addWidget(eTskNextaction, 12, 1, 1, 3);
        // Spare width is shared 3:1:1:1, so of 600 extra pixels about 300 go to the name and
        // comment column and 100 to each of the others.
        g->setColumnStretch(0, 3);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(2, 1);
        g->setColumnStretch(3, 1);
        // Row 10 alone takes the spare height, so the two memos grow with the card while the
        // single-line rows keep their size.
        g->setRowStretch(10, 1);
    }

    // Document: the notes editor with its tool bar and pop-up menu.
    {
        QVBoxLayout *c = column(TabSheetTskNotes);
        ToolBarTskNotes = Build::toolBar(TabSheetTskNotes, "ToolBarTskNotes");
        ToolButtonTskNotesStoreChanges = action(this, "ToolButtonTskNotesStoreChanges", nullptr, -1, "document-save");
        ToolButtonTskNotesLoadFile = action(this, "ToolButtonTskNotesLoadFile", nullptr, -1, "document-open");
        ToolButtonTskNotesSaveFile = action(this, "ToolButtonTskNotesSaveFile", nullptr, -1, "document-save-as");
        ToolButtonTskNotesCut = action(this, "ToolButtonTskNotesCut", nullptr, -1, "edit-cut");
        ToolButtonTskNotesCopy = action(this, "ToolButtonTskNotesCopy", nullptr, -1, "edit-copy");
        ToolButtonTskNotesPaste = action(this, "ToolButtonTskNotesPaste", nullptr, -1, "edit-paste");
        ToolButtonTskNotesUndo = action(this, "ToolButtonTskNotesUndo", nullptr, -1, "edit-undo");
        LMDFontComboBoxTskNotes = new QFontComboBox(ToolBarTskNotes);
        LMDFontComboBoxTskNotes->setObjectName(QStringLiteral("LMDFontComboBoxTskNotes"));
        LMDFontComboBoxTskNotes->setMaximumWidth(170);
        LMDFontSizeComboBoxTskNotes = new QComboBox(ToolBarTskNotes);
        LMDFontSizeComboBoxTskNotes->setObjectName(QStringLiteral("LMDFontSizeComboBoxTskNotes"));
        // The sizes are only suggestions, since another one can be typed in. No validator is set
        // here, so code that reads the box has to expect text that is no number.
        LMDFontSizeComboBoxTskNotes->setEditable(true);
        for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
            LMDFontSizeComboBoxTskNotes->addItem(QString::number(size));
        // Actions that show a state of the text or of the page are made checkable; one-time
        // commands and the two colour choices are plain. The four alignments are put in no action
        // group here, so keeping just one of them checked is up to the code that updates them.
        ToolButtonTskNotesBold = Build::checkAction(this, "ToolButtonTskNotesBold", nullptr, -1, "format-text-bold");
        ToolButtonTskNotesItalic = Build::checkAction(this, "ToolButtonTskNotesItalic", nullptr, -1, "format-text-italic");
        ToolButtonTskNotesUnder = Build::checkAction(this, "ToolButtonTskNotesUnder", nullptr, -1, "format-text-underline");
        ToolButtonTskNotesTextColor = action(this, "ToolButtonTskNotesTextColor", nullptr, -1, "color-select");
        ToolButtonTskNotesBGColor = action(this, "ToolButtonTskNotesBGColor", nullptr, -1, "preferences-color");
        ToolButtonTskNotesLeftAlign = Build::checkAction(this, "ToolButtonTskNotesLeftAlign", nullptr, -1, "format-justify-left");
        ToolButtonTskNotesCenterAlign = Build::checkAction(this, "ToolButtonTskNotesCenterAlign", nullptr, -1, "format-justify-center");
        ToolButtonTskNotesRightAlign = Build::checkAction(this, "ToolButtonTskNotesRightAlign", nullptr, -1, "format-justify-right");
        ToolButtonTskNotesJustifyAlign = Build::checkAction(this, "ToolButtonTskNotesJustifyAlign", nullptr, -1, "format-justify-fill");
        ToolButtonTskNotesBullets = Build::checkAction(this, "ToolButtonTskNotesBullets", nullptr, -1, "view-list-bullet");
        ToolButtonTskNotesPrint = action(this, "ToolButtonTskNotesPrint", nullptr, -1, "document-print");
        ToolButtonTskNotesMaximize = Build::checkAction(this, "ToolButtonTskNotesMaximize", nullptr, -1, "view-fullscreen");
        // Creating the actions does not place them; the order of the buttons comes from the calls
        // that follow, and the separators mark off files, editing, font, paragraph and the last
        // two.
        for (QAction *a : {ToolButtonTskNotesStoreChanges, ToolButtonTskNotesLoadFile, ToolButtonTskNotesSaveFile})
            ToolBarTskNotes->addAction(a);
        ToolBarTskNotes->addSeparator();
        for (QAction *a : {ToolButtonTskNotesCut, ToolButtonTskNotesCopy, ToolButtonTskNotesPaste, ToolButtonTskNotesUndo})
            ToolBarTskNotes->addAction(a);
        ToolBarTskNotes->addSeparator();
        // Being a child of the tool bar is not enough for a box to get a place in its layout;
        // addWidget does that, and at this point in the sequence.
        ToolBarTskNotes->addWidget(LMDFontComboBoxTskNotes);
        ToolBarTskNotes->addWidget(LMDFontSizeComboBoxTskNotes);
        for (QAction *a : {ToolButtonTskNotesBold, ToolButtonTskNotesItalic, ToolButtonTskNotesUnder,
                           ToolButtonTskNotesTextColor, ToolButtonTskNotesBGColor})
            ToolBarTskNotes->addAction(a);
        ToolBarTskNotes->addSeparator();
        for (QAction *a : {ToolButtonTskNotesLeftAlign, ToolButtonTskNotesCenterAlign, ToolButtonTskNotesRightAlign,
                           ToolButtonTskNotesJustifyAlign, ToolButtonTskNotesBullets})
            ToolBarTskNotes->addAction(a);
        ToolBarTskNotes->addSeparator();
        ToolBarTskNotes->addAction(ToolButtonTskNotesPrint);
        ToolBarTskNotes->addAction(ToolButtonTskNotesMaximize);
        c->addWidget(ToolBarTskNotes);
        RichEditTskNotes = new QTextEdit(TabSheetTskNotes);
        RichEditTskNotes->setObjectName(QStringLiteral("RichEditTskNotes"));
        // Without this policy QTextEdit would open its own standard menu and the signal connected
        // below would not be emitted.
        RichEditTskNotes->setContextMenuPolicy(Qt::CustomContextMenu);
        c->addWidget(RichEditTskNotes, 1);

        PopupMenuTskNotes = Build::menu(this, "PopupMenuTskNotes");
        // One line of the menu table: where to store the action, its name, its icon or null for
        // none, and whether a new group begins with it.
        struct I {
            QAction **a;
            const char *name;
            const char *icon;
            bool separatorBefore;
        };
        // The table order is the menu order. Five entries carry the separator flag and split the
        // menu into six groups; when an entry that begins a group is removed, its flag has to pass
        // to the next one.
        for (const I &i : {I{&PopMenuTskNotesCut, "PopMenuTskNotesCut", "edit-cut", false},
                           I{&PopMenuTskNotesCopy, "PopMenuTskNotesCopy", "edit-copy", false},
                           I{&PopMenuTskNotesPaste, "PopMenuTskNotesPaste", "edit-paste", false},
                           I{&PopMenuTskNotesSelectAll, "PopMenuTskNotesSelectAll", "edit-select-all", true},
                           I{&PopMenuTskNotesSearch, "PopMenuTskNotesSearch", "edit-find", true},
                           I{&PopMenuTskNotesReplace, "PopMenuTskNotesReplace", "edit-find-replace", false},
                           I{&PopMenuTskNotesInsertDateTime, "PopMenuTskNotesInsertDateTime", nullptr, true},
                           I{&PopMenuTskNotes1lineInc, "PopMenuTskNotes1lineInc", "format-indent-more", true},
                           I{&PopMenuTskNotes1lineDec, "PopMenuTskNotes1lineDec", "format-indent-less", false},
                           I{&PopMenuTskNotesLeftInc, "PopMenuTskNotesLeftInc", nullptr, false},
                           I{&PopMenuTskNotesLeftDec, "PopMenuTskNotesLeftDec", nullptr, false},
                           I{&PopMenuTskNotesRightInc, "PopMenuTskNotesRightInc", nullptr, false},
                           I{&PopMenuTskNotesRightDec, "PopMenuTskNotesRightDec", nullptr, false},
                           I{&N40, "N40", nullptr, true}, I{&N44, "N44", nullptr, false}, I{&N46, "N46", nullptr, false},
                           I{&N62, "N62", nullptr, false}, I{&N63, "N63", nullptr, false}, I{&N64, "N64", nullptr, false},
                           I{&N65, "N65", nullptr, false}}) {
            // The separator has to go in before the entry. The action is stored through the
            // pointer first, as the next line adds it from the member.
            if (i.separatorBefore)
                PopupMenuTskNotes->addSeparator();
            *i.a = action(this, i.name, nullptr, -1, i.icon);
            PopupMenuTskNotes->addAction(*i.a);
        }
        // For a scroll area the signal's point is relative to the viewport, not to the frame
        // around it, so the viewport has to do the mapping; otherwise the menu would open slightly
        // off the mouse.
        connect(RichEditTskNotes, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
            PopupMenuTskNotes->popup(RichEditTskNotes->viewport()->mapToGlobal(p));
        });
    }

    // Privileges of the users on the object.
    {
        QVBoxLayout *c = column(TabSheetTskPermission);
        ToolBarTUP = Build::toolBar(TabSheetTskPermission, "ToolBarTUP");
        ToolButtonTUPAdd = action(this, "ToolButtonTUPAdd", nullptr, -1, "list-add");
        ToolButtonTUPDel = action(this, "ToolButtonTUPDel", nullptr, -1, "list-remove");
        ToolBarTUP->addAction(ToolButtonTUPAdd);
        ToolBarTUP->addAction(ToolButtonTUPDel);
        c->addWidget(ToolBarTUP);
        ListViewTskPermission = Build::list(TabSheetTskPermission, "ListViewTskPermission", 1);
        // The last column takes up whatever width is left, so the list shows no empty strip on the
        // right when the card is widened.
        ListViewTskPermission->header()->setStretchLastSection(true);
        // Stretch 1 gives the list all the height that the tool bar leaves.
        c->addWidget(ListViewTskPermission, 1);
    }
}
