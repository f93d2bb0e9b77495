// The tools of the notes tab: clipboard, undo, fonts, styles, colours, alignment, bullets, indents, find
// and replace, inserts, printing and notes files.
#include "Mainunit.h"

#include "ImageList.h"
#include "LocaleProvider.h"
#include "MsgDlg.h"
#include "NotesFindDialog.h"
#include "RtfDocument.h"
#include "Win1251.h"

#include <QAction>
#include <QKeyEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
// One step of the indent items: 20 points.
constexpr double kIndentStep = 20 * 20 / 15.0;

// The notes' dialogs are made at their first use: each reads the style's icons, a file dialog also the last
// visited folder, as it is made. A file dialog's title follows the language at every use.
QColorDialog *colorDialog(TFormMain &w, QColorDialog *&slot, const char *name, Qt::GlobalColor first)
{
    // slot refers to the form's own pointer, so the dialog made here is found again at the next
    // call. The form is its parent and deletes it. The colour given as first matters only at
    // creation; callers set the current colour before each use.
    if (!slot) {
        slot = new QColorDialog(first, &w);
        slot->setObjectName(QLatin1String(name));
    }
    return slot;
}

QFileDialog *notesFileDialog(TFormMain &w, QFileDialog *&slot, const char *name, QFileDialog::AcceptMode mode,
                             int titleLine)
{
    if (!slot) {
        slot = new QFileDialog(&w);
        slot->setObjectName(QLatin1String(name));
        slot->setAcceptMode(mode);
        // Qt's own dialog is used in place of the platform's; the option is set before the dialog
        // is first shown.
        slot->setOption(QFileDialog::DontUseNativeDialog, true);
    }
    slot->setWindowTitle(w.Lang(titleLine));
    return slot;
}

// Marks the time in which code, not the user, sets the tool bar. The destructor writes false
// rather than the former value, so two scopes on the same flag must not nest: the inner one would
// end the outer one early.
struct SyncScope {
    bool &flag;
    explicit SyncScope(bool &f) : flag(f) { flag = true; }
    ~SyncScope() { flag = false; }
};

// Puts the path, with the platform's separators, in place of %s in a message text. The copy is
// needed because replace works in place.
QString fileText(const QString &name, const QString &path)
{
    QString t = name;
    return t.replace(QLatin1String("%s"), QDir::toNativeSeparators(path));
}

// Plain text of a notes file: UTF-8 when it has a byte-order mark or reads as UTF-8, else Windows-1251.
QString decodeTextFile(const QByteArray &bytes)
{
    // The three mark bytes are cut off so that they do not become a character at the start of the
    // notes.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Windows-1251 text with Cyrillic letters rarely passes as UTF-8: in the bytes CF F0, CF opens
    // a two-byte sequence that F0 cannot continue, so hasError reports it and the fallback decodes
    // the bytes. Pure ASCII passes here and reads the same in both encodings.
    const QString s = utf8.decode(bytes);
    if (!utf8.hasError())
        return s;
    return Win1251::decode(bytes);
}
// The desktop's keys for the text styles (Ctrl+B, Ctrl+I, Ctrl+U) in the editor run the style buttons.
class StyleKeys : public QObject {
public:
    // The form is the parent and so deletes the filter; installEventFilter does not take
    // ownership.
    explicit StyleKeys(TFormMain *w) : QObject(w), m_w(w) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            for (const auto &[key, button] : {std::pair{QKeySequence::Bold, m_w->ToolButtonTskNotesBold},
                                              std::pair{QKeySequence::Italic, m_w->ToolButtonTskNotesItalic},
                                              std::pair{QKeySequence::Underline, m_w->ToolButtonTskNotesUnder}})
                if (button && k->matches(key)) {
                    // trigger flips a checkable action before its signal goes out, so the key
                    // takes the same path as a click and applyStyle sees the new state. Returning
                    // true keeps the key press from the editor.
                    button->trigger();
                    return true;
                }
        }
        return QObject::eventFilter(o, e);
    }

private:
    TFormMain *m_w;
};

} // namespace

