// The field tags of a line. The line is read once from left to right: each tag is replaced by its value and
// the scan goes on after the tag, so a value is never read again for tags. Every value is escaped for HTML;
// only the report's own markup (icon elements, "<br>", "&nbsp;") is written as it is.
#include "ReportEngine.h"
#include "ReportText.h"

#include <QHash>
#include <functional>

namespace {

using ReportText::escape;
using Value = std::function<QString(const TReportEngine &)>;

// Tags with these prefixes carry a free name in parentheses, so they cannot be keys of the fixed
// table and are recognised by how they begin. The two BY_TYPE prefixes stop before the "(", which
// byType checks itself; the BY_SUM prefix includes it, so there the name starts right after the
// prefix.
const QString kByTypePrefix = QStringLiteral("[VANTREL_OBJECTS_CURRENT_ATTRIBUTES_BY_TYPE_");
const QString kSubByTypePrefix = QStringLiteral("[VANTREL_OBJECTS_CURRENT_SUBOBJECT_ATTRIBUTES_BY_TYPE_");
const QString kBySumPrefix = QStringLiteral("[VANTREL_OBJECTS_CURRENT_ATTRIBUTES_BY_SUM_(");

// Takes text that is already escaped: run the other way round, escape would turn the "<br>" into
// visible text. Only CR is replaced, so "a", CR LF, "b" becomes "a<br>", LF, "b", and HTML treats
// the remaining LF as white space.
QString brLines(const QString &escaped)
{
    QString s = escaped;
    s.replace(u'\r', QLatin1String("<br>"));
    return s;
}

// Maps a whole tag, brackets included, to a function that reads the engine's fields at the moment
// the tag is met. The functions receive the engine as an argument and hold none themselves, so one
// table serves every engine and every line.
struct TTagTable {
    QHash<QString, Value> values;
    // Length of the longest key; SubstituteFieldTags looks no further than this for a closing
    // bracket.
    int longest = 0;

    // Entries must come in through here and not by a direct insert, or longest may fall behind and
    // a long tag would no longer be found. Adding the same tag again replaces the earlier
    // function.
    void add(const QString &tag, Value v)
    {
        longest = std::max(longest, int(tag.size()));
        values.insert(tag, std::move(v));
    }
    // t("WORK_PERIOD") gives "[VANTREL_WORK_PERIOD]".
    static QString t(const char *name) { return QLatin1String("[VANTREL_") + QLatin1String(name) + u']'; }

