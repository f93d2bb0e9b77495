/*
 * Shows attribute rows in a flat tree view and edits them through widgets the delegate builds on
 * demand. An edit starts in the view's edit(), which clears EditSpec and lets the Editing handler
 * fill or refuse it; the delegate then builds, fills and reads its widget from that shared spec,
 * so the spec must stay unchanged while an editor is open. A finished edit leaves through the
 * Edited handler as row number and text. The delegate does not write to the model itself, so a new
 * text appears in the list only when setText is called.
 */
#include "AttrListView.h"

#include "AttrEditText.h"
#include "DateTimePattern.h"
#include "ImageList.h"
#include "LocaleProvider.h"

#include <limits>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStringListModel>

namespace {
constexpr int kRowIdRole = Qt::UserRole;
// The editor widget carries its row number under this property, so commit() can name the row
// without a model index.
const char *const kRowProperty = "attrRow";

// A row whose text[4] is "12" is a heading: paint() then takes its caption from text[1] and its
// indent level from text[5].
bool isHeading(const TAttrListRow &r) { return r.text[4] == QLatin1String("12"); }
} // namespace

// ---- model ----

int TAttrListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int TAttrListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant TAttrListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    const TAttrListRow &r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return r.text[index.column()];
    case Qt::DecorationRole: {
        // Column 0 shows icon, column 1 shows subIcon and the other columns get -1, which means no
        // picture.
        const int image = index.column() == 0 ? r.icon : index.column() == 1 ? r.subIcon : -1;
        if (image >= 0 && Images)
            return Images->icon(image);
        return {};
    }
    case kRowIdRole:
        return r.attrid;
    default:
        return {};
    }
}

QVariant TAttrListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumns)
        return m_headers[section];
    return QAbstractTableModel::headerData(section, o, role);
}

// Captions are kept in the model because the base class stores none; anything but a horizontal
// display text of an existing column is refused with false.
bool TAttrListModel::setHeaderData(int section, Qt::Orientation o, const QVariant &value, int role)
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns)
        return false;
    m_headers[section] = value.toString();
    emit headerDataChanged(o, section, section);
    return true;
}

// Only column 0 is editable, which is why the view's edit() moves a request made in another column
// to column 0.
Qt::ItemFlags TAttrListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == 0)
        f |= Qt::ItemIsEditable;
    return f;
}

void TAttrListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// Returns the number of the new row, which is the row count from before the insertion, so the
// first row gets 0.
int TAttrListModel::append(const TAttrListRow &row)
{
    const int n = int(m_rows.size());
    beginInsertRows(QModelIndex(), n, n);
    m_rows.push_back(row);
    endInsertRows();
    return n;
}

// A row or column out of range is ignored. An editor already open on the row keeps its content,
// since setEditorData fills it only once.
void TAttrListModel::setText(int r, int column, const QString &text)
{
    if (r < 0 || size_t(r) >= m_rows.size() || column < 0 || column >= kColumns)
        return;
    m_rows[size_t(r)].text[column] = text;
    emit dataChanged(index(r, column), index(r, column));
}

void TAttrListModel::setIcons(int r, int icon, int subIcon)
{
    if (r < 0 || size_t(r) >= m_rows.size())
        return;
    m_rows[size_t(r)].icon = icon;
    m_rows[size_t(r)].subIcon = subIcon;
    // The whole row is repainted, not just columns 0 and 1, because a heading draws its subIcon in
    // whichever column the user has moved to the front.
    emit dataChanged(index(r, 0), index(r, kColumns - 1));
}

// ---- view ----

TAttrListView::TAttrListView(QWidget *parent, const char *name, TImageList *images)
    : QTreeView(parent), Model(new TAttrListModel(this)), m_header{Model}
{
    setObjectName(QLatin1String(name));
    Model->Images = images;
    setModel(Model);
    setItemDelegate(new TAttrItemDelegate(this));
    setRootIsDecorated(false);
    // Lets the tree measure one row and use that height for all, which keeps long lists quick;
    // every row must therefore be equally high.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(true);
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would hang on the old one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &) {
                // A selection that is merely cleared does not reach RowSelected, so the handler is
                // told of newly selected rows only.
                if (!selected.isEmpty() && RowSelected)
                    RowSelected(selected.indexes().first().row());
            });
}

int TAttrListView::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Selecting a row that was not selected also fires RowSelected through the selection model, just
// as a click does.
void TAttrListView::selectRow(int r)
{
    if (r < 0 || r >= rowCount())
        return;
    const QModelIndex i = Model->index(r, 0);
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(i, QAbstractItemView::EnsureVisible);
}