// One-time setup of the notes tab. A second call would create the menus again and double the
// connections, so that one click would run its handler twice. The actions, combos and tool bar
// used here must exist beforehand.
void TFormMain::initNotesTools()
{
    QTextEdit *ed = RichEditTskNotes;
    if (!ed)
        return;
    ed->setFont(QFont(QStringLiteral("Arial"), 8));
    // The document's default font is also what RichEditTskNotesSelectionChange shows for text
    // without a font or size of its own.
    ed->document()->setDefaultFont(QFont(QStringLiteral("Arial"), 8));
    ed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ed->setLineWrapMode(QTextEdit::NoWrap);
    // Tab goes into the text instead of moving to the next control.
    ed->setTabChangesFocus(false);
    // Stays read-only until LoadTskNotes has loaded an object's notes and the user holds the edit
    // right.
    ed->setReadOnly(true);

    // The insert items form the submenu "insert values".
    PopMenuTskNotesInsertMenu = new QMenu(this);
    PopMenuTskNotesInsertMenu->setObjectName(QStringLiteral("PopMenuTskNotesInsertMenu"));
    // The same QAction objects move from the flat menu to the submenu, so the connections made
    // below serve them there.
    for (QAction *a : {N40, N44, N46, N62, N63, N64, N65}) {
        PopupMenuTskNotes->removeAction(a);
        PopMenuTskNotesInsertMenu->addAction(a);
    }
    PopMenuTskNotesInsertDateTime->setMenu(PopMenuTskNotesInsertMenu);
    // Drop the separator the flat list left behind the indent items.
    const QList<QAction *> items = PopupMenuTskNotes->actions();
    if (!items.isEmpty() && items.last()->isSeparator())
        PopupMenuTskNotes->removeAction(items.last());

    // The colour buttons' drop-down parts open the colour dialogs.
    PopupMenuTextColor = new QMenu(this);
    PopupMenuTextColor->setObjectName(QStringLiteral("PopupMenuTextColor"));
    PopupMenuBGColor = new QMenu(this);
    PopupMenuBGColor->setObjectName(QStringLiteral("PopupMenuBGColor"));
    ToolButtonTskNotesTextColor->setMenu(PopupMenuTextColor);
    ToolButtonTskNotesBGColor->setMenu(PopupMenuBGColor);
    // The button is split: its main part triggers the action and applies the current colour, its
    // arrow opens the menu that leads to the dialog.
    for (QAction *a : {ToolButtonTskNotesTextColor, ToolButtonTskNotesBGColor})
        if (auto *b = qobject_cast<QToolButton *>(ToolBarTskNotes->widgetForAction(a)))
            b->setPopupMode(QToolButton::MenuButtonPopup);
    // The menu has no entries; its opening merely signals that the arrow was pressed. aboutToShow
    // comes before the menu is visible, so closing it at once would have no effect, and a modal
    // dialog started here would hold up the popup. Both steps therefore wait for the event loop,
    // the close queued first.
    connect(PopupMenuTextColor, &QMenu::aboutToShow, this, [this] {
        QTimer::singleShot(0, PopupMenuTextColor, &QMenu::close);
        QTimer::singleShot(0, this, [this] { PopupMenuTextColorPopup(); });
    });
    connect(PopupMenuBGColor, &QMenu::aboutToShow, this, [this] {
        QTimer::singleShot(0, PopupMenuBGColor, &QMenu::close);
        QTimer::singleShot(0, this, [this] { PopupMenuBGColorPopup(); });
    });
    ed->installEventFilter(new StyleKeys(this));

    // Drops the checked argument of triggered, so that handlers without parameters can be
    // connected.
    auto on = [this](QAction *a, void (TFormMain::*f)()) { connect(a, &QAction::triggered, this, [this, f] { (this->*f)(); }); };
    on(ToolButtonTskNotesStoreChanges, &TFormMain::ToolButtonTskNotesStoreChangesClick);
    on(ToolButtonTskNotesLoadFile, &TFormMain::ToolButtonTskNotesLoadFileClick);
    on(ToolButtonTskNotesSaveFile, &TFormMain::ToolButtonTskNotesSaveFileClick);
    on(ToolButtonTskNotesCut, &TFormMain::ToolButtonTskNotesCutClick);
    on(ToolButtonTskNotesCopy, &TFormMain::ToolButtonTskNotesCopyClick);
    on(ToolButtonTskNotesPaste, &TFormMain::ToolButtonTskNotesPasteClick);
    on(ToolButtonTskNotesUndo, &TFormMain::ToolButtonTskNotesUndoClick);
    on(ToolButtonTskNotesBold, &TFormMain::ToolButtonTskNotesBoldClick);
    on(ToolButtonTskNotesItalic, &TFormMain::ToolButtonTskNotesItalicClick);
    on(ToolButtonTskNotesUnder, &TFormMain::ToolButtonTskNotesUnderClick);
    on(ToolButtonTskNotesTextColor, &TFormMain::ToolButtonTskNotesTextColorClick);
    on(ToolButtonTskNotesBGColor, &TFormMain::ToolButtonTskNotesBGColorClick);
    on(ToolButtonTskNotesLeftAlign, &TFormMain::ToolButtonTskNotesLeftAlignClick);
    on(ToolButtonTskNotesCenterAlign, &TFormMain::ToolButtonTskNotesCenterAlignClick);
    on(ToolButtonTskNotesRightAlign, &TFormMain::ToolButtonTskNotesRightAlignClick);
    on(ToolButtonTskNotesJustifyAlign, &TFormMain::ToolButtonTskNotesJustifyAlignClick);
    on(ToolButtonTskNotesBullets, &TFormMain::ToolButtonTskNotesBulletsClick);
    on(ToolButtonTskNotesPrint, &TFormMain::ToolButtonTskNotesPrintClick);
    on(PopMenuTskNotesCut, &TFormMain::PopMenuTskNotesCutClick);
    on(PopMenuTskNotesCopy, &TFormMain::PopMenuTskNotesCopyClick);
    on(PopMenuTskNotesPaste, &TFormMain::PopMenuTskNotesPasteClick);
    on(PopMenuTskNotesSelectAll, &TFormMain::PopMenuTskNotesSelectAllClick);
    on(PopMenuTskNotesSearch, &TFormMain::PopMenuTskNotesSearchClick);
    on(PopMenuTskNotesReplace, &TFormMain::PopMenuTskNotesReplaceClick);
    on(N40, &TFormMain::N40Click);
    on(N44, &TFormMain::N44Click);
    on(N46, &TFormMain::N46Click);
    on(N62, &TFormMain::N62Click);
    on(N63, &TFormMain::N63Click);
    on(N64, &TFormMain::N64Click);
    on(N65, &TFormMain::N65Click);
    on(PopMenuTskNotes1lineInc, &TFormMain::PopMenuTskNotes1lineIncClick);
    on(PopMenuTskNotes1lineDec, &TFormMain::PopMenuTskNotes1lineDecClick);
    on(PopMenuTskNotesLeftInc, &TFormMain::PopMenuTskNotesLeftIncClick);
    on(PopMenuTskNotesLeftDec, &TFormMain::PopMenuTskNotesLeftDecClick);
    on(PopMenuTskNotesRightInc, &TFormMain::PopMenuTskNotesRightIncClick);
    on(PopMenuTskNotesRightDec, &TFormMain::PopMenuTskNotesRightDecClick);
    // activated reports the user's choices and not values set by code, so filling the combos
    // during a sync does not come back as an edit.
    connect(LMDFontComboBoxTskNotes, qOverload<int>(&QComboBox::activated), this,
            [this](int) { LMDFontComboBoxTskNotesSelect(); });
    connect(LMDFontSizeComboBoxTskNotes, qOverload<int>(&QComboBox::activated), this,
            [this](int) { LMDFontSizeComboBoxTskNotesSelect(); });
    // Both signals are needed: a cursor that moves without a selection changes position but not
    // selection.
    connect(ed, &QTextEdit::selectionChanged, this, [this] { RichEditTskNotesSelectionChange(); });
    connect(ed, &QTextEdit::cursorPositionChanged, this, [this] { RichEditTskNotesSelectionChange(); });
    // The signal comes when the modified flag switches, not at every keystroke. A save clears the
    // flag, which makes the next edit raise it again.
    connect(ed->document(), &QTextDocument::modificationChanged, this, [this](bool modified) {
        if (modified && ToolButtonTskNotesStoreChanges)
            ToolButtonTskNotesStoreChanges->setEnabled(true);
    });

    PaintTskNotesTextColorGlyph();
    PaintTskNotesBGColorGlyph();
    RichEditTskNotesSelectionChange();
}

