/*
 * Converts the user settings to and from "name=value" lines. Tables of keys tie a name in the file
 * to an accessor that returns a typed pointer into TUserSettings, and parse and build both work
 * through these tables. parse expects settings that already hold usable values, such as those from
 * setDefaults, because an absent or unreadable line leaves its setting as it was. The
 * INIFileVersion held in the settings decides in both directions how dates are written and whether
 * the credentials are scrambled.
 */
#include "UserIni.h"

#include "DateText.h"
#include "Scrambler.h"
#include "VersionText.h"
#include "Win1251.h"

#include <limits>
#include <variant>
#include <vector>

namespace {

using Ref = std::variant<int *, bool *, QString *, TColorValue *, TShortCut *, TDateTime *>;
using Access = Ref (*)(TUserSettings &, int, int);

// How a key's name goes on in the file: not at all, with one number as in "HotKeyValue12", or with
// two digits as in "LinkTFID0_3".
enum class Index { None, Single, Pair };

// One setting, or one array of settings, as the file names it. The accessor takes both indexes in
// each case and ignores those it has no use for, so callers must check them against count first.
struct Key {
    QString name;
    Access access;
    Index index = Index::None;
    int count = 0;
    // The values a number may take; one outside them leaves the setting as it was.
    int lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
};

// The member's name is also the key in the file, spelling included. Renaming a member therefore
// changes the key, and lines in existing files no longer match it.
#define KEY(m) Key{QStringLiteral(#m), [](TUserSettings &s, int, int) -> Ref { return &s.m; }}
#define KEY1(m, n) Key{QStringLiteral(#m), [](TUserSettings &s, int i, int) -> Ref { return &s.m[i]; }, Index::Single, n}
// Both indexes run from 0 to 4; the one count of 5 serves for the two of them.
#define KEY2(m) Key{QStringLiteral(#m), [](TUserSettings &s, int i, int j) -> Ref { return &s.m[i][j]; }, Index::Pair, 5}
#define KEY2IN(m, lo, hi)                                                                                          \
    Key{QStringLiteral(#m), [](TUserSettings &s, int i, int j) -> Ref { return &s.m[i][j]; }, Index::Pair, 5, lo, hi}

// The order here is the order build writes the lines in; parse accepts them in another order too.
const std::vector<Key> &mainKeys()
{
    static const std::vector<Key> keys = {
        KEY(ProgramFirstStart), KEY(DefaultUserName), KEY(DefaultUserSignature), KEY(HostName), KEY(DBName),
        KEY(DBUser), KEY(DBPwd), KEY(DBLocale), KEY(DBCharset), KEY(SystemLangID), KEY(MinimizeOnStart),
        KEY(TimerNetworkUpdateEnabled), KEY(TimerNetworkUpdateInterval), KEY(TimerDesktopUpdateEnabled),
        KEY(TimerDesktopUpdateInterval), KEY(TimerAlarmsUpdateEnabled), KEY(TimerAlarmsUpdateInterval),
        KEY(TimerScanAlarmsUpdateEnabled), KEY(TimerScanAlarmsUpdateInterval), KEY(ShowToolTipsOnStart),
        KEY(CardPopupSelectedObjectGR), KEY(CardPopupSelectedObjectID), KEY(CardPopupCopyToBuffer),
        KEY(ShowTrayCalendar), KEY(DynamicQueryEnable), KEY(DocumentEditorWordWrap),
        KEY(DocumentEditorMaximizeDelta), KEY(EventsShowMethod), KEY(EventsOffAfterGotoObject), KEY(AlarmSoundType),
        KEY(AutoExpandCollapseFoldersTreeView), KEY(TextSearchType), KEY(TextSearchSwitchZone),
        KEY(GanttDiagrammType), KEY(GanttDiagrammPeriod), KEY(MarkedTasksFolderTFID), KEY(MarkedContactsFolderTFID),
        KEY(MarkedObjectsFolderTFID), KEY(TskNotesDividerLen), KEY(TskNotesDividerOff), KEY(TskNotesDividerChar),
        KEY(TskNotesDividerPrevLine), KEY(TskNotesDividerNextLine), KEY(TskNotesShowJustifyButton),
        KEY(UseStdIconsMain), KEY(UseStdIconsQBuilder), KEY(UseStdIconsUser), KEY(FlatTaskPriorityEnabled),
        KEY(INIFileVersion), KEY(GenerateReportsOption1), KEY(GenerateReportsOption2), KEY(GenerateReportsOption3),
        KEY(FormTickerLeftPosition), KEY(FormTickerTopPosition), KEY(CreateMyCNFFileNeed), KEY(InterfaceStyleID),
        KEY(DefaultReportCSSFile), KEY(ExportPathAlign)};
    return keys;
}

// Read when present; written only when they differ from their defaults.
const std::vector<Key> &extraKeys()
{
    static const std::vector<Key> keys = {KEY(MyCnfPath), KEY(FirstStartDefaultUser),
                                          KEY(FirstStartDefaultPassword), KEY(SupportSiteRussian),
                                          KEY(SupportSiteEnglish), KEY(SupportEMail),
                                          KEY(NewUserPasswordStem)};
    return keys;
}

// Kept apart from the main keys because build writes these once per slot, value and switch of a
// slot next to each other.
const std::vector<Key> &hotKeyKeys()
{
    static const std::vector<Key> keys = {KEY1(HotKeyValue, kHotKeySlots), KEY1(HotKeyEnabled, kHotKeySlots)};
    return keys;
}

const std::vector<Key> &printKeys()
{
    static const std::vector<Key> keys = {KEY(PrintMarginLeft), KEY(PrintMarginRigth), KEY(PrintMarginTop),
                                          KEY(PrintMarginBottom)};
    return keys;
}

const std::vector<Key> &objTreeHeadKeys()
{
    static const std::vector<Key> keys = {KEY(ObjTreeAlignMethod), KEY(ObjTreeAlignCount), KEY(ObjTreeCustomize)};
    return keys;
}

// Separate from the head keys only because build puts a ";" line between the two groups.
const std::vector<Key> &objTreeTailKeys()
{
    static const std::vector<Key> keys = {KEY(ObjTreeItemsColorMask), KEY(ObjTreeBGColor)};
    return keys;
}

const std::vector<Key> &fontKeys()
{
    static const std::vector<Key> keys = {
        KEY1(ObjTreeFontName, kObjTreeFontEntries),      KEY1(ObjTreeFontSize, kObjTreeFontEntries),
        KEY1(ObjTreeFontColor, kObjTreeFontEntries),     KEY1(ObjTreeFontBold, kObjTreeFontEntries),
        KEY1(ObjTreeFontItalic, kObjTreeFontEntries),    KEY1(ObjTreeFontUnderline, kObjTreeFontEntries),
        KEY1(ObjTreeFontStrikeout, kObjTreeFontEntries)};
    return keys;
}

const std::vector<Key> &formObjKeys()
{
    static const std::vector<Key> keys = {
        KEY1(FormObjCustomize, kFormObjSlots),   KEY1(FormObjFontName, kFormObjSlots),
        KEY1(FormObjFontSize, kFormObjSlots),    KEY1(FormObjFontColor, kFormObjSlots),
        KEY1(FormObjBGColor, kFormObjSlots),     KEY1(FormObjFontBold, kFormObjSlots),
        KEY1(FormObjFontItalic, kFormObjSlots),  KEY1(FormObjFontUnderline, kFormObjSlots),
        KEY1(FormObjFontStrikeout, kFormObjSlots)};
    return keys;
}

const std::vector<Key> &linkKeys()
{
    static const std::vector<Key> keys = {
        // The switches, the performer entry (0..2) and the period kind (0..5) of the pickers.
        KEY2IN(LinkFoldersFilter, 0, 1),    KEY2IN(LinkSearchType, 0, 1),       KEY2(LinkStatusFilters),
        KEY2(LinkTypeFilters),              KEY2IN(LinkPerformersFilter, 0, 2), KEY2IN(LinkWorkPeriodFilter, 0, 5),
        KEY2(LinkWorkPeriodBegin),          KEY2(LinkWorkPeriodEnd),            KEY2(LinkTFID),
        KEY2(LinkTskID)};
    return keys;
}

#undef KEY
#undef KEY1
#undef KEY2
#undef KEY2IN

// The tables parse matches lines against. A new table must be added here to be read, and to build
// to be written.
const std::vector<const Key *> &allKeys()
{
    // Built once. The pointers stay valid because the tables are function-local statics that are
    // not changed after they are made.
    static const std::vector<const Key *> keys = [] {
        std::vector<const Key *> out;
        for (const auto *list : {&mainKeys(), &extraKeys(), &hotKeyKeys(), &printKeys(), &objTreeHeadKeys(),
                                 &objTreeTailKeys(), &fontKeys(), &formObjKeys(), &linkKeys()})
            for (const Key &k : *list)
                out.push_back(&k);
        return out;
    }();
    return keys;
}

// Blanks and control characters off both ends.
QString trimmed(const QString &text)
{
    // Cuts characters up to 0x20 only. QString::trimmed would also take off Unicode spaces such as
    // the no-break space, which stay part of the value here.
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

// Characters 1-2 day, 4-5 month, 7-10 year.
TDateTime dotDate(const QString &text)
{
    bool ok1 = false, ok2 = false, ok3 = false;
    // The positions are fixed, so "17.05.2024" gives 17, 5 and 2024. A text in the form
    // "2024-05-17" fails at the month, which reads "4-"; convert relies on that to tell the two
    // forms apart.
    const int d = text.mid(0, 2).toInt(&ok1);
    const int m = text.mid(3, 2).toInt(&ok2);
    const int y = text.mid(6, 4).toInt(&ok3);
    if (!ok1 || !ok2 || !ok3)
        throw EConvertError("not a dd.mm.yyyy date");
    return TDateTime::encodeDate(y, m, d);
}

constexpr int kFrameWidth = 79;
// Dates are written day first up to and including this version, and in SQL form after it.
const QString kOldDateVersion = QStringLiteral("1.2.7.31");
const QString kPlainCredentialsVersion = QStringLiteral("1.2.7.30");

// How the dates of a file are written.
enum class DateForm { Dotted, Sql, Either };

// Converts value into the setting by the setting's form; false when it does not convert.
bool convert(const Ref &ref, const QString &value, DateForm dates)
{
    // The pointer type held by ref selects the conversion. A number that does not parse leaves the
    // setting untouched; a text setting takes the value as it is, even an empty one.
    bool ok = true;
    if (auto p = std::get_if<int *>(&ref)) {
        const int v = value.toInt(&ok, 10);
        if (ok)
            **p = v;
    } else if (auto p = std::get_if<bool *>(&ref)) {
        // Only 1 means true: 0, 2 and -1 all read as false, and a text that is no number is a
        // failure.
        const int v = value.toInt(&ok, 10);
        if (ok)
            **p = v == 1;
    } else if (auto p = std::get_if<QString *>(&ref)) {
        **p = value;
    } else if (auto p = std::get_if<TColorValue *>(&ref)) {
        // Read as 64 bits because an unsigned 32-bit colour can exceed int. The mask also admits
        // negative numbers: -1 becomes 0xFFFFFFFF.
        const qlonglong v = value.toLongLong(&ok, 10);
        if (ok)
            **p = TColorValue(quint64(v) & 0xFFFFFFFFu);
    } else if (auto p = std::get_if<TShortCut *>(&ref)) {
        // Only the low 16 bits are kept, so 65537 becomes 1.
        const int v = value.toInt(&ok, 10);
        if (ok)
            **p = TShortCut(quint32(v) & 0xFFFFu);
    } else if (auto p = std::get_if<TDateTime *>(&ref)) {
        // The two forms never read the same text: "Either" takes whichever reads.
        try {
            **p = dates == DateForm::Sql ? SQLTextToDate(value) : dotDate(value);
        } catch (const EConvertError &) {
            // Turned into a plain failure, so that one bad date does not end the reading of the
            // whole file.
            ok = false;
        }
        // Reached when the file has no version line: the dotted form was tried first and failed,
        // so the SQL form gets its turn.
        if (!ok && dates == DateForm::Either) {
            try {
                **p = SQLTextToDate(value);
                ok = true;
            } catch (const EConvertError &) {
            }
        }
    }
    return ok;
}

// The reverse of convert, again chosen by the pointer type. The date form matters for dates only.
QString format(const Ref &ref, DateForm dates = DateForm::Sql)
{
    if (auto p = std::get_if<int *>(&ref))
        return QString::number(**p);
    if (auto p = std::get_if<bool *>(&ref))
        return **p ? QStringLiteral("1") : QStringLiteral("0");
    if (auto p = std::get_if<QString *>(&ref))
        return **p;
    if (auto p = std::get_if<TColorValue *>(&ref))
        return QString::number(**p);
    if (auto p = std::get_if<TShortCut *>(&ref))
        return QString::number(**p);
    // For a dotted file "2024-05-17" is rearranged to "17.05.2024"; a text of another length is
    // passed on as it is.
    const QString sqlDate = DateToSQLText(*std::get<TDateTime *>(ref));
    // A file of an old version reads its dates day first: write them so, or the next read loses them.
    if (dates == DateForm::Dotted && sqlDate.size() == 10)
        return sqlDate.mid(8, 2) + u'.' + sqlDate.mid(5, 2) + u'.' + sqlDate.left(4);
    return sqlDate;
}

// Writes one line per key of a table. suffix is the index as text and i, j the same index as
// numbers, so the caller must keep them in agreement. The settings are not const only because the
// accessors return pointers that can be written through.
void emitKeys(QStringList &out, TUserSettings &s, DateForm dates, const std::vector<Key> &keys,
              const QString &suffix = QString(), int i = 0, int j = 0)
{
    for (const Key &k : keys)
        out << k.name + suffix + u'=' + format(k.access(s, i, j), dates);
}

} // namespace

namespace UserIni {

QString fileName() { return QStringLiteral("vantrel.ini"); }

// parse and build both ask this, so that credentials are unscrambled for the same versions they
// were scrambled for.
bool scrambledCredentials(const QString &version) { return compareVersions(version, kPlainCredentialsVersion) > 0; }

// Replaces the settings as a whole, except for the ticker position, which is carried over from the
// old ones. programDir must end with a separator, because the style sheet's path is simply
// appended to it.
void setDefaults(TUserSettings &s, const QString &programDir, TDateTime today)
{
    TUserSettings d;
    d.FormTickerLeftPosition = s.FormTickerLeftPosition;
    d.FormTickerTopPosition = s.FormTickerTopPosition;
    d.DefaultReportCSSFile = programDir + QStringLiteral("repstylus/st.css");
    for (auto &row : d.LinkWorkPeriodBegin)
        row.fill(today);
    for (auto &row : d.LinkWorkPeriodEnd)
        row.fill(today);
    s = d;
}

// Reads the lines over the values already in s. A bad line is traced, or in some cases passed over
// silently, and reading goes on; the checks that concern whole settings follow after the loop.
void parse(const QStringList &lines, TUserSettings &s, const std::function<void(const QString &)> &trace)
{
    // The file's version first, from its last version line, so that no date is read before it is known.
    const QString versionKey = QStringLiteral("INIFileVersion");
    bool versionFound = false;
    // The loop does not stop at the first match, so the last version line counts. Only blanks may
    // stand between the name and "=".
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (line.startsWith(versionKey) && eq >= 0 && trimmed(line.mid(versionKey.size(), eq - versionKey.size())).isEmpty()) {
            s.INIFileVersion = trimmed(line.mid(eq + 1));
            versionFound = true;
        }
    }
    // Without a version line either date form is accepted, and s.INIFileVersion keeps the value
    // the caller gave it, which still decides about the credentials below.
    const DateForm dates = !versionFound                                         ? DateForm::Either
                           : compareVersions(s.INIFileVersion, kOldDateVersion) <= 0 ? DateForm::Dotted
                                                                                   : DateForm::Sql;
    // Tell credentials that came from the file from those s held before.
    bool userRead = false, pwdRead = false;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString &line = lines[n];
        // Skips comments and lines of at most one character, which includes empty ones.
        if (line.size() <= 1 || line[0] == u';')
            continue;
        // A "continue" in this loop passes on to the next key, not to the next line. When a
        // setting has several lines, the last one that converts wins.
        for (const Key *k : allKeys()) {
            if (!line.startsWith(k->name))
                continue;
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0)
                continue;
            // The split is at the first "=", so a value may hold more of them: "HostName=a=b"
            // gives "a=b".
            const QString value = trimmed(line.mid(eq + 1));
            // What stands between the name and "=": "HotKeyValue12=5" gives "12", and an unindexed
            // key gives an empty text.
            const QString index = eq > k->name.size() ? trimmed(line.mid(k->name.size(), eq - k->name.size()))
                                                      : QString();
            int i = 0, j = 0;
            if (k->index == Index::Single) {
                bool ok = false;
                i = index.toInt(&ok, 10);
                if (!ok) {
                    trace(QStringLiteral("UserINI: no index at line %1 (%2)").arg(n + 1).arg(k->name));
                    continue;
                }
                // An index beyond the slots is passed over without a trace, unlike one that is
                // missing or no number.
                if (i < 0 || i >= k->count)
                    continue;
            } else if (k->index == Index::Pair) {
                // The index must be exactly three characters, digits first and last: "0_3" gives 0
                // and 3. Other characters in those places give numbers outside 0 to 4 and are
                // refused by the next check, before the accessor can go past the array.
                i = index.size() == 3 ? index[0].unicode() - u'0' : -1;
                j = index.size() == 3 ? index[2].unicode() - u'0' : -1;
                if (i < 0 || i >= k->count || j < 0 || j >= k->count) {
                    trace(QStringLiteral("UserINI: index out of range at line %1 (%2)").arg(n + 1).arg(k->name));
                    continue;
                }
            }
            // Only keys with limits of their own come here, for example LinkWorkPeriodFilter,
            // which refuses 6. A value that is no number passes on to convert, which reports it.
            if (k->lowest != std::numeric_limits<int>::min() || k->highest != std::numeric_limits<int>::max()) {
                bool ok = false;
                const int v = value.toInt(&ok, 10);
                if (ok && (v < k->lowest || v > k->highest)) {
                    trace(QStringLiteral("UserINI: value out of range at line %1 (%2)").arg(n + 1).arg(k->name));
                    continue;
                }
            }
            if (!convert(k->access(s, i, j), value, dates)) {
                trace(QStringLiteral("UserINI: value not read at line %1 (%2)").arg(n + 1).arg(k->name));
                continue;
            }
            if (k->name == QLatin1String("DBUser"))
                userRead = true;
            else if (k->name == QLatin1String("DBPwd"))
                pwdRead = true;
        }
    }
    // Values that did convert can still be unusable: a method other than 0 counts as 1, and a
    // negative count becomes 4.
    if (s.ObjTreeAlignMethod != 0)
        s.ObjTreeAlignMethod = 1;
    if (s.ObjTreeAlignCount < 0)
        s.ObjTreeAlignCount = 4;
    if (s.TskNotesDividerChar.size() != 1)
        s.TskNotesDividerChar = QStringLiteral("-");
    // Only values read from the file are scrambled. Unscrambling one that s held before would
    // garble a plain text.
    if (scrambledCredentials(s.INIFileVersion)) {
        if (userRead)
            s.DBUser = Scrambler::unscramble(s.DBUser);
        if (pwdRead)
            s.DBPwd = Scrambler::unscramble(s.DBPwd);
    }
    // Set on each read: neither has a key in the tables, so the file can't change them and build
    // does not write them.
    s.ListAttrColumnEnabled = 0;
    s.WorkPeriodUseFactDates = 1;
}

// Produces the complete file content in a fixed order, from settings that hold plain credentials.
QStringList build(const TUserSettings &settings)
{
    // A copy, so that scrambling the credentials below leaves the caller's settings plain.
    TUserSettings s = settings;
    if (scrambledCredentials(s.INIFileVersion)) {
        s.DBUser = Scrambler::scramble(s.DBUser);
        s.DBPwd = Scrambler::scramble(s.DBPwd);
    }
    // The same limit as in parse, so that the dates written are in the form the next read of this
    // version expects.
    const DateForm dates = compareVersions(s.INIFileVersion, kOldDateVersion) <= 0 ? DateForm::Dotted : DateForm::Sql;
    QStringList out;
    auto block = [&out](const char *title) {
        // Each block title stands between two lines of a single ";", which parse skips as too
        // short.
        out << QStringLiteral(";") << QLatin1String(title) << QStringLiteral(";");
    };
    out << QStringLiteral(";--- Start of .INI file ").leftJustified(kFrameWidth, u'-');
    block(";[Main settings]");
    emitKeys(out, s, dates, mainKeys());
    // The settings only a file gives keep their lines once they differ from the defaults.
    TUserSettings d;
    // Comparing the formatted texts works for settings of different types alike. These lines come
    // before the next block title and so stand among the main settings.
    for (const Key &k : extraKeys())
        if (format(k.access(s, 0, 0)) != format(k.access(d, 0, 0)))
            out << k.name + u'=' + format(k.access(s, 0, 0), dates);
    block(";[Hotkeys]");
    // Goes slot by slot: HotKeyValue0, HotKeyEnabled0, HotKeyValue1 and so on.
    for (int n = 0; n < kHotKeySlots; ++n)
        emitKeys(out, s, dates, hotKeyKeys(), QString::number(n), n);
    block(";[Print settings]");
    emitKeys(out, s, dates, printKeys());
    block(";[FolderObjectsTree settings]");
    emitKeys(out, s, dates, objTreeHeadKeys());
    out << QStringLiteral(";");
    emitKeys(out, s, dates, objTreeTailKeys());
    for (int n = 0; n < kObjTreeFontEntries; ++n)
        emitKeys(out, s, dates, fontKeys(), QString::number(n), n);
    block(";[FormObjects settings]");
    for (int n = 0; n < kFormObjSlots; ++n)
        emitKeys(out, s, dates, formObjKeys(), QString::number(n), n);
    block(";[LinkObjects settings]");
    // 25 groups of lines, from suffix "0_0" to "4_4", the same form parse takes apart.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            emitKeys(out, s, dates, linkKeys(), QStringLiteral("%1_%2").arg(i).arg(j), i, j);
    out << QStringLiteral(";--- End of .INI file ").leftJustified(kFrameWidth, u'-');
    return out;
}

// Passes mode 0600, which stands for reading and writing by the owner only, since the lines hold
// the database credentials.
bool save(const QString &path, const QStringList &lines) { return Win1251::writeLines(path, lines, 0600); }

} // namespace UserIni
