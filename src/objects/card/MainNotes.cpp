// The notes of the current object: loading them into the editor and saving them when due.
#include "Mainunit.h"

#include "ColumnLimit.h"
#include "DbSession.h"
#include "MsgDlg.h"
#include "NotesStore.h"
#include "RtfDocument.h"
#include "RtfReader.h"

#include <QAction>
#include <QDateTime>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

namespace {
constexpr int kLangNotesLost = 1573;
constexpr int kLangNotesTooLong = 2788;

// The document's lines joined by CR LF, as the search text is made of.
QString notesPlainLines(const QTextDocument &doc)
{
    QString out;
    out.reserve(doc.characterCount() * 2);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b != doc.begin())
            out += QStringLiteral("\r\n");
        QString t = b.text();
        t.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
        out += t;
    }
    return out;
}
} // namespace

void TFormMain::LoadTskNotes()
{
    QTextEdit *ed = RichEditTskNotes;
    if (!ed)
        return;
    TskNotesSaveFailReported = false;
    ed->clear();
    TskNotesLoaded = false;
    if (CurrentTskID.isEmpty()) {
        ed->setReadOnly(true);
    } else {
        QByteArray rtf;
        if (Session && NotesStore::load(*Session, CurrentObjectGR, CurrentTskID, rtf)) {
            TskNotesLoaded = true;
            TskNotesGR = CurrentObjectGR;
            TskNotesTskID = CurrentTskID;
            ed->setReadOnly(false);
            if (!rtf.isEmpty() && !Rtf::readDocument(rtf, *ed->document()))
                ed->setPlainText(Rtf::plainText(rtf)); // a stored value that is no RTF shows as its text
        } else {
            // The stored notes are unknown: a save must not replace them by what is typed now.
            ed->setReadOnly(true);
            WriteTrace(QStringLiteral("Notes not loaded: ") + CurrentTskID);
        }
    }
    if (!(CurrentTskRights() & urEdit))
        ed->setReadOnly(true);
    ed->document()->setModified(false);
    ed->moveCursor(QTextCursor::Start);
    RichEditTskNotesSelectionChange();
}

namespace {
enum class NotesWrite { Stored, TooLong, Failed };

// Stores the editor's document as the notes of object (g, tskid). A document too long for its column is not
// stored; refusal then holds the message that says so.
NotesWrite storeNotes(TFormMain &m, DbSession &db, int g, const QString &tskid, const QTextDocument &doc,
                      QString &refusal)
{
    const QByteArray rtf = Rtf::writeDocument(doc);
    const ColumnLimit::Limit limit = ColumnLimit::of(db, QStringLiteral("task_notes"), QStringLiteral("tsknotes"));
    const QString stored = NotesStore::toStored(rtf);
    if (!ColumnLimit::fits(stored, limit)) {
        m.WriteTrace(QStringLiteral("Notes refused, too long: ") + tskid);
        refusal = ColumnLimit::refusal(m.Lang(kLangNotesTooLong), limit, stored);
        return NotesWrite::TooLong;
    }
    const QString search = NotesStore::searchText(notesPlainLines(doc));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    return NotesStore::save(db, g, tskid, rtf, search, stamp) ? NotesWrite::Stored : NotesWrite::Failed;
}
} // namespace

void TFormMain::RichEditTskNotesChange()
{
    QTextEdit *ed = RichEditTskNotes;
    if (!ed || !Session || !TskNotesLoaded || SelectingTsk || CurrentObjectGR < 0 || CurrentObjectGR > 4 ||
        CurrentTskID.isEmpty() || !ed->document()->isModified())
        return;
    QTextDocument &doc = *ed->document();
    QString refusal;
    const NotesWrite written = storeNotes(*this, *Session, CurrentObjectGR, CurrentTskID, doc, refusal);
    if (written == NotesWrite::TooLong) {
        // The changes stay in the editor, still modified, to be shortened.
        MsgDlg::show(refusal, Lang(361), MsgDlg::Ok, MsgDlg::Warning);
        return;
    }
    if (written != NotesWrite::Stored) {
        // The changes stay in the editor, still modified, for the next save.
        if (!TskNotesSaveFailReported) {
            TskNotesSaveFailReported = true;
            MsgDlg::show(Lang(1428), Lang(361), MsgDlg::Ok, MsgDlg::Warning);
        }
        return;
    }
    TskNotesSaveFailReported = false;
    doc.setModified(false);
    if (ToolButtonTskNotesStoreChanges)
        ToolButtonTskNotesStoreChanges->setEnabled(false);
}

void TFormMain::StoreLoadedTskNotes()
{
    // A card load may come with the current object already replaced (a new folder, a list built again):
    // the changes belong to the object the notes were loaded for.
    QTextEdit *ed = RichEditTskNotes;
    if (!ed || !Session || !TskNotesLoaded || TskNotesGR < 0 || TskNotesGR > 4 || TskNotesTskID.isEmpty() ||
        !ed->document()->isModified())
        return;
    QTextDocument &doc = *ed->document();
    QString refusal;
    const NotesWrite written = storeNotes(*this, *Session, TskNotesGR, TskNotesTskID, doc, refusal);
    if (written == NotesWrite::TooLong) {
        // The load that follows replaces the editor's content: the user is told that nothing was stored.
        MsgDlg::show(refusal, Lang(361), MsgDlg::Ok, MsgDlg::Warning);
    } else if (written == NotesWrite::Failed) {
        // The load that follows replaces the editor's content: the changes are lost, and the user is told.
        WriteTrace(QStringLiteral("Notes not stored: ") + TskNotesTskID);
        MsgDlg::show(Lang(kLangNotesLost), Lang(361), MsgDlg::Ok, MsgDlg::Warning);
    }
    TskNotesSaveFailReported = false;
    doc.setModified(false);
    if (ToolButtonTskNotesStoreChanges)
        ToolButtonTskNotesStoreChanges->setEnabled(false);
}

void TFormMain::ToolButtonTskNotesStoreChangesClick() { RichEditTskNotesChange(); }