// AllEditTriggers gets past the trigger check in edit(), so an edit can be started from code
// whatever the view's triggers are; the Editing handler can still refuse it.
bool TAttrListView::editRow(int r)
{
    if (r < 0 || r >= rowCount())
        return false;
    return edit(Model->index(r, 0), QAbstractItemView::AllEditTriggers, nullptr);
}

// A width of 0 or less hides the column, and a positive one shows it again: 0 hides it, a later
// 120 brings it back 120 pixels wide.
void TAttrListView::setColumnWidthOrHide(int column, int width)
{
    setColumnHidden(column, width <= 0);
    if (width > 0)
        setColumnWidth(column, width);
}

// One indent level is four spaces wide in the view's font, so headings scale with it.
int TAttrListView::indentWidth() const { return fontMetrics().horizontalAdvance(QStringLiteral("    ")); }

bool TAttrListView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Requests that the view's triggers do not cover go to the base class without asking the
    // Editing handler; mouse and key events pass through here even when they start no edit.
    if (!index.isValid() || (trigger != QAbstractItemView::AllEditTriggers && !(editTriggers() & trigger)))
        return QTreeView::edit(index, trigger, event);
    // Returning before EditSpec is reset matters: the open editor still reads that spec when it
    // commits or loses focus.
    if (state() == QAbstractItemView::EditingState)
        return false;
    bool allow = true;
    // Starts from a fresh spec so that nothing of the previously edited row remains where the
    // handler sets only some fields.
    EditSpec = TAttrEditSpec();
    if (Editing)
        Editing(index.row(), allow);
    if (!allow)
        return false;
    // The edit is always opened on column 0, whichever column was clicked, and AllEditTriggers
    // opens it at once instead of after the double-click delay of a click on a selected row.
    return QTreeView::edit(Model->index(index.row(), 0), QAbstractItemView::AllEditTriggers, event);
}

// The KeyDown handler sees the key first; when it returns true the tree does not, so its own
// navigation for that key is skipped.
void TAttrListView::keyPressEvent(QKeyEvent *e)
{
    if (KeyDown && KeyDown(e->key(), e->modifiers())) {
        e->accept();
        return;
    }
    QTreeView::keyPressEvent(e);
}

// The handler runs after the base class has laid out the view, so it can work with the new
// viewport size.
void TAttrListView::resizeEvent(QResizeEvent *e)
{
    QTreeView::resizeEvent(e);
    if (Resized)
        Resized();
}

void TAttrListView::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTreeView::mouseDoubleClickEvent(e);
    if (DoubleClicked && indexAt(e->position().toPoint()).isValid())
        DoubleClicked();
}

// ---- delegate ----

TAttrItemDelegate::TAttrItemDelegate(TAttrListView *view) : QStyledItemDelegate(view), m_view(view) {}

void TAttrItemDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TAttrListRow &r = m_view->Model->row(index.row());
    const bool selected = option.state & QStyle::State_Selected;
    // paint() runs once per cell: each cell of a heading fills its own part of the band, and only
    // the cell shown first draws icon and caption.
    if (isHeading(r)) {
        // A band across the row with the type's icon and name, indented by the heading's format.
        p->save();
        p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.button());
        const int x0 = m_view->visualRect(m_view->Model->index(index.row(), 0)).left();
        // Columns can be moved, so the band's start is the smaller left edge of columns 0 and 1.
        const int left = qMin(x0, m_view->visualRect(m_view->Model->index(index.row(), 1)).left());
        if (m_view->header()->visualIndex(index.column()) == 0) {
            p->setClipRect(m_view->viewport()->rect().intersected(QRect(0, option.rect.top(), m_view->viewport()->width(), option.rect.height())));
            // A start scrolled off to the left counts as 0. With left at 0, level "2" and an
            // indent width of 16, x is 32, the icon starts at 33 and the caption at 50. A level
            // that is not a number gives 0.
            const int x = qMax(left, 0) + r.text[5].toInt() * m_view->indentWidth();
            if (r.subIcon >= 0 && m_view->Model->Images)
                m_view->Model->Images->icon(r.subIcon).paint(p, QRect(x + 1, option.rect.top(), 16, 16));
            QFont f = option.font;
            f.setBold(true);
            p->setFont(f);
            p->setPen(selected ? Qt::white : Qt::black);
            p->drawText(QRect(x + 18, option.rect.top(), m_view->viewport()->width(), option.rect.height()),
                        Qt::AlignVCenter | Qt::AlignLeft, r.text[1]);
        }
        p->restore();
        return;
    }
    // Columns 1 to 3 get the button colour to set them apart from the editable column 0; a
    // selected row is left to the base class's highlight.
    if (!selected && index.column() >= 1 && index.column() <= 3)
        p->fillRect(option.rect, option.palette.button());
    QStyledItemDelegate::paint(p, option, index);
}