// ---- tool bar state ----

void TFormMain::RichEditTskNotesSelectionChange()
{
    // Brings buttons and combos in line with the text at the cursor. It also serves as the undo
    // for a refused click: the handlers call it to put a toggled button back to what the text
    // really has.
    QTextEdit *ed = RichEditTskNotes;
    if (!ed)
        return;
    // The font, style, alignment and bullet handlers return at once while the flag is set, so the
    // changes made below are not applied to the text.
    SyncScope sync(SyncingNotesToolbar);
    const QTextCursor c = ed->textCursor();
    const bool selected = c.hasSelection();
    for (QAction *a : {ToolButtonTskNotesCut, ToolButtonTskNotesCopy, PopMenuTskNotesCut, PopMenuTskNotesCopy})
        a->setEnabled(selected);
    const QTextCharFormat f = ed->currentCharFormat();
    // The threshold covers weights between normal and bold: 600 counts as bold, while the 400 that
    // applyStyle writes on switching off does not.
    ToolButtonTskNotesBold->setChecked(f.fontWeight() >= QFont::DemiBold);
    ToolButtonTskNotesItalic->setChecked(f.fontItalic());
    ToolButtonTskNotesUnder->setChecked(f.fontUnderline());
    ToolButtonTskNotesBullets->setChecked(c.currentList() != nullptr);
    const QFont font = f.font();
    // fontPointSize answers 0 when the text has no size of its own, so the property is tested
    // first and the document's default is shown instead.
    double size = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : ed->document()->defaultFont().pointSizeF();
    LMDFontSizeComboBoxTskNotes->setCurrentText(QString::number(size));
    QStringList families = f.hasProperty(QTextFormat::FontFamilies)
                               ? f.property(QTextFormat::FontFamilies).toStringList()
                               : QStringList();
    // Text may name several families; the first one is shown, or the default font's when none is
    // named.
    LMDFontComboBoxTskNotes->setCurrentFont(QFont(families.value(0, ed->document()->defaultFont().family())));
    Q_UNUSED(font);
    for (QAction *a : {ToolButtonTskNotesLeftAlign, ToolButtonTskNotesCenterAlign, ToolButtonTskNotesRightAlign,
                       ToolButtonTskNotesJustifyAlign})
        a->setChecked(false);
    // Anything other than centre, right or justify counts as left.
    switch (c.blockFormat().alignment() & Qt::AlignHorizontal_Mask) {
    case Qt::AlignHCenter: ToolButtonTskNotesCenterAlign->setChecked(true); break;
    case Qt::AlignRight: ToolButtonTskNotesRightAlign->setChecked(true); break;
    case Qt::AlignJustify: ToolButtonTskNotesJustifyAlign->setChecked(true); break;
    default: ToolButtonTskNotesLeftAlign->setChecked(true); break;
    }
    // Follows the document's flag in both directions, unlike NotesStoreButtonRule, which can only
    // enable.
    ToolButtonTskNotesStoreChanges->setEnabled(ed->document()->isModified());
}

// Two conditions: the right to edit the object, and an editor that is not read-only. The second
// also covers notes that could not be loaded, which LoadTskNotes locks so that a save cannot
// replace them.
bool TFormMain::NotesEditAllowed()
{
    if (!CheckRight(CurrentTskRights(), urEdit))
        return false;
    return RichEditTskNotes && !RichEditTskNotes->isReadOnly();
}

// Disabling the button is left to the save methods and the selection handler, which know that the
// document is unmodified.
void TFormMain::NotesStoreButtonRule()
{
    if (RichEditTskNotes && RichEditTskNotes->document()->isModified())
        ToolButtonTskNotesStoreChanges->setEnabled(true);
}

void TFormMain::PaintTskNotesTextColorGlyph()
{
    // Starts from the image currently in the list, which may already carry an earlier colour bar;
    // the new bar covers the same pixels, so repeated calls do not add up.
    TskNotesTextGlyph = ctrlImageList ? ctrlImageList->pixmap(38) : QPixmap();
    if (TskNotesTextGlyph.isNull()) {
        TskNotesTextGlyph = QPixmap(16, 16);
        // The fill is the colour made transparent below, so without a list image just the bar
        // remains visible.
        TskNotesTextGlyph.fill(QColor(0xFD, 0xFD, 0xFD));
    }
    {
        // The inner block ends the painter before setMask, since a pixmap's mask cannot be set
        // while it is being painted on.
        QPainter p(&TskNotesTextGlyph);
        // A QRect made from two points includes both corners: x 2 to 14 and y 14 to 15, a bar 13
        // pixels wide and 2 high.
        p.fillRect(QRect(QPoint(2, 14), QPoint(14, 15)), TskNotesTextColor);
    }
    TskNotesTextGlyph.setMask(TskNotesTextGlyph.createMaskFromColor(QColor(0xFD, 0xFD, 0xFD)));
    // Goes back into the shared list so that whatever draws image 38 shows the new colour; the
    // count check makes sure the index exists.
    if (ctrlImageList && ctrlImageList->count() > 38)
        ctrlImageList->replace(38, QIcon(TskNotesTextGlyph));
}

