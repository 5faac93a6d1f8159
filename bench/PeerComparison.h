#pragma once
// The summary a benchmark that has a peer prints after its runs: ours, the
// peer and the ratio, each figure with the machine's one-minute load at the
// time it was taken (the machine may be shared, and a loaded run reads slow).
// Google Benchmark prints every run as usual; this reporter also keeps the
// wall time of each run by its name ("BM_X" or "BM_X/arg"), and figures
// taken outside Google Benchmark (a peer program) are added by hand.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// One line of the summary: our run against the peer's run, by run name.
struct Comparison {
    std::string what;       // "contours"
    std::string ours;       // "BM_DrawContours"
    std::string peer;       // "BM_GdalContour"
    std::string peerName;   // "GDAL (in-process)"
};

inline double OneMinuteLoad() {
    std::ifstream in("/proc/loadavg");
    double load = -1;
    in >> load;
    return load;
}

class ComparingReporter : public benchmark::ConsoleReporter {
public:
    struct Figure {
        double seconds = 0;
        double load = 0;
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // With --benchmark_repetitions the median of the repetitions
            // stands for the run (and is all there is with
            // --benchmark_report_aggregates_only); the mean and the spread
            // are left to the table above.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            if (!median && medians_.count(name) != 0) continue;
            if (median) medians_.insert(name);
            figures_[name] = {run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit),
                              OneMinuteLoad()};
        }
    }

    // A figure taken outside Google Benchmark, kept under `name`.
    void add(const std::string& name, double seconds) { figures_[name] = {seconds, OneMinuteLoad()}; }

    const Figure* figure(const std::string& name) const {
        const auto it = figures_.find(name);
        return it == figures_.end() ? nullptr : &it->second;
    }

    // Ratio peer / ours: above 1 we are faster by that factor.
    void printSummary(const std::vector<Comparison>& lines, const char* peerMissing = nullptr) const {
        std::printf("\nOurs against the peer (wall time per run; load = one-minute load average then):\n");
        for (const Comparison& c : lines) {
            const Figure* o = figure(c.ours);
            const Figure* p = figure(c.peer);
            std::printf("  %-28s ours %s", c.what.c_str(), o ? format(*o).c_str() : "(not run)");
            if (!p) {
                std::printf("   %s: %s\n", c.peerName.c_str(), peerMissing ? peerMissing : "(not run)");
                continue;
            }
            std::printf("   %s %s", c.peerName.c_str(), format(*p).c_str());
            if (o && o->seconds > 0) {
                const double ratio = p->seconds / o->seconds;
                std::printf("   peer/ours %.2f (ours %.2fx %s)", ratio, ratio >= 1 ? ratio : 1 / ratio,
                            ratio >= 1 ? "faster" : "slower");
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }

private:
    static std::string format(const Figure& f) {
        char text[64];
        if (f.seconds >= 1)
            std::snprintf(text, sizeof text, "%.2f s [load %.2f]", f.seconds, f.load);
        else
            std::snprintf(text, sizeof text, "%.1f ms [load %.2f]", f.seconds * 1e3, f.load);
        return text;
    }

    std::map<std::string, Figure> figures_;
    std::set<std::string> medians_;   // names whose figure is a median
};

// BENCHMARK_MAIN with the summary: every benchmark run (or those the filter
// keeps), then the comparisons. `peerMissing` is printed for a peer that did
// not run (not installed).
inline int RunComparing(int argc, char** argv, const std::vector<Comparison>& lines,
                        const char* peerMissing = nullptr) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary(lines, peerMissing);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
