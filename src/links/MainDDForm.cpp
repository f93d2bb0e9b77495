// The main window's multi-link button: it lays the docked multi-link window over the object card, the list and
// card splitter moved so that the card's pane is about as high as the window, and takes it away again with the
// splitter back where it was and the window's filter state saved.
#include "Mainunit.h"

#include "DatePicker.h"
#include "DragDropObjectForm.h"
#include "PageControl.h"

#include <QAction>
#include <QMenu>
#include <QSplitter>

namespace {
TDateTime pickerDate(const TDatePicker *p) { return p ? TDateTime::fromDate(p->date()) : TDateTime(); }

void lockHandle(QSplitter *s, bool locked)
{
    if (s && s->count() > 1)
        s->handle(1)->setEnabled(!locked);
}
} // namespace

TDragDropObjectForm &TFormMain::DockedLinking()
{
    if (!DragDropObjectForm)
        DragDropObjectForm = new TDragDropObjectForm(this);
    return *DragDropObjectForm;
}

void TFormMain::ToolButtonDDFormShowClick()
{
    if (!ToolButtonDDFormShow)
        return;
    if (!ToolButtonDDFormShow->isChecked()) {
        // A window that was never shown leaves the splitter and the saved state alone.
        if (!DDFormShown || !DragDropObjectForm)
            return;
        TDragDropObjectForm &f = *DragDropObjectForm;
        f.SaveFilterState();
        f.hide();
        DDFormShown = false;
        lockHandle(SplitterMain, false);
        for (QAction *a : {MenuTFShowFolders, MenuTskProperties})
            if (a)
                a->setEnabled(true);
        if (SplitterBusiness && SplitterBusiness->count() > 1) {
            const QList<int> sizes = SplitterBusiness->sizes();
            const int total = sizes.value(0) + sizes.value(1);
            SplitterBusiness->setSizes({DDFormSplitterPosition, std::max(0, total - DDFormSplitterPosition)});
        }
        PanelTaskEditResize();
        return;
    }
    if (DDFormShown)
        return;
    TDragDropObjectForm &f = DockedLinking();
    f.N1->setVisible(SectionSwitches[0]);
    f.N2->setVisible(SectionSwitches[1]);
    f.N3->setVisible(SectionSwitches[2]);
    f.N4->setVisible(false);
    f.N5->setVisible(false);
    const int group = f.N2->isVisible() ? 1 : f.N3->isVisible() ? 2 : f.N1->isVisible() ? 0 : -1;
    if (group < 0) {
        // No section to list: the button comes up again and nothing is shown.
        ToolButtonDDFormShow->setChecked(false);
        return;
    }
    f.InitPicker(group, CurrentObjectGR, CurrentTskTFID, CurrentTskID, pickerDate(dtpPDB), pickerDate(dtpPDE));
    // The object list takes the rest of the height, the card's pane about the window's.
    if (SplitterBusiness && SplitterBusiness->count() > 1) {
        const QList<int> sizes = SplitterBusiness->sizes();
        DDFormSplitterPosition = sizes.value(0);
        const int total = sizes.value(0) + sizes.value(1);
        const int upper = std::max(0, total - f.height());
        SplitterBusiness->setSizes({upper, total - upper});
    }
    // Over the card, its bottom on the card's bottom, as wide as the card.
    if (PageControl1) {
        const QPoint topLeft = PageControl1->mapTo(this, QPoint(0, 0));
        const int height = f.height();
        f.setGeometry(topLeft.x(), topLeft.y() + PageControl1->height() - height, PageControl1->width(), height);
    }
    f.show();
    f.raise();
    DDFormShown = true;
    for (QAction *a : {MenuTFShowFolders, MenuTskProperties})
        if (a)
            a->setEnabled(false);
    lockHandle(SplitterMain, true);
}
