#pragma once
// One report run without a window: the template read, expanded for the captured current object, and written as
// the report output file in documents/, or its text handed back for the published archive.
#include "ReportEngine.h"

#include <QDateTime>

namespace ReportGenerate {

enum TOutcome {
    Written,   // the report output file was written: path
    Publish,   // publish mode: text holds the report for the archive
    Refused,   // the template was refused: refusal
    FileError, // the template could not be read or the output not written: path and error
};

struct TResult {
    TOutcome outcome = FileError;
    QString path;   // the output file (Written), or the file that failed (FileError)
    QString text;   // the report text, CR LF after each line (Publish)
    QString error;  // the system's reason (FileError)
    TReportRefusal refusal;
};

// Runs the template at templatePath through the engine (whose Env is set up, publish included) for the
// capture; the output file is named for the time at and written into folder (ending in "/").
TResult run(TReportEngine &engine, const QString &templatePath, const TReportCapture &capture,
            const QDateTime &at, const QString &folder);

} // namespace ReportGenerate