void TFormMain::PaintTskNotesBGColorGlyph()
{
    // The same steps as for the text colour, with image 40 and TskNotesBGColor. Both methods need
    // the same mask colour and bar position.
    TskNotesBGGlyph = ctrlImageList ? ctrlImageList->pixmap(40) : QPixmap();
    if (TskNotesBGGlyph.isNull()) {
        TskNotesBGGlyph = QPixmap(16, 16);
        TskNotesBGGlyph.fill(QColor(0xFD, 0xFD, 0xFD));
    }
    {
        QPainter p(&TskNotesBGGlyph);
        p.fillRect(QRect(QPoint(2, 14), QPoint(14, 15)), TskNotesBGColor);
    }
    TskNotesBGGlyph.setMask(TskNotesBGGlyph.createMaskFromColor(QColor(0xFD, 0xFD, 0xFD)));
    if (ctrlImageList && ctrlImageList->count() > 40)
        ctrlImageList->replace(40, QIcon(TskNotesBGGlyph));
}

// ---- clipboard, undo, selection ----

void TFormMain::ToolButtonTskNotesCutClick()
{
    if (NotesEditAllowed())
        RichEditTskNotes->cut();
}
void TFormMain::PopMenuTskNotesCutClick() { ToolButtonTskNotesCutClick(); }
// Copying changes nothing, so it needs no edit right and works on read-only notes.
void TFormMain::ToolButtonTskNotesCopyClick() { RichEditTskNotes->copy(); }
void TFormMain::PopMenuTskNotesCopyClick() { ToolButtonTskNotesCopyClick(); }
void TFormMain::ToolButtonTskNotesPasteClick()
{
    if (NotesEditAllowed())
        RichEditTskNotes->paste();
}
void TFormMain::PopMenuTskNotesPasteClick() { ToolButtonTskNotesPasteClick(); }
void TFormMain::ToolButtonTskNotesUndoClick()
{
    if (NotesEditAllowed())
        RichEditTskNotes->undo();
}
void TFormMain::PopMenuTskNotesSelectAllClick() { RichEditTskNotes->selectAll(); }

// ---- fonts, styles, colours ----

namespace {
// Merging touches just the properties set in f: a new size leaves bold and colour as they were,
// even across a mixed selection. Without a selection the format applies to what is typed next.
void mergeFormat(QTextEdit *ed, const QTextCharFormat &f) { ed->mergeCurrentCharFormat(f); }
} // namespace

void TFormMain::LMDFontComboBoxTskNotesSelect()
{
    if (SyncingNotesToolbar || !NotesEditAllowed())
        return;
    QTextCharFormat f;
    f.setFontFamilies({LMDFontComboBoxTskNotes->currentFont().family()});
    mergeFormat(RichEditTskNotes, f);
    NotesStoreButtonRule();
}

void TFormMain::LMDFontSizeComboBoxTskNotesSelect()
{
    if (SyncingNotesToolbar || !NotesEditAllowed())
        return;
    bool ok = false;
    const double size = LMDFontSizeComboBoxTskNotes->currentText().toDouble(&ok);
    if (!ok || size < 1 || size > 1638)
        return;
    QTextCharFormat f;
    f.setFontPointSize(size);
    mergeFormat(RichEditTskNotes, f);
    NotesStoreButtonRule();
}

namespace {
enum class Style { Bold, Italic, Under };
}

// Common path of the three style buttons and their keys. The action has already flipped when this
// runs, so its checked state is the state wanted, not the one to reverse.
static void applyStyle(TFormMain &w, QAction *button, Style s)
{
    if (w.SyncingNotesToolbar)
        return;
    if (!w.NotesEditAllowed()) {
        // The click has flipped the button although the text stays the same; the sync puts it
        // back.
        w.RichEditTskNotesSelectionChange();
        return;
    }
    const bool on = button->isChecked();
    QTextCharFormat f;
    switch (s) {
    case Style::Bold: f.setFontWeight(on ? QFont::Bold : QFont::Normal); break;
    case Style::Italic: f.setFontItalic(on); break;
    case Style::Under: f.setFontUnderline(on); break;
    }
    mergeFormat(w.RichEditTskNotes, f);
    w.NotesStoreButtonRule();
    w.RichEditTskNotesSelectionChange();
}

void TFormMain::ToolButtonTskNotesBoldClick() { applyStyle(*this, ToolButtonTskNotesBold, Style::Bold); }
void TFormMain::ToolButtonTskNotesItalicClick() { applyStyle(*this, ToolButtonTskNotesItalic, Style::Italic); }
void TFormMain::ToolButtonTskNotesUnderClick() { applyStyle(*this, ToolButtonTskNotesUnder, Style::Under); }

// Common path of the four alignment buttons. Alignment belongs to paragraphs, so every paragraph
// touched by the selection changes, or the cursor's own when nothing is selected.
static void applyAlignment(TFormMain &w, QAction *button, Qt::Alignment a)
{
    if (w.SyncingNotesToolbar)
        return;
    if (!w.NotesEditAllowed()) {
        w.RichEditTskNotesSelectionChange();
        return;
    }
    w.RichEditTskNotes->setAlignment(a);
    // Leaves just the pressed button checked. Clicking the one already checked would otherwise
    // switch it off, though the alignment has not changed.
    for (QAction *b : {w.ToolButtonTskNotesLeftAlign, w.ToolButtonTskNotesCenterAlign, w.ToolButtonTskNotesRightAlign,
                       w.ToolButtonTskNotesJustifyAlign})
        b->setChecked(b == button);
    w.NotesStoreButtonRule();
}

