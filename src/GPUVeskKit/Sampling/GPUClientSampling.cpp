/*
 * Estimates each process's share of GPU time by comparing two client lists. totals folds a list
 * into one entry per pid, and usage looks up each current pid in the earlier map and turns the
 * growth in time into a percentage. The times are running counters, so only their difference over
 * the interval has meaning.
 */
#include "GPUVeskKit/Sampling/GPUClientSampling.h"

#include <algorithm>

#include "VintrelCore/Utilities/Numeric.h"

namespace vintrel::GPUClientSampling {

std::map<std::int64_t, Total> totals(const std::vector<GPUClient>& clients) {
    std::map<std::int64_t, Total> out;
    for (const GPUClient& client : clients) {
        // An existing entry is left untouched, which keeps the first name; the count starts at 0
        // because the next step also counts the first client.
        auto [entry, inserted] = out.try_emplace(client.pid, Total{client.processName, std::nullopt, 0});
        Total& total = entry->second;
        total.count = saturatingAdd<std::int64_t>(total.count, 1);
        if (client.gpuTimeNanoseconds) {
            total.time = total.time ? saturatingAdd(*total.time, *client.gpuTimeNanoseconds) : *client.gpuTimeNanoseconds;
        }
    }
    return out;
}

std::vector<GPUProcessUsage> usage(const std::vector<GPUClient>& current,
                                   const std::optional<std::vector<GPUClient>>& previous, double interval) {
    const auto now = totals(current);
    std::optional<std::map<std::int64_t, Total>> before;
    if (previous) before = totals(*previous);

    std::vector<GPUProcessUsage> rows;
    rows.reserve(now.size());
    for (const auto& [pid, total] : now) {
        GPUProcessUsage row{pid, total.name, std::nullopt, total.count};
        if (interval > 0 && before && total.time) {
            const auto earlier = before->find(pid);
            // The name check keeps a reused pid from inheriting another process's time. The sum
            // can also shrink when a client closes, and the unsigned subtraction below would then
            // wrap to a huge value.
            if (earlier != before->end() && earlier->second.name == total.name && earlier->second.time &&
                *total.time >= *earlier->second.time) {
                const double spent = static_cast<double>(*total.time - *earlier->second.time);
                // 500000000 ns spent over 2 seconds is 5e8 / 2e9 * 100 = 25 percent.
                row.gpuPercent = std::min(100.0, spent / (interval * 1e9) * 100.0);
            }
        }
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const GPUProcessUsage& a, const GPUProcessUsage& b) {
        // -1 puts rows without a figure below a measured 0. Pids are unique here, so the last
        // comparison settles every tie.
        const double pa = a.gpuPercent.value_or(-1);
        const double pb = b.gpuPercent.value_or(-1);
        if (pa != pb) return pa > pb;
        if (a.connections != b.connections) return a.connections > b.connections;
        return a.pid < b.pid;
    });
    return rows;
}

}  // namespace vintrel::GPUClientSampling
