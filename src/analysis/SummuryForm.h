#pragma once
// The operational-analysis window: the analysis of one day's tasks in groups, with its calendar, tips, picture
// outputs (print, save as a picture, desktop wallpaper), and the opening and closing of an analysis.
#include "AnalysisPicture.h"
#include "AnalysisQuery.h"
#include "AnalysisRows.h"
#include "AnalysisView.h"
#include "DesktopWallpaper.h"

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QFileDialog;
class QGroupBox;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;
class TFormMain;
class TMonthCalendar;
class TSummuryListView;
class TSummuryModel;

class TFormSummury : public QDialog, public TAnalysisSteps {
    Q_OBJECT

public:
    explicit TFormSummury(TFormMain *owner);
    ~TFormSummury() override;

    // Controls
    QToolBar *ToolBar1 = nullptr;
    QAction *ToolButton1 = nullptr, *ToolButton10 = nullptr, *ToolButton4 = nullptr, *ToolButton5 = nullptr;
    QAction *ToolButton2 = nullptr, *ToolButton8 = nullptr, *ToolButton11 = nullptr;
    QSplitter *RzSplitter1 = nullptr;
    QGroupBox *RzGroupBox1 = nullptr, *RzGroupBox2 = nullptr;
    TMonthCalendar *MonthCalendar1 = nullptr;
    TSummuryListView *ListViewTasks = nullptr;
    QMenu *pmReportSettings = nullptr;
    QAction *N1 = nullptr, *N3 = nullptr, *N4 = nullptr;
    QFileDialog *SaveDialog = nullptr; // made at its first use
    QTimer *Timer1 = nullptr;

    // State of the analysis
    int AnalysisGroup1 = kAnalysisGroup1, AnalysisGroup2 = kAnalysisGroup2;
    int IndicatorColumn = AnalysisView::kIndicatorColumn;
    QDate AnalysisDate;
    int CalendarMinWidth = 0;
    bool FileMode = true;
    std::array<QStringList, 3> FilterSets;
    QString FilterSetFile;
    int PrintMode = 1;
    int ShowAnalyticComment = 1;
    bool SavePictureRequested = false, WallpaperRequested = false;
    AnalysisView::TTipState Tip;
    int LastMouseX = -1, LastMouseY = -1;
    // The statements, the analysis connection AnalysisDB and the status ids.
    TAnalysisQuery Query;
    // The rows of the list, with the groups as they ran.
    std::unique_ptr<TAnalysisRows> Rows;

    // Today for the caption, the day's set and the macros (tests fix it); null: the clock's date.
    std::function<QDate()> Clock;
    QDate Today() const;
    // How the wallpaper is set (tests put their own services in).
    DesktopWallpaper::TServices WallpaperServices;
    // The wallpaper bitmap beside the program.
    static QString WallpaperFile();
    // The outcome of the last wallpaper command, and whether it found the analysis failed.
    DesktopWallpaper::TOutcome LastWallpaperOutcome = DesktopWallpaper::TOutcome::NoService;
    // The size of the last render's picture, and the picture itself when it was made whole (save, wallpaper).
    QSize LastPictureSize;
    QImage LastPicture;
    int LastPrintedPages = 0;

    // Opening and closing
    void OpenAnalysis(const QString &filterSetFile);
    void CloseAnalysis();
    bool AnalysisOpen() const { return m_open; }
    // The desktop pass of the creation when the desktop job is on.
    void RunCreationPass();
    void FillAnalysisList();
    // The analysis did not read the database: no connection, or a group's statement failed.
    bool AnalysisFailed() const;

    // The steps of an analysis, each the core function of the same name; the query calls them back through
    // Query.Steps, which is this window.
    void LoadUserFolderPathFilter(int objgr) override;
    QString MakeTskIDInList(int objgr, const QString &table, const QString &condition) override;
    QString BuildAnalysisSQL(int objgr, const QString &expression, const QString &orderBy) override;
    void AddGroupHeader(const QString &title, int icon) override;
    void AddGroupTasks(int keepEmpty, int objgr, const QString &orderBy, const QString &expression, int tree,
                       int subtree) override;

    // Handlers
    void FormCreate();
    void ToolButton1Click();
    void ToolButton10Click();
    void N1Click();
    void N3Click();
    void N4Click();
    void ToolButton4Click();
    void ToolButton5Click();
    void ToolButton2Click();
    void ToolButton8Click();
    void ToolButton11Click();
    void RzSplitter1Change();
    void MonthCalendar1Click();
    QString ListViewTasksInfoTip(int row);
    void ListViewTasksResize();
    void ListViewTasksDblClick();
    void ListViewTasksMouseMove(int x, int y);
    void Timer1Timer();

    // The picture: mode 1 prints, mode 2 performs the requested save or wallpaper.
    void RenderPicture(int mode);
    // The list's current column widths (0 for a hidden column).
    AnalysisPicture::TWidths ListWidths() const;
    AnalysisPicture::TInput PictureInput(const AnalysisPicture::TWidths &widths) const;
    // The save dialog's chosen file, completed with its extension (empty when cancelled).
    QString SaveFileName;

    const std::vector<TAnalysisRow> &ListRows() const;
    TSummuryModel *Model() const { return m_model; }

private:
    TAnalysisSteps &steps() { return Query.Steps ? *Query.Steps : *this; }
    QString lang(int n) const;
    void buildControls();
    QFileDialog &saveDialog();
    void listFill(const QStringList &lines);
    bool printPicture(const AnalysisPicture::TInput &in, const std::vector<int> &heights,
                      const AnalysisPicture::TPage &page);
    void tell(const QString &text) const;
    TFormMain *m_main;
    TSummuryModel *m_model = nullptr;
    bool m_open = false;
    bool m_splitterBusy = false;
    QString m_saveFilter;
};

// The main window's analysis window: made at its first use (the start-up makes it), a child kept to the end.
TFormSummury &SummuryForm(TFormMain &main);