    // The helpers and row indexes below are captured by copy, because the stored functions run
    // long after the locals of this constructor are gone.
    TTagTable()
    {
        using E = const TReportEngine &;
        // Gives a finished HTML element, so the tags using it must not pass the result through
        // escape, which would show the element as text.
        auto icon = [](E e, int n, const QString &alt) { return ReportText::iconElement(e.Env.imageBase, n, alt); };
        auto num = [](int n) { return QString::number(n); };

        // Work period and current folder.
        add(t("WORK_PERIOD"), [](E e) {
            // Keeps what follows the first colon, with any blank after it; later colons, as in a
            // time of day, stay. A hint without a colon is written whole.
            const QString &h = e.Env.workPeriodHint;
            const qsizetype c = h.indexOf(u':');
            return escape(c < 0 ? h : h.mid(c + 1));
        });
        add(t("FOLDERS_CURRENT_NAME"), [](E e) { return escape(e.RepTFName); });
        add(t("FOLDERS_CURRENT_CONTENT"), [](E e) { return escape(e.RepTFComment); });
        add(t("FOLDERS_CURRENT_PATH"), [](E e) { return escape(e.RepTFOutline); });
        add(t("FOLDERS_CURRENT_ICON"),
            [icon](E e) { return icon(e, e.RepTFIcon, e.RepTFOutline + u' ' + e.RepTFName); });
        add(t("FOLDERS_CURRENT_ICON_ID"), [num](E e) { return num(e.RepTFIcon); });

        // The report object.
        auto fullName = [](E e, const QString &roots) {
            // An object without roots shows its name alone; "Wall" with the root "House" gives
            // "Wall / House". The test looks at the root names for the path variant too, so both
            // tags add the separator in the same cases.
            return escape(e.RepTskRootNames.isEmpty() ? e.RepTskName : e.RepTskName + QLatin1String(" / ") + roots);
        };
        add(t("OBJECTS_CURRENT_PATH"), [](E e) { return escape(e.RepTskOutline); });
        add(t("OBJECTS_CURRENT_NAME"), [](E e) { return escape(e.RepTskName); });
        add(t("OBJECTS_CURRENT_ROOTNAME"), [](E e) { return escape(e.RepTskRootNames); });
        add(t("OBJECTS_CURRENT_ROOTNAMEWPATH"), [](E e) { return escape(e.RepTskRootOutlines); });
        add(t("OBJECTS_CURRENT_FULLNAME"), [fullName](E e) { return fullName(e, e.RepTskRootNames); });
        add(t("OBJECTS_CURRENT_FULLNAMEWPATH"), [fullName](E e) { return fullName(e, e.RepTskRootOutlines); });
        add(t("OBJECTS_CURRENT_LEVEL"), [num](E e) { return num(e.RepTskLevel); });
        // The four shift texts are written without escape: they are ready markup, and escaping
        // would print "&nbsp;" as text instead of indenting.
        add(t("OBJECTS_CURRENT_LEVEL_SHIFT_1"), [](E e) { return e.RepTskShift1; });
        add(t("OBJECTS_CURRENT_LEVEL_SHIFT_2"), [](E e) { return e.RepTskShift2; });
        add(t("OBJECTS_CURRENT_LEVEL_SHIFT_4"), [](E e) { return e.RepTskShift4; });
        add(t("OBJECTS_CURRENT_LEVEL_SHIFT_8"), [](E e) { return e.RepTskShift8; });
        add(t("OBJECTS_CURRENT_TSKID"), [](E e) { return escape(e.RepTskID); });
        add(t("OBJECTS_CURRENT_TYPE_NAME"), [](E e) { return escape(e.RepTskTypeName); });
        add(t("OBJECTS_CURRENT_TYPE_ICON"), [icon](E e) { return icon(e, e.RepTskTypeIcon, e.RepTskTypeName); });
        add(t("OBJECTS_CURRENT_TYPE_ICON_ID"), [num](E e) { return num(e.RepTskTypeIcon); });
        // The one icon tag with a fixed alternative text, a single blank; the others pass a name,
        // text or path from the engine.
        add(t("OBJECTS_CURRENT_EXPANDED_ICON"),
            [icon](E e) { return icon(e, e.RepTskExpandedIcon, QStringLiteral(" ")); });
        add(t("OBJECTS_CURRENT_EXPANDED_ICON_ID"), [num](E e) { return num(e.RepTskExpandedIcon); });
        add(t("OBJECTS_CURRENT_FOLDER_PATH"), [](E e) { return escape(e.RepTskTFOutline); });
        add(t("OBJECTS_CURRENT_FOLDER_NAME"), [](E e) { return escape(e.RepTskTFName); });
        // The blanks are replaced after escaping, since escape would otherwise turn the "&" of
        // "&nbsp;" into "&amp;". "Work A" becomes "Work&nbsp;A".
        add(t("OBJECTS_CURRENT_FOLDER_NAME_NOBR"),
            [](E e) { return escape(e.RepTskTFName).replace(u' ', QLatin1String("&nbsp;")); });
        add(t("OBJECTS_CURRENT_FOLDER_ICON"),
            [icon](E e) { return icon(e, e.RepTskTFIcon, e.RepTskTFOutline + u' ' + e.RepTskTFName); });
        add(t("OBJECTS_CURRENT_FOLDER_ICON_ID"), [num](E e) { return num(e.RepTskTFIcon); });
        add(t("OBJECTS_CURRENT_TSKPATH"), [](E e) { return escape(e.RepTskPath); });
        add(t("OBJECTS_CURRENT_PRIORITY_ICON"),
            [icon](E e) { return icon(e, e.RepTskPriorityIcon, e.RepTskPriorityName); });
        add(t("OBJECTS_CURRENT_PRIORITY_ICON_ID"), [num](E e) { return num(e.RepTskPriorityIcon); });
        add(t("OBJECTS_CURRENT_PRIORITY_NAME"), [](E e) { return escape(e.RepTskPriorityName); });
        add(t("OBJECTS_CURRENT_STATUS_ICON"), [icon](E e) { return icon(e, e.RepTskStatusIcon, e.RepTskStatusName); });
        add(t("OBJECTS_CURRENT_STATUS_ICON_ID"), [num](E e) { return num(e.RepTskStatusIcon); });
        add(t("OBJECTS_CURRENT_STATUS_NAME"), [](E e) { return escape(e.RepTskStatusName); });
        add(t("OBJECTS_CURRENT_P_DATETIME_BEGIN"), [](E e) { return escape(e.RepTskPDBText); });
        add(t("OBJECTS_CURRENT_P_DATETIME_END"), [](E e) { return escape(e.RepTskPDEText); });
        add(t("OBJECTS_CURRENT_F_DATETIME_BEGIN"), [](E e) { return escape(e.RepTskFDBText); });
        add(t("OBJECTS_CURRENT_F_DATETIME_END"), [](E e) { return escape(e.RepTskFDEText); });
        // The alternative text joins name and text with " :: " unconditionally, so the separator
        // stays even when either part is empty.
        add(t("OBJECTS_CURRENT_PREVACTION_ICON"), [icon](E e) {
            return icon(e, e.RepTskResultIcon, e.RepTskResultName + QLatin1String(" :: ") + e.RepTskResultText);
        });
        add(t("OBJECTS_CURRENT_PREVACTION_ICON_ID"), [num](E e) { return num(e.RepTskResultIcon); });
        add(t("OBJECTS_CURRENT_PREVACTION_NAME"), [](E e) { return escape(e.RepTskResultName); });
        add(t("OBJECTS_CURRENT_PREVACTION_CONTENT"), [](E e) { return escape(e.RepTskResultText); });
        add(t("OBJECTS_CURRENT_NEXTACTION_ICON"), [icon](E e) {
            return icon(e, e.RepTskNextActionIcon,
                        e.RepTskNextActionName + QLatin1String(" :: ") + e.RepTskNextActionText);
        });
        add(t("OBJECTS_CURRENT_NEXTACTION_ICON_ID"), [num](E e) { return num(e.RepTskNextActionIcon); });
        add(t("OBJECTS_CURRENT_NEXTACTION_NAME"), [](E e) { return escape(e.RepTskNextActionName); });
        add(t("OBJECTS_CURRENT_NEXTACTION_CONTENT"), [](E e) { return escape(e.RepTskNextActionText); });
        add(t("OBJECTS_CURRENT_P_COST"), [](E e) { return escape(e.RepTskPCostText); });
        add(t("OBJECTS_CURRENT_F_COST"), [](E e) { return escape(e.RepTskFCostText); });
        add(t("OBJECTS_CURRENT_P_DURATION"), [](E e) { return escape(e.RepTskPDurationText); });
        add(t("OBJECTS_CURRENT_F_DURATION"), [](E e) { return escape(e.RepTskFDurationText); });
        add(t("OBJECTS_CURRENT_CONTENT"), [](E e) { return escape(e.RepTskComment); });
        add(t("OBJECTS_CURRENT_TFID"), [](E e) { return escape(e.RepTskTFID); });
        add(t("OBJECTS_CURRENT_TSKTFPATH"), [](E e) { return escape(e.RepTskTFPath); });

        // Linked objects.
        const char *linked[5] = {"PERFORMER", "CONTACT", "OBJECT", "TASK", "MAIL"};
        // The position in linked is the index into RepLinkedRows and equals the loop kinds
        // rlPerformers (0) to rlMails (4), so the order of the names must not change. With k = 1,
        // "[VANTREL_OBJECTS_CURRENT_CONTACT_NAME]" reads RepLinkedRows[1].Name.
        for (int k = 0; k < 5; ++k) {
            const QString p = QLatin1String("[VANTREL_OBJECTS_CURRENT_") + QLatin1String(linked[k]);
            const size_t i = size_t(k);
            // The row is read when the tag is met, not when the table is built, so the loop must
            // have put its current row in place before the line is substituted.
            add(p + QLatin1String("_NAME]"), [i](E e) { return escape(e.RepLinkedRows[i].Name); });
            add(p + QLatin1String("_PATH]"), [i](E e) { return escape(e.RepLinkedRows[i].Outline); });
            add(p + QLatin1String("_FOLDER_NAME]"), [i](E e) { return escape(e.RepLinkedRows[i].FolderName); });
            add(p + QLatin1String("_FOLDER_PATH]"), [i](E e) { return escape(e.RepLinkedRows[i].FolderOutline); });
            add(p + QLatin1String("_ICON]"),
                [i, icon](E e) { return icon(e, e.RepLinkedRows[i].Icon, e.RepLinkedRows[i].TypeName); });
        }
        // Read through RepObjectRow, while the other OBJECT tags go through RepLinkedRows[2].
        add(t("OBJECTS_CURRENT_OBJECT_TYPE"), [](E e) { return escape(e.RepObjectRow.TypeName); });

        // Attribute rows; only the main group's value shows its line breaks as "<br>".
        const char *attrs[4] = {"MAIN", "ADD", "CNT", "ADR"};
        // The index into RepAttrRows runs from 0 to 3 in the order of the kinds rlAttributesMain
        // (5) to rlAttributesAdr (8), that is, the kind less 5.
        for (int k = 0; k < 4; ++k) {
            const QString p = QLatin1String("[VANTREL_OBJECTS_CURRENT_ATTRIBUTES_") + QLatin1String(attrs[k]);
            const size_t i = size_t(k);
            // The _NAME tag writes the row's value; the name of the attribute type is under
            // _TYPE_NAME.
            if (k == 0)
                add(p + QLatin1String("_NAME]"), [i](E e) { return brLines(escape(e.RepAttrRows[i].Value)); });
            else
                add(p + QLatin1String("_NAME]"), [i](E e) { return escape(e.RepAttrRows[i].Value); });
            add(p + QLatin1String("_ICON]"),
                [i, icon](E e) { return icon(e, e.RepAttrRows[i].Icon, e.RepAttrRows[i].TypeName); });
            add(p + QLatin1String("_TYPE_NAME]"), [i](E e) { return escape(e.RepAttrRows[i].TypeName); });
            add(p + QLatin1String("_CURRENT_LEVEL]"), [i, num](E e) { return num(e.RepAttrRows[i].Level); });
            add(p + QLatin1String("_CURRENT_LEVEL_SHIFT_1]"), [i](E e) { return e.RepAttrRows[i].Shift1; });
            add(p + QLatin1String("_CURRENT_LEVEL_SHIFT_2]"), [i](E e) { return e.RepAttrRows[i].Shift2; });
            add(p + QLatin1String("_CURRENT_LEVEL_SHIFT_4]"), [i](E e) { return e.RepAttrRows[i].Shift4; });
            add(p + QLatin1String("_CURRENT_LEVEL_SHIFT_8]"), [i](E e) { return e.RepAttrRows[i].Shift8; });
        }

        // History rows.
        const char *hist[5] = {"TASKHISTORY", "CONTACTHISTORY", "OBJECTHISTORY", "PERFORMERHISTORY", "MAILHISTORY"};
        // The index is the loop kind less rlTaskHistory (9), so MAILHISTORY, kind 13, reads row 4.
        // The order differs from the linked objects above: performers come first there and fourth
        // here.
        for (int k = 0; k < 5; ++k) {
            const QString p = QLatin1String("[VANTREL_OBJECTS_CURRENT_") + QLatin1String(hist[k]);
            const size_t i = size_t(k);
            add(p + QLatin1String("_PATH]"), [i](E e) { return escape(e.RepHistoryRows[i].Outline); });
            add(p + QLatin1String("_NAME]"), [i](E e) { return escape(e.RepHistoryRows[i].Name); });
            add(p + QLatin1String("_ICON]"),
                [i, icon](E e) { return icon(e, e.RepHistoryRows[i].TypeIcon, e.RepHistoryRows[i].TypeName); });
            add(p + QLatin1String("_FOLDER_PATH]"), [i](E e) { return escape(e.RepHistoryRows[i].FolderOutline); });
            add(p + QLatin1String("_FOLDER_NAME]"), [i](E e) { return escape(e.RepHistoryRows[i].FolderName); });
            add(p + QLatin1String("_FOLDER_ICON]"), [i, icon](E e) {
                return icon(e, e.RepHistoryRows[i].FolderIcon, e.RepHistoryRows[i].FolderTypeName);
            });
            add(p + QLatin1String("_STATUS_NAME]"), [i](E e) { return escape(e.RepHistoryRows[i].StatusName); });
            add(p + QLatin1String("_STATUS_ICON]"),
                [i, icon](E e) { return icon(e, e.RepHistoryRows[i].StatusIcon, e.RepHistoryRows[i].StatusName); });
            add(p + QLatin1String("_PDATEB]"), [i](E e) { return escape(e.RepHistoryRows[i].PDBText); });
            add(p + QLatin1String("_PDATEE]"), [i](E e) { return escape(e.RepHistoryRows[i].PDEText); });
            // Only task history has these two tags. For another kind, such as MAILHISTORY_FDATEB,
            // there is no key, and the tag stays in the output as typed.
            if (k == 0) {
                add(p + QLatin1String("_FDATEB]"), [i](E e) { return escape(e.RepHistoryRows[i].FDBText); });
                add(p + QLatin1String("_FDATEE]"), [i](E e) { return escape(e.RepHistoryRows[i].FDEText); });
            }
        }

        // Alarms, users and notes.
        add(t("OBJECTS_CURRENT_ALARMS_MESSAGE"), [](E e) { return escape(e.RepAlarmRow.Message); });
        // Each alarm icon uses as alternative text the same field its text tag writes, so the row
        // still reads without images.
        add(t("OBJECTS_CURRENT_ALARMS_ICON"),
            [icon](E e) { return icon(e, e.RepAlarmRow.Icon, e.RepAlarmRow.Message); });
        add(t("OBJECTS_CURRENT_ALARMS_EVENT"), [](E e) { return escape(e.RepAlarmRow.EventText); });
        add(t("OBJECTS_CURRENT_ALARMS_EVENT_ICON"),
            [icon](E e) { return icon(e, e.RepAlarmRow.EventIcon, e.RepAlarmRow.EventText); });
        add(t("OBJECTS_CURRENT_ALARMS_ACTION"), [](E e) { return escape(e.RepAlarmRow.ActionText); });
        add(t("OBJECTS_CURRENT_ALARMS_ACTION_ICON"),
            [icon](E e) { return icon(e, e.RepAlarmRow.ActionIcon, e.RepAlarmRow.ActionText); });
        add(t("OBJECTS_CURRENT_ALARMS_STATUS"), [](E e) { return escape(e.RepAlarmRow.StatusText); });
        add(t("OBJECTS_CURRENT_ALARMS_STATUS_ICON"),
            [icon](E e) { return icon(e, e.RepAlarmRow.StatusIcon, e.RepAlarmRow.StatusText); });
        add(t("OBJECTS_CURRENT_ALARMS_USER"), [](E e) { return escape(e.RepAlarmRow.UserName); });
        add(t("OBJECTS_CURRENT_ALARMS_USER_ICON"),
            [icon](E e) { return icon(e, e.RepAlarmRow.UserIcon, e.RepAlarmRow.UserName); });
        add(t("OBJECTS_CURRENT_USERS_NAME"), [](E e) { return escape(e.RepUserName); });
        // Passes through escape alone; unlike the main attribute value, its line breaks are not
        // handed to brLines.
        add(t("OBJECTS_CURRENT_DOCUMENT_PLAINTEXT"), [](E e) { return escape(e.RepTskNotesText); });
    }
};

const TTagTable &table()
{
    // Built on the first call and only read after that; the language guarantees a single
    // construction even if several threads come here at once.
    static const TTagTable t;
    return t;
}

// The position of a suffix is the number byTypeValue switches on, so the two must change together.
// Each ends in "]", which keeps "LEVEL]" from matching the start of "LEVEL_SHIFT_1]" and makes the
// order of the tests irrelevant.
const QString kSuffixes[8] = {QStringLiteral("VALUE]"), QStringLiteral("ICON]"), QStringLiteral("TYPE]"),
                              QStringLiteral("LEVEL]"), QStringLiteral("LEVEL_SHIFT_1]"),
                              QStringLiteral("LEVEL_SHIFT_2]"), QStringLiteral("LEVEL_SHIFT_4]"),
                              QStringLiteral("LEVEL_SHIFT_8]")};

// Writes one property of a record, chosen by its position in kSuffixes. Cases 0 and 2 escape their
// text here, so the caller appends the result as it is.
QString byTypeValue(const TReportEngine &e, const TRepAttrRecord &r, int suffix)
{
    switch (suffix) {
    case 0: {
        QStringList values;
        values.reserve(r.Values.size());
        // Each value is escaped before joining, so the "<br>" between values stays markup. brLines
        // then handles breaks inside a value: "a" and "b", CR, "c" give "a<br>b<br>c".
        for (const QString &v : r.Values)
            values << escape(v);
        return brLines(values.join(QLatin1String("<br>")));
    }
    // Unlike the icons of the fixed tags, this one is passed as the stored text and not as a
    // number.
    case 1: return ReportText::iconElement(e.Env.imageBase, r.IconText, r.TypeName);
    case 2: return escape(r.TypeName);
    case 3: return QString::number(r.Level);
    // Each shift is its width times the level less one. Level 1 gives 0 in all four cases; level
    // 2, the highest TRepAttrList assigns, gives 1, 2, 4 and 8.
    case 4: return ReportText::nbsp(r.Level - 1);
    case 5: return ReportText::nbsp(2 * r.Level - 2);
    case 6: return ReportText::nbsp(4 * r.Level - 4);
    default: return ReportText::nbsp(8 * r.Level - 8);
    }
}

// A BY_TYPE tag at pos (its prefix matched): true with the replacement and the tag's end when it names a
// record or is a whole tag of a type the object lacks (which gives nothing); false when it is malformed.
bool byType(const TReportEngine &e, const TRepAttrList &list, const QString &line, qsizetype pos,
            qsizetype prefixLength, QString &value, qsizetype &end)
{
    const qsizetype open = pos + prefixLength;
    if (open < line.size() && line[open] == u'(') {
        // A type name may itself contain ")_", so each ")_" is tried in turn as the end of the
        // name. For "(Size (m)_x)_VALUE]" the first try looks up "Size (m", finds nothing and goes
        // on; the second finds "Size (m)_x".
        for (qsizetype sep = line.indexOf(QLatin1String(")_"), open + 1); sep >= 0;
             sep = line.indexOf(QLatin1String(")_"), sep + 1)) {
            const TRepAttrRecord *r = list.find(line.mid(open + 1, sep - open - 1));
            if (!r)
                continue;
            // Skips the two characters of ")_", so rest begins at the suffix. It is a view and
            // copies nothing.
            const QStringView rest = QStringView(line).mid(sep + 2);
            for (int s = 0; s < 8; ++s)
                if (rest.startsWith(kSuffixes[s])) {
                    value = byTypeValue(e, *r, s);
                    // Suffix lengths include the "]", so end is the index just past the tag.
                    end = sep + 2 + kSuffixes[s].size();
                    return true;
                }
        }
    }
    // Reached when no split gave both a record and a known suffix, so a known name with an unknown
    // suffix also ends here and writes nothing.
    const qsizetype sep = line.indexOf(QLatin1String(")_"), open);
    if (sep < 0)
        return false;
    // The search starts at the ")_", so a "]" inside the name, as in "(Size [m])_VALUE]", does not
    // end the tag early.
    const qsizetype close = line.indexOf(u']', sep);
    if (close < 0)
        return false;
    value.clear();
    end = close + 1;
    return true;
}

} // namespace