void TFormMain::ToolButtonTskNotesLeftAlignClick() { applyAlignment(*this, ToolButtonTskNotesLeftAlign, Qt::AlignLeft); }
void TFormMain::ToolButtonTskNotesCenterAlignClick() { applyAlignment(*this, ToolButtonTskNotesCenterAlign, Qt::AlignHCenter); }
void TFormMain::ToolButtonTskNotesRightAlignClick() { applyAlignment(*this, ToolButtonTskNotesRightAlign, Qt::AlignRight); }
void TFormMain::ToolButtonTskNotesJustifyAlignClick() { applyAlignment(*this, ToolButtonTskNotesJustifyAlign, Qt::AlignJustify); }

void TFormMain::ToolButtonTskNotesBulletsClick()
{
    if (SyncingNotesToolbar)
        return;
    if (!NotesEditAllowed()) {
        RichEditTskNotesSelectionChange();
        return;
    }
    QTextCursor c = RichEditTskNotes->textCursor();
    // One edit block makes the whole change a single undo step, however many paragraphs it covers.
    c.beginEditBlock();
    if (ToolButtonTskNotesBullets->isChecked()) {
        // If the cursor already stands in a list no new one is made, so the existing list is not
        // split.
        if (!c.currentList())
            c.createList(QTextListFormat::ListDisc);
    } else {
        QTextDocument *doc = RichEditTskNotes->document();
        const QTextBlock first = doc->findBlock(c.selectionStart());
        const QTextBlock last = doc->findBlock(c.selectionEnd());
        // Goes through whole paragraphs, even those selected in part, and leaves paragraphs
        // without bullets alone. The last block is handled before the loop stops, so a cursor
        // without a selection still covers its one paragraph.
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            if (QTextList *list = b.textList()) {
                list->remove(b);
                QTextCursor bc(b);
                // Read after the removal: a format copied earlier still refers to the list and
                // would put the paragraph back into it. The indent is then set to zero so that the
                // text returns to the margin.
                QTextBlockFormat bf = b.blockFormat();
                bf.setIndent(0);
                bc.setBlockFormat(bf);
            }
            if (b == last)
                break;
        }
    }
    c.endEditBlock();
    NotesStoreButtonRule();
    RichEditTskNotesSelectionChange();
}

void TFormMain::ToolButtonTskNotesTextColorClick()
{
    if (!NotesEditAllowed())
        return;
    QTextCharFormat f;
    // The button applies the colour last accepted in the dialog, without asking again.
    f.setForeground(TskNotesTextColor);
    mergeFormat(RichEditTskNotes, f);
    NotesStoreButtonRule();
}

void TFormMain::ToolButtonTskNotesBGColorClick()
{
    if (!NotesEditAllowed())
        return;
    QTextCharFormat f;
    f.setBackground(TskNotesBGColor);
    mergeFormat(RichEditTskNotes, f);
    NotesStoreButtonRule();
}

void TFormMain::PopupMenuTextColorPopup()
{
    if (!NotesEditAllowed())
        return;
    QColorDialog *d = colorDialog(*this, ColorDialogText, "ColorDialogText", Qt::black);
    // The dialog is kept between uses, so it is set to the colour in use; otherwise it would open
    // on one picked and then cancelled.
    d->setCurrentColor(TskNotesTextColor);
    if (MsgDlg::execDialog(d) != QDialog::Accepted)
        return;
    // Stored before the glyph is painted, because the painting reads this field. Accepting both
    // changes the selected text and sets the colour for later clicks on the button.
    TskNotesTextColor = d->currentColor();
    QTextCharFormat f;
    f.setForeground(TskNotesTextColor);
    mergeFormat(RichEditTskNotes, f);
    PaintTskNotesTextColorGlyph();
    NotesStoreButtonRule();
}

void TFormMain::PopupMenuBGColorPopup()
{
    if (!NotesEditAllowed())
        return;
    QColorDialog *d = colorDialog(*this, ColorDialogBG, "ColorDialogBG", Qt::white);
    // As with the text colour, a cancelled dialog leaves colour, glyph and text untouched.
    d->setCurrentColor(TskNotesBGColor);
    if (MsgDlg::execDialog(d) != QDialog::Accepted)
        return;
    TskNotesBGColor = d->currentColor();
    QTextCharFormat f;
    f.setBackground(TskNotesBGColor);
    mergeFormat(RichEditTskNotes, f);
    PaintTskNotesBGColorGlyph();
    NotesStoreButtonRule();
}

// ---- find and replace ----

namespace {
// The dialog takes its texts by position, caption first, so the order must match what
// TNotesFindDialog expects.
QStringList findTexts(TFormMain &w, int caption)
{
    return {w.Lang(caption), w.Lang(1418), w.Lang(1419), w.Lang(1420), w.Lang(1421),
            w.Lang(1422), w.Lang(1423), w.Lang(1424), w.Lang(1425)};
}

// Seeks the dialog's text from start to the end of the document; selects a match and answers true.
bool findFrom(QTextEdit *ed, const TNotesFindDialog &d, int start)
{
    const QString what = d.findText();
    // An empty search text counts as no match, so the callers show their message.
    if (what.isEmpty())
        return false;
    QTextDocument::FindFlags flags;
    if (d.wholeWord())
        flags |= QTextDocument::FindWholeWords;
    if (d.matchCase())
        flags |= QTextDocument::FindCaseSensitively;
    const QTextCursor found = ed->document()->find(what, start, flags);
    if (found.isNull())
        return false;
    ed->setFocus();
    // Making the match the editor's selection is what carries the search forward: findStart and
    // the replace step both work from it.
    ed->setTextCursor(found);
    return true;
}

// Search goes on behind the selection, or from the top when nothing is selected, wherever the
// cursor stands. In "abab" a search for "ab" selects 0 to 2, then starts at 2 and selects 2 to 4,
// then starts at 4 and finds nothing. It does not wrap: the last match stays selected until the
// user clears it.
int findStart(QTextEdit *ed)
{
    const QTextCursor c = ed->textCursor();
    return c.hasSelection() ? c.selectionEnd() : 0;
}
} // namespace

