// The value settings of attribute types on the catalogs page: the settings list with its drop-down editor
// and folder picker, and the command line of the entry.
#include "Mainunit.h"

#include "AttrTypeSettings.h"
#include "AttrTypeStore.h"
#include "CatalogKey.h"
#include "CatalogStore.h"
#include "DbSession.h"
#include "ImageList.h"
#include "ItemData.h"
#include "MsgDlg.h"
#include "WindowHooks.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <functional>
#include <limits>

namespace {

constexpr int kLangSettingsCaption = 1218;
constexpr int kLangNotApplies = 1222;
constexpr int kLangBadItemList = 1223;

// Entry-list columns of the value settings.
constexpr int colExecPath = 3, colKind = 4, colDefault = 5, colErrMsg = 6, colRowSrc = 7, colFormat = 8,
              colRules = 10;

// An event filter built from a function. When m_f answers true the event is swallowed and its
// target does not see it; on false QObject's own filter answers, which lets the event through.
class TEventHook : public QObject {
public:
    TEventHook(QObject *parent, std::function<bool(QObject *, QEvent *)> f) : QObject(parent), m_f(std::move(f)) {}
    bool eventFilter(QObject *o, QEvent *e) override { return m_f(o, e) || QObject::eventFilter(o, e); }

private:
    std::function<bool(QObject *, QEvent *)> m_f;
};

bool within(const QWidget *w, const QWidget *root)
{
    for (; w; w = w->parentWidget())
        if (w == root)
            return true;
    return false;
}

QString stampNow() { return CatalogStore::stamp(QDateTime::currentDateTime()); }

} // namespace

void TFormMain::buildAttrTypeEditor()
{
    QWidget *sheet = lvTypeValuesList->parentWidget();
    cbTypeValues = new QComboBox(sheet);
    cbTypeValues->setObjectName(QStringLiteral("cbTypeValues"));
    cbTypeValues->setInsertPolicy(QComboBox::NoInsert);
    cbTypeValues->hide();
    tvTypeValues = new QTreeWidget(sheet);
    tvTypeValues->setObjectName(QStringLiteral("tvTypeValues"));
    tvTypeValues->setHeaderHidden(true);
    tvTypeValues->hide();

    auto *hook = new TEventHook(this, [this](QObject *o, QEvent *e) {
        if (o == lvTypeValuesList && e->type() == QEvent::Resize)
            lvTypeValuesListResize();
        if (e->type() != QEvent::KeyPress || cbTypeValues->isHidden())
            return false;
        // With an editable combo the keys go to its line edit, otherwise to the combo itself, so
        // both are accepted. Answering true for Enter and Escape keeps the widget from handling
        // the key as well.
        if (o != cbTypeValues && o != cbTypeValues->lineEdit())
            return false;
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cbTypeValuesKeyDown(13);
            return true;
        }
        if (key == Qt::Key_Escape) {
            cbTypeValuesKeyDown(27);
            return true;
        }
        return false;
    });
    // The line edit exists just while the combo is editable, so the hook is kept as a property for
    // lvTypeValuesListEditing to install on the line edit when it opens an editable field.
    cbTypeValues->setProperty("hook", QVariant::fromValue<QObject *>(hook));
    WindowHooks::install(this, cbTypeValues, hook);
    WindowHooks::install(this, lvTypeValuesList, hook);

    connect(lvTypeValuesList, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *row) { lvTypeValuesListEditing(row); });
    connect(cbTypeValues, &QComboBox::activated, this, [this] {
        // Picking a suggestion of an editable field only fills it; Enter writes it.
        if (!cbTypeValues->isEditable())
            cbTypeValuesCloseUp();
    });
    connect(tvTypeValues, &QTreeWidget::itemDoubleClicked, this, [this] { tvTypeValuesDblClick(); });
    // A null now means that no widget of the program has the focus, for instance after a switch to
    // another program; the open editor then stays open. Moving the focus to a widget outside the
    // editor closes it through cbTypeValuesExit or tvTypeValuesExit.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (!now)
            return;
        if (!cbTypeValues->isHidden() && within(old, cbTypeValues) && !within(now, cbTypeValues))
            cbTypeValuesExit();
        if (!tvTypeValues->isHidden() && within(old, tvTypeValues) && !within(now, tvTypeValues))
            tvTypeValuesExit();
    });
    connect(EditExecPath, &QLineEdit::textEdited, this, [this] { EditExecPathChange(); });
}

