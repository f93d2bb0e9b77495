/*
 * Gathers the object card's pages, editors, toolbars, popup menu and file dialogs as plain
 * pointers, so the code that builds the card and the handlers that serve it share one set of
 * names. It has no methods: controls are created elsewhere and their addresses are stored here.
 * Each pointer starts null, and the date and status handlers lean on that when they test a picker,
 * combo or button before using it. The Qt and picker types are only forward declared, so a source
 * file that calls into a control must include that control's own header.
 */
#pragma once
// The object card: its 19 pages (in TCardTab order), and the properties, document and privileges pages.
class QAction;
class QComboBox;
class QFileDialog;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TDatePicker;
class QMenu;
class TPageControl;
class QTextEdit;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QWidget;

// Holds addresses only: destroying the struct deletes no widget, and copying it gives a second set
// of pointers to the same controls.
struct TCardControls {
    TPageControl *PageControl1 = nullptr;
    // The pages are separate members, not an array, so moving a line here moves no page. The three
    // numbered attribute pages stand before the plain one.
    QWidget *TabSheetTskProperties = nullptr;
    QWidget *TabSheetTskPerformers = nullptr;
    QWidget *TabSheetTskNotes = nullptr;
    QWidget *TabSheetTskUsers = nullptr;
    QWidget *TabSheetTskAttributes0 = nullptr;
    QWidget *TabSheetTskAttributes1 = nullptr;
    QWidget *TabSheetTskAttributes2 = nullptr;
    QWidget *TabSheetTskAttributes = nullptr;
    QWidget *TabSheetTskContacts = nullptr;
    QWidget *TabSheetTskResources = nullptr;
    QWidget *TabSheetTskTasks = nullptr;
    QWidget *TabSheetTskMail = nullptr;
    QWidget *TabSheetTskTaskHistory = nullptr;
    QWidget *TabSheetTskContactHistory = nullptr;
    QWidget *TabSheetTskResourceHistory = nullptr;
    QWidget *TabSheetTskPerformerHistory = nullptr;
    QWidget *TabSheetTskMailHistory = nullptr;
    QWidget *TabSheetTskAlarms = nullptr;
    QWidget *TabSheetTskPermission = nullptr;

    // Properties page: field captions and the buttons that clear the four dates.
    QLabel *LMDPanelFill8 = nullptr, *LMDPanelFill9 = nullptr, *LMDPanelFill10 = nullptr;
    QLabel *LMDPanelFill11 = nullptr, *LMDPanelFill12 = nullptr, *LMDPanelFill13 = nullptr;
    QLabel *LMDPanelFill14 = nullptr, *LMDPanelFill15 = nullptr, *LMDPanelFill16 = nullptr;
    QLabel *LMDPanelFill17 = nullptr, *LMDPanelFill18 = nullptr, *LMDPanelFill19 = nullptr;
    QLabel *LMDPanelFill20 = nullptr;
    // Each of these buttons empties both halves of its pair, date and time. To drop a time alone,
    // the user presses Delete in the time picker.
    QToolButton *SpeedButtonClearTskPDateB = nullptr;
    QToolButton *SpeedButtonClearTskPDateE = nullptr;
    QToolButton *SpeedButtonClearTskFDateB = nullptr;
    QToolButton *SpeedButtonClearTskFDateE = nullptr;
    // Properties page: the editors (the five catalog combos are the catalogs' own).
    QLineEdit *eTskName = nullptr;
    QPlainTextEdit *eTskComment = nullptr;
    QPlainTextEdit *eTskResult = nullptr;
    QLineEdit *eTskNextaction = nullptr;
    // The date halves of the four pairs. A picker can be empty, and the date code reads that as no
    // value, even though a date may still lie underneath.
    TDatePicker *dtpPDB = nullptr, *dtpPDE = nullptr, *dtpFDB = nullptr, *dtpFDE = nullptr;
    // The time halves, in the same order as the dates above. A set date with an empty time is a
    // normal state, and it is stored that way.
    TDatePicker *dtpPTB = nullptr, *dtpPTE = nullptr, *dtpFTB = nullptr, *dtpFTE = nullptr;
    QLineEdit *ePDuration = nullptr, *eFDuration = nullptr, *ePCost = nullptr, *eFCost = nullptr;

    // Document page
    QToolBar *ToolBarTskNotes = nullptr;
    QAction *ToolButtonTskNotesStoreChanges = nullptr;
    QAction *ToolButtonTskNotesLoadFile = nullptr;
    QAction *ToolButtonTskNotesSaveFile = nullptr;
    QAction *ToolButtonTskNotesCut = nullptr;
    QAction *ToolButtonTskNotesCopy = nullptr;
    QAction *ToolButtonTskNotesPaste = nullptr;
    QAction *ToolButtonTskNotesUndo = nullptr;
    QFontComboBox *LMDFontComboBoxTskNotes = nullptr;
    QComboBox *LMDFontSizeComboBoxTskNotes = nullptr;
    QAction *ToolButtonTskNotesBold = nullptr;
    QAction *ToolButtonTskNotesItalic = nullptr;
    QAction *ToolButtonTskNotesUnder = nullptr;
    QAction *ToolButtonTskNotesTextColor = nullptr;
    QAction *ToolButtonTskNotesBGColor = nullptr;
    QAction *ToolButtonTskNotesLeftAlign = nullptr;
    QAction *ToolButtonTskNotesCenterAlign = nullptr;
    QAction *ToolButtonTskNotesRightAlign = nullptr;
    QAction *ToolButtonTskNotesJustifyAlign = nullptr;
    QAction *ToolButtonTskNotesBullets = nullptr;
    QAction *ToolButtonTskNotesPrint = nullptr;
    QAction *ToolButtonTskNotesMaximize = nullptr;
    QTextEdit *RichEditTskNotes = nullptr;
    QMenu *PopupMenuTskNotes = nullptr;
    // These are separate actions from the toolbar's cut, copy and paste, so enabling or disabling
    // one of them leaves its toolbar twin as it was.
    QAction *PopMenuTskNotesCut = nullptr, *PopMenuTskNotesCopy = nullptr, *PopMenuTskNotesPaste = nullptr;
    QAction *PopMenuTskNotesSelectAll = nullptr, *PopMenuTskNotesSearch = nullptr;
    QAction *PopMenuTskNotesReplace = nullptr;
    QAction *PopMenuTskNotes1lineInc = nullptr, *PopMenuTskNotes1lineDec = nullptr;
    QAction *PopMenuTskNotesLeftInc = nullptr, *PopMenuTskNotesLeftDec = nullptr;
    QAction *PopMenuTskNotesRightInc = nullptr, *PopMenuTskNotesRightDec = nullptr;
    QAction *PopMenuTskNotesInsertDateTime = nullptr;
    QAction *N40 = nullptr, *N44 = nullptr, *N46 = nullptr, *N62 = nullptr;
    QAction *N63 = nullptr, *N64 = nullptr, *N65 = nullptr;
    QFileDialog *DocumentOpenDialog = nullptr;
    QFileDialog *DocumentSaveDialog = nullptr;

    // Privileges page
    QToolBar *ToolBarTUP = nullptr;
    QAction *ToolButtonTUPAdd = nullptr;
    QAction *ToolButtonTUPDel = nullptr;
    QTreeWidget *ListViewTskPermission = nullptr;
};
