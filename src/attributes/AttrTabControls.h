/*
 * Holds the widget and action pointers of four parallel attribute pages, each with a toolbar, ten
 * actions, a type combo box and a list view. The pages differ by name suffix: 0, 1, 2, or none for
 * the additional attributes. All pointers start as null, and buildAttrTabs fills members of these
 * names page by page, so code that uses them has to run after it. One memo editor serves all four
 * lists.
 */
#pragma once
// The four attribute pages of the object card (groups 0, 1, 2 and the additional attributes).
class QAction;
// Forward declarations are enough because only pointers are stored here; code that creates or
// calls a control needs its full header.
class QComboBox;
class QPlainTextEdit;
class QToolBar;
class TAttrListView;
class QWidgetAction;

struct TAttrTabControls {
    QToolBar *ToolBarTskAttributes0 = nullptr, *ToolBarTskAttributes1 = nullptr;
    QToolBar *ToolBarTskAttributes2 = nullptr, *ToolBarTskAttributes = nullptr;
    QAction *ToolButtonTskAddAttr0 = nullptr, *ToolButtonTskAddGrpAttr0 = nullptr, *ToolButtonTskDelAttr0 = nullptr;
    QAction *ToolButtonTskUpAttr0 = nullptr, *ToolButtonTskDnAttr0 = nullptr, *ToolButtonTskCopyAttr0 = nullptr;
    QAction *ToolButtonTskPasteAttr0 = nullptr, *ToolButtonTskPastePathAttr0 = nullptr;
    QAction *ToolButtonTskExecAttr0 = nullptr, *ToolButtonTskEditAttr0 = nullptr;
    QComboBox *cbeTskAttributes0 = nullptr;
    QAction *ToolButtonTskAddAttr1 = nullptr, *ToolButtonTskAddGrpAttr1 = nullptr, *ToolButtonTskDelAttr1 = nullptr;
    QAction *ToolButtonTskUpAttr1 = nullptr, *ToolButtonTskDnAttr1 = nullptr, *ToolButtonTskCopyAttr1 = nullptr;
    QAction *ToolButtonTskPasteAttr1 = nullptr, *ToolButtonTskPastePathAttr1 = nullptr;
    QAction *ToolButtonTskExecAttr1 = nullptr, *ToolButtonTskEditAttr1 = nullptr;
    QComboBox *cbeTskAttributes1 = nullptr;
    QAction *ToolButtonTskAddAttr2 = nullptr, *ToolButtonTskAddGrpAttr2 = nullptr, *ToolButtonTskDelAttr2 = nullptr;
    QAction *ToolButtonTskUpAttr2 = nullptr, *ToolButtonTskDnAttr2 = nullptr, *ToolButtonTskCopyAttr2 = nullptr;
    QAction *ToolButtonTskPasteAttr2 = nullptr, *ToolButtonTskPastePathAttr2 = nullptr;
    QAction *ToolButtonTskExecAttr2 = nullptr, *ToolButtonTskEditAttr2 = nullptr;
    QComboBox *cbeTskAttributes2 = nullptr;
    QAction *ToolButtonTskAddAttr = nullptr, *ToolButtonTskAddGrpAttr = nullptr, *ToolButtonTskDelAttr = nullptr;
    QAction *ToolButtonTskUpAttr = nullptr, *ToolButtonTskDnAttr = nullptr, *ToolButtonTskCopyAttr = nullptr;
    QAction *ToolButtonTskPasteAttr = nullptr, *ToolButtonTskPastePathAttr = nullptr;
    QAction *ToolButtonTskExecAttr = nullptr, *ToolButtonTskEditAttr = nullptr;
    QComboBox *cbeTskAttributes = nullptr;
    TAttrListView *ListViewTskAttributes0 = nullptr, *ListViewTskAttributes1 = nullptr;
    TAttrListView *ListViewTskAttributes2 = nullptr, *ListViewTskAttributes = nullptr;
    // Unlike the other controls it exists once, not once per page, so at most one list can be
    // using it at a time.
    QPlainTextEdit *AttributeMemo = nullptr;  // the memo editor of attribute values, shown over the list edited
};