void TFormMain::PopMenuTskNotesSearchClick()
{
    if (!FindDialogTskNotes) {
        // Made once and then kept, so its labels stay in the language of the first use.
        FindDialogTskNotes = new TNotesFindDialog(this, false, findTexts(*this, 299));
        connect(FindDialogTskNotes, &TNotesFindDialog::findRequested, this, [this] { FindDialogTskNotesFind(); });
    }
    const QPoint origin = RichEditTskNotes->viewport()->mapToGlobal(QPoint(0, 0));
    FindDialogTskNotes->move(origin.x(), origin.y() - 140);
    // show does not block, so the notes can be edited while the dialog is open.
    FindDialogTskNotes->show();
    FindDialogTskNotes->raise();
}

void TFormMain::FindDialogTskNotesFind()
{
    if (!findFrom(RichEditTskNotes, *FindDialogTskNotes, findStart(RichEditTskNotes)))
        MsgDlg::show(Lang(298), Lang(299), MsgDlg::Ok, MsgDlg::Information);
}

void TFormMain::PopMenuTskNotesReplaceClick()
{
    if (!ReplaceDialogTskNotes) {
        ReplaceDialogTskNotes = new TNotesFindDialog(this, true, findTexts(*this, 300));
        connect(ReplaceDialogTskNotes, &TNotesFindDialog::findRequested, this, [this] { ReplaceDialogTskNotesFind(); });
        connect(ReplaceDialogTskNotes, &TNotesFindDialog::replaceRequested, this,
                [this] { ReplaceDialogTskNotesReplace(); });
    }
    const QPoint origin = RichEditTskNotes->viewport()->mapToGlobal(QPoint(0, 0));
    // Placed 200 pixels above the editor but not beyond the top edge of the screen coordinates: an
    // editor at y = 150 gives 0, not -50.
    ReplaceDialogTskNotes->move(origin.x(), qMax(0, origin.y() - 200));
    ReplaceDialogTskNotes->show();
    ReplaceDialogTskNotes->raise();
}

void TFormMain::ReplaceDialogTskNotesFind()
{
    if (!findFrom(RichEditTskNotes, *ReplaceDialogTskNotes, findStart(RichEditTskNotes)))
        MsgDlg::show(Lang(298), Lang(299), MsgDlg::Ok, MsgDlg::Information);
}

// Replaces the current selection, then selects the next match. For "cat cat" with "dog", the first
// press just selects the first word when nothing was selected; the second replaces it and selects
// the next; the third replaces that one and reports that nothing more was found. Replace-all runs
// the same steps in one call.
void TFormMain::ReplaceDialogTskNotesReplace()
{
    QTextEdit *ed = RichEditTskNotes;
    // In read-only notes the loop still steps from match to match but inserts nothing.
    const bool writable = !ed->isReadOnly();
    // Each pass replaces one match past the last; the document's length bounds the passes.
    for (int pass = 0, passes = ed->document()->characterCount() + 1; pass <= passes; ++pass) {
        // Taken anew in every pass, because findFrom has moved the editor's cursor to the next
        // match.
        QTextCursor c = ed->textCursor();
        int start = 0;
        if (c.hasSelection()) {
            if (writable) {
                c.insertText(ReplaceDialogTskNotes->replaceText());
                ed->setTextCursor(c);
            }
            // After the insertion the position lies behind the new text, so that text is not
            // searched again: replacing "a" by "aa" does not feed on its own result.
            start = c.position();
        }
        if (!findFrom(ed, *ReplaceDialogTskNotes, start)) {
            // Replace-all also ends here, after its last replacement, so the message does not mean
            // that nothing was replaced.
            MsgDlg::show(Lang(298), Lang(300), MsgDlg::Ok, MsgDlg::Information);
            break;
        }
        if (!ReplaceDialogTskNotes->replaceAll())
            break;
    }
    NotesStoreButtonRule();
}

// ---- inserts ----

QString TFormMain::NotesDividedText(const QString &value) const
{
    // One character is used even if the setting holds more; without any, the repeated parts are
    // empty and the value keeps just its two spaces.
    const QString d = TskNotesDividerChar.left(1);
    QString t;
    if (TskNotesDividerPrevLine == 1)
        t += QChar(u'\n');
    if (TskNotesDividerOff > 0)
        t += d.repeated(TskNotesDividerOff);
    t += u' ' + value + u' ';
    // Counts the leading dividers, the value and the two spaces, but not the line breaks. With
    // offset 3, length 20 and "12:30", n is 5 + 3 + 2 = 10, so 10 more dividers fill the line to
    // 20. A value that already reaches the length gets no tail.
    const int n = int(value.size()) + TskNotesDividerOff + 2;
    if (n < TskNotesDividerLen)
        t += d.repeated(TskNotesDividerLen - n);
    if (TskNotesDividerNextLine == 1)
        t += QChar(u'\n');
    return t;
}

// Uses the same two line-break settings as NotesDividedText, but neither dividers nor spaces
// around the value.
QString TFormMain::NotesPlainInsertText(const QString &value) const
{
    QString t;
    if (TskNotesDividerPrevLine == 1)
        t += QChar(u'\n');
    t += value;
    if (TskNotesDividerNextLine == 1)
        t += QChar(u'\n');
    return t;
}

