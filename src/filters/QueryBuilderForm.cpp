/*
 * Builds a dialog whose controls follow the type of the chosen variable. Choosing a variable takes
 * the type from its item data, fills the operators and shows the fitting value control; for times
 * and dates the operator and then the value entry decide whether a list and a date-time picker
 * appear. A folder is picked in a tree and copied to a one-row display, whose zero-width columns
 * keep its id and path for the expression editor. The dialog is reused, so ResetChoices has to run
 * before each showing. Code that sets a combo's index must call the matching select method itself,
 * as the handlers hang on signals of user choices.
 */
#include "QueryBuilderForm.h"

#include "Formworkprocess.h"
#include "Glyphs.h"
#include "IconSets.h"
#include "ImageList.h"
#include "ItemData.h"
#include "LocaleProvider.h"
#include "Mainunit.h"
#include "ProgramDir.h"
#include "QueryItems.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Widths of the value list: kWide when it stands alone, kNarrow when the picker stands beside it.
// 333 + 137 for the picker makes 470, so the row stays about as wide.
constexpr int kWide = 473, kNarrow = 333;

// The built-in pictures of the builder's image list, by number: the kinds of variables, then operators and values.
const char *const kImages[] = {"text-x-generic", "x-office-calendar", "alarm",          "view-list-ordered",
                               "view-list-bullet", "folder",           "system-users",   "go-next",
                               "go-previous",      "go-jump",          "format-justify-left", "list-add",
                               "list-add-all",     "process-stop",     "format-indent-more", "format-indent-less"};

// Gives empty texts when there is no main window, so the dialog can still be constructed.
QString lang(int n)
{
    return FormMain ? FormMain->Lang(n) : QString();
}

QComboBox *combo(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setIconSize(QSize(TImageList::ImageSize, TImageList::ImageSize));
    return c;
}

// An entry "caption|image|data" of a language line.
void addLineEntry(QComboBox *c, const TImageList *images, int line)
{
    // The line is split into caption, image number and the remaining data. That remainder becomes
    // the item's data, which the editor later reads as the operator template or the value.
    const QueryItems::TFields f = QueryItems::fields(lang(line));
    c->addItem(images ? images->icon(f.image) : QIcon(), f.caption, f.rest);
    // The number is kept beside the icon because it cannot be got back from a QIcon; the editor
    // passes it on with a chosen value.
    c->setItemData(c->count() - 1, f.image, ItemData::ImageIndexRole);
}

} // namespace

