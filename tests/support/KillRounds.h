#pragma once
// The rounds of a kill test over one program folder. Round 0 runs the operation to its end and is timed; each
// round 1..rounds is killed at the moment its aim waits for; the helper of the next round first checks what the
// killed one left (its "check" and "state" lines); the helper of round rounds+1 only checks.
#include "KillHelper.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

struct KillRounds {
    // Starts the helper of a round; checkOnly for the last one.
    std::function<void(KillHelper &, int round, bool checkOnly)> start;
    // Round 0's helper once it has said "done ok=1".
    std::function<void(const KillHelper &)> timed;
    // Waits in a killed round until the moment of its kill.
    std::function<void(KillHelper &, int round)> aim;
    // The helper of a round after its "state" line, about the round before.
    std::function<void(const KillHelper &, int round)> checked;

    int kills = 0, inside = 0, damaged = 0;
    QStringList seen;

    // Fatal failures end the run; the caller returns on HasFatalFailure().
    void run(const QString &dir, int rounds)
    {
        for (int round = 0; round <= rounds + 1; ++round) {
            KillHelper h;
            start(h, round, round == rounds + 1);
            if (round > 0) {
                ASSERT_TRUE(h.waitFor("state", kWait, kPoll)) << h.ending() << "\n" << h.out.toStdString()
                                                              << h.p.readAllStandardError().toStdString();
                damaged += h.value("check", "damaged");
                seen << QString("round %1: %2 %3").arg(round).arg(h.line("check"), h.line("state"));
                checked(h, round);
                if (::testing::Test::HasFatalFailure())
                    return;
            }
            if (round == rounds + 1) {
                ASSERT_TRUE(h.p.waitForFinished(60000));
                return;
            }
            ASSERT_TRUE(h.waitFor("ready", kWait, kPoll)) << h.ending() << "\n" << h.out.toStdString()
                                                          << h.p.readAllStandardError().toStdString();
            if (round == 0) {
                ASSERT_TRUE(h.waitFor("done", kWait, kPoll));
                ASSERT_EQ(h.value("done", "ok"), 1) << h.line("done").toStdString();
                timed(h);
            } else {
                aim(h, round);
                if (::testing::Test::HasFatalFailure())
                    return;
            }
            h.kill();
            if (round > 0) {
                ++kills;
                if (!h.has("done"))
                    ++inside;
            }
        }
    }

private:
    static constexpr int kWait = 120000, kPoll = 20;
};