QString TFormMain::NotesDividerText() const
{
    QString t;
    if (TskNotesDividerPrevLine == 1)
        t += QChar(u'\n');
    // A length of zero or less leaves just the line breaks, if they are switched on.
    if (TskNotesDividerLen > 0)
        t += TskNotesDividerChar.left(1).repeated(TskNotesDividerLen);
    if (TskNotesDividerNextLine == 1)
        t += QChar(u'\n');
    return t;
}

void TFormMain::InsertNotesText(const QString &text)
{
    // The right needs no separate check, since LoadTskNotes makes the editor read-only without it.
    if (!RichEditTskNotes || RichEditTskNotes->isReadOnly())
        return;
    // Replaces a selection, if there is one. The edit itself raises the modified flag, and the
    // connection made in initNotesTools then enables the store button.
    RichEditTskNotes->insertPlainText(text);
}

namespace {
QString nowDateTime()
{
    // One reading of the clock serves both parts; two readings around midnight could join the old
    // date with the new time.
    const QDateTime now = QDateTime::currentDateTime();
    return LocaleProvider::formatShortDate(now.date()) + u' ' + LocaleProvider::formatTime(now.time());
}
QString nowDate() { return LocaleProvider::formatShortDate(QDate::currentDate()); }
QString nowTime() { return LocaleProvider::formatTime(QTime::currentTime()); }
} // namespace

void TFormMain::N40Click() { InsertNotesText(NotesDividedText(nowDateTime())); }
void TFormMain::N44Click() { InsertNotesText(NotesDividedText(nowDate())); }
void TFormMain::N46Click() { InsertNotesText(NotesDividedText(nowTime())); }
void TFormMain::N62Click() { InsertNotesText(NotesPlainInsertText(nowDateTime())); }
void TFormMain::N63Click() { InsertNotesText(NotesPlainInsertText(nowDate())); }
void TFormMain::N64Click() { InsertNotesText(NotesPlainInsertText(nowTime())); }
void TFormMain::N65Click() { InsertNotesText(NotesDividerText()); }

// ---- indents ----

namespace {
// Changes the paragraph indents of the selection; left and right indents stay at or above 0.
void changeIndents(QTextEdit *ed, double first, double left, double right)
{
    // The read-only state is the one guard for all six indent items.
    if (ed->isReadOnly())
        return;
    QTextCursor c = ed->textCursor();
    QTextDocument *doc = ed->document();
    const QTextBlock firstBlock = doc->findBlock(c.selectionStart());
    const QTextBlock lastBlock = doc->findBlock(c.selectionEnd());
    // Edit blocks count for the whole document, so the changes made through the other cursor, bc,
    // fall into this one undo step too.
    c.beginEditBlock();
    for (QTextBlock b = firstBlock; b.isValid(); b = b.next()) {
        QTextBlockFormat bf = b.blockFormat();
        // The first-line indent has no lower bound: stepping down from 0 gives about -26.7 and a
        // hanging first line.
        bf.setTextIndent(bf.textIndent() + first);
        // A step is 400 / 15, about 26.7 units. A margin of 10 reduced by one step would be -16.7
        // and becomes 0; increasing it again gives 26.7, not 10.
        bf.setLeftMargin(qMax(0.0, bf.leftMargin() + left));
        bf.setRightMargin(qMax(0.0, bf.rightMargin() + right));
        QTextCursor bc(b);
        // setBlockFormat replaces the whole format; since bf began as the paragraph's own,
        // alignment and list membership survive.
        bc.setBlockFormat(bf);
        if (b == lastBlock)
            break;
    }
    c.endEditBlock();
}
} // namespace

// First line further right (the other lines stay), the whole paragraph, the right edge.
void TFormMain::PopMenuTskNotes1lineIncClick() { changeIndents(RichEditTskNotes, kIndentStep, 0, 0); }
void TFormMain::PopMenuTskNotes1lineDecClick() { changeIndents(RichEditTskNotes, -kIndentStep, 0, 0); }
void TFormMain::PopMenuTskNotesLeftIncClick() { changeIndents(RichEditTskNotes, 0, kIndentStep, 0); }
void TFormMain::PopMenuTskNotesLeftDecClick() { changeIndents(RichEditTskNotes, 0, -kIndentStep, 0); }
void TFormMain::PopMenuTskNotesRightIncClick() { changeIndents(RichEditTskNotes, 0, 0, kIndentStep); }
void TFormMain::PopMenuTskNotesRightDecClick() { changeIndents(RichEditTskNotes, 0, 0, -kIndentStep); }

// ---- printing ----

QString TFormMain::NotesPrintJobTitle()
{
    // Looked up by object name at every call; a missing field leaves its part of the title blank.
    auto *name = findChild<QLineEdit *>(QStringLiteral("eTskName"));
    return (eTFName ? eTFName->text() : QString()) + QStringLiteral(" / ") + PathToOutlineNumber(CurrentTskPath) +
           u' ' + (name ? name->text() : QString());
}

