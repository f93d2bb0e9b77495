/*
 * Builds a modeless find or find-and-replace dialog and hands the user's input to whoever listens.
 * The dialog does no searching itself: button clicks emit findRequested or replaceRequested, and
 * the receiver then reads the search text, replacement and options through the getters.
 */
#include "NotesFindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TNotesFindDialog::TNotesFindDialog(QWidget *parent, bool replace, const QStringList &texts) : QDialog(parent)
{
    setObjectName(replace ? QStringLiteral("ReplaceDialogTskNotes") : QStringLiteral("FindDialogTskNotes"));
    setModal(false);
    // Captions are picked by fixed position in both modes, so a find-only caller must still keep
    // slots 2, 6 and 7 in the list. QStringList::value() yields an empty string for a missing
    // index instead of failing.
    setWindowTitle(texts.value(0));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(texts.value(1), this), 0, 0);
    EditFind = new QLineEdit(this);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    grid->addWidget(EditFind, 0, 1);
    int row = 1;
    if (replace) {
        grid->addWidget(new QLabel(texts.value(2), this), row, 0);
        // Created only in replace mode; replaceText() tests this pointer, so it must be null
        // otherwise.
        EditReplace = new QLineEdit(this);
        EditReplace->setObjectName(QStringLiteral("EditReplace"));
        grid->addWidget(EditReplace, row++, 1);
    }
    CheckWholeWord = new QCheckBox(texts.value(3), this);
    CheckWholeWord->setObjectName(QStringLiteral("CheckWholeWord"));
    CheckMatchCase = new QCheckBox(texts.value(4), this);
    CheckMatchCase->setObjectName(QStringLiteral("CheckMatchCase"));
    grid->addWidget(CheckWholeWord, row++, 0, 1, 2);
    grid->addWidget(CheckMatchCase, row++, 0, 1, 2);

    auto *buttons = new QVBoxLayout;
    ButtonFind = new QPushButton(texts.value(5), this);
    ButtonFind->setObjectName(QStringLiteral("ButtonFind"));
    ButtonFind->setDefault(true);
    buttons->addWidget(ButtonFind);
    connect(ButtonFind, &QPushButton::clicked, this, &TNotesFindDialog::findRequested);
    if (replace) {
        ButtonReplace = new QPushButton(texts.value(6), this);
        ButtonReplace->setObjectName(QStringLiteral("ButtonReplace"));
        ButtonReplaceAll = new QPushButton(texts.value(7), this);
        ButtonReplaceAll->setObjectName(QStringLiteral("ButtonReplaceAll"));
        buttons->addWidget(ButtonReplace);
        buttons->addWidget(ButtonReplaceAll);
        connect(ButtonReplace, &QPushButton::clicked, this, [this] {
            // Set before the emit, because a directly connected slot runs inside it and may need
            // to tell one replacement from all.
            m_replaceAll = false;
            emit replaceRequested();
        });
        connect(ButtonReplaceAll, &QPushButton::clicked, this, [this] {
            m_replaceAll = true;
            emit replaceRequested();
        });
    }
    auto *close = new QPushButton(texts.value(8), this);
    close->setObjectName(QStringLiteral("ButtonClose"));
    // Hiding keeps the widgets, so the typed text and ticked options are still there when the
    // dialog is shown again.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    buttons->addWidget(close);
    buttons->addStretch(1);
    // By now row equals the number of rows used, 3 for find and 4 for replace, so the button
    // column spans the full height.
    grid->addLayout(buttons, 0, 2, row, 1);
}

QString TNotesFindDialog::findText() const { return EditFind->text(); }
QString TNotesFindDialog::replaceText() const { return EditReplace ? EditReplace->text() : QString(); }
bool TNotesFindDialog::wholeWord() const { return CheckWholeWord->isChecked(); }
bool TNotesFindDialog::matchCase() const { return CheckMatchCase->isChecked(); }
