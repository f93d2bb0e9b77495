/*
 * Reads a template, lets the engine expand it, then either joins the lines into one text for
 * publishing or writes them to a time-stamped file. Each step that fails ends the run with its own
 * outcome.
 */
#include "ReportGenerate.h"

#include "ReportOutput.h"

namespace ReportGenerate {

TResult run(TReportEngine &engine, const QString &templatePath, const TReportCapture &capture,
            const QDateTime &at, const QString &folder)
{
    TResult r;
    QStringList lines;
    if (!ReportOutput::readTemplate(templatePath, lines, r.error)) {
        // The outcome is still its initial FileError, so only the path is added.
        r.path = templatePath;
        return r;
    }
    QStringList output;
    if (!engine.Expand(lines, capture, output, r.refusal)) {
        r.outcome = Refused;
        return r;
    }
    if (engine.Env.publish) {
        qsizetype size = 0;
        // Two more for CR LF: lines of 3 and 0 characters reserve 5 + 2 = 7.
        for (const QString &l : output)
            size += l.size() + 2;
        r.text.reserve(size);
        for (const QString &l : output) {
            r.text += l;
            r.text += QLatin1String("\r\n");
        }
        r.outcome = Publish;
        return r;
    }
    r.path = folder + ReportOutput::stampedName(templatePath, at, QStringLiteral(".html"));
    r.outcome = ReportOutput::writeReport(r.path, output, r.error) ? Written : FileError;
    return r;
}

} // namespace ReportGenerate