// Copies the text between tags and replaces each tag it recognises; everything else stays as
// typed. Although const, it works in m_tagLine and m_tagKey of the engine, so calls on one engine
// must not overlap, and a tag's function must not call back into it: the inner call would wipe the
// half-built line.
QString TReportEngine::SubstituteFieldTags(const QString &line) const
{
    const TTagTable &tags = table();
    // The line is built in a buffer that keeps its room from line to line; the result is one allocation of
    // its own size.
    QString &out = m_tagLine;
    // resize(0) keeps the allocated room, which clear() would give back.
    out.resize(0);
    qsizetype i = 0;
    while (i < line.size()) {
        const qsizetype j = line.indexOf(u'[', i);
        if (j < 0) {
            out += QStringView(line).mid(i);
            break;
        }
        out += QStringView(line).mid(i, j - i);
        const QStringView at = QStringView(line).mid(j);
        QString value;
        // -1 means that no tag was recognised; otherwise it is the index in line just past the
        // tag. The decision below rests on end and not on value, because a valid tag may have an
        // empty value and must still disappear.
        qsizetype end = -1;
        // The three special prefixes also begin with "[VANTREL_", so they have to be tested before
        // the general branch, whose table has no key for them.
        if (at.startsWith(kByTypePrefix)) {
            if (!byType(*this, RepTskAttrList, line, j, kByTypePrefix.size(), value, end))
                end = -1;
        } else if (at.startsWith(kSubByTypePrefix)) {
            if (!byType(*this, RepSubObjectAttrList, line, j, kSubByTypePrefix.size(), value, end))
                end = -1;
        } else if (at.startsWith(kBySumPrefix)) {
            // The name runs to the first ")]". A name without a sum gives 0.0 and is written as
            // zero, not left out. The total is the one reached so far: attributes counted after
            // this line are not in it.
            const qsizetype nameStart = j + kBySumPrefix.size();
            const qsizetype close = line.indexOf(QLatin1String(")]"), nameStart);
            if (close >= 0) {
                value = ReportText::twoDecimals(RepAttrSumList.total(line.mid(nameStart, close - nameStart)),
                                                Env.decimalSeparator);
                end = close + 2;
            }
        } else if (at.startsWith(QLatin1String("[VANTREL_"))) {
            // Text longer than the longest key cannot be a tag, so an unclosed bracket does not
            // cause a search through the rest of a long line. close counts from the "[", not from
            // the start of line.
            const qsizetype close = at.left(tags.longest).indexOf(u']');
            if (close >= 0) {
                // The key is copied into a buffer that keeps its room: no allocation per tag.
                m_tagKey.resize(0);
                // The key keeps both brackets, as the table stores it, and must match exactly,
                // upper and lower case included.
                m_tagKey.append(at.left(close + 1));
                const auto it = tags.values.constFind(m_tagKey);
                if (it != tags.values.constEnd()) {
                    value = (*it)(*this);
                    // For "[VANTREL_WORK_PERIOD]" at j = 10, close is 20 and end is 31, the first
                    // character after the tag.
                    end = j + close + 1;
                }
            }
        }
        if (end < 0) {
            // Only the bracket is copied and the scan resumes right behind it, so a real tag
            // inside unknown text is still found: in "[x [VANTREL_WORK_PERIOD]" the inner one is
            // replaced.
            out += u'[';
            i = j + 1;
        } else {
            out += value;
            i = end;
        }
    }
    // Forces a copy of the characters. Returning out itself would share its buffer with the
    // caller, and the next call would then have to allocate a new one.
    return QString(out.constData(), out.size());
}