// The kind of widget comes from EditSpec, not from the cell, so the Editing handler decides it for
// each edit.
QWidget *TAttrItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const TAttrEditSpec &s = m_view->EditSpec;
    QWidget *w = nullptr;
    switch (s.editor) {
    case TAttrEditSpec::Plain:
    case TAttrEditSpec::Mask:
    case TAttrEditSpec::Memo: {
        auto *e = new QLineEdit(parent);
        e->setObjectName(s.editor == TAttrEditSpec::Mask ? QStringLiteral("AttributeMaskEdit")
                                                         : QStringLiteral("AttributeCaptionEdit"));
        // QLineEdit stops at 32767 characters unless its limit is raised; with an input mask the
        // mask itself sets the length.
        if (s.editor == TAttrEditSpec::Mask)
            e->setInputMask(s.mask);
        else
            e->setMaxLength(std::numeric_limits<int>::max()); // the column's limit is checked on the write
        w = e;
        break;
    }
    case TAttrEditSpec::Integer:
    case TAttrEditSpec::Number: {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("AttributeLMDMaskEdit"));
        // For these two kinds the spec's mask is a regular expression, not a Qt input mask. The
        // validator belongs to the editor and goes with it.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(s.mask), e));
        w = e;
        break;
    }
    case TAttrEditSpec::Combo: {
        auto *c = new QComboBox(parent);
        c->setObjectName(QStringLiteral("AttributeComboBox"));
        fillCombo(c, s.items);
        // activated comes only from the user's choice, so selecting the initial item in
        // setEditorData does not commit.
        connect(c, &QComboBox::activated, this, [this, c](int) { const_cast<TAttrItemDelegate *>(this)->commit(c); });
        w = c;
        break;
    }
    case TAttrEditSpec::Date:
    case TAttrEditSpec::Time: {
        QDateTimeEdit *e = s.editor == TAttrEditSpec::Date ? static_cast<QDateTimeEdit *>(new QDateEdit(parent))
                                                           : static_cast<QDateTimeEdit *>(new QTimeEdit(parent));
        e->setObjectName(QStringLiteral("AttributeDateTimePicker"));
        e->setDisplayFormat(s.displayFormat);
        // A click on a day in the calendar finishes the edit at once; the date is set first
        // because commit() reads it from the editor.
        if (s.editor == TAttrEditSpec::Date) {
            e->setCalendarPopup(true);
            connect(e->calendarWidget(), &QCalendarWidget::clicked, this,
                    [this, e](QDate d) {
                        e->setDate(d);
                        const_cast<TAttrItemDelegate *>(this)->commit(e);
                    });
        }
        w = e;
        break;
    }
    }
    w->setProperty(kRowProperty, index.row());
    w->installEventFilter(const_cast<TAttrItemDelegate *>(this));
    return w;
}

void TAttrItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Only once, when the editor opens: later model changes do not reach an open editor.
    if (editor->property("attrFilled").toBool())
        return;
    editor->setProperty("attrFilled", true);
    const QString value = index.data(Qt::EditRole).toString();
    if (auto *c = qobject_cast<QComboBox *>(editor)) {
        c->setEditText(value);
        // The match ignores case, so a stored "red" selects an item "Red"; a value missing from
        // the list stays in the field as plain text.
        const int i = c->findText(value, Qt::MatchFixedString);
        if (i >= 0)
            c->setCurrentIndex(i);
        else
            c->setEditText(value);
        return;
    }
    // The start value comes from the spec, so the row's displayed text need not be parsed back
    // into a date.
    if (auto *e = qobject_cast<QDateTimeEdit *>(editor)) {
        e->setDateTime(m_view->EditSpec.initial);
        return;
    }
    if (auto *e = qobject_cast<QLineEdit *>(editor))
        e->setText(value);
}

void TAttrItemDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // Values are committed by commit() through the list's Edited handler, never by the view.
}

// The editor covers the whole cell, including the place of the icon.
void TAttrItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                             const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

