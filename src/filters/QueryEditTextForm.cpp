/*
 * Edits a filter expression that is held as one string, QueryItems, to which the rows of the list
 * correspond. Each editing command changes that string through the functions of the QueryItems
 * namespace, then RefreshQuery rebuilds the rows, the text, the errors and the state of OK from
 * it, and the selection is set again. Adding and changing go through the builder dialog: it is
 * reset, preset from the row's hidden state when a row is changed, shown, and read after OK.
 * LoadQuery must run before the dialog is shown, because it fills the builder's lists and the
 * folder tree that the descriptions depend on.
 */
#include "QueryEditTextForm.h"

#include "Glyphs.h"
#include "ImageList.h"
#include "ItemData.h"
#include "LocaleProvider.h"
#include "Mainunit.h"
#include "MsgDlg.h"
#include "QueryBuilderForm.h"
#include "QueryItems.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString lang(int n)
{
    return FormMain ? FormMain->Lang(n) : QString();
}

// Draws the description of a row indented by the number of brackets open before it.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o(option);
        // 16 pixels for each open bracket, so two open brackets move the text by 32. A negative
        // count, as more closing than opening brackets could give, is drawn without indent.
        if (index.column() == 0)
            o.rect.setLeft(o.rect.left() + 16 * std::max(0, index.data(TQueryEditTextForm::IndentRole).toInt()));
        QStyledItemDelegate::paint(painter, o, index);
    }
};

// Every node of a tree in order, the children after their parent.
QList<QTreeWidgetItem *> allNodes(const QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> out;
    // A std::function, since a plain lambda cannot call itself by name. The position in the result
    // is the number by which a folder condition refers to its node, so describing and presetting
    // must both use this walk.
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *n) {
        out << n;
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i));
    return out;
}

// Entry i of the result is item i of the combo. A null combo gives an empty list, and an item
// without an image number gets -1.
QList<QueryItems::TCatalogEntry> catalogEntries(const QComboBox *combo)
{
    QList<QueryItems::TCatalogEntry> out;
    if (!combo)
        return out;
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant image = combo->itemData(i, ItemData::ImageIndexRole);
        out << QueryItems::TCatalogEntry{combo->itemText(i), combo->itemData(i, ItemData::DataRole).toString(),
                                         image.isValid() ? image.toInt() : -1};
    }
    return out;
}

} // namespace

