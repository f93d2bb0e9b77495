#pragma once
// The work-calendar form: made first at start and kept to the end, it holds the parsed effective calendar
// that every working-time computation reads, and is the dialog that edits a folder's calendar. The dialog's
// controls are made by the first ApplyTexts or LoadCalendar; until then they are null.
#include "WorkCalendar.h"

#include <QDialog>
#include <QTimeEdit>
#include <array>
#include <functional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class TRangeCalendar;

// A time picker of an interval slot; a blank one shows "-" and stands for an empty slot. Editing the time
// makes it a used slot.
class TSlotPicker : public QTimeEdit {
    Q_OBJECT
public:
    explicit TSlotPicker(QWidget *parent = nullptr);
    bool isBlank() const { return m_blank; }
    void setBlank();
    void setTimeShown(const QTime &t);

private:
    bool m_blank = true;
    bool m_setting = false;
};

class TResourceCalendarForm : public QDialog, public TWorkCalendar {
    Q_OBJECT

public:
    explicit TResourceCalendarForm(QWidget *parent = nullptr);

    // Set while the dialog shows a day's rule, so that its own choice of the kind is no edit.
    bool ShowingDayRule = false;
    // Set by "Change", cleared by "Inherit"; read after an OK close.
    bool KeepOwnCalendar = false;

    // The captions from the language lines (the caller's Lang).
    void ApplyTexts(const std::function<QString(int)> &lang);

    void LoadCalendar(const QString &calendar);
    void FillRuleList();
    void MonthCalendarClick();
    void rgRulesClick();
    void Button1Click();
    void Button3Click();
    void lvRulesResize();
    // The picker handlers: entering a begin picker of rows 2 to 5, the Delete key in rows 2 to 5, leaving any.
    void PickerEnter(int index);
    void PickerDelete(int index);
    void PickerExit(int index);

    // The selected kind of rgRules, -1 when none; selecting runs nothing.
    int RuleKind() const;
    void SetRuleKind(int kind);
    // The pickers' slot text ("HH:mm-HH:mm," or "-," per row).
    QString PickerSlots() const;

    QGroupBox *GroupBoxCalendar = nullptr;
    QGroupBox *rgRules = nullptr;
    QButtonGroup *rgRulesItems = nullptr;
    QGroupBox *gbTimeInterval = nullptr;
    std::array<TSlotPicker *, 10> DateTimePicker{}; // DateTimePicker1 .. DateTimePicker10
    QGroupBox *GroupBoxMonth = nullptr;
    TRangeCalendar *MonthCalendar = nullptr;
    QGroupBox *GroupBoxRules = nullptr;
    QTreeWidget *lvRules = nullptr;
    QGroupBox *GroupBoxUnits = nullptr;
    QLabel *LabelHPD = nullptr, *LabelHPW = nullptr, *LabelDPM = nullptr;
    QSpinBox *seHPD = nullptr, *seHPW = nullptr, *seDPM = nullptr;
    std::array<QGroupBox *, 4> RadioGroup{};       // RadioGroup1 .. RadioGroup4
    std::array<QButtonGroup *, 4> RadioGroupItems{};
    QGroupBox *GroupBoxHourCost = nullptr;
    QSpinBox *RxCalcEdit1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;

    // The texts of the rule-list captions.
    std::function<QString(int)> Lang;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void ensureControls();
    static int itemIndex(const QButtonGroup *g);
    static void setItemIndex(QButtonGroup *g, int i);
};

// The single work-calendar form (made by the start-up, or by TFormMain::CalendarHolder at its first use).
extern TResourceCalendarForm *ResourceCalendarForm;
