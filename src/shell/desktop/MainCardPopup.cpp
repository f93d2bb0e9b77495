// The object card pop-up over other applications: a menu at the mouse cursor with the name and the attribute
// values of an object; the chosen value is typed (or pasted) into the window that had the keyboard focus.
#include "Mainunit.h"

#include "CardPopup.h"
#include "DbSession.h"
#include "DesktopInput.h"
#include "ImageList.h"
#include "MsgDlg.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

namespace {

constexpr int kLangNameHint = 293;
constexpr int kLangNoWindow = 294;
constexpr int kLangCaption = 295;
constexpr int kLangNoCurrent = 296;
constexpr int kLangNoMarked = 297;
constexpr int kTypePauseMs = 1;

bool isObjectGroup(int g) { return g >= ogTasks && g <= ogMail; }

void cardMessage(TFormMain &w, int line) { MsgDlg::show(w.Lang(line), w.Lang(kLangCaption), MsgDlg::Ok, MsgDlg::NoIcon); }

TDesktopInput *cardInput(TFormMain &w)
{
    if (!w.CardPopupInputOpened) {
        w.CardPopupInputOpened = true;
        QString why;
        w.CardPopupInput = TDesktopInput::openX11(&why);
        if (!w.CardPopupInput)
            w.WriteTrace(QStringLiteral("Card pop-up cannot type into other applications: ") + why);
    }
    return w.CardPopupInput.get();
}

QMimeData *copyOf(const QMimeData *source)
{
    if (!source || source->formats().isEmpty())
        return nullptr;
    auto *copy = new QMimeData;
    for (const QString &f : source->formats())
        copy->setData(f, source->data(f));
    return copy;
}

// Puts the value on the clipboard for one paste and gives the clipboard its former content back afterwards,
// unless something else was put there meanwhile.
void pasteThroughClipboard(TFormMain &w, TDesktopInput &in, const QString &value)
{
    QClipboard *clip = QGuiApplication::clipboard();
    QMimeData *former = copyOf(clip->mimeData());
    clip->setText(value);
    in.sendPaste();
    QPointer<QClipboard> guard(clip);
    QTimer::singleShot(qMax(0, w.CardPopupClipboardRestoreMs), &w, [guard, former, value] {
        if (guard && guard->text() == value) {
            if (former)
                guard->setMimeData(former); // the clipboard takes it over
            else
                guard->clear();
            return;
        }
        delete former;
    });
}

} // namespace

QString TFormMain::ShortenCaption(const QString &text, int maxLength) { return CardPopup::shortenCaption(text, maxLength); }

void TFormMain::LMDGlobalHotKey2KeyDown()
{
    if (!CurrentTskID.isEmpty() && ObjectModuleShown())
        ShowCardPopup(CurrentObjectGR, CurrentTskID);
    else
        cardMessage(*this, kLangNoCurrent);
}

void TFormMain::LMDGlobalHotKey3KeyDown()
{
    if (!CardPopupSelectedObjectID.isEmpty() && isObjectGroup(CardPopupSelectedObjectGR))
        ShowCardPopup(CardPopupSelectedObjectGR, CardPopupSelectedObjectID);
    else
        cardMessage(*this, kLangNoMarked);
}

void TFormMain::MenuTskSelectForCardClick()
{
    // On the catalogs page the catalogs module is stored, not the group of the catalog chosen.
    CardPopupSelectedObjectGR = ObjectModuleShown() || CurrentObjectGR >= mmCatalogs ? CurrentObjectGR : int(mmCatalogs);
    CardPopupSelectedObjectID = CurrentTskID;
    SaveUserINI();
}

void TFormMain::ShowCardPopup(int group, const QString &id)
{
    if (CardPopupMenu)
        CardPopupMenu->deleteLater();
    CardPopupMenu = new QMenu(this);
    CardPopupMenu->setObjectName(QStringLiteral("CardPopupMenu"));
    CardPopupMenu->setToolTipsVisible(true);
    // Delivered once the menu is gone, so that its keyboard grab no longer stands in the way.
    connect(CardPopupMenu, &QMenu::triggered, this, [this](QAction *a) { CardPopupItemClick(a); }, Qt::QueuedConnection);

    TDesktopInput *in = cardInput(*this);
    CardPopupTargetWindow = in ? in->focusedWindow() : 0;
    const QPoint at = QCursor::pos();
    if (CardPopupTargetWindow == 0 || !in->windowUsable(CardPopupTargetWindow)) {
        CardPopupTargetWindow = 0;
        cardMessage(*this, kLangNoWindow);
        return;
    }
    CardPopupValues.clear();
    BuildCardPopup(group, id, CardPopupMenu);
    CardPopupMenu->popup(at);
}

void TFormMain::BuildCardPopup(int group, const QString &id, QMenu *menu)
{
    if (!menu || !Session)
        return;
    CardPopup::Texts texts;
    texts.nameHint = Lang(kLangNameHint);
    texts.headings = {Lang(15), Lang(17), Lang(22), Lang(23)};
    const CardPopup::Menu m = CardPopup::build(*Session, group, id, texts);
    CardPopupValues = m.values;
    for (const CardPopup::Item &it : m.items) {
        if (it.kind == CardPopup::Item::Separator) {
            menu->addSeparator();
            continue;
        }
        QAction *a = menu->addAction(it.caption);
        a->setData(it.tag);
        if (it.kind == CardPopup::Item::Heading) {
            a->setEnabled(false);
            continue;
        }
        a->setToolTip(it.hint);
        a->setStatusTip(it.hint);
        if (it.image >= 0 && usrImageList)
            a->setIcon(usrImageList->icon(it.image));
        if (it.isDefault)
            menu->setDefaultAction(a);
    }
}

void TFormMain::CardPopupItemClick(QAction *item)
{
    if (!item || CardPopupTargetWindow == 0)
        return;
    QString value;
    if (!CardPopup::valueOf(CardPopupValues, item->data().toInt(), value))
        return;
    TDesktopInput *in = cardInput(*this);
    if (!in)
        return;
    const QString windowClass = in->windowClass(CardPopupTargetWindow);
    if (CardPopupCopyToBuffer == 1)
        QGuiApplication::clipboard()->setText(value);
    // Keys go to the window that has the focus: give it back first.
    in->focusWindow(CardPopupTargetWindow);
    if (CardPopup::deliveryFor(windowClass, value.size()) == CardPopup::Delivery::Paste) {
        if (CardPopupCopyToBuffer == 1)
            in->sendPaste();
        else
            pasteThroughClipboard(*this, *in, value);
    } else if (!in->typeText(value, kTypePauseMs)) {
        WriteTrace(QStringLiteral("Card pop-up: some characters could not be typed"));
    }
    in->focusWindow(CardPopupTargetWindow);
}
