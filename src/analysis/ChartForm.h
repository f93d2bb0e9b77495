#pragma once
// The chart window: a chart definition drawn over its own connection as a pie, bar or line chart, printed
// inside the page margins or saved as a picture.
#include "ChartDefinition.h"

#include <QDialog>
#include <memory>

class QAction;
class QChart;
class QChartView;
class QFileDialog;
class QToolBar;
class TFormMain;
class TMySQLDB;

class TChartForm : public QDialog {
    Q_OBJECT
public:
    explicit TChartForm(TFormMain *owner);
    ~TChartForm() override;

    QToolBar *ToolBar1 = nullptr;
    QAction *ToolButton1 = nullptr, *ToolButton3 = nullptr, *ToolButton4 = nullptr, *ToolButton6 = nullptr;
    QChartView *Chart = nullptr;
    QFileDialog *SaveDialog = nullptr;

    // The definition read and drawn; false (reported) when it is refused or a statement failed.
    bool OpenChart(const QString &text);
    void CloseChart();
    // What the last OpenChart read.
    const Charts::TDefinition &Definition() const { return m_def; }
    const Charts::TChartData &Data() const { return m_data; }
    // The chart as a picture of the view's size.
    QImage Picture() const;

    void FormCreate();
    void ToolButton1Click();
    void ToolButton3Click();
    void ToolButton4Click();
    void ToolButton6Click();

private:
    void FillChartSeries();
    TFormMain *m_main;
    std::unique_ptr<TMySQLDB> ChartDB;
    Charts::TDefinition m_def;
    Charts::TChartData m_data;
};
