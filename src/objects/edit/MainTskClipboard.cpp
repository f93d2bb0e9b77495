// The object clipboard: a mark on one object (its id, folder and path) made by cut or copy, and the three
// pastes that copy the marked subtree into a level, as a child or into the current folder; a cut mark moves.
#include "Mainunit.h"

#include "DbSession.h"
#include "MsgDlg.h"
#include "SqlText.h"
#include "TimerPauseGuard.h"
#include "TreeEditLevel.h"
#include "TreePaths.h"

#include <QAction>

namespace {
constexpr int kClipNone = 0, kClipCut = 1, kClipCopy = 2;

// The folder selected in the tree takes a paste unless it is a filter folder or a top folder.
bool folderTakesPaste(const QString &tfpath)
{
    return tfpath.size() >= 13 && !tfpath.startsWith(QLatin1String("00001.00001."));
}

void enable(QAction *a, bool on)
{
    if (a)
        a->setEnabled(on);
}
} // namespace

void TFormMain::EnablePasteCommands(bool on)
{
    enable(ToolButtonTskPasteTaskLevel, on);
    enable(ToolButtonTskPasteTask, on);
    if (!on || folderTakesPaste(CurrentTFPath))
        enable(ToolButtonTskPasteFolder, on);
}

void TFormMain::ToolButtonTskCutClick()
{
    CommitDurationCostEdit();
    const TUserRights r = CurrentTskRights();
    if (!CheckRight(r, urDelete) || !CheckRight(r, urEdit) || CurrentTskID.isEmpty())
        return;
    TskClipMode = kClipCut;
    TskClipTFID = CurrentTskTFID;
    TskClipPath = CurrentTskPath;
    TskClipID = CurrentTskID;
    EnablePasteCommands(true);
}

void TFormMain::ToolButtonTskCopyClick()
{
    CommitDurationCostEdit();
    if (!CheckRight(CurrentTskRights(), urEdit) || CurrentTskID.isEmpty())
        return;
    TskClipMode = kClipCopy;
    TskClipTFID = CurrentTskTFID;
    TskClipPath = CurrentTskPath;
    TskClipID = CurrentTskID;
    EnablePasteCommands(true);
}

void TFormMain::ToolButtonTskPasteTaskLevelClick() { PasteTsk(0); }
void TFormMain::ToolButtonTskPasteTaskClick() { PasteTsk(1); }
void TFormMain::ToolButtonTskPasteFolderClick() { PasteTsk(2); }

void TFormMain::PasteTsk(int kind)
{
    const bool toFolder = kind == 2;
    CommitDurationCostEdit();
    if (!CheckRight(toFolder ? CurrentTFRights() : CurrentTskRights(), urCreate))
        return;
    if (TskClipMode == kClipNone)
        return;
    if (toFolder ? CurrentTFID.isEmpty() : CurrentTskID.isEmpty())
        return;
    DbSession *db = LiveSession();
    if (!db)
        return;
    TimerPauseGuard pause(*this);
    // The marked object by its id: a sort or a move up or down since the mark follows it, while a deletion or a
    // move (new ids) leaves nothing to paste, and no other object that took the place is copied or deleted.
    TreeEdit::TObjRef marked;
    if (!TskClipID.isEmpty()) {
        marked = TreeEdit::liveObject(*db, CurrentObjectGR, {TskClipID, TskClipPath, TskClipTFID, QString()});
    } else {
        marked.id = TreeEdit::liveIdAtPath(*db, CurrentObjectGR, TskClipTFID, TskClipPath);
        marked.tfid = TskClipTFID;
        marked.path = TskClipPath;
    }
    if (!marked.valid()) {
        EnablePasteCommands(false);
        MsgDlg::show(Lang(229), Lang(228), MsgDlg::Ok, MsgDlg::Warning);
        return;
    }
    const QString src = marked.path;
    const QString ft = toFolder ? CurrentTFID : CurrentTskTFID;
    const QString pt = toFolder ? QString() : CurrentTskPath;
    const QString fpt = toFolder ? CurrentTFPath : CurrentTskTFPath;
    if (kind == 0 && ft == TskClipTFID && pt.startsWith(src) && pt.size() > src.size()) {
        MsgDlg::show(Lang(227), Lang(228), MsgDlg::Ok, MsgDlg::Warning);
        return;
    }
    if (kind == 1 && ft == TskClipTFID && pt.startsWith(src)) {
        MsgDlg::show(Lang(230), Lang(228), MsgDlg::Ok, MsgDlg::Warning);
        return;
    }
    const int placement = kind == 0 ? TreeEdit::tpInLevel : kind == 1 ? TreeEdit::tpChild : TreeEdit::tpFolderRoot;
    const bool cut = TskClipMode == kClipCut;
    const QString dstId = toFolder ? QString() : CurrentTskID;
    const QString id = cut ? MoveTskSubtree(TskClipTFID, src, ft, pt, fpt, placement, marked.id, dstId)
                           : CopyTskSubtree(TskClipTFID, src, ft, pt, fpt, placement, 0, marked.id, dstId);
    // The paste rolled the parents up where the objects are now.
    if (!id.isEmpty()) {
        if (cut) {
            TskClipMode = kClipNone;
            TskClipID.clear();
            EnablePasteCommands(false);
        }
        CurrentTskID = id;
    }
    LoadTskList();
    if (!id.isEmpty())
        CurrentTskID = id;
    SelectCurrentTskItem(false);
}