void TFormMain::lvTypeValuesListResize()
{
    QTreeWidget *l = lvTypeValuesList;
    if (l && l->viewport()->width() > l->columnWidth(1))
        l->setColumnWidth(0, l->viewport()->width() - l->columnWidth(1));
}

namespace {
// The entry whose settings are edited: the current row of the entry list while it is selected.
QTreeWidgetItem *editedEntry(QTreeWidget *list)
{
    QTreeWidgetItem *row = list ? list->currentItem() : nullptr;
    if (row && row->isSelected())
        return row;
    const QList<QTreeWidgetItem *> rows = list ? list->selectedItems() : QList<QTreeWidgetItem *>();
    return rows.isEmpty() ? nullptr : rows.first();
}
} // namespace

// Opens the editor that suits the settings row: its index r picks the setting, while the kind k
// and format f are read from the entry's columns, where empty text gives 0. Nothing is stored
// here; cbTypeValuesCloseUp or tvTypeValuesDblClick writes the choice.
void TFormMain::lvTypeValuesListEditing(QTreeWidgetItem *row)
{
    QTreeWidgetItem *entry = editedEntry(ListViewTypes);
    if (!row || !entry || !cbTypeValues)
        return;
    const int r = lvTypeValuesList->indexOfTopLevelItem(row);
    const int k = entry->text(colKind).toInt();
    const int f = entry->text(colFormat).toInt();
    cbTypeValues->hide();
    tvTypeValues->hide();
    const QSignalBlocker block(cbTypeValues);
    cbTypeValues->clear();
    if (!AttrTypeSettings::rowApplies(r, k, f)) {
        MsgDlg::show(Lang(kLangNotApplies), Lang(kLangSettingsCaption), MsgDlg::Ok, MsgDlg::Information);
        return;
    }
    // Row 3 of kind 10 with format 0 is picked from a tree instead of typed. The picker takes x
    // and width from the value column, y and height from the whole list.
    if (r == 3 && k == 10 && f == 0) {
        LoadTypeValuesFolderTree();
        const QPoint at = lvTypeValuesList->viewport()->mapTo(
            tvTypeValues->parentWidget(), QPoint(lvTypeValuesList->header()->sectionViewportPosition(0), 0));
        tvTypeValues->setGeometry(at.x(), lvTypeValuesList->y(), lvTypeValuesList->columnWidth(0),
                                  lvTypeValuesList->height());
        tvTypeValues->show();
        tvTypeValues->raise();
        tvTypeValues->setFocus();
        return;
    }
    auto editable = [this](const QString &text, const QStringList &suggestions) {
        cbTypeValues->setEditable(true);
        cbTypeValues->lineEdit()->setMaxLength(std::numeric_limits<int>::max()); // the column's limit is checked on the write
        cbTypeValues->setCompleter(nullptr);
        cbTypeValues->lineEdit()->installEventFilter(cbTypeValues->property("hook").value<QObject *>());
        cbTypeValues->addItems(suggestions);
        // Adding items to an empty combo selects the first one, and dropping the selection clears
        // the edit text. The stored text therefore has to be set last, or it would be lost.
        cbTypeValues->setCurrentIndex(-1);
        cbTypeValues->setEditText(text);
    };
    switch (r) {
    case 0:
    case 1: {
        cbTypeValues->setEditable(false);
        if (r == 0) {
            // Item positions are the kind numbers, since cbTypeValuesCloseUp stores currentIndex
            // as the kind. A kind with an empty list still gets an item, with an empty caption, so
            // the later ones keep their numbers.
            for (int kind = 0; kind < int(ValTypeFormats.size()); ++kind)
                cbTypeValues->addItem(ValTypeFormats[size_t(kind)].value(0));
            cbTypeValues->setCurrentIndex(k);
        } else {
            // Element 0 is the kind's own name, so mid(1) puts format 0 at position 0: a list of
            // name, A, B offers A as 0 and B as 1.
            if (k >= 0 && k < int(ValTypeFormats.size()))
                cbTypeValues->addItems(ValTypeFormats[size_t(k)].mid(1));
            cbTypeValues->setCurrentIndex(f);
        }
        break;
    }
    case 2:
        editable(entry->text(colRules), {});
        break;
    case 3:
        editable(entry->text(colRowSrc), {});
        break;
    case 4: {
        QStringList suggestions;
        const QString rowSource = entry->text(colRowSrc);
        // Kinds 2, 8 and 9 offer the items of the row source as defaults. A list that does not
        // parse, or an empty one for kinds 2 and 8, brings a message, but the field still opens
        // and the default can be typed.
        if (k == 2 || k == 8 || k == 9) {
            bool good = true;
            suggestions = AttrTypeSettings::parseItemList(rowSource, &good);
            if (!good || (rowSource.isEmpty() && k != 9))
                MsgDlg::show(Lang(kLangBadItemList), Lang(kLangSettingsCaption), MsgDlg::Ok, MsgDlg::Information);
        } else if (k == 6 || k == 7) {
            suggestions << QStringLiteral("Now()");
        } else if (k == 10 && f == 0 && Session) {
            suggestions = AttrTypeStore::referencedObjectNames(*Session, rowSource);
        }
        editable(entry->text(colDefault), suggestions);
        break;
    }
    default:
        editable(entry->text(colErrMsg), {});
        break;
    }
    // Over the value column, wherever the list shows it.
    const QRect rect = lvTypeValuesList->visualItemRect(row);
    const QPoint at = lvTypeValuesList->viewport()->mapTo(
        cbTypeValues->parentWidget(), QPoint(lvTypeValuesList->header()->sectionViewportPosition(0), rect.top()));
    cbTypeValues->setGeometry(at.x(), at.y(), lvTypeValuesList->columnWidth(0),
                              std::max(rect.height(), cbTypeValues->sizeHint().height()));
    cbTypeValues->show();
    cbTypeValues->raise();
    cbTypeValues->setFocus();
}

