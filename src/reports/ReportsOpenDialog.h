#pragma once
// The main window's dialog that opens report templates and SQL scripts, made on its first use: a file dialog
// reads the last visited folder and more as it is made.
class QFileDialog;
class TFormMain;

QFileDialog &reportsOpenDialog(TFormMain &w);
