#pragma once

#include <memory>
#include <string>

#include "GPUVeskKit/Reading/GPUReading.h"
#include "GPUVeskKit/Sampling/PowerSampling.h"

namespace vintrel {

// Where the DRM reader looks; tests point these at fixture trees.
struct DrmRoots {
    std::string drm = "/sys/class/drm";
    std::string proc = "/proc";
};

// The GPU reader on Linux: GPUs from the DRM class in sysfs (driver, PCI id,
// busy percent and VRAM where the driver reports them) and GPU clients from
// the DRM keys in /proc/<pid>/fdinfo of every file open on /dev/dri. A machine
// without a GPU gives an empty reading, not an error; processes whose files
// cannot be read are skipped.
class DrmGPUReader : public GPUReading {
public:
    explicit DrmGPUReader(std::shared_ptr<PowerSampling> power, DrmRoots roots = {});

    Reading snapshot(const std::optional<std::vector<GPUClient>>& previousClients, double interval,
                     std::stop_token cancel = {}) const override;
    std::vector<GPUClient> clients(std::stop_token cancel = {}) const override;
    std::vector<GPUInfo> gpus(std::stop_token cancel = {}) const override;

private:
    std::shared_ptr<PowerSampling> power_;
    DrmRoots roots_;
};

}  // namespace vintrel
