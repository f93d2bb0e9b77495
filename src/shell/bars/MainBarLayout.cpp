// The tool-bar layout file and the customising window of the bars.
#include "Mainunit.h"

#include "BarCustomizeForm.h"
#include "BarLayout.h"
#include "BarManager.h"
#include "MsgDlg.h"
#include "ProgramDir.h"

#include <QAction>
#include <QToolBar>

namespace {
// Bars 1 to 6 of the bar manager and the language lines of their names.
constexpr int kFirstBarLine = 517;
constexpr int kColumnLine = 523;
} // namespace

void TFormMain::LoadBarLayout()
{
    if (!BarLayout)
        BarLayout = std::make_unique<TBarLayout>();
    QList<QToolBar *> bars;
    for (int b = 1; b < TBarManager::kBars; ++b)
        bars << TBarLayout::toolBars(dxBarManagerMain->Bars[size_t(b)]);
    BarLayout->attach(bars, ProgramDir::file(QStringLiteral("vantrelui.ini")));
}

void TFormMain::dxBarButtonCustomizeClick()
{
    if (!BarLayout)
        return;
    QList<TBarCustomizeForm::Bar> bars;
    for (int b = 1; b < TBarManager::kBars; ++b)
        bars << TBarCustomizeForm::Bar{Lang(kFirstBarLine + b - 1), TBarLayout::toolBars(dxBarManagerMain->Bars[size_t(b)])};
    TBarCustomizeForm form(this, Lang(1353).remove(QStringLiteral("...")), Lang(kColumnLine), Lang(706), Lang(707), bars,
                           *BarLayout);
    if (MsgDlg::execDialog(&form) != QDialog::Accepted)
        return;
    form.apply();
    if (!BarLayout->save())
        WriteTrace(QStringLiteral("Tool-bar layout not saved: ") + BarLayout->file());
}
