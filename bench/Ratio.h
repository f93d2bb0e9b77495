#pragma once
// Prints, after the usual table, the ratio of the median real times of named pairs of benchmarks that ran in
// the same run. Repetitions run interleaved (unless the command line says otherwise), so both sides of a pair
// see the same load.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        std::string numerator, denominator, label;
    };
    explicit RatioReporter(std::vector<Pair> pairs) : m_pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration)
                continue;
            // A benchmark with arguments is named with them: "BM_Load/150000".
            const std::string name =
                r.run_name.args.empty() ? r.run_name.function_name : r.run_name.function_name + '/' + r.run_name.args;
            m_samples[name].push_back(r.GetAdjustedRealTime());
            if (r.run_name.time_type.rfind("process_time", 0) == 0)
                m_cpuSamples[name].push_back(r.GetAdjustedCPUTime());
        }
    }

    // The median of every repetition of a benchmark, in its own unit; negative when it did not run. With
    // cpu, the median of the CPU time of every thread, of a benchmark that measures it.
    double median(const std::string &name, bool cpu = false) const
    {
        const auto &samples = cpu ? m_cpuSamples : m_samples;
        const auto it = samples.find(name);
        if (it == samples.end() || it->second.empty())
            return -1;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    // Runs the benchmarks with this reporter and prints the ratios; the one-minute load average before and
    // after the run go to loadBefore and loadAfter.
    void runAndPrint(double &loadBefore, double &loadAfter)
    {
        double load[3] = {0, 0, 0};
        getloadavg(load, 3);
        loadBefore = load[0];
        benchmark::RunSpecifiedBenchmarks(this);
        printRatios();
        getloadavg(load, 3);
        loadAfter = load[0];
    }

    void printRatios() const
    {
        std::printf("\nMedians over the repetitions of this run:\n");
        for (const Pair &p : m_pairs) {
            const double a = median(p.numerator), b = median(p.denominator);
            if (a < 0 || b <= 0)
                continue;
            std::printf("  %-58s %10.3f / %10.3f = %.2f x  (%zu and %zu repetitions)\n", p.label.c_str(), a, b, a / b,
                        m_samples.at(p.numerator).size(), m_samples.at(p.denominator).size());
            // Beside it, where both sides measured it, the CPU of every thread, which the load of the machine
            // inflates less than the real time.
            const double ca = median(p.numerator, true), cb = median(p.denominator, true);
            if (ca >= 0 && cb > 0)
                std::printf("  %-58s %10.3f / %10.3f = %.2f x\n", "  the same, CPU of every thread", ca, cb, ca / cb);
        }
        double load[3] = {0, 0, 0};
        if (getloadavg(load, 3) > 0)
            std::printf("  load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
        std::fflush(stdout);
    }

private:
    std::vector<Pair> m_pairs;
    std::map<std::string, std::vector<double>> m_samples, m_cpuSamples;
};

// argv with the interleaving of repetitions switched on, unless the caller chose.
inline std::vector<char *> interleavedArgs(int argc, char **argv)
{
    static char flag[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char *> out(argv, argv + argc);
    bool chosen = false;
    for (int i = 1; i < argc; ++i)
        chosen = chosen || std::string(argv[i]).rfind("--benchmark_enable_random_interleaving", 0) == 0;
    if (!chosen)
        out.push_back(flag);
    out.push_back(nullptr);
    return out;
}
