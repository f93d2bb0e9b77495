// Build step: the data files the installation brings beside the program, made here.
//   sound/alarm.wav          a short two-tone alarm, 16-bit PCM mono
//   tips/<rus|eng>/vantrel.tts  the tips of the day of each language, one a line (Windows-1251, CR LF), taken
//                            from the rows of the language table whose role begins with "tip of the day"
//   images/Brush*.bmp        the twenty brush patterns of the list
// Usage: vantrel_mkdata <texts.tsv> <program folder>
#include "HatchBrush.h"
#include "LangTable.h"
#include "Win1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <cstdio>

namespace {

void report(const QString &s) { std::fprintf(stderr, "mkdata: %s\n", s.toUtf8().constData()); }

template <typename T> void put(QByteArray &b, T v)
{
    const T le = qToLittleEndian(v);
    b.append(reinterpret_cast<const char *>(&le), sizeof le);
}

// Three pairs of short beeps, high then low, with soft edges so that no click is heard.
QByteArray alarmWave()
{
    constexpr int rate = 22050;
    struct Tone {
        double hz, seconds;
    };
    QList<Tone> tones;
    for (int i = 0; i < 3; ++i)
        tones << Tone{1318.5, 0.11} << Tone{0, 0.03} << Tone{987.8, 0.11} << Tone{0, 0.09};
    QByteArray pcm;
    for (const Tone &t : tones) {
        const int n = int(t.seconds * rate);
        const int edge = rate / 200; // 5 ms
        for (int i = 0; i < n; ++i) {
            double v = 0;
            if (t.hz > 0) {
                const double fade = std::min({1.0, double(i) / edge, double(n - 1 - i) / edge});
                v = 0.6 * fade * std::sin(2 * M_PI * t.hz * i / rate);
            }
            put<qint16>(pcm, qint16(std::lround(v * 32767)));
        }
    }
    QByteArray wav("RIFF");
    put<quint32>(wav, quint32(36 + pcm.size()));
    wav += "WAVEfmt ";
    put<quint32>(wav, 16);
    put<quint16>(wav, 1); // PCM
    put<quint16>(wav, 1); // mono
    put<quint32>(wav, rate);
    put<quint32>(wav, rate * 2);
    put<quint16>(wav, 2);
    put<quint16>(wav, 16);
    wav += "data";
    put<quint32>(wav, quint32(pcm.size()));
    return wav + pcm;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        report(QStringLiteral("usage: vantrel_mkdata <texts.tsv> <program folder>"));
        return 2;
    }
    const QString tablePath = QString::fromLocal8Bit(argv[1]);
    const QString bin = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/');
    QFile table(tablePath);
    if (!table.open(QIODevice::ReadOnly)) {
        report(tablePath + QStringLiteral(": cannot be read"));
        return 1;
    }
    QStringList errors;
    const auto rows = LangTable::parseTable(QString::fromUtf8(table.readAll()), QFileInfo(tablePath).fileName(), errors);
    if (!errors.isEmpty()) {
        for (const QString &e : errors)
            report(e);
        return 1;
    }
    QStringList english, russian;
    for (const LangTable::Row &r : rows)
        if (r.role.startsWith(QLatin1String("tip of the day"))) {
            english << r.english;
            russian << r.russian;
        }
    if (english.isEmpty()) {
        report(QStringLiteral("no tip of the day in the language table"));
        return 1;
    }
    bool ok = writeFile(bin + QStringLiteral("sound/alarm.wav"), alarmWave());
    for (const auto &[folder, tips] : {std::pair{QStringLiteral("eng"), english}, std::pair{QStringLiteral("rus"), russian}}) {
        QDir().mkpath(bin + QStringLiteral("tips/") + folder);
        ok = ok && Win1251::writeLines(bin + QStringLiteral("tips/") + folder + QStringLiteral("/vantrel.tts"), tips);
    }
    QDir().mkpath(bin + QStringLiteral("images"));
    for (int c = 0; c < HatchBrush::kColours; ++c)
        for (int n = 0; n < HatchBrush::kVariants; ++n)
            ok = ok && HatchBrush::image(c, n).save(bin + HatchBrush::fileName(c, n), "BMP");
    if (!ok) {
        report(QStringLiteral("cannot write the data files into ") + bin);
        return 1;
    }
    return 0;
}