void TFormMain::ToolButtonTskNotesPrintClick()
{
    // Printer and dialog are created once and kept, so the user's choices carry over to the next
    // print. The dialog works on this printer and does not own it, so the printer must outlive it.
    if (!NotesPrinter)
        NotesPrinter = new QPrinter(QPrinter::HighResolution);
    if (!PrintDialogTskNotes) {
        PrintDialogTskNotes = new QPrintDialog(NotesPrinter, this);
        PrintDialogTskNotes->setObjectName(QStringLiteral("PrintDialogTskNotes"));
    }
    // Formed before the dialog runs, from the object that is current at the click.
    const QString title = NotesPrintJobTitle();
    if (MsgDlg::execDialog(PrintDialogTskNotes) != QDialog::Accepted)
        return;
    QPrinter *printer = PrintDialogTskNotes->printer();
    printer->setDocName(title);
    // The printed area in printer pixels, each product formed first and divided last.
    const int dpiX = printer->logicalDpiX(), dpiY = printer->logicalDpiY();
    const QRect page = printer->pageLayout().fullRectPixels(printer->resolution());
    // The factor 10 / 254 turns millimetres into inches in whole numbers: at 600 dpi a margin of
    // 20 gives 600 * 20 * 10 / 254 = 472 pixels. Dividing 10 by 254 first would give 0.
    const int left = dpiX * PrintMarginLeft * 10 / 254;
    const int top = dpiY * PrintMarginTop * 10 / 254;
    // right and bottom are edge positions measured from the page's top left corner, not margin
    // widths; that is why they are subtracted from the page size again below.
    const int right = page.width() - dpiX * PrintMarginRigth * 10 / 254;
    const int bottom = page.height() - dpiY * PrintMarginBottom * 10 / 254;
    // Refused before the printer is touched any further; the user sees no message, just the trace
    // holds the reason.
    if (right <= left || bottom <= top) {
        WriteTrace(QStringLiteral("Notes not printed: the margins leave no room on the page"));
        return;
    }
    // A point is 1/72 inch: 472 pixels at 600 dpi are 56.64 points.
    const auto points = [](int pixels, int dpi) { return pixels * 72.0 / dpi; };
    printer->setFullPage(false);
    printer->setPageMargins(QMarginsF(points(left, dpiX), points(top, dpiY), points(page.width() - right, dpiX),
                                      points(page.height() - bottom, dpiY)),
                            QPageLayout::Point);
    RichEditTskNotes->document()->print(printer);
}

// ---- notes files ----

void TFormMain::ToolButtonTskNotesLoadFileClick()
{
    if (!NotesEditAllowed())
        return;
    QFileDialog *d = notesFileDialog(*this, DocumentOpenDialog, "DocumentOpenDialog", QFileDialog::AcceptOpen, 661);
    d->setNameFilters({Lang(1426) + QStringLiteral(" (*.rtf *.RTF *.txt *.TXT)"), Lang(1427) + QStringLiteral(" (*)")});
    if (MsgDlg::execDialog(d) != QDialog::Accepted || d->selectedFiles().isEmpty())
        return;
    const QString path = d->selectedFiles().first();
    QFile f(path);
    // Asking for the size first spares opening and reading a file that is too large.
    if (QFileInfo(path).size() > kMaxNotesFileBytes) {
        MsgDlg::show(fileText(Lang(1430), path).replace(QLatin1String("%d"), QString::number(kMaxNotesFileBytes / (1024 * 1024))),
                     Lang(361), MsgDlg::Ok, MsgDlg::Warning);
        return;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        MsgDlg::show(fileText(Lang(1431), path), Lang(361), MsgDlg::Ok, MsgDlg::Warning);
        return;
    }
    // Reads one byte more than allowed, so a file that has grown since the size check, or whose
    // size was not reported, is still noticed: exactly the limit passes, one byte more is refused.
    const QByteArray bytes = f.read(kMaxNotesFileBytes + 1);
    if (bytes.size() > kMaxNotesFileBytes) {
        MsgDlg::show(fileText(Lang(1430), path).replace(QLatin1String("%d"), QString::number(kMaxNotesFileBytes / (1024 * 1024))),
                     Lang(361), MsgDlg::Ok, MsgDlg::Warning);
        return;
    }
    QTextDocument *doc = RichEditTskNotes->document();
    // The content decides, not the suffix: RTF is tried first for any file, and what does not read
    // as RTF is shown as plain text.
    if (!Rtf::readDocument(bytes, *doc))
        RichEditTskNotes->setPlainText(decodeTextFile(bytes));
    // Replacing the content can leave the document marked unmodified, and RichEditTskNotesChange
    // stores nothing in that state. Setting the flag makes the loaded file count as an unsaved
    // edit.
    doc->setModified(true);
    RichEditTskNotes->moveCursor(QTextCursor::Start);
    NotesStoreButtonRule();
    RichEditTskNotesSelectionChange();
}

void TFormMain::ToolButtonTskNotesSaveFileClick()
{
    // No edit right is asked for: the notes are only read, so read-only ones can be exported too.
    QFileDialog *d = notesFileDialog(*this, DocumentSaveDialog, "DocumentSaveDialog", QFileDialog::AcceptSave, 662);
    d->setNameFilters({Lang(1426) + QStringLiteral(" (*.rtf *.RTF *.txt *.TXT)"), Lang(1427) + QStringLiteral(" (*)")});
    if (MsgDlg::execDialog(d) != QDialog::Accepted || d->selectedFiles().isEmpty())
        return;
    const QString path = d->selectedFiles().first();
    const QTextDocument &doc = *RichEditTskNotes->document();
    QByteArray bytes;
    // Only an rtf suffix, in upper or lower case, writes RTF; any other name, or one without a
    // suffix, gets plain text without formatting.
    if (QFileInfo(path).suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0) {
        bytes = Rtf::writeDocument(doc);
    } else {
        QStringList lines;
        // A line break within a paragraph is held as a line separator character; splitting there
        // makes it an ordinary line end in the file.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            lines << b.text().split(QChar::LineSeparator);
        const QString text = lines.join(QStringLiteral("\r\n"));
        // Windows-1251 when it holds the text, else UTF-8 with its mark, so that nothing typed is lost.
        bytes = Win1251::canEncode(text) ? Win1251::encode(text) : QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    }
    // QSaveFile writes to a temporary file that replaces the target at commit, so a failure on the
    // way leaves an existing file as it was.
    QSaveFile out(path);
    // The checks run in order and stop at the first failure: commit is not reached after a short
    // write, and the same message covers all three cases.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        MsgDlg::show(fileText(Lang(1432), path), Lang(361), MsgDlg::Ok, MsgDlg::Warning);
}