// The builder is used but not owned here, and it may be null: expressions can then be shown,
// reordered and deleted, but not added to or changed.
TQueryEditTextForm::TQueryEditTextForm(QWidget *owner, TQueryBuilderForm *builder) : QDialog(owner), Builder(builder)
{
    setObjectName(QStringLiteral("QueryEditTextForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(lang(1174));

    GroupBox3 = new QGroupBox(lang(1176), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    ToolBar1 = new QToolBar(GroupBox3);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(16, 16));
    auto action = [this](const char *name, const char *glyph, int hint) {
        auto *a = new QAction(Glyphs::glyph(QLatin1String(glyph)), lang(hint), this);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(lang(hint));
        return a;
    };
    tbAddItem = action("tbAddItem", "list-add", 1179);
    tbEditItem = action("tbEditItem", "document-edit", 1183);
    tbDelItem = action("tbDelItem", "list-remove", 1181);
    tbDelAllItems = action("tbDelAllItems", "edit-clear", 1180);
    tbUpItem = action("tbUpItem", "go-up", 1185);
    tbDnItem = action("tbDnItem", "go-down", 1182);
    tbShowJoinOperatorName = action("tbShowJoinOperatorName", "view-list", 1184);
    tbShowJoinOperatorName->setCheckable(true);
    ToolBar1->addAction(tbAddItem);
    ToolBar1->addAction(tbEditItem);
    ToolBar1->addAction(tbDelItem);
    ToolBar1->addSeparator();
    ToolBar1->addAction(tbDelAllItems);
    ToolBar1->addSeparator();
    ToolBar1->addAction(tbUpItem);
    ToolBar1->addAction(tbDnItem);
    ToolBar1->addSeparator();
    ToolBar1->addAction(tbShowJoinOperatorName);

    lvQuery = new QTreeWidget(GroupBox3);
    lvQuery->setObjectName(QStringLiteral("lvQuery"));
    // Columns 2 and 3 are hidden. They keep the row's kind as a number and its state, from which
    // presetBuilder restores the choices.
    lvQuery->setColumnCount(4);
    lvQuery->setHeaderLabels({lang(1177), lang(1178), QString(), QString()});
    lvQuery->setColumnHidden(2, true);
    lvQuery->setColumnHidden(3, true);
    lvQuery->setColumnWidth(1, 200);
    lvQuery->setRootIsDecorated(false);
    lvQuery->setSelectionMode(QAbstractItemView::SingleSelection);
    lvQuery->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvQuery->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvQuery->header()->setSectionsClickable(false);
    lvQuery->setItemDelegate(new IndentDelegate(lvQuery));
    lvQuery->setMinimumSize(560, 240);
    // The filter sits on the viewport because its width, not that of the whole widget, is what the
    // columns have to fill.
    lvQuery->viewport()->installEventFilter(this);
    auto *listLay = new QVBoxLayout(GroupBox3);
    listLay->addWidget(ToolBar1);
    listLay->addWidget(lvQuery);

    GroupBox1 = new QGroupBox(lang(1175), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    reQueryText = new QTextEdit(GroupBox1);
    reQueryText->setObjectName(QStringLiteral("reQueryText"));
    reQueryText->setReadOnly(true);
    reQueryText->setAcceptRichText(false);
    reQueryText->setFixedHeight(60);
    (new QVBoxLayout(GroupBox1))->addWidget(reQueryText);

    GroupBox2 = new QGroupBox(lang(1191), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    lbErrors = new QListWidget(GroupBox2);
    lbErrors->setObjectName(QStringLiteral("lbErrors"));
    lbErrors->setFixedHeight(80);
    (new QVBoxLayout(GroupBox2))->addWidget(lbErrors);

    bOk = new QPushButton(lang(1186), this);
    bOk->setObjectName(QStringLiteral("bOk"));
    bOk->setDefault(true);
    bCancel = new QPushButton(lang(1187), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bOk);
    buttons->addWidget(bCancel);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(GroupBox3);
    lay->addWidget(GroupBox1);
    lay->addWidget(GroupBox2);
    lay->addLayout(buttons);
    lay->setSizeConstraint(QLayout::SetFixedSize);

    connect(bOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The same method serves both commands: tag 0 adds, tag 1 changes the selected row.
    connect(tbAddItem, &QAction::triggered, this, [this] { tbAddItemClick(0); });
    connect(tbEditItem, &QAction::triggered, this, [this] { tbAddItemClick(1); });
    connect(tbDelItem, &QAction::triggered, this, [this] { tbDelItemClick(); });
    connect(tbDelAllItems, &QAction::triggered, this, [this] { tbDelAllItemsClick(); });
    connect(tbUpItem, &QAction::triggered, this, [this] { tbUpItemClick(); });
    connect(tbDnItem, &QAction::triggered, this, [this] { tbDnItemClick(); });
    connect(tbShowJoinOperatorName, &QAction::triggered, this, [this] { tbShowJoinOperatorNameClick(); });
    connect(lvQuery, &QTreeWidget::itemSelectionChanged, this, [this] {
        // value(0) gives null for an empty selection, where first() would not be allowed.
        const QList<QTreeWidgetItem *> rows = lvQuery->selectedItems();
        lvQuerySelectItem(rows.value(0), !rows.isEmpty());
    });
    // Needs every widget above, so it comes last. With no expression loaded yet it shows the empty
    // state.
    RefreshQuery();
}

bool TQueryEditTextForm::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: it goes on to the base class, so the view still handles its own
    // resize.
    if (watched == lvQuery->viewport() && event->type() == QEvent::Resize)
        lvQueryResize();
    return QDialog::eventFilter(watched, event);
}

// Prepares the dialog for one group and one expression. The tree and the lists are filled first,
// because the closing RefreshQuery describes the rows with them.
void TQueryEditTextForm::LoadQuery(int objGr, const QString &text)
{
    ObjGr = objGr;
    if (Builder) {
        Builder->SetObjGr(objGr);
        if (FormMain)
            FormMain->LoadTFTreeForQueryBuilder(Builder->cbValueTree);
    }
    // Both lists run parallel to the builder's combos: the number of a variable or join operator
    // in a row's state is an index into either. They have to be filled in the same loop order.
    VariableLines.clear();
    JoinLines.clear();
    if (Builder) {
        const QSignalBlocker blockVariables(Builder->cbVariable);
        const QSignalBlocker blockJoins(Builder->cbJoinOperator);
        Builder->cbVariable->clear();
        for (int line : QueryItems::variableLineNumbers(objGr)) {
            const QString l = lang(line);
            VariableLines << l;
            const QueryItems::TFields f = QueryItems::fields(l);
            Builder->cbVariable->addItem(Builder->ImageList->icon(f.image), f.caption, f.rest);
            Builder->cbVariable->setItemData(Builder->cbVariable->count() - 1, f.image, ItemData::ImageIndexRole);
        }
        Builder->cbVariable->setCurrentIndex(-1);
        Builder->cbJoinOperator->clear();
        for (int line = QueryItems::kJoinFirst; line < QueryItems::kJoinFirst + 5; ++line) {
            const QString l = lang(line);
            JoinLines << l;
            const QueryItems::TFields f = QueryItems::fields(l);
            Builder->cbJoinOperator->addItem(Builder->ImageList->icon(f.image), f.caption, f.rest);
            Builder->cbJoinOperator->setItemData(Builder->cbJoinOperator->count() - 1, f.image,
                                                 ItemData::ImageIndexRole);
        }
        // Filling selected the first entry, and tbAddItemClick takes any index from 0 up as a
        // choice.
        Builder->cbJoinOperator->setCurrentIndex(-1);
    } else {
        // Without a builder the lines are still needed to describe the rows.
        for (int line : QueryItems::variableLineNumbers(objGr))
            VariableLines << lang(line);
        for (int line = QueryItems::kJoinFirst; line < QueryItems::kJoinFirst + 5; ++line)
            JoinLines << lang(line);
    }
    // After trimming, fewer than three characters count as no expression: "()" has two and gives
    // an empty one. The member and the namespace share a name; before "::" the compiler looks only
    // for namespaces and types, so both uses work.
    QueryItems = text.trimmed().size() < 3 ? QString() : SplitQuery(text);
    RefreshQuery();
}

QString TQueryEditTextForm::SplitQuery(const QString &text)
{
    return QueryItems::splitQuery(text);
}

// Rebuilds everything shown from QueryItems and the current catalogs, folders and status ids. It
// drops the selection, so callers that want a row selected must call selectRow afterwards.
void TQueryEditTextForm::RefreshQuery()
{
    // No row is selected after the rebuild. These come back on through lvQuerySelectItem when one
    // is.
    for (QAction *a : {tbEditItem, tbDelItem, tbUpItem, tbDnItem})
        a->setEnabled(false);
    bOk->setEnabled(false);
    lbErrors->clear();
    reQueryText->setPlainText(QueryItems::stored(QueryItems));
    // Holds until the method returns, so clearing and filling raise no selection signals. It is
    // gone by the time selectRow runs, whose signal is needed to enable the buttons.
    const QSignalBlocker block(lvQuery);
    lvQuery->clear();

    QueryItems::TContext c;
    c.variables = VariableLines;
    c.joins = JoinLines;
    c.lang = [](int n) { return lang(n); };
    c.showJoinNames = tbShowJoinOperatorName->isChecked();
    // Catalog numbers start at 1, as in CatalogCombo, so slot 0 is not filled here.
    for (int n = 1; n <= 6; ++n)
        c.catalogs[size_t(n)] = catalogEntries(TQueryBuilderForm::CatalogCombo(n));
    if (Builder)
        for (QTreeWidgetItem *node : allNodes(Builder->cbValueTree))
            c.folders << QueryItems::TFolderNode{node->text(0), ItemData::data(node)};
    if (FormMain) {
        c.execution = FormMain->StatusExecutionID;
        c.done = FormMain->StatusDoneID;
        c.remitted = FormMain->StatusRemittedID;
        c.cancelled = FormMain->StatusCancelledID;
        c.autoBegin = FormMain->StatusAutoBeginID;
    }
    const QueryItems::TList list = QueryItems::describe(QueryItems, c);
    // An empty expression is a valid result: the list of errors carries a note, yet OK is enabled.
    if (list.empty) {
        lbErrors->addItem(lang(QueryItems::kEmpty));
        bOk->setEnabled(true);
        return;
    }
    for (const QueryItems::TRow &r : list.rows) {
        auto *item = new QTreeWidgetItem(lvQuery, QStringList{r.caption, r.text,
                                                              QString::number(int(r.kind)), r.state});
        // Rows of unknown kind get no picture.
        if (r.kind != QueryItems::TRowKind::Unknown)
            ItemData::setImage(item, Builder ? Builder->ImageList : nullptr, r.image);
        item->setData(0, IndentRole, r.indent);
    }
    lbErrors->addItems(list.errors);
    // One error is enough to keep the expression from being accepted.
    bOk->setEnabled(list.errors.isEmpty());
}

// Gives -1 when no row is selected, which the commands test for.
int TQueryEditTextForm::selectedRow() const
{
    const QList<QTreeWidgetItem *> rows = lvQuery->selectedItems();
    return rows.isEmpty() ? -1 : lvQuery->indexOfTopLevelItem(rows.first());
}

// A row number out of range, such as -1 or any number in an empty list, finds no item and leaves
// nothing selected.
void TQueryEditTextForm::selectRow(int row)
{
    if (QTreeWidgetItem *item = lvQuery->topLevelItem(row)) {
        lvQuery->setCurrentItem(item);
        item->setSelected(true);
    }
}

// The reverse of what tbAddItemClick reads after OK. It expects a builder that is not null and has
// just been reset. Numbers from the row's state are checked against the lists, and one that does
// not fit leaves the builder's own default for that choice.
void TQueryEditTextForm::presetBuilder(QTreeWidgetItem *row)
{
    TQueryBuilderForm *b = Builder;
    const QString kind = row->text(2);
    const QString state = row->text(3);
    // A join operator: the state is just its position in the combo.
    if (kind == QLatin1String("1")) {
        bool ok = false;
        const int j = state.toInt(&ok);
        if (ok && j >= 0 && j < b->cbJoinOperator->count())
            b->cbJoinOperator->setCurrentIndex(j);
        return;
    }
    if (kind != QLatin1String("2"))
        return;
    const QueryItems::TState s = QueryItems::parseState(state);
    // Without a known variable nothing else can be restored, since its type decides the operators
    // and the value control.
    if (s.variable < 0 || s.variable >= b->cbVariable->count())
        return;
    b->cbVariable->setCurrentIndex(s.variable);
    // setCurrentIndex does not raise activated, so the handler is called here. It must come before
    // the operator is set, because it refills that list.
    b->cbVariableSelect();
    if (s.type.isEmpty())
        return;
    if (s.op >= 0 && s.op < b->cbOperator->count())
        b->cbOperator->setCurrentIndex(s.op);
    bool ok = false;
    if (s.type == QLatin1String("string") || s.type == QLatin1String("integer") || s.type == QLatin1String("double")) {
        b->cbValueEdit->setText(s.rest);
    } else if (s.type == QLatin1String("tfid") || s.type == QLatin1String("fpath")) {
        // The stored value is the node's position in the walk over the whole tree, not its id.
        const int n = s.rest.toInt(&ok);
        const QList<QTreeWidgetItem *> nodes = allNodes(b->cbValueTree);
        if (ok && n >= 0 && n < nodes.size()) {
            {
                // Blocked, so that the folder is taken over once, by the direct call that follows.
                const QSignalBlocker block(b->cbValueTree);
                b->cbValueTree->setCurrentItem(nodes[n]);
            }
            b->cbValueTreeChange(nodes[n]);
        }
    } else if (s.type == QLatin1String("time") || s.type == QLatin1String("date")) {
        b->cbOperatorSelect();
        // The first two operators carry no value, so there is nothing more to restore.
        if (s.op <= 1)
            return;
        // The value is an entry number, with a text after the first dash if there is one:
        // "1-08:30" gives entry 1 and 08:30, while "0" gives entry 0 and an empty text.
        const int dash = s.rest.indexOf(u'-');
        const int entry = (dash < 0 ? s.rest : s.rest.left(dash)).toInt(&ok);
        if (!ok || entry < 0 || entry >= b->cbValueList->count())
            return;
        b->cbValueList->setCurrentIndex(entry);
        // Shows the picker if this entry needs one. It reads the operator and the list index, so
        // both have to be set before.
        b->cbValueListSelect();
        const QString value = dash < 0 ? QString() : s.rest.mid(dash + 1);
        // Time and date take a text for just those entries that open the picker. The formats
        // parsed here are fixed and do not depend on how the picker displays the value. A text
        // that cannot be parsed leaves the picker's present value.
        if (s.type == QLatin1String("time") && entry > 0) {
            const QTime t = QTime::fromString(value, QStringLiteral("hh:mm"));
            if (t.isValid())
                b->cbValueDateTime->setTime(t);
        } else if (s.type == QLatin1String("date") && entry == 4) {
            const QDate d = QDate::fromString(value, QStringLiteral("dd.MM.yyyy"));
            if (d.isValid())
                b->cbValueDateTime->setDate(d);
        }
    } else if (s.type == QLatin1String("type")) {
        // A catalog value is stored as its position in the list that cbVariableSelect has just
        // copied.
        const int entry = s.rest.toInt(&ok);
        if (ok && entry >= 0 && entry < b->cbValueList->count())
            b->cbValueList->setCurrentIndex(entry);
    }
}

// One use of the builder can give a join operator, a condition, or both. Tag 1 without a selected
// row works like adding.
void TQueryEditTextForm::tbAddItemClick(int tag)
{
    if (!Builder)
        return;
    TQueryBuilderForm *b = Builder;
    // The builder keeps its choices between uses; without the reset an old one would be read again
    // after OK.
    b->ResetChoices();
    int selected = selectedRow();
    const bool change = tag == 1 && selected >= 0;
    if (change)
        presetBuilder(lvQuery->topLevelItem(selected));
    // Nothing has been changed so far, so a cancel leaves the expression and the selection alone.
    if (MsgDlg::execDialog(b) != QDialog::Accepted)
        return;

    QStringList items;
    // The join operator goes first, so that it stands before the condition when both are chosen.
    if (b->cbJoinOperator->currentIndex() >= 0)
        items << b->cbJoinOperator->currentData().toString();
    if (b->cbVariable->currentIndex() >= 0) {
        QueryItems::TChoice c;
        c.variableData = b->cbVariable->currentData().toString();
        // False for variables that take no operator, whose operator list is empty.
        c.hasOperator = b->cbOperator->currentIndex() >= 0;
        c.operatorIndex = b->cbOperator->currentIndex();
        c.templ = b->cbOperator->currentData().toString();
        c.editText = b->cbValueEdit->text();
        c.valueIndex = b->cbValueList->currentIndex();
        c.valueData = b->cbValueList->currentData().toString();
        const QVariant image = b->cbValueList->currentData(ItemData::ImageIndexRole);
        c.valueImage = image.isValid() ? image.toInt() : -1;
        c.time = b->cbValueDateTime->time();
        c.date = b->cbValueDateTime->date();
        // Columns 1 and 2 are the zero-width ones with the id and path; both are empty when no
        // folder could be offered.
        if (QTreeWidgetItem *folder = b->lvValueTreeShow->topLevelItem(0)) {
            c.folderId = folder->text(1);
            c.folderPath = folder->text(2);
        }
        const QString expression = QueryItems::makeExpression(c, LocaleProvider::locale());
        // No expression came out of the choices, so no item is added. If there is no join operator
        // either, the method ends below without a change.
        if (!expression.isEmpty())
            items << expression;
    }
    if (items.isEmpty())
        return;
    // The first item takes the changed row's place; a second one follows it.
    bool replace = change;
    int row = selected;
    for (const QString &item : items) {
        // The call reports through its last argument where the item went, and the next item is
        // placed after that row. Only the first one may replace: changing row 2 with two items
        // replaces row 2 and then inserts the second as a new row.
        QueryItems = QueryItems::insertRow(QueryItems, selected, item, replace, row);
        selected = row;
        replace = false;
    }
    // The refresh builds new rows, so the selection can only be set after it.
    RefreshQuery();
    selectRow(row);
}

void TQueryEditTextForm::tbDelItemClick()
{
    const int r = selectedRow();
    if (QueryItems.isEmpty() || r < 0)
        return;
    int row = -1;
    // Also reports which row to select next; if it stays -1, nothing is selected.
    QueryItems = QueryItems::deleteRow(QueryItems, r, row);
    RefreshQuery();
    selectRow(row);
}

void TQueryEditTextForm::tbDelAllItemsClick()
{
    // The result is the empty state, which can be confirmed with OK.
    QueryItems.clear();
    RefreshQuery();
}

void TQueryEditTextForm::tbUpItemClick()
{
    const int r = selectedRow();
    // Covers both no selection (-1) and the first row, which cannot go higher.
    if (r <= 0)
        return;
    int row = r;
    QueryItems = QueryItems::moveRow(QueryItems, r, -1, row);
    RefreshQuery();
    selectRow(row);
}

void TQueryEditTextForm::tbDnItemClick()
{
    const int r = selectedRow();
    // The last row cannot go lower. The buttons are enabled for any selected row, so the bounds
    // are kept here and in tbUpItemClick.
    if (r < 0 || r >= lvQuery->topLevelItemCount() - 1)
        return;
    // Starts at the present row and is updated by the move, so the selection follows the moved
    // item.
    int row = r;
    QueryItems = QueryItems::moveRow(QueryItems, r, 1, row);
    RefreshQuery();
    selectRow(row);
}

void TQueryEditTextForm::tbShowJoinOperatorNameClick()
{
    // The button's checked state is read in RefreshQuery; the expression itself does not change.
    RefreshQuery();
}

// Only switches the row commands on. Switching them off is left to RefreshQuery, so an empty
// selection is ignored here.
void TQueryEditTextForm::lvQuerySelectItem(QTreeWidgetItem *row, bool selected)
{
    if (!selected || !row)
        return;
    for (QAction *a : {tbEditItem, tbDelItem, tbUpItem, tbDnItem})
        a->setEnabled(true);
    lvQuery->scrollToItem(row);
}

void TQueryEditTextForm::lvQueryResize()
{
    // The first column takes what the second leaves: a viewport of 560 with a second column of 200
    // gives 360. The lower limit of 0 covers a viewport narrower than the second column.
    lvQuery->setColumnWidth(0, std::max(0, lvQuery->viewport()->width() - lvQuery->columnWidth(1)));
}
