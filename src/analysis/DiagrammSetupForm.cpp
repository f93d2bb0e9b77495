/*
 * Puts a set of choices on screen, takes them from two files and hands them to the report view.
 * The constructor builds the controls with default rows and no radio button checked; LoadSettings
 * then fills them from the files, and Button1Click carries the choices back into the report view's
 * Settings and writes both files. Until then a changed choice lives in the controls alone. Radio
 * choices are plain item positions, while table choices are file texts kept as hidden data behind
 * the shown captions.
 */
#include "DiagrammSetupForm.h"

#include "Mainunit.h"
#include "MsgDlg.h"
#include "ProgramDir.h"
#include "ReportViewForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace LinearDiagram;

namespace {

// The first text carries a %1 that Button1Click replaces with the path of the file.
constexpr int kNotWrittenLine = 2592, kCaptionLine = 268;

// Asks the global FormMain, not the dialog's owner, and gives an empty text while there is no main
// form.
QString lang(int n) { return FormMain ? FormMain->Lang(n) : QString(); }
QString parFile() { return ProgramDir::file(QStringLiteral("gvd_par.val")); }
QString valFile() { return ProgramDir::file(QStringLiteral("gvd.val")); }

} // namespace

TDiagrammSetupForm::TDiagrammSetupForm(TFormMain *owner) : QDialog(owner), m_main(owner)
{
    setObjectName(QStringLiteral("DiagrammSetupForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(lang(2559));
    auto *box = new QGroupBox(lang(2560), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    RadioGroup5 = radioGroup("RadioGroup5", 2561, {2562, 2563});
    RadioGroup1 = radioGroup("RadioGroup1", 2564, {2565, 2566});
    RadioGroup2 = radioGroup("RadioGroup2", 2567, {2568, 2569});
    RadioGroup3 = radioGroup("RadioGroup3", 2570, {2571, 2572});
    // The group is hidden, yet its value still takes part: LoadSettings sets it and Button1Click
    // stores it.
    RadioGroup3->setVisible(false);
    RadioGroup4 = new QGroupBox(lang(2573), this);
    RadioGroup4->setObjectName(QStringLiteral("RadioGroup4"));
    ValueListEditor = new QTableWidget(0, 2, RadioGroup4);
    ValueListEditor->setObjectName(QStringLiteral("ValueListEditor"));
    ValueListEditor->setHorizontalHeaderLabels({lang(2574), lang(2575)});
    ValueListEditor->verticalHeader()->setVisible(false);
    ValueListEditor->setColumnWidth(0, 145);
    ValueListEditor->setColumnWidth(1, 258);
    ValueListEditor->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ValueListEditor->setSelectionMode(QAbstractItemView::SingleSelection);
    // 427 pixels wide: both columns and 24 to spare.
    ValueListEditor->setMinimumSize(145 + 258 + 24, 300);
    auto *inner = new QVBoxLayout(RadioGroup4);
    inner->addWidget(ValueListEditor);

    auto *grid = new QVBoxLayout(box);
    auto *radios = new QHBoxLayout;
    for (QGroupBox *g : {RadioGroup5, RadioGroup1, RadioGroup2, RadioGroup3})
        radios->addWidget(g);
    grid->addLayout(radios);
    grid->addWidget(RadioGroup4, 1);

    Button1 = new QPushButton(lang(1395), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(lang(1396), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *top = new QVBoxLayout(this);
    top->addWidget(box, 1);
    top->addLayout(buttons);
    // Needs ValueListEditor in place, so that the table has rows even before LoadSettings is
    // called.
    setRows(defaultValues());
}

// Makes a titled box whose buttons get the ids 0, 1 and so on in the order of the items, so a
// checked id is the item's position and can be stored as the setting itself.
QGroupBox *TDiagrammSetupForm::radioGroup(const char *name, int title, std::initializer_list<int> items)
{
    auto *g = new QGroupBox(lang(title), this);
    g->setObjectName(QLatin1String(name));
    auto *group = new QButtonGroup(g);
    // itemIndex and setItemIndex find the button group by this name; change it in all three places
    // or they see no group.
    group->setObjectName(QStringLiteral("Items"));
    auto *lay = new QVBoxLayout(g);
    int id = 0;
    for (int line : items) {
        auto *b = new QRadioButton(lang(line), g);
        group->addButton(b, id++);
        lay->addWidget(b);
    }
    return g;
}

// Gives -1 both for a missing group and for a group with nothing checked.
int TDiagrammSetupForm::itemIndex(QGroupBox *g) const
{
    auto *group = g ? g->findChild<QButtonGroup *>(QStringLiteral("Items")) : nullptr;
    return group ? group->checkedId() : -1;
}

// An index without a button, such as 2 in a group of two, clears the choice instead of being
// ignored.
void TDiagrammSetupForm::setItemIndex(QGroupBox *g, int index)
{
    auto *group = g ? g->findChild<QButtonGroup *>(QStringLiteral("Items")) : nullptr;
    if (!group)
        return;
    if (QAbstractButton *b = group->button(index)) {
        b->setChecked(true);
        return;
    }
    // No item chosen.
    group->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted for
    // this loop and set again after it.
    for (QAbstractButton *b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

void TDiagrammSetupForm::setRows(const std::vector<TValueRow> &rows)
{
    // Going through zero rows drops the old items and combo boxes, so a second load starts from an
    // empty table.
    ValueListEditor->setRowCount(0);
    ValueListEditor->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        // Column specs are numbered from 1 and table rows from 0.
        const TColumnSpec &spec = columnSpec(r + 1);
        auto *key = new QTableWidgetItem(lang(spec.keyLine));
        // The cell shows a caption, while the key itself travels as hidden data; rows() reads it
        // back, so the file does not depend on the caption's wording.
        key->setData(Qt::UserRole, rows[size_t(r)].key);
        key->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        ValueListEditor->setItem(r, 0, key);
        auto *pick = new QComboBox(ValueListEditor);
        pick->setObjectName(QStringLiteral("Pick%1").arg(r + 1));
        // The caption and the file text of a choice share one position in pickLines and pick, so
        // both lists must run in the same order.
        for (int i = 0; i < spec.pick.size(); ++i)
            pick->addItem(lang(spec.pickLines[i]), spec.pick[i]);
        const int at = int(spec.pick.indexOf(rows[size_t(r)].value));
        if (at >= 0) {
            pick->setCurrentIndex(at);
        } else {
            // A stored text the pick list does not hold shows until another is picked.
            pick->addItem(rows[size_t(r)].value, rows[size_t(r)].value);
            pick->setCurrentIndex(pick->count() - 1);
        }
        ValueListEditor->setCellWidget(r, 1, pick);
    }
}

// Collects the hidden keys and file texts, not the captions. A missing cell or combo box gives an
// empty text, so the row count stays that of the table.
std::vector<TValueRow> TDiagrammSetupForm::rows() const
{
    std::vector<TValueRow> out;
    for (int r = 0; r < ValueListEditor->rowCount(); ++r) {
        const QTableWidgetItem *key = ValueListEditor->item(r, 0);
        const auto *pick = qobject_cast<QComboBox *>(ValueListEditor->cellWidget(r, 1));
        out.push_back({key ? key->data(Qt::UserRole).toString() : QString(),
                       pick ? pick->currentData().toString() : QString()});
    }
    return out;
}

// Row 1 is table row 0; a row without a combo box is passed over.
void TDiagrammSetupForm::choose(int row, int position)
{
    if (auto *pick = qobject_cast<QComboBox *>(ValueListEditor->cellWidget(row - 1, 1)))
        pick->setCurrentIndex(position);
}

void TDiagrammSetupForm::LoadSettings()
{
    TReportViewForm &view = m_main->ReportView();
    view.SaveImagePending = false;
    TReportSettings &s = view.Settings;
    bool complete = true;
    // Only a file that was read but is incomplete leaves a trace line; when readPar returns false
    // the dialog goes on with what the settings hold.
    if (readPar(parFile(), s, &complete) && !complete)
        m_main->WriteTrace(QStringLiteral("Linear diagram: ") + parFile() +
                           QStringLiteral(" is short or holds a line that is not a setting; the rest kept its values"));
    setItemIndex(RadioGroup5, s.ReportScope);
    setItemIndex(RadioGroup1, s.ReportScaling);
    setItemIndex(RadioGroup2, s.ColumnWidthMode);
    setItemIndex(RadioGroup3, s.RowTextMode);
    // What readValues leaves here replaces the constructor's default rows.
    std::vector<TValueRow> values;
    if (readValues(valFile(), values, &complete) && !complete)
        m_main->WriteTrace(QStringLiteral("Linear diagram: ") + valFile() +
                           QStringLiteral(" lacks some columns; they are not shown"));
    setRows(values);
    // Must follow setRows, since the formats are taken from the combo boxes.
    ApplyColumnFormats();
}

void TDiagrammSetupForm::ApplyColumnFormats() { applyColumnFormats(rows(), m_main->ReportView().Settings); }

void TDiagrammSetupForm::Button1Click()
{
    TReportSettings &s = m_main->ReportView().Settings;
    // The two arrays are paired by position: fields[0] belongs to groups[0], that is ReportScope
    // to RadioGroup5. Reorder them together.
    int *fields[4] = {&s.ReportScope, &s.ReportScaling, &s.ColumnWidthMode, &s.RowTextMode};
    QGroupBox *groups[4] = {RadioGroup5, RadioGroup1, RadioGroup2, RadioGroup3};
    // A group with nothing checked leaves its setting as it was, so -1 is not stored from here.
    for (int i = 0; i < 4; ++i)
        if (itemIndex(groups[i]) >= 0)
            *fields[i] = itemIndex(groups[i]);
    struct Written {
        QString path, error;
        bool ok = false;
    } files[2] = {{parFile(), {}, false}, {valFile(), {}, false}};
    // Both files are tried before anything is reported, so a failure of the first does not keep
    // the second from being written.
    files[0].ok = writePar(files[0].path, s, &files[0].error);
    files[1].ok = writeValues(files[1].path, rows(), &files[1].error);
    for (const Written &f : files)
        if (!f.ok) {
            m_main->WriteTrace(QStringLiteral("Linear diagram: cannot write ") + f.path + QStringLiteral(": ") + f.error);
            MsgDlg::show(lang(kNotWrittenLine).replace(QLatin1String("%1"), f.path) + u'\n' + f.error,
                         lang(kCaptionLine), MsgDlg::Ok, MsgDlg::Warning);
        }
    // Reached after a failed write too: the choices still take effect in the report view and the
    // dialog closes as accepted.
    ApplyColumnFormats();
    accept();
}
