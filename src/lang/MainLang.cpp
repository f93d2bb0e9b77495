// The language file of the main window and the texts it gives every control of the window.
#include "Mainunit.h"

#include "HotKeys.h"
#include "LangFile.h"
#include "LangMap.h"
#include "AttrListView.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "StartAhead.h"
#include "Win1251.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QMenu>
#include "PageControl.h"
#include <QTranslator>
#include <QTreeWidget>

#include "BarItems.h"

namespace {

// Qt's own texts (standard buttons, file dialogs) in Russian while the Russian file is in use.
void useQtTranslations(bool russian)
{
    static QTranslator *translator = nullptr;
    if (russian && !translator) {
        auto *t = new QTranslator(qApp);
        if (t->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(t);
            translator = t;
        } else {
            delete t;
        }
    } else if (!russian && translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
        translator = nullptr;
    }
}

// The own caption of the performers tab of each object group.
constexpr int kPerformerTabLines[5] = {146, 149, 152, 158, 155};

} // namespace

void TFormMain::LoadLangFile()
{
    LangStrings = QStringList();
    LangLoaded = 0;
    m_missingLangLines.clear();
    const QString name = LangFile::fileName(SystemLangID);
    const QString path = ProgramDir::file(name);
    // Read and prepared at the program's start already when the file is the same now, else read now.
    std::optional<StartAhead::LanguageFile> ahead = StartAhead::takeLanguage(path);
    const StartAhead::LanguageFile file = ahead ? std::move(*ahead) : StartAhead::readLanguage(path);
    if (file.stamp.regular)
        WriteTrace(QStringLiteral("LangFile loaded..."));
    if (!file.read) {
        const bool russian = SystemLangID == 0;
        const QString text =
            russian ? QString::fromUtf8("Не найден языковой файл %1. Работа программы невозможна.").arg(path)
                    : QStringLiteral("The language file %1 was not found. The program cannot go on.").arg(path);
        MsgDlg::show(text, russian ? QString::fromUtf8("Загрузка...") : QStringLiteral("Loading..."), MsgDlg::Ok,
                     MsgDlg::Error);
        return;
    }
    LangStrings = file.lines;
    LangLoaded = 1;
    QGuiApplication::setApplicationDisplayName(file.programName);
    useQtTranslations(SystemLangID != 1);
}

QString TFormMain::HotKeySlotText(int slot) const
{
    if (slot < 0 || slot >= kHotKeySlots || HotKeyValue[slot] == 0)
        return QString();
    return HotKeys::toSequence(HotKeyValue[slot]).toString(QKeySequence::NativeText);
}

void TFormMain::ApplyHotKeyTexts()
{
    auto key = [this](int slot) { return HotKeySlotText(slot); };
    ToolButtonTskAlarmsAdd->setToolTip(LangFile::withKey(Lang(475), key(31)));
    MenuMinimize->setText(LangFile::withKey(Lang(551), key(0)));
    MenuMinimize->setToolTip(MenuMinimize->text());
    N11->setText(LangFile::withKey(Lang(644), key(0)));
    const QString navigator = LangFile::fillTwo(Lang(541), key(6) + QStringLiteral(" ... ") + key(15),
                                                key(21) + QStringLiteral(" ... ") + key(30));
    ToolButton25->menuAction()->setToolTip(navigator);
    ToolButton25->setTitle(LangFile::beforeParen(navigator));
    MenuTskSelectForCard->setToolTip(LangFile::fillTwo(Lang(612), key(2), key(1)));
    tbCreateCurrentTask->setToolTip(LangFile::withKey(Lang(917), key(3)));
    pmCreateCurrentTask->setText(tbCreateCurrentTask->toolTip());
    tbCreateCurrentContact->setToolTip(LangFile::withKey(Lang(918), key(4)));
    pmCreateCurrentContact->setText(tbCreateCurrentContact->toolTip());
    tbCreateCurrentNote->setToolTip(LangFile::withKey(Lang(919), key(5)));
    pmCreateCurrentNote->setText(tbCreateCurrentNote->toolTip());
}

void TFormMain::SetLangString()
{
    // 1. The text map, the texts composed of lines, and the composed hot-key texts.
    QHash<QString, QObject *> controls;
    const QList<QObject *> all = findChildren<QObject *>();
    for (QObject *o : all)
        if (!o->objectName().isEmpty() && !controls.contains(o->objectName()))
            controls.insert(o->objectName(), o);
    controls.insert(objectName(), this);
    for (const TLangMapEntry &e : LangTextMap()) {
        QObject *control = controls.value(e.control);
        if (!LangApply::setText(control, e.prop, e.column, Lang(e.line)))
            WriteTrace(QStringLiteral("SetLangString: no control %1 for line %2").arg(e.control).arg(e.line));
    }
    // The count column of the address and channel lists and the tray's analysis item read as their neighbours.
    ListViewTskAttributes1->headerItem()->setText(3, Lang(399));
    ListViewTskAttributes2->headerItem()->setText(3, Lang(399));
    pmMenuAnalyzeShow->setText(Lang(1330));
    cbSearchQuery->setToolTip(Lang(723) + QStringLiteral(": ") + Lang(542));
    ApplyHotKeyTexts();

    // 2. The names of the six value settings of an attribute type.
    lvTypeValuesList->clear();
    for (int i = 0; i < 6; ++i)
        new QTreeWidgetItem(lvTypeValuesList, {QString(), Lang(1213 + i), QString()});

    // 3, 4. Value kinds and their formats.
    const LangFile::TValueKinds kinds =
        LangFile::parseValueKinds(Lang(LangFile::kValueKindsLine), Lang(LangFile::kValueFormatsLine));
    ValTypeNames = kinds.names;
    ValTypeFormats = kinds.formats;
    for (const QString &item : kinds.skipped)
        WriteTrace(QStringLiteral("Value kinds: malformed item skipped: ") + item);

    // 6. Tab caption files, created from the card's captions when missing.
    for (int g = 0; g < 5; ++g) {
        QStringList &captions = CardTabCaptions[g];
        captions.clear();
        const QString path = ProgramDir::file(QStringLiteral("vantrel_%1.tab").arg(g));
        if (QFileInfo(path).isFile() && Win1251::readLines(path, captions))
            continue;
        captions.clear();
        for (int j = 0; j < PageControl1->pageCount(); ++j)
            captions << PageControl1->pageText(j);
        captions[ctPerformers] = Lang(kPerformerTabLines[g]);
        if (!Win1251::writeLines(path, captions))
            WriteTrace(QStringLiteral("Tab captions not saved: ") + path);
    }
}
