#pragma once
// Loads the web view module beside the program on first use and makes report views from it.
#include <QString>

class QWidget;
class TReportView;

namespace ReportViewModule {

// The module's file: vantrel_webview.so in the program's folder, unless a test points elsewhere.
QString fileName();
void setFileName(const QString &path);
// A new view under parent; nullptr with error set when the module cannot be loaded or makes no view.
TReportView *make(QWidget *parent, QString &error);

} // namespace ReportViewModule