TQueryBuilderForm::TQueryBuilderForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("QueryBuilderForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(lang(1174));

    ImageList = new TImageList(this);
    // The position in kImages becomes the image number that the language lines refer to, so a
    // changed order would give entries the wrong pictures.
    for (const char *name : kImages)
        ImageList->add(Glyphs::glyph(QLatin1String(name)));
    // Any setting but 1 lets pictures from the folder replace the built-in ones. The replacement
    // works on the filled list and so has to follow the loop above.
    if (FormMain && FormMain->UseStdIconsQBuilder != 1) {
        auto progress = TWorkProcessForm::newProgress(lang(1211), ImageList->count());
        IconSets::replaceFromFolder(*ImageList, ProgramDir::file(QStringLiteral("icons/qbuilder/")), false,
                                    progress.get());
    }
    GroupBox1 = new QGroupBox(lang(1188), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    QFont bold = GroupBox1->font();
    // Child widgets inherit the font of their group box. The titles of the inner boxes are meant
    // to be bold, so the input controls get the normal font back further down.
    bold.setBold(true);
    GroupBox1->setFont(bold);
    QFont normal = bold;
    normal.setBold(false);

    GroupBox4 = new QGroupBox(lang(1190), GroupBox1);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    cbJoinOperator = combo(GroupBox4, "cbJoinOperator");
    auto *joinLay = new QVBoxLayout(GroupBox4);
    joinLay->addWidget(cbJoinOperator);

    GroupBox2 = new QGroupBox(lang(1189), GroupBox1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    cbVariable = combo(GroupBox2, "cbVariable");
    cbOperator = combo(GroupBox2, "cbOperator");
    cbValueEdit = new QLineEdit(GroupBox2);
    cbValueEdit->setObjectName(QStringLiteral("cbValueEdit"));
    cbValueEdit->setFixedWidth(kWide);
    cbValueList = combo(GroupBox2, "cbValueList");
    cbValueList->setFixedWidth(kWide);
    cbValueDateTime = new QDateTimeEdit(QDateTime::currentDateTime(), GroupBox2);
    cbValueDateTime->setObjectName(QStringLiteral("cbValueDateTime"));
    cbValueDateTime->setCalendarPopup(true);
    cbValueDateTime->setFixedWidth(137);
    lvValueTreeShow = new QTreeWidget(GroupBox2);
    lvValueTreeShow->setObjectName(QStringLiteral("lvValueTreeShow"));
    lvValueTreeShow->setHeaderHidden(true);
    lvValueTreeShow->setRootIsDecorated(false);
    // Only column 0 can be seen. Columns 1 and 2 have no width and carry the folder's id and path.
    lvValueTreeShow->setColumnCount(3);
    lvValueTreeShow->setColumnWidth(0, 430);
    lvValueTreeShow->setColumnWidth(1, 0);
    lvValueTreeShow->setColumnWidth(2, 0);
    lvValueTreeShow->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvValueTreeShow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvValueTreeShow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvValueTreeShow->setFixedSize(436, lvValueTreeShow->fontMetrics().height() + 10);
    // The one row that cbValueTreeChange writes to and the editor reads; without it a folder
    // choice would be dropped.
    lvValueTreeShow->addTopLevelItem(new QTreeWidgetItem(QStringList{QString(), QString(), QString()}));
    sbValueTreeShow = new QToolButton(GroupBox2);
    sbValueTreeShow->setObjectName(QStringLiteral("sbValueTreeShow"));
    sbValueTreeShow->setIcon(Glyphs::glyph(QStringLiteral("folder")));
    for (QWidget *w : std::initializer_list<QWidget *>{cbJoinOperator, cbVariable, cbOperator, cbValueEdit,
                                                       cbValueList, cbValueDateTime, lvValueTreeShow})
        w->setFont(normal);
    // All value controls share this row. Hidden widgets take no room in a layout, so the visible
    // one moves to the left edge.
    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(cbValueEdit);
    valueRow->addWidget(cbValueList);
    valueRow->addWidget(cbValueDateTime);
    valueRow->addWidget(lvValueTreeShow);
    valueRow->addWidget(sbValueTreeShow);
    valueRow->addStretch(1);
    auto *condLay = new QVBoxLayout(GroupBox2);
    condLay->addWidget(cbVariable);
    condLay->addWidget(cbOperator);
    condLay->addLayout(valueRow);
    auto *frameLay = new QVBoxLayout(GroupBox1);
    frameLay->addWidget(GroupBox4);
    frameLay->addWidget(GroupBox2);

    cbValueTree = new QTreeWidget(this);
    cbValueTree->setObjectName(QStringLiteral("cbValueTree"));
    cbValueTree->setHeaderHidden(true);
    cbValueTree->setFont(normal);
    cbValueTree->setMinimumHeight(200);

    bOk = new QPushButton(lang(1186), this);
    bOk->setObjectName(QStringLiteral("bOk"));
    bOk->setDefault(true);
    bCancel = new QPushButton(lang(1187), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    connect(bOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bOk);
    buttons->addWidget(bCancel);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(GroupBox1);
    lay->addWidget(cbValueTree);
    lay->addLayout(buttons);
    // Ties the dialog to its size hint, so it grows and shrinks as the value controls and the
    // folder tree are shown or hidden.
    lay->setSizeConstraint(QLayout::SetFixedSize);

    // activated fires for a choice of the user, also when the same entry is picked again, but not
    // for setCurrentIndex.
    connect(cbVariable, &QComboBox::activated, this, [this] { cbVariableSelect(); });
    connect(cbOperator, &QComboBox::activated, this, [this] { cbOperatorSelect(); });
    connect(cbValueList, &QComboBox::activated, this, [this] { cbValueListSelect(); });
    connect(cbValueTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { cbValueTreeChange(node); });
    // A click on the node that is already current raises no currentItemChanged, yet it has to take
    // over the folder and close the tree as well.
    connect(cbValueTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { cbValueTreeChange(node); });
    connect(sbValueTreeShow, &QToolButton::clicked, this, [this] { sbValueTreeShowClick(); });
    // Comes last because it touches widgets created throughout the constructor.
    ResetChoices();
}

void TQueryBuilderForm::SetObjGr(int objgr)
{
    ObjGr = objgr;
}

// An index of -1 is how the editor knows that no join operator or no variable was chosen. The
// lists keep their entries; they are filled by the editor, or by cbVariableSelect once a variable
// is picked.
void TQueryBuilderForm::ResetChoices()
{
    cbVariable->setCurrentIndex(-1);
    cbJoinOperator->setCurrentIndex(-1);
    for (QWidget *w : std::initializer_list<QWidget *>{cbOperator, cbValueList, cbValueDateTime, cbValueEdit,
                                                       cbValueTree, sbValueTreeShow, lvValueTreeShow})
        w->setVisible(false);
}

// The editor also uses these combos to describe stored conditions, so both sides number the
// catalog entries alike. Without a main window the result is null for every n.
QComboBox *TQueryBuilderForm::CatalogCombo(int n)
{
    if (!FormMain)
        return nullptr;
    switch (n) {
    case 1: return FormMain->cbeTFType;
    case 2: return FormMain->cbeTskType;
    case 3: return FormMain->cbeTskPriority;
    case 4: return FormMain->cbeTskStatus;
    case 5: return FormMain->cbeTskResult;
    case 6: return FormMain->cbeTskNextaction;
    default: return nullptr;
    }
}

// The picker never appears without the list: show = false hides both, whatever withPicker says.
void TQueryBuilderForm::showList(bool show, bool withPicker)
{
    cbValueList->setVisible(show);
    cbValueList->setFixedWidth(show && withPicker ? kNarrow : kWide);
    cbValueDateTime->setVisible(show && withPicker);
}

void TQueryBuilderForm::refillValues(const QList<int> &lines)
{
    cbValueList->clear();
    for (int line : lines)
        addLineEntry(cbValueList, FormMain ? FormMain->usrImageList : nullptr, line);
    // A combo selects the first item added to it when it was empty. Back to -1, so that no value
    // counts as chosen until the user picks one.
    cbValueList->setCurrentIndex(-1);
}

// Hides what the previous variable used, then sets up operators and value controls by type.
// Without a current variable it changes nothing. An unknown type leaves the operator list empty.
void TQueryBuilderForm::cbVariableSelect()
{
    const int v = cbVariable->currentIndex();
    if (v < 0)
        return;
    cbValueTree->setVisible(false);
    sbValueTreeShow->setVisible(false);
    lvValueTreeShow->setVisible(false);
    ValueKind = 0;
    cbOperator->setVisible(true);
    cbOperator->setCurrentIndex(-1);

    const QString data = cbVariable->itemData(v).toString();
    // The type is what follows the first bar: "x|time" gives "time". Data without a bar gives an
    // empty type, which matches no branch.
    const int bar = data.indexOf(u'|');
    const QString type = bar < 0 ? QString() : data.mid(bar + 1);

    const QSignalBlocker block(cbOperator);
    cbOperator->clear();
    // The order of the lines matters, because operators are stored and compared by their position
    // in the combo.
    auto operators = [this](std::initializer_list<int> lines) {
        for (int line : lines)
            addLineEntry(cbOperator, ImageList, line);
    };
    auto editBox = [this] {
        cbValueEdit->setVisible(true);
        cbValueEdit->clear();
        showList(false, false);
    };
    if (type == QLatin1String("string")) {
        operators({1003, 1004, 1005, 1006});
        editBox();
    } else if (type == QLatin1String("integer") || type == QLatin1String("double")) {
        operators({1012, 1013, 1014, 1015, 1016, 1017});
        editBox();
    } else if (type == QLatin1String("variable")) {
        // This type takes neither operator nor value. The operator list stays empty with index -1,
        // which the editor passes on as "no operator".
        cbOperator->setVisible(false);
        cbValueEdit->setVisible(false);
        showList(false, false);
    } else if (type == QLatin1String("time")) {
        ValueKind = 1;
        // The first two operators need no value; those from position 2 on do. cbOperatorSelect
        // relies on this order, here and for dates. The value list is filled now but stays hidden,
        // because operator 0 is selected at the end.
        operators({1018, 1019, 1012, 1013, 1014, 1015, 1016, 1017});
        refillValues({1020, 1021});
        showList(false, false);
        cbValueDateTime->setDisplayFormat(QStringLiteral("HH:mm"));
        cbValueEdit->setVisible(false);
        cbValueEdit->clear();
    } else if (type == QLatin1String("date")) {
        ValueKind = 2;
        operators({1022, 1023, 1012, 1013, 1014, 1015, 1016, 1017});
        refillValues({1024, 1025, 1026, 1027, 1028});
        showList(false, false);
        cbValueDateTime->setDisplayFormat(LocaleProvider::shortDateFormat());
        cbValueEdit->setVisible(false);
        cbValueEdit->clear();
    } else if (type.startsWith(QLatin1String("type"))) {
        operators({1012, 1013});
        cbValueList->clear();
        // The catalog number is the sixth character: "type|3" gives 3, the priorities. A shorter
        // text or a character that is no digit finds no catalog and leaves the value list empty.
        const int n = type.size() > 5 ? type.at(5).digitValue() : -1;
        if (const QComboBox *source = CatalogCombo(n))
            for (int i = 0; i < source->count(); ++i) {
                // Copied in the same order as in the main window, so a position in this list is
                // also a position in the catalog.
                cbValueList->addItem(source->itemIcon(i), source->itemText(i), source->itemData(i));
                cbValueList->setItemData(i, source->itemData(i, ItemData::ImageIndexRole), ItemData::ImageIndexRole);
            }
        // Unlike times and dates, a catalog value starts on its first entry, so there is a value
        // even if the user does not touch the list.
        cbValueList->setCurrentIndex(cbValueList->count() > 0 ? 0 : -1);
        showList(true, false);
        cbValueEdit->setVisible(false);
        cbValueEdit->clear();
    } else if (type == QLatin1String("fpath") || type == QLatin1String("tfid")) {
        ValueKind = 3;
        operators(type == QLatin1String("fpath") ? std::initializer_list<int>{1029, 1030}
                                                 : std::initializer_list<int>{1031, 1032});
        // Null when the tree is empty; cbValueTreeChange then blanks the display row.
        QTreeWidgetItem *first = cbValueTree->topLevelItem(0);
        {
            // Blocked so that the folder is taken over once, by the direct call below, which also
            // keeps the tree hidden.
            const QSignalBlocker blockTree(cbValueTree);
            cbValueTree->setCurrentItem(first);
        }
        cbValueEdit->setVisible(false);
        showList(false, false);
        lvValueTreeShow->setVisible(true);
        sbValueTreeShow->setVisible(true);
        cbValueTreeChange(first);
        cbValueEdit->clear();
    }
    if (cbOperator->count() > 0)
        cbOperator->setCurrentIndex(0);
}

void TQueryBuilderForm::cbOperatorSelect()
{
    const int op = cbOperator->currentIndex();
    if (op < 0 || (ValueKind != 1 && ValueKind != 2))
        return;
    // Position 2 and up compare with a value, so the list appears with nothing chosen, and the
    // picker waits for an entry. Switching between two such operators also drops the value chosen
    // before.
    if (op >= 2) {
        cbValueList->setCurrentIndex(-1);
        showList(true, false);
    } else {
        showList(false, false);
    }
}

void TQueryBuilderForm::cbValueListSelect()
{
    const int entry = cbValueList->currentIndex();
    if (entry < 0 || (ValueKind != 1 && ValueKind != 2))
        return;
    if (cbOperator->currentIndex() < 2) {
        showList(false, false);
        return;
    }
    // A time shows the picker for every entry but the first; a date shows it only from the fifth.
    // Entry 1 therefore opens it for a time but not for a date.
    const bool picker = ValueKind == 1 ? entry != 0 : entry >= 4;
    showList(true, picker);
}

// Copies the node's name, picture and data to the display row. It runs from the tree's signals and
// also directly, when a variable is chosen or a stored condition is preset.
void TQueryBuilderForm::cbValueTreeChange(QTreeWidgetItem *node)
{
    QTreeWidgetItem *row = lvValueTreeShow->topLevelItem(0);
    if (!row)
        return;
    if (!node) {
        // No folder to offer: the row stays empty, and OK gives no folder item.
        row->setText(0, QString());
        row->setText(1, QString());
        row->setText(2, QString());
        row->setIcon(0, QIcon());
        return;
    }
    row->setText(0, node->text(0));
    row->setIcon(0, node->icon(0));
    row->setData(0, ItemData::ImageIndexRole, ItemData::imageIndex(node));
    const QString data = ItemData::data(node);
    // The node's data holds the id in its first 20 characters and the path after them: 32
    // characters give an id of 20 and a path of 12.
    row->setText(1, data.left(20));
    row->setText(2, data.mid(20));
    // Picking a folder closes the tree; the button beside the display row opens it again.
    cbValueTree->setVisible(false);
}

void TQueryBuilderForm::sbValueTreeShowClick()
{
    cbValueTree->setVisible(true);
}
