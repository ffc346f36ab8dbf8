// A console reporter that ends the table with ratios of medians from the same
// run: for each pair (measured, floor), the measured benchmark's median real
// time over the floor's.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class MedianRatios : public benchmark::ConsoleReporter {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // In colour where the output is a terminal, as the library's own reporter.
    explicit MedianRatios(Pairs pairs)
        : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Color : OO_None),
          pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        std::ostream& out = GetOutputStream();
        out << "\nRatios of the medians:\n";
        for (const auto& [measured, floor] : pairs_) {
            const auto a = medians_.find(measured);
            const auto b = medians_.find(floor);
            if (a == medians_.end() || b == medians_.end() || b->second <= 0) continue;
            char ratio[32];
            std::snprintf(ratio, sizeof ratio, "%.3f", a->second / b->second);
            out << "  " << measured << " / " << floor << ": " << ratio << '\n';
        }
        ConsoleReporter::Finalize();
    }

private:
    Pairs pairs_;
    std::map<std::string, double> medians_;
};

// The arguments with --benchmark_enable_random_interleaving=true added unless
// they set it: the repetitions of all benchmarks run in a shuffled order, so
// that a benchmark and its floor see the same machine, however its load drifts.
inline std::vector<char*> WithInterleaving(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    bool set = false;
    for (const char* arg : args) {
        set = set || std::string_view(arg).starts_with("--benchmark_enable_random_interleaving");
    }
    // The library reads the arguments and never writes them.
    if (!set) args.push_back(const_cast<char*>("--benchmark_enable_random_interleaving=true"));
    args.push_back(nullptr);
    return args;
}