void TAttrItemDelegate::fillCombo(QComboBox *combo, const QStringList &items)
{
    // The field accepts typing, but NoInsert keeps Enter from adding the typed text to the list.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // One model over the texts rather than an item object for each: a list of many thousand values opens at once.
    combo->setModel(new QStringListModel(items, combo));
}

// Returns false when there is nothing to write; commit() then closes the editor without calling
// Edited.
bool TAttrItemDelegate::committedText(const TAttrEditSpec &spec, QWidget *editor, QString *text)
{
    switch (spec.editor) {
    // displayText keeps the mask's blank positions, which text() would drop, so the characters
    // stay aligned with the parsed pattern.
    case TAttrEditSpec::Mask:
        *text = AttrEditText::maskText(AttrEditText::parseMask(spec.pattern),
                                       static_cast<QLineEdit *>(editor)->displayText());
        return true;
    case TAttrEditSpec::Plain:
    case TAttrEditSpec::Memo:
    case TAttrEditSpec::Integer:
        *text = static_cast<QLineEdit *>(editor)->text();
        return true;
    case TAttrEditSpec::Number:
        *text = AttrEditText::numberCommitText(spec.format, static_cast<QLineEdit *>(editor)->text());
        return true;
    // The list's own spelling wins: typing "red" with an item "Red" gives "Red". A text not in the
    // list passes only with openList, and an empty one only when the list has an empty item.
    case TAttrEditSpec::Combo: {
        auto *c = static_cast<QComboBox *>(editor);
        const QString typed = c->currentText();
        const int i = c->findText(typed, Qt::MatchFixedString);
        if (i >= 0) {
            *text = c->itemText(i);
            return true;
        }
        if (spec.openList && !typed.isEmpty()) {
            *text = typed;
            return true;
        }
        return false;
    }
    case TAttrEditSpec::Date:
    case TAttrEditSpec::Time:
        return false; // formatted by the main window with the type's pattern
    }
    return false;
}

void TAttrItemDelegate::commit(QWidget *editor)
{
    if (editor->property("attrClosed").toBool())
        return;
    // Closing the editor and moving the focus can send a FocusOut back through eventFilter; this
    // mark stops a second commit or a cancel for the same editor.
    editor->setProperty("attrClosed", true);
    const int row = editor->property(kRowProperty).toInt();
    const TAttrEditSpec spec = m_view->EditSpec;
    QString text;
    bool ok = committedText(spec, editor, &text);
    // Dates and times, for which committedText gives false, become text here with the spec's
    // pattern and count as valid.
    if (auto *e = qobject_cast<QDateTimeEdit *>(editor)) {
        text = DateTimePattern::format(spec.pattern, e->dateTime());
        ok = true;
    }
    // The row and text have been copied by now, so nothing below needs the editor. Edited comes
    // last, when the editor is closed and the list has the focus, so its handler may change the
    // rows.
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    m_view->setFocus();
    if (ok && m_view->Edited)
        m_view->Edited(row, text);
}

bool TAttrItemDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (!editor)
        return false;
    // Shares the attrClosed mark with commit(), so whichever comes first ends the edit and the
    // other does nothing.
    auto cancel = [&] {
        if (editor->property("attrClosed").toBool())
            return;
        editor->setProperty("attrClosed", true);
        emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        m_view->setFocus();
    };
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        switch (k->key()) {
        case Qt::Key_Escape:
            cancel();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            commit(editor);
            return true;
        // Tab leaves the edit without a write; taking the key here also keeps the base delegate
        // from moving on to another cell.
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            cancel();
            return true;
        default:
            return false;
        }
    }
    // Opening a popup, such as the combo's list, or switching to another window is not the end of
    // an edit, so the editor stays open.
    if (event->type() == QEvent::FocusOut) {
        auto *f = static_cast<QFocusEvent *>(event);
        if (f->reason() == Qt::PopupFocusReason || f->reason() == Qt::ActiveWindowFocusReason)
            return false;
        // Focus that moves to a part of the editor itself, such as a combo's text field, does not
        // end the edit either.
        QWidget *now = QApplication::focusWidget();
        if (now && (now == editor || editor->isAncestorOf(now)))
            return false;
        // The list's own caption editor keeps what was typed; the others are left without a write.
        if (m_view->EditSpec.editor == TAttrEditSpec::Plain)
            commit(editor);
        else
            cancel();
        // The event is passed on even after the edit has ended, so the widget still does its own
        // focus handling.
        return false;
    }
    return false;
}
