// The check of a stored password at the login: a hash of one lane (as libsodium wrote every hash before)
// against a new hash of four lanes of the same passes and memory, and the new hash that replaces a weaker one;
// each against libsodium's run of the same cost over memory of its own allocation.
#include "Passwords.h"
#include "Ratio.h"

#include <QCoreApplication>
#include <QThread>
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <cstdio>
#include <cstdlib>

namespace {
const QString kPassword = QStringLiteral("correct horse battery staple");

QString oneLaneHash()
{
    char out[crypto_pwhash_STRBYTES];
    const QByteArray p = kPassword.toUtf8();
    if (crypto_pwhash_str(out, p.constData(), static_cast<unsigned long long>(p.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        std::abort();
    return QString::fromLatin1(out);
}

// The check as it was: libsodium's own verification of its one-lane string.
void BM_VerifyOneLaneBySodium(benchmark::State &state)
{
    const QByteArray stored = oneLaneHash().toLatin1(), p = kPassword.toUtf8();
    for (auto _ : state)
        if (crypto_pwhash_str_verify(stored.constData(), p.constData(), static_cast<unsigned long long>(p.size())) != 0)
            state.SkipWithError("no match");
}

// A stored hash of one lane, checked as every stored hash is now.
void BM_VerifyOneLane(benchmark::State &state)
{
    const QString stored = oneLaneHash();
    for (auto _ : state)
        if (!Passwords::verify(stored, kPassword))
            state.SkipWithError("no match");
}

// A new hash of four lanes.
void BM_VerifyFourLanes(benchmark::State &state)
{
    const QString stored = Passwords::hash(kPassword);
    if (!stored.contains(QLatin1String(",p=4$")))
        state.SkipWithError("not four lanes");
    for (auto _ : state)
        if (!Passwords::verify(stored, kPassword))
            state.SkipWithError("no match");
}

// The new hash that replaces a weaker one after the login.
void BM_HashFourLanes(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Passwords::hash(kPassword));
}

// The administrator token, made after the check at his login (one lane, unchanged).
void BM_AdminToken(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Passwords::adminTokenDigest(QStringLiteral("admin"), kPassword));
}

// The same value by libsodium's crypto_pwhash, as the token was made before.
void BM_AdminTokenBySodium(benchmark::State &state)
{
    const QByteArray text = QByteArrayLiteral("admin|") + kPassword.toUtf8();
    unsigned char salt[crypto_pwhash_SALTBYTES] = {};
    unsigned char out[32];
    for (auto _ : state)
        if (crypto_pwhash(out, sizeof out, text.constData(), static_cast<unsigned long long>(text.size()), salt,
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                          crypto_pwhash_ALG_ARGON2ID13) != 0)
            state.SkipWithError("no token");
}

#define PW_BENCH(f) \
    BENCHMARK(f)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15)->MeasureProcessCPUTime()
PW_BENCH(BM_VerifyOneLaneBySodium);
PW_BENCH(BM_VerifyOneLane);
PW_BENCH(BM_VerifyFourLanes);
PW_BENCH(BM_HashFourLanes);
PW_BENCH(BM_AdminToken);
PW_BENCH(BM_AdminTokenBySodium);
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (sodium_init() < 0)
        return 1;
    std::vector<char *> args = interleavedArgs(argc, argv);
    int n = int(args.size()) - 1;
    benchmark::Initialize(&n, args.data());
    RatioReporter reporter({{"BM_VerifyFourLanes", "BM_VerifyOneLaneBySodium",
                             "check of a four-lane hash / of a one-lane hash by libsodium (ms)"},
                            {"BM_VerifyFourLanes", "BM_VerifyOneLane", "check of a four-lane hash / of a one-lane hash (ms)"},
                            {"BM_VerifyOneLane", "BM_VerifyOneLaneBySodium",
                             "check of a one-lane hash / the same by libsodium (ms)"},
                            {"BM_AdminToken", "BM_VerifyFourLanes",
                             "administrator token / check of a four-lane hash (ms)"},
                            {"BM_AdminToken", "BM_AdminTokenBySodium", "administrator token / the same by libsodium (ms)"}});
    double before = 0, after = 0;
    reporter.runAndPrint(before, after);
    std::printf("  load average (1 min) %.2f before, %.2f after, on %d processors\n", before, after,
                QThread::idealThreadCount());
    benchmark::Shutdown();
    return 0;
}