// Stores the edited value, then copies it into the entry's columns and the settings list. The
// setting is taken from the current settings row and the entry from the selection at this moment.
// A missing entry, row or session closes the editor without writing.
void TFormMain::cbTypeValuesCloseUp()
{
    QTreeWidgetItem *entry = editedEntry(ListViewTypes);
    QTreeWidgetItem *settingsRow = lvTypeValuesList ? lvTypeValuesList->currentItem() : nullptr;
    if (!entry || !settingsRow || !Session) {
        cbTypeValues->hide();
        return;
    }
    const int r = lvTypeValuesList->indexOfTopLevelItem(settingsRow);
    const QString id = entry->data(0, ItemData::DataRole).toString();
    const AttrTypeStore::TEntryRef ref{CurrentObjectGR, SelectedTypeGroup, id};
    const QString stamp = stampNow();
    const int oldKind = entry->text(colKind).toInt();
    auto settingText = [this](int row, const QString &text) {
        if (QTreeWidgetItem *it = lvTypeValuesList->topLevelItem(row))
            it->setText(0, text);
    };
    bool reload = false;
    if (r == 0) {
        const int k = cbTypeValues->currentIndex();
        if (k < 0) {
            cbTypeValues->hide();
            return;
        }
        // With a new kind the entry's row starts over: format 0 and empty default, row source and
        // rules. The error message, row 5, keeps its text. The columns have to follow, because the
        // next lvTypeValuesListEditing reads kind and format from them.
        AttrTypeStore::setKind(*Session, ref, k, stamp);
        entry->setText(colKind, QString::number(k));
        entry->setText(colFormat, QStringLiteral("0"));
        for (int c : {colDefault, colRowSrc, colRules})
            entry->setText(c, QString());
        const QStringList names = k < int(ValTypeFormats.size()) ? ValTypeFormats[size_t(k)] : QStringList();
        settingText(0, names.value(0));
        settingText(1, names.value(1));
        for (int row : {2, 3, 4})
            settingText(row, QString());
        // A heading moves the rows after it, and so does a heading that is one no more.
        reload = k == 12 || oldKind == 12;
    } else if (r == 1) {
        const int f = cbTypeValues->currentIndex();
        if (f < 0) {
            cbTypeValues->hide();
            return;
        }
        AttrTypeStore::setFormat(*Session, ref, f, stamp);
        entry->setText(colFormat, QString::number(f));
        settingText(1, cbTypeValues->currentText());
        reload = oldKind == 12;
    } else if (r >= 2 && r <= 5) {
        // Rows 2 to 5 index both arrays by r - 2, so the two must keep the same order: r = 4 takes
        // element 2, typevaldefaut and colDefault. Text that does not fit the column, or that the
        // store refuses, is dropped, and the list goes on showing the old value.
        const QString text = cbTypeValues->currentText();
        static const char *const columnNames[] = {"typevalrules", "typevalrowsrc", "typevaldefaut", "typevalerrmsg"};
        if (!TextFitsColumn(QStringLiteral("task_types"), QLatin1String(columnNames[r - 2]), text, kLangSettingsCaption)) {
            cbTypeValues->hide();
            return;
        }
        if (!AttrTypeStore::setText(*Session, ref, r, text, stamp)) {
            cbTypeValues->hide();
            return;
        }
        const int columns[] = {colRules, colRowSrc, colDefault, colErrMsg};
        entry->setText(columns[r - 2], text);
        settingText(r, text);
    }
    cbTypeValues->hide();
    if (reload)
        LoadTypeList(id);
}

