// The object card: its 19 pages, and the properties, document and privileges pages.
#include "Mainunit.h"

#include "BuildHelpers.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QGridLayout>
#include <QSplitter>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QVBoxLayout *column(QWidget *w)
{
    auto *lay = new QVBoxLayout(w);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(2);
    return lay;
}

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

void TFormMain::buildCard()
{
    using Build::action;
    PageControl1 = new TPageControl(SplitterBusiness);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setUsesScrollButtons(true);
    SplitterBusiness->setStretchFactor(0, 3);
    SplitterBusiness->setStretchFactor(1, 2);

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
    for (int j = 0; j < 19; ++j)
        *pages[j] = Build::page(PageControl1, names[j]);

    // Properties: field captions; the editors beside them belong to the card.
    {
        auto *g = new QGridLayout(TabSheetTskProperties);
        g->setContentsMargins(4, 4, 4, 4);
        g->setHorizontalSpacing(6);
        g->setVerticalSpacing(3);
        QLabel **left[] = {&LMDPanelFill8, &LMDPanelFill9, &LMDPanelFill10, &LMDPanelFill11, &LMDPanelFill12};
        const char *leftNames[] = {"LMDPanelFill8", "LMDPanelFill9", "LMDPanelFill10", "LMDPanelFill11", "LMDPanelFill12"};
        for (int i = 0; i < 5; ++i) {
            *left[i] = Build::caption(TabSheetTskProperties, leftNames[i]);
            g->addWidget(*left[i], i, 0);
        }
        QLabel **right[] = {&LMDPanelFill13, &LMDPanelFill14, &LMDPanelFill15, &LMDPanelFill16,
                            &LMDPanelFill17, &LMDPanelFill18, &LMDPanelFill19, &LMDPanelFill20};
        const char *rightNames[] = {"LMDPanelFill13", "LMDPanelFill14", "LMDPanelFill15", "LMDPanelFill16",
                                    "LMDPanelFill17", "LMDPanelFill18", "LMDPanelFill19", "LMDPanelFill20"};
        for (int i = 0; i < 8; ++i) {
            *right[i] = Build::caption(TabSheetTskProperties, rightNames[i]);
            g->addWidget(*right[i], i, 2);
        }
        SpeedButtonClearTskPDateB = clearButton(TabSheetTskProperties, "SpeedButtonClearTskPDateB");
        SpeedButtonClearTskPDateE = clearButton(TabSheetTskProperties, "SpeedButtonClearTskPDateE");
        SpeedButtonClearTskFDateB = clearButton(TabSheetTskProperties, "SpeedButtonClearTskFDateB");
        SpeedButtonClearTskFDateE = clearButton(TabSheetTskProperties, "SpeedButtonClearTskFDateE");
        g->addWidget(SpeedButtonClearTskPDateB, 0, 4);
        g->addWidget(SpeedButtonClearTskPDateE, 1, 4);
        g->addWidget(SpeedButtonClearTskFDateB, 2, 4);
        g->addWidget(SpeedButtonClearTskFDateE, 3, 4);
        g->setColumnStretch(1, 2);
        g->setColumnStretch(3, 1);
        g->setColumnMinimumWidth(1, 160);
        g->setColumnMinimumWidth(3, 120);
        g->setRowStretch(8, 1);
        buildDateEditors();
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
        LMDFontSizeComboBoxTskNotes->setEditable(true);
        for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
            LMDFontSizeComboBoxTskNotes->addItem(QString::number(size));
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
        for (QAction *a : {ToolButtonTskNotesStoreChanges, ToolButtonTskNotesLoadFile, ToolButtonTskNotesSaveFile})
            ToolBarTskNotes->addAction(a);
        ToolBarTskNotes->addSeparator();
        for (QAction *a : {ToolButtonTskNotesCut, ToolButtonTskNotesCopy, ToolButtonTskNotesPaste, ToolButtonTskNotesUndo})
            ToolBarTskNotes->addAction(a);
        ToolBarTskNotes->addSeparator();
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
        RichEditTskNotes->setContextMenuPolicy(Qt::CustomContextMenu);
        c->addWidget(RichEditTskNotes, 1);

        PopupMenuTskNotes = Build::menu(this, "PopupMenuTskNotes");
        struct I {
            QAction **a;
            const char *name;
            const char *icon;
            bool separatorBefore;
        };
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
            if (i.separatorBefore)
                PopupMenuTskNotes->addSeparator();
            *i.a = action(this, i.name, nullptr, -1, i.icon);
            PopupMenuTskNotes->addAction(*i.a);
        }
        connect(RichEditTskNotes, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
            PopupMenuTskNotes->popup(RichEditTskNotes->viewport()->mapToGlobal(p));
        });

        DocumentOpenDialog = new QFileDialog(this);
        DocumentOpenDialog->setObjectName(QStringLiteral("DocumentOpenDialog"));
        DocumentOpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
        DocumentSaveDialog = new QFileDialog(this);
        DocumentSaveDialog->setObjectName(QStringLiteral("DocumentSaveDialog"));
        DocumentSaveDialog->setAcceptMode(QFileDialog::AcceptSave);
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
        ListViewTskPermission->header()->setStretchLastSection(true);
        c->addWidget(ListViewTskPermission, 1);
    }
}
