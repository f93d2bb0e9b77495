#pragma once
// The linear-diagram settings dialog: which rows, one page or none scaled, how the column widths are found,
// and the display format of every extra column. Its state is kept in gvd_par.val and gvd.val beside the program.
#include "LinearDiagram.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QTableWidget;
class TFormMain;

class TDiagrammSetupForm : public QDialog {
    Q_OBJECT
public:
    explicit TDiagrammSetupForm(TFormMain *owner);

    QGroupBox *RadioGroup5 = nullptr, *RadioGroup1 = nullptr, *RadioGroup2 = nullptr, *RadioGroup3 = nullptr,
              *RadioGroup4 = nullptr;
    QTableWidget *ValueListEditor = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

    // The item index of a radio group (-1 for none).
    int itemIndex(QGroupBox *group) const;
    void setItemIndex(QGroupBox *group, int index);
    // The rows of the value list: key and chosen file text.
    std::vector<LinearDiagram::TValueRow> rows() const;
    // Chooses the pick-list entry of row k (1..15) by its position.
    void choose(int row, int position);

    void LoadSettings();
    void ApplyColumnFormats();
    void Button1Click();

private:
    QGroupBox *radioGroup(const char *name, int title, std::initializer_list<int> items);
    void setRows(const std::vector<LinearDiagram::TValueRow> &rows);
    TFormMain *m_main;
};