void TFormMain::cbTypeValuesKeyDown(int key)
{
    if (key == 13)
        cbTypeValuesCloseUp();
    else if (key == 27)
        cbTypeValues->hide();
}

// Losing the focus discards the edit: the combo is hidden without a write.
void TFormMain::cbTypeValuesExit() { cbTypeValues->hide(); }

// Builds the tree in one pass over a flat list. The path has six characters per level, and last
// holds the newest node of each level: a path of 18 characters is level 3 and hangs under last[2].
// Parents have to come before their children in the list.
void TFormMain::LoadTypeValuesFolderTree()
{
    tvTypeValues->clear();
    if (!Session)
        return;
    std::array<QTreeWidgetItem *, 41> last{};
    for (const AttrTypeStore::TFolderRow &f : AttrTypeStore::pickerFolders(*Session)) {
        const int level = int(f.path.size() / 6);
        if (level < 2 || level >= int(last.size()))
            continue;
        QTreeWidgetItem *node;
        if (level == 2) {
            node = new QTreeWidgetItem(tvTypeValues, QStringList(f.name));
        } else if (QTreeWidgetItem *parent = last[size_t(level - 1)]) {
            node = new QTreeWidgetItem(parent, QStringList(f.name));
        } else {
            continue;
        }
        node->setData(0, ItemData::DataRole, QString::number(f.objgr) + f.tfid);
        ItemData::setImages(node, usrImageList, f.iconC, f.iconO);
        last[size_t(level)] = node;
        // Forgets the nodes below the previous branch. Without this a level 4 row whose level 3
        // parent is absent would hang under a folder of another branch; now it finds null and is
        // skipped.
        for (size_t deeper = size_t(level) + 1; deeper < last.size(); ++deeper)
            last[deeper] = nullptr;
    }
}

// Stores the chosen folder as the row source. The stored reference is the node's data, group
// number and folder id, followed by the path; the settings list gets the path alone, built from
// the leaf upwards as A / B / C.
void TFormMain::tvTypeValuesDblClick()
{
    QTreeWidgetItem *entry = editedEntry(ListViewTypes);
    QTreeWidgetItem *settingsRow = lvTypeValuesList ? lvTypeValuesList->currentItem() : nullptr;
    QTreeWidgetItem *node = tvTypeValues->currentItem();
    if (entry && settingsRow && node && Session) {
        QString path = node->text(0);
        for (QTreeWidgetItem *up = node->parent(); up; up = up->parent())
            path = up->text(0) + QStringLiteral(" / ") + path;
        const QString reference = ItemData::data(node) + path;
        // Checked as a typed row source is: the page shows only what was stored.
        if (TextFitsColumn(QStringLiteral("task_types"), QStringLiteral("typevalrowsrc"), reference,
                           kLangSettingsCaption) &&
            AttrTypeStore::setText(*Session,
                                   {CurrentObjectGR, SelectedTypeGroup, entry->data(0, ItemData::DataRole).toString()},
                                   3, reference, stampNow())) {
            settingsRow->setText(0, path);
            entry->setText(colRowSrc, reference);
        }
    }
    tvTypeValues->hide();
}

void TFormMain::tvTypeValuesExit() { tvTypeValues->hide(); }

// Runs on each edit by the user and stores at once. The length test uses the text as encodeMarkers
// returns it, while the store call and the entry's column receive the text as typed.
void TFormMain::EditExecPathChange()
{
    QTreeWidgetItem *entry = editedEntry(ListViewTypes);
    if (!entry || !Session)
        return;
    const QString typed = EditExecPath->text();
    if (!TextFitsColumn(QStringLiteral("task_types"), QStringLiteral("typeexecpath"),
                        AttrTypeSettings::encodeMarkers(typed), kLangSettingsCaption)) {
        // Puts back the last accepted text. setText does not emit textEdited, so this does not
        // call the method again.
        EditExecPath->setText(entry->text(colExecPath));
        return;
    }
    if (!AttrTypeStore::setExecPath(*Session,
                                    {CurrentObjectGR, SelectedTypeGroup, entry->data(0, ItemData::DataRole).toString()},
                                    typed, stampNow())) {
        EditExecPath->setText(entry->text(colExecPath));
        return;
    }
    entry->setText(colExecPath, typed);
}
